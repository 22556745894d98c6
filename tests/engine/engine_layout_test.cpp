/*
 * Checks where the banded engine places rows and page bands, and what report scripts can reach
 * during a run. Each test builds a fresh BandedReport, prepares it, and reads the prepared pages
 * back through the fixture's bands(), comparing names, tops and first texts. Paging cases are
 * checked against counts that fillPages works out from band heights alone, so a change in how the
 * engine measures free space shows up as a wrong page or row count. Script cases put procedures in
 * ScriptText, hook them to band or report events, and then read what those procedures printed or
 * set.
 */
#include "engine_fixture.h"

#include "report/custom_engine.h"
#include "report/custom_outline.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <cmath>

namespace {

// Tops are doubles built from summed heights, so positions are compared to within a hundredth of a
// unit.
constexpr double kEps = 0.01;

// Where a run of equal data rows lands, worked out from band heights alone:
// rows fill each page between its header and footer, whole rows only.
struct Expected {
    int pages;
    std::vector<int> rowsOnPage;
};
// Whole rows per page are the floor of available space over row height, with 1e-9 added so that a
// row ending exactly on the bottom is not lost to rounding. Each page then takes the rows that are
// left, capped at that number. If 48 rows fit, 300 rows give six full pages and 12 rows on a
// seventh. Zero rows give zero pages.
Expected fillPages(int rows, double rowHeight, double available)
{
    Expected e{0, {}};
    const int perPage = int(std::floor((available + 1e-9) / rowHeight));
    while (rows > 0) {
        e.rowsOnPage.push_back(std::min(rows, perPage));
        rows -= perPage;
        ++e.pages;
    }
    return e;
}

TEST(EngineLayout, RowsFillPagesBetweenHeaderAndFooter)
{
    struct Case {
        int rows;
        double rowHeight, headerHeight, footerHeight;
        const char* why;
    };
    // The last case has no page bands, so its rows fill the whole printable height.
    const Case cases[] = {
        {300, 20, 40, 30, "hundreds of rows over several pages"},
        {48, 20, 40, 30, "exactly one page of rows needs no second page"},
        {49, 20, 40, 30, "one row more opens a second page"},
        {10, 104.7, 0, 0, "a row that ends exactly at the bottom still fits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        BandedReport r;
        RowData rows(QStringLiteral("Rows"), c.rows);
        r.use(rows);
        // The header is made only when it has a height; its text shows the page's number and the
        // total page count.
        if (c.headerHeight > 0)
            r.memo(r.band<TfrxPageHeader>(QStringLiteral("PageHeader1"), 0, c.headerHeight), QStringLiteral("PageNo"),
                   QStringLiteral("[Page#] / [TotalPages#]"));
        if (c.footerHeight > 0)
            r.band<TfrxPageFooter>(QStringLiteral("PageFooter1"), 500, c.footerHeight);
        r.memo(r.data(QStringLiteral("MasterData1"), 100, c.rowHeight, rows), QStringLiteral("Row"),
               QStringLiteral("[Rows.\"n\"]"));
        // A second pass lets TotalPages# hold the final count when the headers print; a single
        // pass would see 0, as FirstPassSeesNoPageTotal shows.
        r.report.EngineOptions().DoublePass = true;
        ASSERT_TRUE(r.prepare()) << r.errors().toStdString();

        // The expected split measures space the way the engine does: printable height less both
        // page bands.
        const Expected e = fillPages(c.rows, c.rowHeight, BandedReport::printableHeight() - c.headerHeight - c.footerHeight);
        ASSERT_EQ(r.pageCount(), e.pages);
        // Row numbers run on across pages, so the first row of page p continues from the last row
        // of page p-1.
        int row = 1;
        for (int p = 0; p < e.pages; ++p) {
            SCOPED_TRACE(p);
            const auto data = r.bands(p, QStringLiteral("MasterData1"));
            ASSERT_EQ(int(data.size()), e.rowsOnPage[size_t(p)]);
            for (size_t k = 0; k < data.size(); ++k, ++row) {
                // Tops are measured from the printable area, so the k-th row on a page sits right
                // under the header, at headerHeight + k × rowHeight.
                EXPECT_NEAR(data[k].top, c.headerHeight + double(k) * c.rowHeight, kEps);
                EXPECT_EQ(data[k].text, QString::number(row));
            }
            if (c.headerHeight > 0) {
                const auto header = r.bands(p, QStringLiteral("PageHeader1"));
                ASSERT_EQ(header.size(), 1u);
                EXPECT_NEAR(header[0].top, 0, kEps);
                // Page numbers count from 1, so on page index 2 of 7 the header reads 3 / 7.
                EXPECT_EQ(header[0].text, QStringLiteral("%1 / %2").arg(p + 1).arg(e.pages));
            }
            if (c.footerHeight > 0) {
                const auto footer = r.bands(p, QStringLiteral("PageFooter1"));
                ASSERT_EQ(footer.size(), 1u);
                // The footer is pinned to the bottom of the printable area on every page, however
                // many rows stand above it.
                EXPECT_NEAR(footer[0].top, BandedReport::printableHeight() - c.footerHeight, kEps);
            }
        }
    }
}

TEST(EngineLayout, DataHeadersRepeatOnNewPagesWhenAsked)
{
    struct Case {
        bool reprint;
        int headersOnSecondPage;
        const char* why;
    };
    const Case cases[] = {
        {true, 1, "ReprintOnNewPage shows the header again above the continued rows"},
        {false, 0, "without it the header is printed once"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        BandedReport r;
        RowData rows(QStringLiteral("Rows"), 60);
        r.use(rows);
        // The header is 25 high, so continued rows sit at 25 under a repeated header and at 0
        // without one.
        r.band<TfrxHeader>(QStringLiteral("Header1"), 50, 25)->ReprintOnNewPage = c.reprint;
        r.data(QStringLiteral("MasterData1"), 100, 20, rows);
        ASSERT_TRUE(r.prepare()) << r.errors().toStdString();
        ASSERT_EQ(r.pageCount(), 2);
        // First-page rows fill the space the 25-high header leaves; the rest of the 60 go to the
        // second page.
        const int firstPageRows = int(std::floor((BandedReport::printableHeight() - 25) / 20));
        EXPECT_EQ(int(r.bands(0, QStringLiteral("MasterData1")).size()), firstPageRows);
        EXPECT_EQ(int(r.bands(1, QStringLiteral("Header1")).size()), c.headersOnSecondPage);
        const auto second = r.bands(1, QStringLiteral("MasterData1"));
        ASSERT_FALSE(second.empty());
        EXPECT_NEAR(second.front().top, c.reprint ? 25 : 0, kEps);
        EXPECT_EQ(int(second.size()), 60 - firstPageRows);
    }
}

TEST(EngineLayout, ScriptEventsRunForEveryBand)
{
    BandedReport r;
    RowData rows(QStringLiteral("Rows"), 3);
    r.use(rows);
    auto* data = r.data(QStringLiteral("MasterData1"), 100, 20, rows);
    // OnBeforePrint names a script procedure, which runs before each of the three rows prints.
    data->OnBeforePrint = QStringLiteral("CountRow");
    r.memo(r.band<TfrxReportSummary>(QStringLiteral("Summary1"), 200, 20), QStringLiteral("Seen"),
           QStringLiteral("[Seen]"));
    // Seen starts at 0 and each row adds one; the summary prints after the last row and so shows
    // the total.
    r.report.Variables().Set(QStringLiteral("Seen"), Variant(0));
    r.report.ScriptText = QStringList{QStringLiteral("procedure CountRow(Sender: TfrxComponent);"),
                                      QStringLiteral("begin"),
                                      QStringLiteral("  Set('Seen', Get('Seen') + 1);"),
                                      QStringLiteral("end;"),
                                      QStringLiteral("begin"),
                                      QStringLiteral("end.")};
    ASSERT_TRUE(r.prepare()) << r.errors().toStdString();
    EXPECT_EQ(r.bands(0, QStringLiteral("Summary1")).at(0).text, QStringLiteral("3"));
}

// A band printed RowCount times walks a data set of its own, which scripts
// reach as they reach a real one; the design keeps no data set.
TEST(EngineLayout, ScriptsReachTheDataSetOfABand)
{
    struct Case {
        bool realData;  // bound to a data set of three rows, else RowCount 3
        const char* startScript; // run at the report's start, after the band tree is built
        QStringList texts;
        const char* why;
    };
    // RecNo counts from 0, so three records print 0 of 3 through 2 of 3. A RowCount set in the
    // start script replaces the design's 3 before the band runs.
    const Case cases[] = {
        {true, "", {"0 of 3", "1 of 3", "2 of 3"}, "a band with a data set"},
        {false, "", {"0 of 3", "1 of 3", "2 of 3"}, "a band printed RowCount times"},
        {false, "MasterData1.RowCount := 5;", {"0 of 5", "1 of 5", "2 of 5", "3 of 5", "4 of 5"},
         "RowCount set by a script before the band runs"},
        {false, "MasterData1.RowCount := 2;", {"0 of 2", "1 of 2"}, "a smaller RowCount"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        BandedReport r;
        RowData rows(QStringLiteral("Rows"), 3);
        TfrxDataBand* data;
        if (c.realData) {
            r.use(rows);
            data = r.data(QStringLiteral("MasterData1"), 100, 20, rows);
        } else {
            // Without a data set the band is printed RowCount times, yet scripts still see a
            // DataSet with RecNo and RecordCount for it.
            data = r.band<TfrxMasterData>(QStringLiteral("MasterData1"), 100, 20);
            data->SetRowCount(3);
        }
        // The text starts empty, and ShowRow fills it before each row prints.
        r.memo(data, QStringLiteral("Row"), QString())->OnBeforePrint = QStringLiteral("ShowRow");
        r.report.OnStartReport = QStringLiteral("Start");
        r.report.ScriptText = QStringList{
            QStringLiteral("procedure ShowRow(Sender: TfrxComponent);"),
            QStringLiteral("begin"),
            QStringLiteral("  Row.Lines.Text := IntToStr(MasterData1.DataSet.RecNo) + ' of ' +"),
            QStringLiteral("    IntToStr(MasterData1.DataSet.RecordCount);"),
            QStringLiteral("end;"),
            QStringLiteral("procedure Start(Sender: TfrxComponent);"),
            QStringLiteral("begin"),
            QString::fromLatin1(c.startScript),
            QStringLiteral("end;"),
            QStringLiteral("begin"),
            QStringLiteral("end.")};
        ASSERT_TRUE(r.prepare()) << r.errors().toStdString();
        QStringList texts;
        for (const auto& placed : r.bands(0, QStringLiteral("MasterData1")))
            texts << placed.text;
        EXPECT_EQ(texts, c.texts);
        if (!c.realData) {
            // The data set made for the RowCount band is taken off it after the run, so the
            // design's binding is empty again.
            EXPECT_EQ(data->DataSetBinding().DataSet(), nullptr) << "the run gives the band's data set back";
            QBuffer saved;
            saved.open(QIODevice::WriteOnly);
            r.report.SaveToStream(saved);
            // The saved design carries no data set attribute for the band either; if it does, the
            // stream is printed with the failure.
            EXPECT_FALSE(saved.data().contains(" DataSet=") || saved.data().contains(" DataSetName="))
                << saved.data().toStdString();
        } else {
            // A band with a real data set keeps its binding after the run.
            EXPECT_EQ(data->DataSetBinding().DataSet(), &rows.set);
        }
    }
}

// A detail printed RowCount times takes the count a script gives it for each
// master record: no records leave the master out, as an empty data set does.
TEST(EngineLayout, ADetailsRowCountSetForEachMasterRecord)
{
    BandedReport r;
    auto* master = r.band<TfrxMasterData>(QStringLiteral("MasterData1"), 100, 20);
    // A master RowCount of 3 gives RecNo 0, 1 and 2; OnMasterDetail then sets the detail's
    // RowCount to that RecNo before each record's details print.
    master->SetRowCount(3);
    r.memo(master, QStringLiteral("Master"), QStringLiteral("M[Line]"));
    auto* detail = r.band<TfrxDetailData>(QStringLiteral("DetailData1"), 140, 20);
    // The script replaces this 5 for each master record before any detail prints.
    detail->SetRowCount(5);
    detail->OnMasterDetail = QStringLiteral("CountDetails");
    r.memo(detail, QStringLiteral("Detail"), QStringLiteral("D[Line]"));
    r.report.ScriptText = QStringList{QStringLiteral("procedure CountDetails(Sender: TfrxComponent);"),
                                      QStringLiteral("begin"),
                                      QStringLiteral("  DetailData1.RowCount := MasterData1.DataSet.RecNo;"),
                                      QStringLiteral("end;"),
                                      QStringLiteral("begin"),
                                      QStringLiteral("end.")};
    ASSERT_TRUE(r.prepare()) << r.errors().toStdString();
    QStringList texts;
    for (const auto& placed : r.bands(0))
        texts << placed.text;
    // Record 0 gets no details and, as with an empty detail data set, its master row is left out.
    // Line numbers the printed rows, so the masters read M1 and M2, with one and two details.
    EXPECT_EQ(texts, (QStringList{"M1", "D1", "M2", "D1", "D2"}));
}

TEST(EngineLayout, EndlessPageGrowsToItsContent)
{
    BandedReport r;
    // An endless page has no bottom, so the 300 rows never break to a new page.
    r.page->EndlessHeight = true;
    RowData rows(QStringLiteral("Rows"), 300);
    r.use(rows);
    r.data(QStringLiteral("MasterData1"), 100, 20, rows);
    r.band<TfrxPageFooter>(QStringLiteral("PageFooter1"), 500, 30);
    ASSERT_TRUE(r.prepare()) << r.errors().toStdString();
    ASSERT_EQ(r.pageCount(), 1) << "nothing breaks on a page without a bottom";
    const auto footer = r.bands(0, QStringLiteral("PageFooter1"));
    ASSERT_EQ(footer.size(), 1u);
    // With no header, rows start at 0, and the footer follows 300 rows of 20 at 6000.
    EXPECT_NEAR(footer[0].top, 300 * 20.0, kEps) << "the footer follows the last row";
    // The expected height is content plus footer plus both 10 mm margins; it is rounded and
    // allowed one unit either way.
    const double height = 300 * 20.0 + 30 + 20 * fr01cm;
    EXPECT_NEAR(r.report.PreviewPages()->PageSize(0).height(), std::round(height), 1.0);
}

TEST(EngineLayout, FirstPassSeesNoPageTotal)
{
    BandedReport r;
    RowData rows(QStringLiteral("Rows"), 100);
    r.use(rows);
    auto* header = r.band<TfrxPageHeader>(QStringLiteral("PageHeader1"), 0, 20);
    r.data(QStringLiteral("MasterData1"), 100, 20, rows);
    r.report.EngineOptions().DoublePass = true;
    // One entry for each page header print: whether the final pass is running, and the page total
    // the report holds at that moment.
    std::vector<std::pair<bool, int>> seen; // (final pass, "TotalPages#") for each page header
    // The callback gets each printed component as its sender; only the page header is recorded.
    r.report.OnBeforePrint = [&](TfrxReportComponent* sender) {
        if (sender == header)
            seen.emplace_back(r.report.Engine()->FinalPass(), r.report.SystemValues.TotalPages);
    };
    ASSERT_TRUE(r.prepare());
    ASSERT_EQ(r.pageCount(), 2);
    // 100 rows need two pages, so the header prints twice in each pass: the first pass sees 0
    // pages and the final pass sees 2.
    const std::vector<std::pair<bool, int>> expected{{false, 0}, {false, 0}, {true, 2}, {true, 2}};
    EXPECT_EQ(seen, expected);
}

} // namespace

TEST(EngineLayout, ScriptsReachTheOutlineAndTheEngine)
{
    BandedReport r;
    RowData rows(QStringLiteral("Rows"), 3);
    r.use(rows);
    auto* data = r.data(QStringLiteral("MasterData1"), 100, 20, rows);
    data->OnBeforePrint = QStringLiteral("MarkRow");
    // Each row adds an outline item, and LevelUp then steps back, so the three items stand side by
    // side instead of nesting. FreeSpace stays above 0 with three rows, so no 'full' item is
    // added.
    r.report.ScriptText = QStringList{QStringLiteral("procedure MarkRow(Sender: TfrxComponent);"),
                                      QStringLiteral("begin"),
                                      QStringLiteral("  Outline.AddItem('Row ' + IntToStr(<Rows.\"n\">));"),
                                      QStringLiteral("  Outline.LevelUp;"),
                                      QStringLiteral("  if Engine.FreeSpace <= 0 then Outline.AddItem('full');"),
                                      QStringLiteral("end;"),
                                      QStringLiteral("begin"),
                                      QStringLiteral("end.")};
    ASSERT_TRUE(r.prepare()) << r.errors().toStdString();
    TfrxCustomOutline& outline = r.report.PreviewPages()->Outline();
    // LevelRoot returns to the top level, so Count and GetItem read the row items.
    outline.LevelRoot();
    ASSERT_EQ(outline.Count(), 3);
    QString text;
    int page = -1, top = -1;
    // GetItem fills in the text, page index and top of the third item, which belongs to the last
    // row.
    outline.GetItem(2, text, page, top);
    EXPECT_EQ(text, QStringLiteral("Row 3"));
    EXPECT_EQ(page, 0);
}

TEST(EngineLayout, PageAndBandCallsBeforeAnyPageChangeNothing)
{
    struct Case {
        const char* call;
        bool fromStartEvent;
        const char* why;
    };
    // Each call comes before the first page exists, either in the script's main block or in
    // OnStartReport, and must leave the normal output: one page with the three rows.
    const Case cases[] = {
        {"Engine.NewPage;", false, "a break in the script's main block"},
        {"Engine.NewColumn;", false, "a column break in the main block"},
        {"Engine.ShowBand(MasterData1);", false, "a band shown in the main block"},
        {"Engine.ShowBand('TfrxMasterData');", false, "bands shown by class in the main block"},
        {"Engine.NewPage;", true, "a break when the report starts"},
        {"Engine.ShowBand(MasterData1);", true, "a band shown when the report starts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The second run prepares the same report twice and checks the second result, so state
        // left by one run must not change the next.
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(run == 1 ? "first run" : "a run after another");
            BandedReport r;
            RowData rows(QStringLiteral("Rows"), 3);
            r.use(rows);
            r.memo(r.data(QStringLiteral("MasterData1"), 100, 20, rows), QStringLiteral("Row"),
                   QStringLiteral("[Rows.\"n\"]"));
            const QString call = QString::fromLatin1(c.call);
            if (c.fromStartEvent) {
                r.report.OnStartReport = QStringLiteral("Started");
                r.report.ScriptText = QStringList{QStringLiteral("procedure Started(Sender: TfrxComponent);"),
                                                  QStringLiteral("begin"), call, QStringLiteral("end;"),
                                                  QStringLiteral("begin"), QStringLiteral("end.")};
            } else {
                r.report.ScriptText = QStringList{QStringLiteral("begin"), call, QStringLiteral("end.")};
            }
            if (run == 2) {
                ASSERT_TRUE(r.prepare()) << r.errors().toStdString();
            }
            ASSERT_TRUE(r.prepare()) << r.errors().toStdString();
            ASSERT_EQ(r.pageCount(), 1);
            const auto placed = r.bands(0);
            // Exactly three bands: ShowBand adds no band and NewPage adds no page.
            ASSERT_EQ(placed.size(), 3u);
            for (size_t k = 0; k < placed.size(); ++k)
                EXPECT_EQ(placed[k].text, QString::number(k + 1));
        }
    }
}

TEST(EngineLayout, APageSharedByTwoPageRunsHasItsOverlayAndFooterOnce)
{
    struct Case {
        bool onTop;
        const char* why;
    };
    const Case cases[] = {
        {true, "an overlay over the content is laid on the page once"},
        {false, "an overlay under the content is laid on the page once"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        BandedReport r;
        // The page design runs twice, and PrintOnPreviousPage lets the second run continue on the
        // page where the first one ended.
        r.page->SetPageCount(2);
        r.page->PrintOnPreviousPage = true;
        // Two rows per run, so the shared page holds four rows.
        r.band<TfrxMasterData>(QStringLiteral("MasterData1"), 100, 20)->SetRowCount(2);
        // PrintOnTop picks whether the overlay is drawn over or under the content; in either case
        // it appears once.
        r.band<TfrxOverlay>(QStringLiteral("Overlay1"), 300, 50)->PrintOnTop = c.onTop;
        r.band<TfrxPageFooter>(QStringLiteral("PageFooter1"), 500, 20);
        ASSERT_TRUE(r.prepare()) << r.errors().toStdString();
        ASSERT_EQ(r.pageCount(), 1) << "the second run goes on on the first run's page";
        EXPECT_EQ(r.bands(0, QStringLiteral("MasterData1")).size(), 4u);
        EXPECT_EQ(r.bands(0, QStringLiteral("Overlay1")).size(), 1u);
        EXPECT_EQ(r.bands(0, QStringLiteral("PageFooter1")).size(), 1u);
    }
}

// The first and last page flags of the page header and footer, over a run
// of two pages; a page header left off the first page may leave its child.
TEST(EngineLayout, PageHeaderAndFooterKeepToTheirPages)
{
    struct Case {
        bool headerOnFirst, childIfInvisible, footerOnFirst, footerOnLast;
        std::vector<QStringList> pages; // the page bands on each page, top down
        const char* why;
    };
    // The page bands each page shows when every flag allows printing: header, its child, footer.
    const QStringList both{"PageHeader1", "HeaderChild", "PageFooter1"};
    const Case cases[] = {
        {true, false, true, true, {both, both}, "every page"},
        {false, false, true, true, {{"PageFooter1"}, both}, "no header on the first page, nor its child"},
        {false, true, true, true, {{"HeaderChild", "PageFooter1"}, both},
         "the child of a header left off the first page"},
        {true, false, false, true, {{"PageHeader1", "HeaderChild"}, both}, "no footer on the first page"},
        {true, false, true, false, {both, {"PageHeader1", "HeaderChild"}}, "no footer on the last page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        BandedReport r;
        auto* header = r.band<TfrxPageHeader>(QStringLiteral("PageHeader1"), 0, 20);
        header->PrintOnFirstPage = c.headerOnFirst;
        header->PrintChildIfInvisible = c.childIfInvisible;
        auto* child = r.band<TfrxChild>(QStringLiteral("HeaderChild"), 30, 20);
        header->SetChild(child);
        auto* footer = r.band<TfrxPageFooter>(QStringLiteral("PageFooter1"), 500, 20);
        footer->PrintOnFirstPage = c.footerOnFirst;
        footer->PrintOnLastPage = c.footerOnLast;
        // Two rows 600 high give the two pages the flags are checked on.
        r.band<TfrxMasterData>(QStringLiteral("MasterData1"), 100, 600)->SetRowCount(2);
        ASSERT_TRUE(r.prepare()) << r.errors().toStdString();
        ASSERT_EQ(r.pageCount(), 2);
        for (int page = 0; page < 2; ++page) {
            SCOPED_TRACE(page);
            QStringList names;
            for (const auto& placed : r.bands(page))
                if (placed.name != QLatin1String("MasterData1"))
                    names << placed.name;
            EXPECT_EQ(names, c.pages[size_t(page)]);
        }
    }
}

TEST(EngineLayout, AScriptSetsTheRunsDateAndTime)
{
    BandedReport r;
    auto* title = r.band<TfrxReportTitle>(QStringLiteral("Title"), 0, 20);
    // Each bracket compares a value with what the Start procedure sets, so the memo prints True
    // three times only if Date, Time and Engine.StartDate all took the script's values.
    r.memo(title, QStringLiteral("Stamp"),
           QStringLiteral("[<Date> = EncodeDate(2020, 3, 15)] [<Time> = EncodeTime(8, 30, 0, 0)] "
                          "[Engine.StartDate = EncodeDate(2020, 3, 15)]"));
    // OnStartReport runs Start before any band prints, so the title already sees the new values.
    r.report.OnStartReport = QStringLiteral("Start");
    r.report.ScriptText = QStringList{QStringLiteral("procedure Start(Sender: TfrxComponent);"),
                                      QStringLiteral("begin"),
                                      QStringLiteral("  Engine.StartDate := EncodeDate(2020, 3, 15);"),
                                      QStringLiteral("  Engine.StartTime := EncodeTime(8, 30, 0, 0);"),
                                      QStringLiteral("end;"),
                                      QStringLiteral("begin"),
                                      QStringLiteral("end.")};
    ASSERT_TRUE(r.prepare()) << r.errors().toStdString();
    ASSERT_EQ(r.bands(0, QStringLiteral("Title")).size(), 1u);
    EXPECT_EQ(r.bands(0, QStringLiteral("Title")).front().text, QStringLiteral("True True True"))
        << "[Date] and [Time] print what the script set";
}

TEST(EngineLayout, IifInAScriptSeesTheLocalsOfItsProcedure)
{
    BandedReport r;
    auto* title = r.band<TfrxReportTitle>(QStringLiteral("Title"), 0, 20);
    r.memo(title, QStringLiteral("Result"), QStringLiteral("[Res]"));
    // Other(2) gives small and Other(4) gives big; Line# is below 3 for the title, so the IIF
    // gives low.
    r.memo(title, QStringLiteral("Called"), QStringLiteral("[Other(2)] [Other(4)] [IIF(<Line#> < 3, 'low', 'high')]"), 20);
    // TitleBefore sets its local k to 5 and the global g to 1, so its two IIFs give big and small;
    // Other(1) and Other(7) then add small and big.
    title->OnBeforePrint = QStringLiteral("TitleBefore");
    // The same condition text in two routines, each with its own k.
    r.report.ScriptText = QStringList{QStringLiteral("var g: Integer; Res: String;"),
                                      QStringLiteral("function Other(k: Integer): String;"),
                                      QStringLiteral("begin"),
                                      QStringLiteral("  Result := IIF(k > 3, 'big', 'small');"),
                                      QStringLiteral("end;"),
                                      QStringLiteral("procedure TitleBefore(Sender: TfrxComponent);"),
                                      QStringLiteral("var k: Integer;"),
                                      QStringLiteral("begin"),
                                      QStringLiteral("  k := 5; g := 1;"),
                                      QStringLiteral("  Res := IIF(k > 3, 'big', 'small') + ' ' + IIF(g > 3, 'big', 'small')"),
                                      QStringLiteral("    + ' ' + Other(1) + ' ' + Other(7);"),
                                      QStringLiteral("end;"),
                                      QStringLiteral("begin"),
                                      QStringLiteral("end.")};
    ASSERT_TRUE(r.prepare()) << r.errors().toStdString();
    // Beyond a successful prepare, the run must log no errors at all.
    EXPECT_EQ(r.errors(), QString());
    ASSERT_EQ(r.bands(0, QStringLiteral("Title")).size(), 1u);
    EXPECT_EQ(r.bands(0, QStringLiteral("Title")).front().text, QStringLiteral("big small small big"))
        << "a local variable, a global one, and a parameter of the same name as another routine's local";
    QString called;
    // bands() reads only the first text object of a band, so the second memo is read from the
    // title's prepared copy, taken as the first object on page 0.
    for (TfrxComponent* c : r.report.PreviewPages()->Page(0)->Objects().front()->Objects())
        if (c->Name() == QLatin1String("Called"))
            called = static_cast<TfrxCustomMemoView*>(c)->Memo().join(QString());
    EXPECT_EQ(called, QStringLiteral("small big low")) << "a routine called from a text object, and IIF in the text itself";
}
