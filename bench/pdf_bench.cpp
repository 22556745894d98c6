// Exports a 1000-page banded report to PDF (another page count as the
// second argument) and prints the time the export took, the processor time
// it used (all threads, and the main thread alone), the peak memory of the
// process and the file size. Each page holds a
// page header and 40 data rows of four framed text cells, as prepared pages
// that the engine would produce; bench/pdf/reportlab_table.py writes the
// same table with ReportLab for comparison.
#include "engine/preview_pages.h"
#include "export/pdf/pdf_export.h"
#include "report/bands.h"
#include "report/data_band.h"
#include "report/memo_view.h"
#include "report/report.h"
#include "report/report_page.h"
#include "report/report_services.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <memory>

namespace {

// Forty 24-unit rows sit below the 40-unit header: rows start at 40, and the last ends at 40 + 39
// × 24 + 24 = 1000.
constexpr int RowsPerPage = 40;

// Cells are 24 high, the band's height, and framed on all four sides. The widths used below, 80 +
// 318 + 160 + 160, fill the 718-wide band.
TfrxMemoView* cell(TfrxComponent* band, double left, double width)
{
    auto* memo = new TfrxMemoView(band);
    memo->CreateUniqueName();
    memo->SetBounds(left, 0, width, 24);
    memo->Frame().Typ = ftLeft | ftRight | ftTop | ftBottom;
    return memo;
}

// Reads the given CPU-time clock as seconds; only the difference of two readings is used. For
// example, tv_sec 2 and tv_nsec 500000000 read as 2.5.
double processorSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is constructed, which is when Qt picks the platform, so the run
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString target = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/pdf_bench.pdf");
    bool countOk = true;
    // toInt clears countOk on text that is not a number. With at most 100000 pages, Pages × 161
    // cells stays well within int.
    const int Pages = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt(&countOk) : 1000;
    if (!countOk || Pages < 1 || Pages > 100000) {
        std::fprintf(stderr, "usage: pdf_bench [FILE.pdf [PAGES (1 to 100000)]]\n");
        return 2;
    }

    // Installed before the report is created; the static_cast below relies on the store being a
    // TfrxPreviewPages.
    reportServices().makePreviewPages = [](TfrxReport* owner) { return std::make_unique<TfrxPreviewPages>(owner); };
    TfrxReport report;
    auto* page = new TfrxReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    page->LeftMargin = page->RightMargin = page->TopMargin = page->BottomMargin = 10;
    auto* header = new TfrxPageHeader(page);
    header->SetName(QStringLiteral("PageHeader1"));
    header->SetBounds(0, 0, 718, 40);
    auto* title = new TfrxMemoView(header);
    title->SetName(QStringLiteral("Title"));
    title->SetBounds(0, 0, 718, 30);
    title->Font().SetSize(14);
    auto* data = new TfrxMasterData(page);
    data->SetName(QStringLiteral("MasterData1"));
    data->SetBounds(0, 40, 718, 24);
    TfrxMemoView* cells[4] = {cell(data, 0, 80), cell(data, 80, 318), cell(data, 398, 160), cell(data, 558, 160)};
    cells[2]->HAlign = haRight;
    cells[3]->HAlign = haRight;

    QElapsedTimer timer;
    timer.start();
    // Pages are filled directly, with no engine run: Initialize, AddSourcePage, then AddPage and
    // AddObject calls for each page, and Finish.
    auto& store = static_cast<TfrxPreviewPages&>(*report.PreviewPages());
    store.Initialize();
    store.AddSourcePage(page);
    int row = 0;
    for (int p = 0; p < Pages; ++p) {
        store.AddPageAction = TfrxCustomPreviewPages::apAdd;
        store.AddPage(page);
        // One title, band and set of cells are reused for every page and row; each gets its text
        // and position just before AddObject.
        title->SetText(QStringLiteral("Протокол поверки, страница %1").arg(p + 1));
        store.AddObject(header);
        for (int r = 0; r < RowsPerPage; ++r, ++row) {
            data->SetTop(40 + r * 24);
            cells[0]->SetText(QString::number(row + 1));
            cells[1]->SetText(QStringLiteral("Счётчик № %1").arg(100000 + row));
            // Row 123 gives 123 % 97 = 26 and 123 % 100 = 23, so "26,23"; cells[3] gives "-0,34
            // %".
            cells[2]->SetText(QStringLiteral("%1,%2").arg(row % 97).arg(row % 100, 2, 10, QLatin1Char('0')));
            cells[3]->SetText(QStringLiteral("-0,%1 %").arg(row % 89, 2, 10, QLatin1Char('0')));
            store.AddObject(data);
        }
    }
    store.Finish();
    // Covers building the prepared pages only; the export is timed separately.
    const double prepared = timer.elapsed() / 1000.0;

    TfrxPDFExport pdf(nullptr, true);
    pdf.ShowDialog = false;
    pdf.ShowProgress = false;
    pdf.FileName = target;
    timer.restart();
    // Both clocks are read right around Export. Process time counts every thread, so process time
    // minus thread time is work done off the main thread.
    const double processStart = processorSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const double threadStart = processorSeconds(CLOCK_THREAD_CPUTIME_ID);
    const bool ok = report.Export(&pdf);
    const double processUsed = processorSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart;
    const double threadUsed = processorSeconds(CLOCK_THREAD_CPUTIME_ID) - threadStart;
    const double exported = timer.elapsed() / 1000.0;
    rusage usage{};
    // ru_maxrss is the peak of the whole run, preparation included, in kilobytes on Linux, hence
    // the division by 1024 for MiB.
    getrusage(RUSAGE_SELF, &usage);
    // Each page has 40 × 4 cells plus the title, so 1000 pages give 161000.
    std::printf("pages %d, cells %d\n", Pages, Pages * (RowsPerPage * 4 + 1));
    std::printf("prepared pages built in %.2f s\n", prepared);
    std::printf("PDF export %s in %.2f s, peak memory %.0f MiB, file %.2f MiB\n", ok ? "done" : "FAILED", exported,
                usage.ru_maxrss / 1024.0, QFileInfo(target).size() / 1048576.0);
    std::printf("export processor time %.2f s, of it the main thread %.2f s\n", processUsed, threadUsed);
    return ok ? 0 : 1;
}
