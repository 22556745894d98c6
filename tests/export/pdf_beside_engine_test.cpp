// The PDF export drawing each page while the engine runs gives the same file
// as the export after the run, whatever the engine does with its pages.
#include "export/pdf/pdf_export.h"
#include "tests/engine/engine_fixture.h"

#include "report/picture_view.h"
#include "report/subreport.h"

#include <QBuffer>
#include <QImage>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Reads the whole file back, or gives an empty array when it cannot be opened, so a case whose
// export wrote nothing compares as an empty file instead of stopping the test.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Rows in pages: a page header with the page number and a data band of
// `rows` rows of two texts.
TfrxDataBand* addRows(BandedReport& r, int rows, TfrxReportPage* page = nullptr)
{
    // Without a page the rows go on the report's main page. Every name gets the page's name
    // appended so calls for several pages do not clash; on "Page1" the header is "HeaderPage1",
    // the name the failure test looks up.
    page = page ? page : r.page;
    auto* header = r.band<TfrxPageHeader>(QStringLiteral("Header") + page->Name(), 0, 30, page);
    r.memo(header, QStringLiteral("Title") + page->Name(), QStringLiteral("Страница [Page#]"));
    auto* data = r.band<TfrxMasterData>(QStringLiteral("Rows") + page->Name(), 40, 20, page);
    // The row count alone decides how many rows print, and so how many pages a case spans; [Line#]
    // runs over these rows.
    data->SetRowCount(rows);
    r.memo(data, QStringLiteral("Number") + page->Name(), QStringLiteral("[Line#]"));
    // Moved right so the square does not overlap the row number printed at the left of the same
    // band.
    r.memo(data, QStringLiteral("Square") + page->Name(), QStringLiteral("[<Line#> * <Line#>]"))->SetLeft(300);
    return data;
}

// A band holding two subreports side by side, of `first` and `second` rows:
// the engine goes back to the band's page for the second.
void addSubreportsSideBySide(BandedReport& r, int first, int second)
{
    // One row, so the two subreports print once, both from the same band.
    auto* holder = r.band<TfrxMasterData>(QStringLiteral("Holder"), 0, 40);
    holder->SetRowCount(1);
    for (int i = 0; i < 2; ++i) {
        // Each subreport gets a report page of its own that holds its rows, so two pages are added
        // here besides the holder's page.
        TfrxReportPage* inner = r.addPage(QStringLiteral("Inner%1").arg(i));
        auto* sub = new TfrxSubreport(holder);
        sub->SetName(QStringLiteral("Subreport%1").arg(i));
        // Left edges 10 and 360 for i = 0 and 1; at width 300 they cover 10..310 and 360..660,
        // side by side without overlapping.
        sub->SetBounds(10 + 350 * i, 0, 300, 20);
        sub->SetReportPage(inner);
        auto* rows = r.band<TfrxMasterData>(QStringLiteral("Rows%1").arg(i), 0, 20, inner);
        // Different row counts let the two subreports end on different pages, so the engine cannot
        // finish both on the same one.
        rows->SetRowCount(i == 0 ? first : second);
        r.memo(rows, QStringLiteral("Row%1").arg(i), QStringLiteral("%1: [Line#]").arg(i));
        r.memo(rows, QStringLiteral("Square%1").arg(i), QStringLiteral("[<Line#> * <Line#>]"))->SetLeft(100);
    }
}

// What one export gave: the run's flags, the bytes left in the target file and the report's error
// text, which the assertions print when a case fails.
struct Exported {
    TfrxReport::ExportRun run;
    QByteArray bytes;
    std::string errors;
};

// The same report, built afresh, exported after the run or beside it.
Exported exportReport(const std::function<void(BandedReport&)>& build, bool beside, const QString& file)
{
    // A new report for every call: the after and the beside export of a case never share an engine
    // or its prepared pages.
    BandedReport r;
    build(r);
    TfrxPDFExport pdf{nullptr, true};
    // No dialog and no progress window, so the export runs without anyone at the screen.
    pdf.ShowDialog = false;
    pdf.ShowProgress = false;
    pdf.FileName = file;
    Exported result;
    // Beside the engine, one call both prepares and exports; otherwise the report is prepared
    // first and exported only when that succeeded, since && skips Export after a failed
    // preparation.
    if (beside) {
        result.run = r.report.PrepareAndExport(&pdf);
    } else {
        result.run.Prepared = r.prepare();
        result.run.Exported = result.run.Prepared && r.report.Export(&pdf);
    }
    // Read whatever the target holds after the run, including a file left from before when the
    // export failed.
    result.bytes = readFile(file);
    result.errors = r.errors().toStdString();
    return result;
}

} // namespace

TEST(PdfBesideEngine, GivesTheFileOfTheExportAfterTheRun)
{
    // The file's creation date follows this value, so both exports of a case write the same date
    // and can be compared byte for byte; it is unset after the last case.
    qputenv("SOURCE_DATE_EPOCH", "1700000000");
    const struct {
        const char* why;
        std::function<void(BandedReport&)> build;
        // Whether the export is expected to draw while the engine runs; where it is false the
        // export happens after the run, and the bytes must match all the same.
        bool drawnWhileRunning;
    } cases[] = {
        {"a single page, drawn after the run", [](BandedReport& r) { addRows(r, 5); }, false},
        {"rows over several pages", [](BandedReport& r) { addRows(r, 200); }, true},
        {"rows over many pages, most of them in the file cache",
         [](BandedReport& r) {
             // Thousands of rows with a memory limit of 1 push most prepared pages into the file
             // cache, so pages must be read back from it to be drawn.
             addRows(r, 8000);
             r.report.EngineOptions().UseFileCache = true;
             r.report.EngineOptions().MaxMemSize = 1;
         },
         true},
        {"the page count on every page, pages in the file cache",
         [](BandedReport& r) {
             addRows(r, 8000);
             // Every footer shows the total page count, so pages drawn while the engine runs must
             // still carry the final count.
             auto* footer = r.band<TfrxPageFooter>(QStringLiteral("Footer"), 900, 20);
             r.memo(footer, QStringLiteral("Of"), QStringLiteral("[Page#] / [TotalPages#]"));
             r.report.EngineOptions().UseFileCache = true;
             r.report.EngineOptions().MaxMemSize = 1;
         },
         true},
        {"two passes",
         [](BandedReport& r) {
             addRows(r, 120);
             auto* footer = r.band<TfrxPageFooter>(QStringLiteral("Footer"), 900, 20);
             r.memo(footer, QStringLiteral("Of"), QStringLiteral("[Page#] / [TotalPages#]"));
             // The engine runs the report twice; the file must still match the export after the
             // run.
             r.report.EngineOptions().DoublePass = true;
         },
         true},
        {"a link to an anchor",
         [](BandedReport& r) {
             TfrxDataBand* rows = addRows(r, 100);
             // The band's first object is the row number added by addRows, so every row's number
             // links to an anchor.
             dynamic_cast<TfrxView*>(rows->Objects().front())->URL = QStringLiteral("#end");
         },
         true},
        {"groups kept together, moved to the next page whole",
         [](BandedReport& r) {
             auto* group = r.band<TfrxGroupHeader>(QStringLiteral("Group"), 40, 20);
             // Integer division groups the rows by seven: rows 1 to 6 give 0, rows 7 to 13 give 1,
             // and so on; with KeepTogether a group that does not fit is moved whole to the next
             // page.
             group->Condition = QStringLiteral("<Line#> div 7");
             group->KeepTogether = true;
             r.memo(group, QStringLiteral("GroupTitle"), QStringLiteral("Группа [<Line#> div 7]"));
             auto* data = r.band<TfrxMasterData>(QStringLiteral("Rows"), 80, 20);
             data->SetRowCount(300);
             r.memo(data, QStringLiteral("Number"), QStringLiteral("[Line#]"));
         },
         true},
        {"a page footer left off the first and the last page, a summary, two columns",
         [](BandedReport& r) {
             addRows(r, 260);
             // Two columns per page, and a footer left off the first and the last page, so pages
             // differ in what they carry.
             r.page->SetColumns(2);
             auto* footer = r.band<TfrxPageFooter>(QStringLiteral("Footer"), 900, 20);
             footer->PrintOnFirstPage = false;
             footer->PrintOnLastPage = false;
             r.memo(footer, QStringLiteral("Continued"), QStringLiteral("Продолжение на стр. [<Page#> + 1]"));
             auto* summary = r.band<TfrxReportSummary>(QStringLiteral("Summary"), 960, 30);
             r.memo(summary, QStringLiteral("Total"), QStringLiteral("Строк: [Line#]"));
         },
         true},
        {"a second report page printed on the previous page",
         [](BandedReport& r) {
             addRows(r, 70);
             TfrxReportPage* second = r.addPage(QStringLiteral("Page2"));
             // The second report page starts on the last page of the first one instead of on a
             // page of its own.
             second->PrintOnPreviousPage = true;
             auto* rows = r.band<TfrxMasterData>(QStringLiteral("More"), 0, 20, second);
             rows->SetRowCount(90);
             r.memo(rows, QStringLiteral("MoreNumber"), QStringLiteral("Ещё [Line#]"));
         },
         true},
        {"a picture on every row",
         [](BandedReport& r) {
             TfrxDataBand* rows = addRows(r, 120);
             auto* picture = new TfrxPictureView(rows);
             picture->SetName(QStringLiteral("Mark"));
             picture->SetBounds(600, 0, 18, 18);
             // A 12 × 8 picture is encoded to PNG in memory; the buffer is closed and reopened for
             // reading because it was opened write-only to receive the image.
             QImage image(12, 8, QImage::Format_RGB32);
             image.fill(Qt::darkGreen);
             QByteArray png;
             QBuffer buffer(&png);
             buffer.open(QIODevice::WriteOnly);
             image.save(&buffer, "PNG");
             buffer.close();
             buffer.open(QIODevice::ReadOnly);
             picture->LoadPictureFromStream(buffer, true);
         },
         true},
        {"rows wider than the page, crossed by vertical bands",
         [](BandedReport& r) {
             TfrxDataBand* rows = addRows(r, 80);
             auto* columns = r.band<TfrxMasterData>(QStringLiteral("Columns"), 0, 0);
             // A vertical band of 12 columns, each 100 wide, reaches past the page's width; this
             // case is expected to be exported after the run.
             columns->Vertical = true;
             columns->SetBounds(0, 0, 100, 1000);
             columns->SetRowCount(12);
             // The cell fits inside one column of 100 with a margin of 2 on each side.
             r.memo(rows, QStringLiteral("Cell"), QStringLiteral("[Line#]"))->SetBounds(2, 2, 96, 16);
         },
         false},
        {"two subreports side by side, each over several pages",
         [](BandedReport& r) { addSubreportsSideBySide(r, 90, 130); }, false},
        {"the same, the pages gone back to already in the file cache",
         [](BandedReport& r) {
             // Thousands of rows per subreport with the smallest memory limit: by the time the
             // engine goes back to the holder's page for the second subreport, that page is
             // already in the file cache.
             addSubreportsSideBySide(r, 4000, 4100);
             r.report.EngineOptions().UseFileCache = true;
             r.report.EngineOptions().MaxMemSize = 1;
         },
         false},
    };
    // One directory for all cases; each case overwrites the two files of the one before.
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const Exported after = exportReport(c.build, false, dir.filePath(QStringLiteral("after.pdf")));
        const Exported beside = exportReport(c.build, true, dir.filePath(QStringLiteral("beside.pdf")));
        // The export after the run is the reference, so a case stops here if it failed; its
        // Prepared flag and errors are printed.
        ASSERT_TRUE(after.run.Exported) << after.run.Prepared << " " << after.errors;
        EXPECT_TRUE(beside.run.Prepared);
        EXPECT_TRUE(beside.run.Exported);
        EXPECT_EQ(beside.run.BesideEngine, c.drawnWhileRunning);
        // Page objects name object 1 as their parent, so this checks that a file with a page tree
        // was written and not just an empty or partial one.
        EXPECT_GE(after.bytes.count("/Parent 1 0 R"), 1);
        // EXPECT_TRUE instead of EXPECT_EQ, which would print both files whole on a failure.
        EXPECT_TRUE(beside.bytes == after.bytes);
    }
    qunsetenv("SOURCE_DATE_EPOCH");
}

// An export beside the engine that fails writes nothing and leaves the file
// that was there: whether the run fails half-way, or drawing fails while the
// engine runs on (the drawing thread stops and the engine's run goes on to
// its end without waiting for it; the export then fails as it does after
// the run).
TEST(PdfBesideEngine, FailureLeavesTheTargetAsItWas)
{
    // prepared is the Prepared flag the run should end with, and error a text the error list must
    // contain: the failing object's name and a colon.
    struct Case {
        const char* name;
        std::function<void(BandedReport&)> build;
        bool prepared;
        const char* error;
    };
    const Case cases[] = {
        {"the run fails half-way",
         [](BandedReport& r) {
             // 400 rows, so the run has already made several pages when it fails.
             TfrxDataBand* rows = addRows(r, 400);
             // Row 150 divides by zero, several pages into the run.
             r.memo(rows, QStringLiteral("Fails"), QStringLiteral("[100 div (<Line#> - 150)]"))->SetLeft(500);
         },
         false, "Fails: "},
        {"every page fails to draw",
         [](BandedReport& r) {
             addRows(r, 400);
             // Too far right for any device.
             auto* header = ClassCast<TfrxBand>(r.report.FindObject(QStringLiteral("HeaderPage1")));
             // Preparing still succeeds with this object, so only drawing fails.
             r.memo(header, QStringLiteral("Unreachable"), QStringLiteral("x"))->SetLeft(1e12);
         },
         true, "Unreachable: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory per case, so the listing below sees only this case's files.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("kept.pdf"));
        {
            // The target already holds known bytes; the block closes the file before the export
            // starts.
            QFile old(file);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("earlier");
        }
        const Exported failed = exportReport(c.build, true, file);
        EXPECT_EQ(failed.run.Prepared, c.prepared);
        EXPECT_FALSE(failed.run.Exported);
        // A failed export is never reported as done beside the engine.
        EXPECT_FALSE(failed.run.BesideEngine);
        EXPECT_NE(failed.errors.find(c.error), std::string::npos) << failed.errors;
        // The earlier content must be unchanged, and no other file may be left in the directory
        // next to it.
        EXPECT_EQ(readFile(file), QByteArray("earlier"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.pdf")});
    }
}
