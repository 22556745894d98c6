/*
 * Tests the report page's paper model, plus the defaults of the data and dialog pages. A page
 * keeps its paper as a table number plus sides in millimetres and derives its pixel size from them
 * at 3.77953 pixels per millimetre. When its orientation changes it turns both its sides and its
 * margins, so most tests call these setters in a set order and then check number, sides, pixels
 * and margins together. Other tests cover columns, finding bands, sizing bands with AlignChildren,
 * the back picture in a saved report, and background drawing recorded on a RecordingCanvas.
 * Margins lists its sides as left, right, top, bottom, which is the order of every brace list of
 * margins below.
 */
#include "report/bands.h"
#include "report/data_band.h"
#include "report/data_page.h"
#include "report/dialog_page.h"
#include "report/report.h"
#include "report/report_page.h"
#include "platform/recording_canvas.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

struct Margins {
    double left, right, top, bottom;
};

void expectMargins(const TfrxReportPage& page, Margins m)
{
    EXPECT_DOUBLE_EQ(page.LeftMargin, m.left);
    EXPECT_DOUBLE_EQ(page.RightMargin, m.right);
    EXPECT_DOUBLE_EQ(page.TopMargin, m.top);
    EXPECT_DOUBLE_EQ(page.BottomMargin, m.bottom);
}

void setMargins(TfrxReportPage& page, Margins m)
{
    page.LeftMargin = m.left;
    page.RightMargin = m.right;
    page.TopMargin = m.top;
    page.BottomMargin = m.bottom;
}

TEST(ReportPage, NewPageIsA4PortraitWithoutMargins)
{
    // 794 × 1123 pixels are 210 × 297 mm times 3.77953, rounded from 793.70 and 1122.52.
    TfrxReportPage page;
    EXPECT_EQ(page.Orientation(), poPortrait);
    EXPECT_EQ(page.PaperSize(), 9);
    EXPECT_DOUBLE_EQ(page.PaperWidth(), 210);
    EXPECT_DOUBLE_EQ(page.PaperHeight(), 297);
    EXPECT_DOUBLE_EQ(page.Width(), 794);
    EXPECT_DOUBLE_EQ(page.Height(), 1123);
    expectMargins(page, {0, 0, 0, 0});
    EXPECT_EQ(page.Bin, 7);
    EXPECT_EQ(page.BinOtherPages, 7);
    EXPECT_EQ(page.PageCount(), 1);
}

TEST(ReportPage, PaperAndOrientationRules)
{
    struct Case {
        // Each case runs its steps on a fresh default page, so no case depends on another.
        std::function<void(TfrxReportPage&)> steps;
        double paperWidth, paperHeight;
        int paperSize;
        double width, height;
        Margins margins;
        const char* why;
    };
    // The pixel sizes follow from the sides. 100.12345679 mm gives 378.41, so 378; landscape A5's
    // 148 mm gives 559.37, so 559; 215.9 × 355.6 mm gives about 816.0 × 1344.0.
    const Case cases[] = {
        {[](TfrxReportPage& p) {
             p.SetPaperSize(9);
             setMargins(p, {10, 20, 30, 40});
             p.SetOrientation(poLandscape);
         },
         297, 210, 9, 1123, 794, {30, 40, 20, 10},
         "landscape swaps the sides and turns the margins: left takes top, right bottom, top right, bottom left"},
        {[](TfrxReportPage& p) {
             setMargins(p, {10, 20, 30, 40});
             p.SetOrientation(poLandscape);
             p.SetOrientation(poPortrait);
         },
         210, 297, 9, 794, 1123, {10, 20, 30, 40}, "turning back to portrait restores the margins"},
        {[](TfrxReportPage& p) {
             setMargins(p, {10, 20, 30, 40});
             p.SetOrientation(poPortrait);
         },
         210, 297, 9, 794, 1123, {10, 20, 30, 40}, "the same orientation again changes nothing"},
        {[](TfrxReportPage& p) { p.SetPaperSize(48); }, 210, 297, 48, 794, 1123, {0, 0, 0, 0},
         "a number missing from the table is stored and keeps the size"},
        {[](TfrxReportPage& p) { p.SetPaperSize(256); }, 210, 297, 256, 794, 1123, {0, 0, 0, 0},
         "custom keeps the size"},
        {[](TfrxReportPage& p) { p.SetPaperWidth(100.123456789); }, 100.12345679, 297, 256, 378, 1123,
         {0, 0, 0, 0}, "a side is kept to 8 decimals and makes the paper custom"},
        {[](TfrxReportPage& p) {
             p.SetOrientation(poLandscape);
             p.SetPaperSize(11);
         },
         210, 148, 11, 794, 559, {0, 0, 0, 0}, "a table size on a landscape page is turned"},
        {[](TfrxReportPage& p) {
             // In file order, landscape first turns 210 × 297 into 297 × 210, and setting the
             // sides makes the paper custom. The number 9 then brings A4 back in its landscape
             // form rather than resetting it to portrait.
             p.SetOrientation(poLandscape);
             p.SetPaperWidth(297);
             p.SetPaperHeight(210);
             p.SetPaperSize(9);
         },
         297, 210, 9, 1123, 794, {0, 0, 0, 0},
         "the attribute order of a file (orientation, sides, number) gives back a landscape A4"},
        {[](TfrxReportPage& p) { p.SetPaperSize(5); }, 215.9, 355.6, 5, 816, 1344, {0, 0, 0, 0},
         "pixels are the millimetres times 3.77953, rounded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TfrxReportPage page;
        c.steps(page);
        EXPECT_DOUBLE_EQ(page.PaperWidth(), c.paperWidth);
        EXPECT_DOUBLE_EQ(page.PaperHeight(), c.paperHeight);
        EXPECT_EQ(page.PaperSize(), c.paperSize);
        EXPECT_DOUBLE_EQ(page.Width(), c.width);
        EXPECT_DOUBLE_EQ(page.Height(), c.height);
        expectMargins(page, c.margins);
    }
}

TEST(ReportPage, BadPaperSidesAreRefusedAndChangeNothing)
{
    // NaN, infinity and a finite but huge 1e300 are each refused for both sides. The checks after
    // them show that a refused call leaves the sides, the number 9 and the pixel width as they
    // were.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300}) {
        SCOPED_TRACE(bad);
        TfrxReportPage page;
        EXPECT_THROW(page.SetPaperWidth(bad), Exception);
        EXPECT_THROW(page.SetPaperHeight(bad), Exception);
        EXPECT_DOUBLE_EQ(page.PaperWidth(), 210);
        EXPECT_DOUBLE_EQ(page.PaperHeight(), 297);
        EXPECT_EQ(page.PaperSize(), 9);
        EXPECT_DOUBLE_EQ(page.Width(), 794);
    }
}

TEST(ReportPage, ColumnsSplitTheWidthBetweenTheMargins)
{
    TfrxReportPage page;
    page.LeftMargin = 10;
    page.RightMargin = 10;
    // Three columns share the 190 mm between the 10 mm margins, 63.33 mm each. The positions are
    // kept as text with 15 significant digits, starting at 0.
    page.SetColumns(3);
    EXPECT_DOUBLE_EQ(page.ColumnWidth, 190.0 / 3);
    EXPECT_EQ(page.ColumnPositions,
              QStringList({QStringLiteral("0"), QStringLiteral("63.3333333333333"), QStringLiteral("126.666666666667")}));
    // Zero columns empties the positions rather than leaving the old three in place.
    page.SetColumns(0);
    EXPECT_TRUE(page.ColumnPositions.isEmpty());
    EXPECT_EQ(page.Columns(), 0);
}

TEST(ReportPage, PageCountBelowOneIsIgnored)
{
    TfrxReportPage page;
    page.SetPageCount(3);
    page.SetPageCount(0);
    page.SetPageCount(-5);
    EXPECT_EQ(page.PageCount(), 3);
}

TEST(ReportPage, FindBandGivesTheFirstBandOfAKind)
{
    TfrxReportPage page;
    // A query for TfrxDataBand is answered by the master data band, the first band created that
    // matches, ahead of the detail band. A kind never added gives null.
    new TfrxPageHeader(&page);
    auto* master = new TfrxMasterData(&page);
    new TfrxDetailData(&page);
    EXPECT_EQ(page.FindBand(TfrxMasterData::staticClassInfo()), master);
    EXPECT_EQ(page.FindBand(TfrxDataBand::staticClassInfo()), master);
    EXPECT_EQ(page.FindBand(TfrxPageFooter::staticClassInfo()), nullptr);
}

TEST(ReportPage, AlignChildrenSizesBandsToThePrintableArea)
{
    TfrxReportPage page;
    page.LeftMargin = 10;
    page.RightMargin = 10;
    page.TopMargin = 10;
    page.BottomMargin = 10;
    // With 10 mm margins the printable area is 190 × 277 mm, and two columns give each band 95 mm.
    page.SetColumns(2);
    auto* header = new TfrxPageHeader(&page);
    auto* data = new TfrxMasterData(&page);
    auto* shifted = new TfrxReportTitle(&page);
    // The title starts 20 pixels in, so its width shrinks by 20 and it ends at the right margin.
    // The vertical band starts 30 down and loses 30 of its height the same way.
    shifted->SetLeft(20);
    auto* vertical = new TfrxMasterData(&page);
    vertical->Vertical = true;
    vertical->SetTop(30);

    page.AlignChildren();

    // 190 × 3.77953 is about 718.1 pixels and 277 × 3.77953 about 1046.9. Unlike the page's own
    // size, these are compared unrounded.
    const double printableWidth = 190 * 3.77953, printableHeight = 277 * 3.77953;
    EXPECT_DOUBLE_EQ(header->Width(), printableWidth) << "page headers span every column";
    EXPECT_DOUBLE_EQ(data->Width(), 95 * 3.77953) << "other bands take one column";
    EXPECT_DOUBLE_EQ(shifted->Width(), printableWidth - 20) << "a band ends at the right margin";
    EXPECT_DOUBLE_EQ(vertical->Height(), printableHeight - 30) << "a vertical band runs down to the bottom margin";
    EXPECT_DOUBLE_EQ(page.Width(), 794) << "the page is paper-sized again afterwards";
    EXPECT_DOUBLE_EQ(page.Height(), 1123);
}

TEST(ReportPage, BackPictureTravelsWithTheReportFile)
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray png;
    QBuffer pngBuffer(&png);
    pngBuffer.open(QIODevice::WriteOnly);
    image.save(&pngBuffer, "PNG");

    TfrxReport report;
    auto* page = new TfrxReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    page->BackPicture().LoadFromData(png);
    QByteArray file;
    {
        QBuffer out(&file);
        out.open(QIODevice::WriteOnly);
        report.SaveToStream(out);
    }
    // The saved text must hold an attribute whose name starts with BackPicture., so the picture
    // travels inside the report file. On failure the whole file is printed.
    EXPECT_TRUE(file.contains("BackPicture.")) << file.toStdString();

    TfrxReport loaded;
    QBuffer in(&file);
    in.open(QIODevice::ReadOnly);
    loaded.LoadFromStream(in);
    auto* copy = dynamic_cast<TfrxReportPage*>(loaded.FindObject(QStringLiteral("Page1")));
    ASSERT_TRUE(copy);
    // A loaded size of 3 × 2 shows that the image data itself came through, not just an empty
    // entry.
    EXPECT_EQ(copy->BackPicture().Width(), 3);
    EXPECT_EQ(copy->BackPicture().Height(), 2);

    TfrxReportPage empty;
    EXPECT_TRUE(empty.BackPicture().IsEmpty());
}

// The page's colour, back picture and frame fill the printable area, placed
// at the margins with the scale; a hidden back picture draws nothing, and
// neither does one that is not printable on a printer.
TEST(ReportPage, BackgroundFillsThePrintableArea)
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray png;
    QBuffer pngBuffer(&png);
    pngBuffer.open(QIODevice::WriteOnly);
    image.save(&pngBuffer, "PNG");

    struct Case {
        bool visible, printable, printing;
        double scale;
        QStringList calls;
        const char* why;
    };
    // Margins 10, 20, 30, 40 mm on A4, the page's corner at (5, 7): the area
    // starts at 5 + 10 × 3.77953 and 7 + 30 × 3.77953 and is 180 × 227 mm.
    const QStringList atScale1{QStringLiteral("fill 43,120,723,978 brush=0000FF/solid"),
                               QStringLiteral("picture 43,120,723,978 680x858"),
                               QStringLiteral("line 43,120-723,120 pen=000000/1/solid/square")};
    // At scale 1 the area is 680 × 858 pixels, 180 and 227 mm times 3.77953 rounded, so it ends at
    // 43 + 680 = 723 and 120 + 858 = 978. At scale 2 each figure doubles before rounding: 5 +
    // 75.59 gives 81 and 7 + 226.77 gives 234, over 1360 × 1716.
    const Case cases[] = {
        {true, true, false, 1, atScale1, "on screen"},
        {true, false, false, 1, atScale1, "on screen a picture that is not printable still shows"},
        {true, true, true, 1, atScale1, "printed"},
        {true, false, true, 1, {}, "not printable, printed"},
        {false, true, false, 1, {}, "hidden"},
        {true, true, false, 2,
         {QStringLiteral("fill 81,234,1441,1950 brush=0000FF/solid"),
          QStringLiteral("picture 81,234,1441,1950 1360x1716"),
          QStringLiteral("line 82,234-1440,234 pen=000000/2/solid/square")},
         "the margins scale with the page"},
    };
    // The empty lists show that a hidden picture, or one not printable while printing, also stops
    // the colour fill and the frame line from being drawn.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TfrxReportPage page;
        setMargins(page, {10, 20, 30, 40});
        // The colour shows in the recorded brush as 0000FF, and with Typ set to ftTop only the top
        // line is drawn.
        page.Color = 0x0000FF;
        page.Frame().Typ = ftTop;
        page.BackPicture().LoadFromData(png);
        page.BackPictureVisible = c.visible;
        page.BackPicturePrintable = c.printable;
        RecordingCanvas canvas(96, 96, c.printing);
        // The printing flag goes both to the canvas and to DrawBackground, and 5 and 7 are the
        // page's corner on the canvas.
        page.DrawBackground(canvas, c.scale, c.scale, 5, 7, c.printing);
        // The calls are compared as one joined string, so a failure shows the whole sequence.
        EXPECT_EQ(canvas.Calls().join(QLatin1Char('\n')), c.calls.join(QLatin1Char('\n')));
    }
}

TEST(DataPage, IsAThousandPixelsSquare)
{
    TfrxReport report;
    auto* page = new TfrxDataPage(&report);
    // A data page measures 1000 × 1000 pixels rather than a paper size, and it is its own Page().
    EXPECT_DOUBLE_EQ(page->Width(), 1000);
    EXPECT_DOUBLE_EQ(page->Height(), 1000);
    EXPECT_EQ(page->Page(), page);
}

TEST(DialogPage, HasItsWindowDefaults)
{
    TfrxReport report;
    auto* page = new TfrxDialogPage(&report);
    EXPECT_EQ(page->Font().Name(), QStringLiteral("Tahoma"));
    EXPECT_EQ(page->Font().Size(), 8);
    EXPECT_EQ(page->BorderStyle, bsSizeable);
    EXPECT_EQ(page->Position, poScreenCenter);
    EXPECT_EQ(page->Color, clBtnFace);
}

} // namespace
