// Text shaped for the PDF comes out in visual order: a number inside
// right-to-left text keeps its reading order, and so does a left-to-right
// word; a plain line keeps its characters in order.
#include "export/pdf/pdf_font.h"

#include <gtest/gtest.h>

namespace {

std::vector<int> clusters(TfrxPDFFont& font, const QString& text, bool rtl)
{
    std::vector<int> result;
    for (const TfrxPDFFont::Glyph& g : font.Shape(text, rtl))
        result.push_back(g.Cluster);
    return result;
}

TEST(PdfFont, GlyphsComeInVisualOrder)
{
    TfrxPDFFont font(QStringLiteral("DejaVu Sans"), 0, 1);
    const struct {
        const char16_t* text;
        bool rtl;
        std::vector<int> clusters;
        const char* why;
    } cases[] = {
        {u"Счёт 12", false, {0, 1, 2, 3, 4, 5, 6}, "left to right as written"},
        {u"שלום", true, {3, 2, 1, 0}, "a right-to-left word from its last letter on the left"},
        {u"שלום 123", true, {5, 6, 7, 4, 3, 2, 1, 0}, "the number reads 123 to the left of the word"},
        {u"abc שלום", false, {0, 1, 2, 3, 7, 6, 5, 4}, "a right-to-left word at the end of a left-to-right line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(clusters(font, QString::fromUtf16(c.text), c.rtl), c.clusters);
    }
}

// Kerning narrows "A" before "V" and "1" before "1". A reader advances by the
// width the file lists for a glyph, whatever text it first came in, so each
// glyph must carry its own width: were the kerned advance of the first
// occurrence kept, every later "A" or "1" would be drawn too narrow.
TEST(PdfFont, GlyphsCarryTheirOwnWidthNotAKernedAdvance)
{
    TfrxPDFFont font(QStringLiteral("Liberation Sans"), 0, 1);
    const std::vector<TfrxPDFFont::Glyph> alone = font.Shape(QStringLiteral("A 1"), false);
    ASSERT_EQ(alone.size(), 3u);
    const struct {
        const char16_t* text;
        const char* why;
    } cases[] = {
        {u"AVA", "A kerned before V"},
        {u"111", "digit one kerned before another one"},
        {u"To A1", "T kerned before o"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        for (const TfrxPDFFont::Glyph& g : font.Shape(QString::fromUtf16(c.text), false)) {
            if (g.Id == alone[0].Id) {
                EXPECT_EQ(g.Advance, alone[0].Advance);
            }
            if (g.Id == alone[2].Id) {
                EXPECT_EQ(g.Advance, alone[2].Advance);
            }
            EXPECT_EQ(font.AdvanceOf(g.Id), g.Advance) << "the width listed for glyph " << g.Id;
        }
    }
    // Liberation Sans' "A" is 667 and "1" 556 thousandths of an em wide.
    EXPECT_EQ(alone[0].Advance, 667);
    EXPECT_EQ(alone[2].Advance, 556);
}

} // namespace
