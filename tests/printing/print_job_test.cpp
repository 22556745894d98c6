// The job over a printer that records what it was asked: which pages reach
// which sheets in what order, the sheet set-ups of the four print modes,
// copies, paper sources, duplex and cancelling.
#include "print_fixture.h"
#include "recording_printer.h"

#include "core/exception.h"
#include "printing/print_job.h"
#include "report/variables.h"

#include <gtest/gtest.h>

namespace {

QStringList pages(std::initializer_list<int> numbers)
{
    // Builds the expected sheet texts in the "Страница N" form that PrintFixture writes.
    QStringList result;
    for (int n : numbers)
        result.append(QStringLiteral("Страница %1").arg(n));
    return result;
}

} // namespace

TEST(PrintJob, PagesOrderAndCopies)
{
    struct Case {
        QString range;
        int copies;
        bool collate;
        bool reverse;
        TfrxPrintPages which;
        QStringList sheets;
        const char* why;
    };
    // Each case lists the expected texts of the sheets in order. "12-5" expects none, "2,2" page 2
    // twice, and the even filter on "1-5" uses page numbers.
    const Case cases[] = {
        {"", 1, true, false, ppAll, pages({1, 2, 3, 4, 5}), "an empty range prints every page"},
        {"1,3,5-", 2, true, false, ppAll, pages({1, 3, 5, 1, 3, 5}), "collated copies repeat the listed pages"},
        {"1,3,5-", 1, true, true, ppAll, pages({5, 3, 1}), "reverse order runs the list backwards"},
        {"1-5", 1, true, false, ppEven, pages({2, 4}), "even pages by page number, not by position"},
        {"2,3", 1, true, false, ppOdd, pages({3}), "odd pages of a list: page 3 only"},
        {"12-5", 1, true, false, ppAll, {}, "a reversed range lists nothing"},
        {"2,2", 1, true, false, ppAll, pages({2, 2}), "a page listed twice prints twice"},
        {"0,4,6-1000000000", 1, true, false, ppAll, pages({4}), "numbers that are no page are skipped, quickly"},
        {"1-2", 3, false, false, ppAll, pages({1, 2}), "uncollated copies are the device's: each page once"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        PrintFixture f(5);
        RecordingPrinter printer;
        TfrxPrintOptions& o = f.report.PrintOptions();
        o.PageNumbers = c.range;
        o.Copies = c.copies;
        o.Collate = c.collate;
        o.Reverse = c.reverse;
        o.PrintPages = c.which;
        TfrxPrintJob job(f.report, printer);
        // Run's argument is the job's duplex mode; 0 is used here.
        EXPECT_TRUE(job.Run(0));
        EXPECT_EQ(printer.SheetTexts(), c.sheets);
        if (!c.sheets.isEmpty()) {
            // Each nonempty run is expected to start with a setup call and finish with "end".
            EXPECT_EQ(printer.calls.first().left(5), QStringLiteral("setup"));
            EXPECT_EQ(printer.calls.last(), QStringLiteral("end"));
            // Collated copies are repeated by the job, so the setup asks the device for 1 copy.
            // Uncollated, the count goes to the device: "1-2" with 3 copies expects copies=3 and
            // each page once.
            EXPECT_TRUE(printer.sheets.front().setup.endsWith(
                QStringLiteral("copies=%1").arg(c.collate ? 1 : c.copies)));
        } else {
            // A range that lists nothing, such as "12-5", must leave the printer without a single
            // call.
            EXPECT_TRUE(printer.calls.isEmpty()) << "no job is started for nothing";
        }
        // CopyNo is 0 again once the run is over.
        EXPECT_EQ(job.CopyNo(), 0);
    }
}

TEST(PrintJob, BadRangePrintsNothing)
{
    PrintFixture f(3);
    RecordingPrinter printer;
    f.report.PrintOptions().PageNumbers = QStringLiteral("1,a");
    TfrxPrintJob job(f.report, printer);
    // "1,a" throws EConvertError out of Run with no call made, so the range is parsed before
    // anything is sent to the printer.
    EXPECT_THROW(job.Run(0), EConvertError);
    EXPECT_TRUE(printer.calls.isEmpty());
}

TEST(PrintJob, PaperSourcesAndDuplex)
{
    struct Case {
        int copies;
        TfrxDuplexMode pageDuplex;
        int jobDuplex;
        QStringList setups; // bin and duplex of each sheet, "-" for an empty sheet
        const char* why;
    };
    // Vertical duplex with 2 copies of 3 pages expects 8 sheets: an empty back after each copy's
    // third page.
    const Case cases[] = {
        {1, dmNone, 0, {"bin=1 duplex=0", "bin=2 duplex=0", "bin=2 duplex=0"},
         "the first page comes from Bin, the rest from BinOtherPages"},
        {2, dmNone, 0,
         {"bin=1 duplex=0", "bin=2 duplex=0", "bin=2 duplex=0", "bin=2 duplex=0", "bin=2 duplex=0", "bin=2 duplex=0"},
         "in collated copies only the job's very first page uses Bin"},
        {2, dmVertical, 0,
         {"bin=1 duplex=1", "bin=2 duplex=1", "bin=2 duplex=1", "-", "bin=2 duplex=1", "bin=2 duplex=1",
          "bin=2 duplex=1", "-"},
         "an odd page count on duplex sheets: an empty back so each copy starts a sheet"},
        {1, dmVertical, 3, {"bin=1 duplex=3", "bin=2 duplex=3", "bin=2 duplex=3"},
         "the job's duplex mode overrides the page's"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        PrintFixture f(0);
        // The fixture starts with no pages, and the store is cleared and refilled, so the three
        // pages are added only after the design page's bins and duplex are set.
        f.page->Bin = 1;
        f.page->BinOtherPages = 2;
        f.page->Duplex = c.pageDuplex;
        f.report.PreviewPages()->Clear();
        f.report.PreviewPages()->Initialize();
        f.report.PreviewPages()->AddSourcePage(f.page);
        for (int i = 1; i <= 3; ++i)
            f.AddPage(QStringLiteral("Страница %1").arg(i));
        RecordingPrinter printer;
        f.report.PrintOptions().Copies = c.copies;
        TfrxPrintJob job(f.report, printer);
        // ASSERT rather than EXPECT, since the sheet checks below mean nothing after a failed run.
        ASSERT_TRUE(job.Run(c.jobDuplex));
        QStringList setups;
        for (const auto& sheet : printer.sheets) {
            // An empty sheet, the blank back of a duplex sheet, is recorded as "-".
            if (sheet.texts.isEmpty()) {
                setups.append(QStringLiteral("-"));
                continue;
            }
            const QStringList words = sheet.setup.split(QLatin1Char(' '));
            // In a setup like "setup 9 210x297 portrait bin=7 duplex=0 copies=1", words 4 and 5
            // are the bin and duplex parts.
            setups.append(words[4] + QLatin1Char(' ') + words[5]);
        }
        EXPECT_EQ(setups, c.setups);
    }
}

TEST(PrintJob, SheetSetUpSentOnlyOnChange)
{
    PrintFixture f(4);
    RecordingPrinter printer;
    TfrxPrintJob job(f.report, printer);
    ASSERT_TRUE(job.Run(0));
    // The first page takes Bin (7), the others BinOtherPages (also 7): one set-up.
    EXPECT_EQ(printer.calls.count(QStringLiteral("setup 9 210x297 portrait bin=7 duplex=0 copies=1")), 1);
}

TEST(PrintJob, PagesAreDrawnFromThePaperCorner)
{
    // At 96 dpi a report pixel is a device pixel; a printer with 5 mm
    // margins draws from its printable corner, so the page moves back by them.
    PrintFixture f(1);
    RecordingPrinter printer(5);
    TfrxPrintJob job(f.report, printer);
    ASSERT_TRUE(job.Run(0));
    RecordingPrinter plain(0);
    TfrxPrintJob plainJob(f.report, plain);
    ASSERT_TRUE(plainJob.Run(0));
    ASSERT_EQ(printer.sheets.size(), 1u);
    ASSERT_EQ(plain.sheets.size(), 1u);
    const auto xy = [](const QString& t) {
        const QStringList p = t.section(QStringLiteral(" at "), 1).split(QLatin1Char(','));
        return QPoint(p[0].toInt(), p[1].toInt());
    };
    // The plain printer minus the 5 mm printer gives the shift. 5 mm at 96 dpi is 5*96/25.4, about
    // 18.9 pixels, within one pixel on each axis.
    const QPoint shift = xy(plain.sheets[0].texts[0]) - xy(printer.sheets[0].texts[0]);
    EXPECT_NEAR(shift.x(), 5 * 96 / 25.4, 1);
    EXPECT_NEAR(shift.y(), 5 * 96 / 25.4, 1);
}

TEST(PrintJob, PrintModes)
{
    struct Case {
        TfrxPrintMode mode;
        int pagePaper;
        TPrinterOrientation pageOrientation;
        int pageCount;
        int copies;
        double margin;
        QString firstSetup;
        QStringList sheets;
        const char* why;
        // Left at 9 (A4) unless a case gives 256, the printer's own paper.
        int sheet = 9; // PrintOnSheet
    };
    // Joining A5 on A4 turns the sheet so two A5 widths fit along its 297 mm side, as
    // FitCount(297, 148) = 2 below. An A3 page split on A4 gives TileCount(420, 297) = 2 tiles
    // without margins.
    const Case cases[] = {
        {pmJoin, 11, poPortrait, 3, 1, 0, "setup 9 297x210 landscape bin=7 duplex=0 copies=1",
         {"Страница 1+Страница 2", "Страница 3"}, "A5 pages go two to a turned A4 sheet"},
        {pmJoin, 11, poPortrait, 2, 2, 0, "setup 9 297x210 landscape bin=7 duplex=0 copies=1",
         {"Страница 1+Страница 1", "Страница 2+Страница 2"},
         "each page fills Copies cells, and the copies are made once, not once per copy again"},
        {pmJoin, 9, poPortrait, 2, 1, 0, "setup 9 210x297 portrait bin=7 duplex=0 copies=1",
         {"Страница 1", "Страница 2"}, "a page as large as the sheet fits once: none lands off the sheet"},
        {pmSplit, 8, poPortrait, 1, 1, 0, "setup 9 297x210 landscape bin=7 duplex=0 copies=1",
         {"Страница 1", "Страница 1"}, "an A3 page on A4 without margins: two tiles on a turned sheet"},
        {pmSplit, 8, poPortrait, 1, 1, 5, "setup 9 297x210 landscape bin=7 duplex=0 copies=1",
         {"Страница 1", "Страница 1", "Страница 1"}, "with 5 mm margins and the 3 mm overlap: three tiles"},
        {pmScale, 11, poPortrait, 1, 1, 0, "setup 9 210x297 portrait bin=7 duplex=0 copies=1", {"Страница 1"},
         "a scaled page gets the chosen sheet"},
        // The printer's own paper (A4 upright here) is a custom size, which
        // the printer keeps as given: the job hands it over turned.
        {pmJoin, 11, poPortrait, 2, 1, 0, "setup 256 297x210 landscape bin=7 duplex=0 copies=1",
         {"Страница 1+Страница 2"}, "A5 pages joined on the printer's own paper turn it", 256},
        {pmSplit, 8, poPortrait, 1, 1, 0, "setup 256 297x210 landscape bin=7 duplex=0 copies=1",
         {"Страница 1", "Страница 1"}, "an A3 page split on the printer's own paper turns it", 256},
        {pmScale, 11, poLandscape, 1, 1, 0, "setup 256 297x210 landscape bin=7 duplex=0 copies=1", {"Страница 1"},
         "a landscape page scaled onto the printer's own paper turns it", 256},
        {pmScale, 11, poPortrait, 1, 1, 0, "setup 256 210x297 portrait bin=7 duplex=0 copies=1", {"Страница 1"},
         "an upright page leaves it upright", 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        PrintFixture f(c.pageCount, c.pagePaper, c.pageOrientation);
        RecordingPrinter printer(c.margin);
        TfrxPrintOptions& o = f.report.PrintOptions();
        o.PrintMode = c.mode;
        o.PrintOnSheet = c.sheet;
        o.Copies = c.copies;
        TfrxPrintJob job(f.report, printer);
        // PrepareSheet is called before Run in every sheet-mode test here.
        job.PrepareSheet();
        ASSERT_TRUE(job.Run(0));
        ASSERT_FALSE(printer.sheets.empty());
        EXPECT_EQ(printer.sheets.front().setup, c.firstSetup);
        EXPECT_EQ(printer.SheetTexts(), c.sheets);
    }
}

TEST(PrintJob, ScaleStretchesEachAxis)
{
    PrintFixture f(1, 11);
    RecordingPrinter printer;
    f.report.PrintOptions().PrintMode = pmScale;
    f.report.PrintOptions().PrintOnSheet = 9;
    TfrxPrintJob job(f.report, printer);
    job.PrepareSheet();
    ASSERT_TRUE(job.Run(0));
    // A5 onto A4: 210/148 across and 297/210 down; the text scale is the smaller.
    EXPECT_NEAR(job.PrintScale(), 297.0 / 210, 1e-9);
    ASSERT_EQ(printer.sheets.size(), 1u);
    // Only the text before " at " is checked; the scaled position is not.
    EXPECT_EQ(printer.sheets[0].texts[0].section(QStringLiteral(" at "), 0, 0), QStringLiteral("Страница 1"));
}

TEST(PrintJob, SplitTilesCoverThePageWithOverlap)
{
    // A page two sheets wide: the second tile starts where the first one's
    // printable area ends less the overlap, so its content repeats the overlap.
    PrintFixture f(0);
    // Paper width 400 and height 200 make a page two A4 widths across.
    f.page->SetPaperWidth(400);
    f.page->SetPaperHeight(200);
    f.report.PreviewPages()->Clear();
    f.report.PreviewPages()->Initialize();
    f.report.PreviewPages()->AddSourcePage(f.page);
    // The band is widened so the memo at x 760 lies inside it.
    f.band->SetBounds(0, 0, 1500, 40);
    f.memo->SetBounds(760, 10, 100, 20); // across the 200 mm mark (756 px)
    f.AddPage(QStringLiteral("Середина"));
    RecordingPrinter printer;
    TfrxPrintOptions& o = f.report.PrintOptions();
    o.PrintMode = pmSplit;
    o.PrintOnSheet = 9;
    TfrxPrintJob job(f.report, printer);
    job.PrepareSheet();
    ASSERT_TRUE(job.Run(0));
    ASSERT_EQ(printer.sheets.size(), 2u);
    // The first sheet stays upright A4 for this page.
    EXPECT_EQ(printer.sheets.front().setup, QStringLiteral("setup 9 210x297 portrait bin=7 duplex=0 copies=1"));
    // Reads the x coordinate from a sheet's first text, in the form "text at x,y".
    const auto x = [&](int sheet) {
        return printer.sheets[sheet].texts[0].section(QStringLiteral(" at "), 1).section(QLatin1Char(','), 0, 0).toInt();
    };
    // Sheet 210 mm, overlap 3 mm: the second tile starts at page x = 207 mm.
    EXPECT_NEAR(x(0) - x(1), 207 * 96 / 25.4, 1);
}

TEST(PrintJob, TerminatedAbortsBeforeTheNextPage)
{
    PrintFixture f(4);
    RecordingPrinter printer;
    int seen = 0;
    // OnPrintPage is called for each printed page. On the second, it sets Terminated, so Run
    // returns false after pages 1 and 2, and the job ends with "abort" instead of "end".
    f.report.OnPrintPage = [&](TfrxComponent*, int) {
        if (++seen == 2)
            f.report.SetTerminated(true);
    };
    TfrxPrintJob job(f.report, printer);
    EXPECT_FALSE(job.Run(0));
    EXPECT_EQ(printer.SheetTexts(), pages({1, 2}));
    EXPECT_EQ(printer.calls.last(), QStringLiteral("abort"));
    EXPECT_FALSE(printer.calls.contains(QStringLiteral("end")));
}

TEST(PrintJob, CountsOfTilesAndFits)
{
    // Tiles of the larger extent over the smaller; smaller extents that fit whole in the larger.
    struct Case {
        double larger, smaller;
        int tiles, fits;
        const char* why;
    };
    // For 420 over 297, 123 mm left still takes a second tile. For 302 over 297, 5 mm left does
    // not. For 210 over 148, 62 mm left gives two tiles, yet only one whole 148 fits.
    const Case cases[] = {
        {420, 297, 2, 1, "a remainder of 123 mm takes a tile"},
        {302, 297, 1, 1, "5 mm over is not worth a sheet"},
        {210, 148, 2, 1, "62 mm left: a tile more, but a second A5 does not fit"},
        {297, 148, 2, 2, "two A5 widths on the long side of A4"},
        {210, 210, 1, 1, "exactly one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // TileCount and FitCount are static, so they are tested without a job or printer.
        EXPECT_EQ(TfrxPrintJob::TileCount(c.larger, c.smaller), c.tiles);
        EXPECT_EQ(TfrxPrintJob::FitCount(c.larger, c.smaller), c.fits);
    }
}

// Each collated copy names itself through [CopyName#], counted from 1.
TEST(PrintJob, CopiesFillInTheirCopyName)
{
    // The names are set in the global variables, and nothing in this test removes them afterwards.
    frxGlobalVariables().Set(QStringLiteral("CopyName1"), Variant(QStringLiteral("Оригинал")));
    frxGlobalVariables().Set(QStringLiteral("CopyName2"), Variant(QStringLiteral("Копия")));
    PrintFixture f(0);
    // The upper-case spelling is expected to be filled in from CopyName1 and CopyName2.
    f.AddPage(QStringLiteral("[COPYNAME#]"));
    RecordingPrinter printer;
    f.report.PrintOptions().Copies = 2;
    TfrxPrintJob job(f.report, printer);
    EXPECT_TRUE(job.Run(0));
    // Two collated copies of one page give two sheets, each with its own copy's name.
    EXPECT_EQ(printer.SheetTexts(), QStringList({QStringLiteral("Оригинал"), QStringLiteral("Копия")}));
    EXPECT_EQ(f.report.PreviewPages()->DrawCopyNo, 0) << "the store draws no copy once the job is done";
}
