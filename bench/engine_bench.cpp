// Prepares a banded report of many rows (a group every 50 rows, four text
// objects a row) and prints the time the preparation took and the pages it
// made. Run once per setting so that /usr/bin/time -v measures each alone:
//   engine_bench [ROWS] [--file-cache]
#include "engine/engine_services.h"
#include "report/bands.h"
#include "report/custom_preview_pages.h"
#include "report/data_band.h"
#include "report/data_set.h"
#include "report/memo_view.h"
#include "report/report.h"
#include "report/report_page.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    // Qt is sent to the offscreen platform unless one is already named, so the bench runs without
    // a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int rows = 20000;
    bool fileCache = false;
    // Any argument other than --file-cache that reads as a positive integer sets the row count,
    // and the last such argument wins; "0" or "abc" is ignored and leaves 20000.
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--file-cache"))
            fileCache = true;
        else if (arg.toInt() > 0)
            rows = arg.toInt();
    }

    RegisterEngineServices();
    TfrxUserDataSet data(nullptr);
    data.SetUserName(QStringLiteral("Rows"));
    data.RangeEnd = reCount;
    data.RangeEndCount = rows;
    // Each value comes from the current record: g changes every 50 rows (row 49 gives 0, row 50
    // gives 1), name counts up from 26040000, and any other field is a quarter of the row number.
    data.OnGetValue = [&data](const QString& field, Variant& value) {
        const int row = data.RecNo();
        if (field == QLatin1String("g"))
            value = Variant(row / 50);
        else if (field == QLatin1String("name"))
            value = Variant(QStringLiteral("Счётчик %1").arg(26040000 + row));
        else
            value = Variant(row * 0.25);
    };

    TfrxReport report;
    report.EngineOptions().NewSilentMode = simSilent;
    report.EngineOptions().UseFileCache = fileCache;
    // Only the file-cache setting differs between runs; the memory limit stays 10 for both.
    report.EngineOptions().MaxMemSize = 10;
    report.DataSets().Add()->DataSetBinding().SetDataSet(&data);
    auto* page = new TfrxReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    page->LeftMargin = page->RightMargin = page->TopMargin = page->BottomMargin = 10;
    auto* header = new TfrxGroupHeader(page);
    header->SetName(QStringLiteral("GroupHeader1"));
    header->SetBounds(0, 20, 718, 24);
    // The group header starts anew whenever Rows."g" changes, that is every 50 rows, so 20000 rows
    // give 400 groups.
    header->Condition = QStringLiteral("Rows.\"g\"");
    auto* group = new TfrxMemoView(header);
    group->SetName(QStringLiteral("Group"));
    group->SetBounds(0, 2, 300, 18);
    group->SetText(QStringLiteral("Группа [Rows.\"g\"]"));
    auto* band = new TfrxMasterData(page);
    band->SetName(QStringLiteral("MasterData1"));
    band->SetBounds(0, 60, 718, 20);
    band->DataSetBinding().SetDataSet(&data);
    const char* texts[] = {"[Line#]", "[Rows.\"name\"]", "[Rows.\"value\"]", "[Page#]"};
    for (int i = 0; i < 4; ++i) {
        auto* memo = new TfrxMemoView(band);
        memo->SetName(QStringLiteral("Cell%1").arg(i + 1));
        // The four 170-wide cells sit at 0, 170, 340 and 510, ending at 680 within the 718-wide
        // band.
        memo->SetBounds(i * 170.0, 0, 170, 20);
        memo->SetText(QString::fromUtf8(texts[i]));
    }

    QElapsedTimer timer;
    timer.start();
    const bool ok = report.PrepareReport();
    // Only PrepareReport is timed; building the report is left out.
    const double seconds = double(timer.elapsed()) / 1000;
    std::printf("rows %d, file cache %s: %s, %d pages in %.2f s\n", rows, fileCache ? "on" : "off",
                ok ? "prepared" : "failed", report.PreviewPages()->Count(), seconds);
    // A failed preparation exits with 1, so a driving script can tell it from a run that prepared.
    return ok ? 0 : 1;
}
