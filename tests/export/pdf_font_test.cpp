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

} // namespace
