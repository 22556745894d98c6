// The export matrix over a long report, and the text export that stands on it.
//
//   matrix_bench matrix [PAGES]          one matrix over all pages, as the table exports build it
//   matrix_bench text [PAGES] [FILE]     the plain-text export, which builds a matrix per page
//   matrix_bench ods [PAGES] [FILE]      the OpenDocument spreadsheet, one matrix over all pages
//
// Each page (500 unless PAGES says otherwise) holds 15 data rows of four
// framed text cells, 60 objects, whose heights and column edges vary from
// row to row as the bands of a real report do. Prints the time of each
// stage and the peak memory of the process; /usr/bin/time -v gives the
// whole run.
#include "engine/preview_pages.h"
#include "export/matrix/ie_matrix.h"
#include "export/odf/odf_export.h"
#include "export/text/simple_text_export.h"
#include "report/custom_export_filter.h"
#include "report/data_band.h"
#include "report/memo_view.h"
#include "report/report.h"
#include "report/report_page.h"
#include "report/report_services.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int RowsPerPage = 15;
constexpr int CellsPerRow = 4;

// Left edges of the four cells and the right edge of the last, by row kind.
constexpr double Layouts[5][CellsPerRow + 1] = {
    {0, 80, 398, 558, 718},  {0, 60, 300, 520, 718},  {20, 100, 400, 560, 700},
    {0, 120, 360, 540, 718}, {10, 80.3, 398.2, 600, 718},
};

// Feeds one matrix with every object of every page, with the options a
// table export gives it.
class MatrixFilter : public TfrxCustomExportFilter {
public:
    using TfrxCustomExportFilter::TfrxCustomExportFilter;
    TfrxIEMatrix matrix;

    bool StartExport() override
    {
        matrix.ShowProgress = false;
        matrix.MergeTolerance = 0.5;
        matrix.WrapText = false;
        matrix.PageBackground = false;
        return true;
    }
    void ExportComponent(TfrxComponent* component) override { matrix.PlaceObject(component); }
    void EndExportPage(TfrxReportPage* page, int index) override
    {
        matrix.AppendPage(page->Orientation(), page->MirrorMargins, index, page->BottomMargin, page->RightMargin,
                          page->TopMargin, page->LeftMargin, page->PaperHeight(), page->PaperWidth());
    }
};

double peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool text = argc > 1 && std::strcmp(argv[1], "text") == 0;
    const bool ods = argc > 1 && std::strcmp(argv[1], "ods") == 0;
    bool countOk = true;
    const int Pages = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt(&countOk) : 500;
    if (argc < 2 || (!text && !ods && std::strcmp(argv[1], "matrix") != 0) || !countOk || Pages < 1 || Pages > 100000) {
        std::fprintf(stderr, "usage: matrix_bench matrix|text|ods [PAGES (1 to 100000)] [FILE]\n");
        return 2;
    }
    const QString target = argc > 3 ? QString::fromLocal8Bit(argv[3])
                                    : QStringLiteral("/tmp/matrix_bench.") + QString::fromLatin1(ods ? "ods" : "txt");

    reportServices().makePreviewPages = [](TfrxReport* owner) { return std::make_unique<TfrxPreviewPages>(owner); };
    TfrxReport report;
    auto* page = new TfrxReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    page->LeftMargin = page->RightMargin = page->TopMargin = page->BottomMargin = 10;
    auto* data = new TfrxMasterData(page);
    data->SetName(QStringLiteral("MasterData1"));
    data->SetBounds(0, 0, 718, 30);
    TfrxMemoView* cells[CellsPerRow];
    for (TfrxMemoView*& cell : cells) {
        cell = new TfrxMemoView(data);
        cell->CreateUniqueName();
        cell->Frame().Typ = ftLeft | ftRight | ftTop | ftBottom;
    }
    cells[2]->HAlign = haRight;
    cells[3]->HAlign = haRight;

    QElapsedTimer timer;
    timer.start();
    auto& store = static_cast<TfrxPreviewPages&>(*report.PreviewPages());
    store.Initialize();
    store.AddSourcePage(page);
    int row = 0;
    for (int p = 0; p < Pages; ++p) {
        store.AddPageAction = TfrxCustomPreviewPages::apAdd;
        store.AddPage(page);
        double top = 0;
        for (int r = 0; r < RowsPerPage; ++r, ++row) {
            const double height = 24 + (row % 3) * 6.5;
            const double* edges = Layouts[row % 5];
            data->SetBounds(0, top, 718, height);
            for (int c = 0; c < CellsPerRow; ++c)
                cells[c]->SetBounds(edges[c], (row % 2) * 1.5, edges[c + 1] - edges[c], height - (row % 2) * 1.5);
            cells[0]->SetText(QString::number(row + 1));
            cells[1]->SetText(QStringLiteral("Счётчик № %1").arg(100000 + row));
            cells[2]->SetText(QStringLiteral("%1,%2").arg(row % 97).arg(row % 100, 2, 10, QLatin1Char('0')));
            cells[3]->SetText(QStringLiteral("-0,%1 %").arg(row % 89, 2, 10, QLatin1Char('0')));
            store.AddObject(data);
            top += height + 4;
        }
    }
    store.Finish();
    std::printf("pages %d, text objects %d; prepared pages built in %.2f s, peak memory %.0f MiB\n", Pages,
                Pages * RowsPerPage * CellsPerRow, timer.elapsed() / 1000.0, peakMiB());

    if (ods) {
        TfrxODSExport filter(nullptr, true);
        filter.ShowDialog = false;
        filter.ShowProgress = false;
        filter.FileName = target;
        timer.restart();
        const bool ok = report.Export(&filter);
        std::printf("ods export %s in %.2f s, file %.2f MiB, peak memory %.0f MiB\n", ok ? "done" : "FAILED",
                    timer.elapsed() / 1000.0, QFileInfo(target).size() / 1048576.0, peakMiB());
        return ok ? 0 : 1;
    }

    if (text) {
        TfrxSimpleTextExport filter(nullptr, true);
        filter.ShowDialog = false;
        filter.ShowProgress = false;
        filter.FileName = target;
        timer.restart();
        const bool ok = report.Export(&filter);
        std::printf("text export %s in %.2f s, file %.2f MiB, peak memory %.0f MiB\n", ok ? "done" : "FAILED",
                    timer.elapsed() / 1000.0, QFileInfo(target).size() / 1048576.0, peakMiB());
        return ok ? 0 : 1;
    }

    MatrixFilter filter(nullptr, true);
    filter.ShowDialog = false;
    filter.ShowProgress = false;
    timer.restart();
    const bool ok = report.Export(&filter);
    const double placed = timer.elapsed() / 1000.0;
    timer.restart();
    filter.matrix.Build();
    const double built = timer.elapsed() / 1000.0;
    const TfrxIEMatrix& m = filter.matrix;
    std::printf("objects placed%s in %.2f s (the export pass included), built in %.2f s: %d entries, %d columns, "
                "%d rows, %d styles; peak memory %.0f MiB\n",
                ok ? "" : "(FAILED)", placed, built, m.EntryCount(), m.ColumnCount(), m.RowCount(), m.StyleCount(),
                peakMiB());
    return ok ? 0 : 1;
}
