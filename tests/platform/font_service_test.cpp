// Fonts found through fontconfig and their advances from the font files.
#include "platform/font_service.h"

#include "core/font.h"

#include <gtest/gtest.h>

#include <vector>

// Each family, matched without regard to case, resolves to a face with another family name. The
// bold Arial face comes from its own bold file, so no emboldening is synthesized.
TEST(FontService, FamiliesResolveToMetricCompatibleFaces)
{
    struct Case {
        const char* family;
        int style;
        const char* resolved;
        const char* why;
    };
    const Case cases[] = {
        {"Arial", 0, "Liberation Sans", "Arial has the metrics of Liberation Sans"},
        {"arial", fsBold, "Liberation Sans", "names match without case"},
        {"Times New Roman", fsItalic, "Liberation Serif", "the serif face"},
        {"Courier New", 0, "Liberation Mono", "the fixed-pitch face"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(FontService::Instance().Face(c.family, c.style, DEFAULT_CHARSET).FamilyName(), c.resolved);
    }
    const FontFace& bold = FontService::Instance().Face("Arial", fsBold, DEFAULT_CHARSET);
    EXPECT_TRUE(bold.FilePath().endsWith("LiberationSans-Bold.ttf"));
    EXPECT_FALSE(bold.SyntheticBold());
}

TEST(FontService, AnUnknownFamilyFallsBackInsteadOfFailing)
{
    // An unknown family still yields a named face, and that face gives a positive advance for a
    // Cyrillic letter at 83 pixels per em, so Russian text can be measured.
    const FontFace& face = FontService::Instance().Face("No Such Family 123", 0, RUSSIAN_CHARSET);
    EXPECT_FALSE(face.FamilyName().isEmpty());
    std::vector<int> advances(1);
    face.Advances(u"Ж", 83, advances.data());
    EXPECT_GT(advances[0], 0) << "the fallback covers Russian";
}

TEST(FontFace, AdvancesAreRoundedDesignWidthsWithoutKerning)
{
    const FontFace& face = FontService::Instance().Face("Arial", 0, DEFAULT_CHARSET);
    // The expected widths below are computed from a 2048-unit em. For example, 1366 * 83 / 2048 =
    // 55.36, which rounds to 55. The assertion keeps the table from being checked against another
    // face.
    ASSERT_EQ(face.UnitsPerEm(), 2048);
    struct Case {
        const char16_t* text;
        int ppem;
        std::vector<int> advances;
        const char* why;
    };
    const Case cases[] = {
        {u"AV", 83, {55, 55}, "no kerning between A and V (1366 units each)"},
        {u"Qmax", 13, {10, 11, 7, 6}, "at a screen size each advance rounds on its own; 6.5 goes to 6"},
        {u"Пр", 83, {60, 46}, "Cyrillic from the same face"},
        {u"a\U0001D400b", 83, {46, 62, 0, 46}, "a character the face lacks advances as its missing glyph; a pair advances once"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const QStringView text(c.text);
        // There is one advance per UTF-16 unit. For the two-unit character the face lacks, the
        // first unit gets the missing glyph's width of 62 and the second gets 0.
        std::vector<int> advances(size_t(text.size()));
        face.Advances(text, c.ppem, advances.data());
        EXPECT_EQ(advances, c.advances);
    }
}

TEST(FontFace, EmPixelsOfNegativeAndPositiveHeights)
{
    const FontFace& face = FontService::Instance().Face("Arial", 0, DEFAULT_CHARSET);
    EXPECT_EQ(face.EmPixels(-13), 13);
    EXPECT_EQ(face.EmPixels(15), 13) << "a cell of 15 pixels holds an em of 15 * 2048 / 2314";
}
