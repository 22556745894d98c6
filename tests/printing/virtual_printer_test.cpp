// The printer that stands in when there is none.
#include "printing/virtual_printer.h"

#include <gtest/gtest.h>

TEST(VirtualPrinter, PaperTableAndSizes)
{
    // InitPrinter fills the paper and bin tables and the DPI. The assert stops the test before any
    // of them is read if it did not.
    TfrxVirtualPrinter p(QStringLiteral("Виртуальный"), QString());
    p.InitPrinter();
    ASSERT_TRUE(p.Initialized());
    EXPECT_EQ(p.Papers().Count(), 67);
    EXPECT_EQ(p.Papers().Name(0), QStringLiteral("Пользовательский"));
    EXPECT_EQ(p.Papers().Number(0), 256);
    EXPECT_EQ(p.Bins().Name(0), QStringLiteral("По умолчанию"));
    EXPECT_EQ(p.DPI(), QPoint(600, 600));

    struct Case {
        int paper;
        double width, height;
        TPrinterOrientation orientation;
        int paperAfter;
        double widthAfter, heightAfter;
        const char* why;
    };
    // A number found in the table takes the table's size, turned for landscape. The custom number
    // 256 keeps the given size in either orientation. A number not in the table, such as 48,
    // becomes 256 with the given size kept. Every case leaves 5 mm margins.
    const Case cases[] = {
        {9, 0, 0, poPortrait, 9, 210, 297, "A4 from the table"},
        {9, 0, 0, poLandscape, 9, 297, 210, "landscape turns the table's size"},
        {256, 100, 150, poPortrait, 256, 100, 150, "a custom size is kept"},
        {256, 100, 150, poLandscape, 256, 100, 150, "a custom size is kept whatever the orientation"},
        {48, 120, 130, poPortrait, 256, 120, 130, "a number missing from the table becomes custom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        p.SetPaperView(c.paper, c.width, c.height, c.orientation);
        EXPECT_EQ(p.Paper(), c.paperAfter);
        EXPECT_DOUBLE_EQ(p.PaperWidth(), c.widthAfter);
        EXPECT_DOUBLE_EQ(p.PaperHeight(), c.heightAfter);
        EXPECT_EQ(p.LeftMargin(), 5);
        EXPECT_EQ(p.BottomMargin(), 5);
    }
    // Upper-casing the name of paper 9 must still map back to 9. A name that is not found gives
    // the custom number 256.
    EXPECT_EQ(p.PaperNameToNumber(p.Papers().Name(p.PaperIndex(9)).toUpper()), 9) << "names match without letter case";
    EXPECT_EQ(p.PaperNameToNumber(QStringLiteral("no such paper")), 256);
}
