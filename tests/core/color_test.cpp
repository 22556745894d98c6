/*
 * Checks the colour helpers. A TColor packs red in the low byte, then green and blue. System
 * colours resolve through a fixed light scheme, and clNone passes through unchanged. Conversions
 * to and from Qt's QRgb handle alpha, and colour names are looked up without regard to case.
 */
#include "core/color.h"

#include <gtest/gtest.h>

TEST(ColorTest, LayoutIsBlueGreenRed)
{
    // Red goes to the lowest byte: 0x12, 0x34, 0x56 packs as 0x563412.
    EXPECT_EQ(RGBColor(0x12, 0x34, 0x56), 0x563412);
    EXPECT_EQ(RedOf(clRed), 255);
    EXPECT_EQ(BlueOf(clBlue), 255);
    EXPECT_EQ(clBtnFace, -16777201); // how report files store it
    EXPECT_TRUE(IsSystemColor(clBtnFace));
    EXPECT_FALSE(IsSystemColor(clNone));
    EXPECT_FALSE(IsSystemColor(clWhite));
}

TEST(ColorTest, ResolvesToConcreteColours)
{
    struct Case {
        TColor color;
        TColor rgb;
        const char* why;
    };
    const Case cases[] = {
        {clRed, clRed, "plain colours stay"},
        {clWindow, clWhite, "system colours come from the fixed light scheme"},
        {clWindowText, clBlack, "text on windows is black"},
        {clBtnFace, RGBColor(240, 240, 240), "button face"},
        {clInfoBk, RGBColor(255, 255, 225), "tool-tip background"},
        {SystemColor(200), clBlack, "an unknown index resolves to black, not to garbage past the palette"},
        {clNone, clNone, "no colour is not a colour to resolve"},
        {0x02123456, 0x123456, "other high bytes are dropped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(ColorToRGB(c.color), c.rgb);
    }
}

TEST(ColorTest, QRgbConversion)
{
    // QRgb is 0xAARRGGBB, so a plain colour becomes fully opaque and clNone becomes fully
    // transparent. Coming back, alpha 0 gives clNone, and any other alpha, such as 0x80, is
    // ignored.
    EXPECT_EQ(ColorToQRgb(RGBColor(0x12, 0x34, 0x56)), 0xFF123456u);
    EXPECT_EQ(ColorToQRgb(clNone), 0u);
    EXPECT_EQ(ColorToQRgb(clWindow), 0xFFFFFFFFu);
    EXPECT_EQ(ColorFromQRgb(0xFF123456u), RGBColor(0x12, 0x34, 0x56));
    EXPECT_EQ(ColorFromQRgb(0x00123456u), clNone);
    EXPECT_EQ(ColorFromQRgb(0x80FFFFFFu), clWhite);
}

TEST(ColorTest, Names)
{
    // Names must carry the cl prefix, case is ignored, and clTransparent is read as clNone. A
    // colour with no name gives an empty string.
    EXPECT_EQ(ColorFromName(u"clRed"), clRed);
    EXPECT_EQ(ColorFromName(u"CLMONEYGREEN"), clMoneyGreen);
    EXPECT_EQ(ColorFromName(u"clbtnface"), clBtnFace);
    EXPECT_EQ(ColorFromName(u"clTransparent"), clNone);
    EXPECT_EQ(ColorFromName(u"red"), std::nullopt);
    EXPECT_EQ(ColorFromName(u""), std::nullopt);
    EXPECT_EQ(ColorToName(clNone), QStringLiteral("clNone"));
    EXPECT_EQ(ColorToName(clMenuBar), QStringLiteral("clMenuBar"));
    EXPECT_EQ(ColorToName(0x123456), QString());
}
