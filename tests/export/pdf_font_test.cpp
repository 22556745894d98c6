// Text shaped for the PDF comes out in visual order: a number inside
// right-to-left text keeps its reading order, and so does a left-to-right
// word; a plain line keeps its characters in order.
#include "export/pdf/pdf_font.h"
#include "platform/font_service.h"

#include <QFile>

#include <hb.h>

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

// What the shaper itself makes of a text: glyph and cluster of each glyph.
std::vector<std::pair<quint32, int>> shapedByHarfBuzz(const QString& family, const QString& text)
{
    const FontFace& face = FontService::Instance().Face(family, 0, 1);
    hb_blob_t* blob = hb_blob_create_from_file(QFile::encodeName(face.FilePath()).constData());
    hb_face_t* hbFace = hb_face_create(blob, unsigned(face.FaceIndex()));
    hb_font_t* font = hb_font_create(hbFace);
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.utf16()), int(text.size()), 0, -1);
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    std::vector<std::pair<quint32, int>> result;
    for (unsigned i = 0; i < count; ++i)
        result.emplace_back(infos[i].codepoint, int(infos[i].cluster));
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    hb_face_destroy(hbFace);
    hb_blob_destroy(blob);
    return result;
}

// Plain texts take their glyphs straight from the character map; whatever
// the font substitutes (DejaVu Sans joins "ffi"), marks, invisible
// characters and presentation forms still go through the shaper. Either
// way the glyphs and clusters are the shaper's own.
TEST(PdfFont, GlyphsAreTheShapersWhetherOrNotTheTextIsShaped)
{
    const struct {
        const char* family;
        const char16_t* text;
        const char* why;
    } cases[] = {
        {"Liberation Sans", u"Счётчик № 100123", "Cyrillic, a sign and digits"},
        {"Liberation Sans", u"-0,67 %", "digits and signs only"},
        {"Liberation Sans", u"AV To 11", "kerned pairs keep one glyph each"},
        {"DejaVu Sans", u"office", "a ligature the font substitutes"},
        {"DejaVu Sans", u"Ωμέγα Straße", "Greek and Latin-1"},
        {"DejaVu Sans", u"e\u0301te", "a combining mark"},
        {"DejaVu Sans", u"\uFB01n", "a presentation form"},
        {"DejaVu Sans", u"a\u200Db", "an invisible joiner"},
        {"DejaVu Sans", u"x\u00ADy", "a soft hyphen"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(c.why);
        TfrxPDFFont font(QString::fromLatin1(c.family), 0, 1);
        const std::vector<TfrxPDFFont::Glyph> glyphs = font.Shape(text, false);
        std::vector<std::pair<quint32, int>> ours;
        for (const TfrxPDFFont::Glyph& g : glyphs)
            ours.emplace_back(g.Id, g.Cluster);
        EXPECT_EQ(ours, shapedByHarfBuzz(QString::fromLatin1(c.family), text));
    }
}

} // namespace
