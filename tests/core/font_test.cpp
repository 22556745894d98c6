/*
 * Checks TFont's defaults, the conversion between point size and pixel height at 96 pixels per
 * inch, and when the OnChange hook fires. Size and height are two views of one value: setting
 * either one changes the other, and a set that fails leaves the old value in place. OnChange
 * belongs to each object, so copying and assignment carry the values but not the hook.
 */
#include "core/exception.h"
#include "core/font.h"

#include <gtest/gtest.h>

TEST(FontTest, DefaultsOfEveryComponent)
{
    const TFont font;
    EXPECT_EQ(font.Name(), QStringLiteral("Arial"));
    EXPECT_EQ(font.Size(), 10);
    // The -13 comes from the default size of 10: 10 × 96 / 72 = 13.33, which rounds to 13 and is
    // given a minus sign.
    EXPECT_EQ(font.Height(), -13);
    EXPECT_EQ(font.Color(), clBlack);
    EXPECT_EQ(font.Style(), 0);
    EXPECT_EQ(font.Charset(), DEFAULT_CHARSET);
}

TEST(FontTest, SizeAndHeightAt96PixelsPerInch)
{
    struct Case {
        int size;
        int height;
        const char* why;
    };
    const Case cases[] = {
        {10, -13, "13.33 px"},
        {12, -16, "exact"},
        {9, -12, "exact"},
        {6, -8, "exact"},
        {8, -11, "10.67 px rounds up"},
        {0, 0, "zero asks for the device's default height"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TFont font;
        font.SetSize(c.size);
        EXPECT_EQ(font.Height(), c.height);
        EXPECT_EQ(font.Size(), c.size);
    }
    TFont font;
    font.SetHeight(-6);
    // Going from height to size is the reverse step: 6 × 72 / 96 = 4.5, and rounding half to even
    // gives 4.
    EXPECT_EQ(font.Size(), 4) << "4.5 points: halves to even";
    font.SetHeight(16);
    EXPECT_EQ(font.Size(), -12) << "a positive height is a cell height and gives a negative size";
    // 2000000000 × 96 / 72 is about 2.67e9, which is above the int maximum. The throw must leave
    // the height of 16 that was set just before.
    EXPECT_THROW(font.SetSize(2000000000), EInvalidOp) << "a height past int must not wrap around";
    EXPECT_EQ(font.Height(), 16);
}

TEST(FontTest, EveryChangeNotifiesOnce)
{
    TFont font;
    int changes = 0;
    font.OnChange = [&] { ++changes; };

    font.SetName(QStringLiteral("Times New Roman"));
    font.SetSize(12);
    font.SetColor(clRed);
    font.SetStyle(fsBold | fsItalic);
    font.SetCharset(RUSSIAN_CHARSET);
    EXPECT_EQ(changes, 5);

    // This group repeats the current values and passes an empty name, and none of them may fire
    // the hook.
    font.SetSize(12);
    font.SetColor(clRed);
    font.SetName(QString());
    EXPECT_EQ(changes, 5) << "setting what is there, or an empty name, changes nothing";
    EXPECT_EQ(font.Name(), QStringLiteral("Times New Roman"));

    font.Assign(TFont());
    EXPECT_EQ(changes, 6) << "Assign reports once, not once per value";
    EXPECT_EQ(font, TFont());
}

TEST(FontTest, CopiesTakeValuesNotTheOwnersHook)
{
    int originalChanges = 0;
    TFont original;
    original.OnChange = [&] { ++originalChanges; };
    // 0x70 sets bits above the four style flags. SetStyle masks them off and still counts as one
    // change, so originalChanges is 1 when the copy is checked below.
    original.SetStyle(fsUnderline | 0x70);
    EXPECT_EQ(original.Style(), fsUnderline) << "bits beyond the four styles are dropped";

    TFont copy(original);
    EXPECT_EQ(copy, original);
    copy.SetColor(clBlue);
    EXPECT_EQ(originalChanges, 1) << "changing a copy must not notify the original's owner";

    int targetChanges = 0;
    TFont target;
    target.OnChange = [&] { ++targetChanges; };
    // The target's own hook stays in place and sees the assignment as a single change.
    target = copy;
    EXPECT_EQ(targetChanges, 1) << "assignment keeps the target's hook and fires it";
    EXPECT_EQ(target.Color(), clBlue);
    EXPECT_NE(target, original);
}
