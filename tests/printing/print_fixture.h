// A report with prepared pages made by hand for the printing tests: each
// page carries one text object reading "Страница N", on paper of a chosen
// size. The report's store comes from the engine layer's store type.
#pragma once

#include "engine/preview_pages.h"
#include "report/bands.h"
#include "report/memo_view.h"
#include "report/report.h"
#include "report/report_page.h"
#include "report/report_services.h"

#include <QSizeF>
#include <QString>

struct PrintFixture {
    TfrxReport report;
    TfrxReportPage* page = nullptr;
    TfrxReportTitle* band = nullptr;
    TfrxMemoView* memo = nullptr;

    explicit PrintFixture(int pageCount, int paper = 9, TPrinterOrientation orientation = poPortrait)
    {
        if (!reportServices().makePreviewPages)
            reportServices().makePreviewPages = [](TfrxReport* r) { return std::make_unique<TfrxPreviewPages>(r); };
        report.EngineOptions().NewSilentMode = simReThrow;
        report.PrintOptions().ShowDialog = false;
        report.ShowProgress = false;
        page = new TfrxReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        page->SetPaperSize(paper);
        page->SetOrientation(orientation);
        band = new TfrxReportTitle(page);
        band->SetName(QStringLiteral("ReportTitle1"));
        band->SetBounds(0, 0, 300, 40);
        memo = new TfrxMemoView(band);
        memo->SetName(QStringLiteral("Memo1"));
        memo->SetBounds(20, 10, 200, 20);
        TfrxCustomPreviewPages& pages = *report.PreviewPages();
        pages.Initialize();
        pages.AddSourcePage(page);
        for (int i = 1; i <= pageCount; ++i)
            AddPage(QStringLiteral("Страница %1").arg(i));
    }

    // A second design page like the first, whose pages AddPage adds from now on.
    // A size in millimetres goes with a paper number the table does not know.
    void AddDesignPage(TfrxDuplexMode duplex, int paper = 9, TPrinterOrientation orientation = poPortrait,
                       QSizeF size = QSizeF())
    {
        const int n = report.PagesCount() + 1;
        page = new TfrxReportPage(&report);
        page->SetName(QStringLiteral("Page%1").arg(n));
        page->Duplex = duplex;
        if (size.isValid()) {
            page->SetPaperWidth(size.width());
            page->SetPaperHeight(size.height());
        }
        page->SetPaperSize(paper);
        page->SetOrientation(orientation);
        band = new TfrxReportTitle(page);
        band->SetName(QStringLiteral("ReportTitle%1").arg(n));
        band->SetBounds(0, 0, 300, 40);
        memo = new TfrxMemoView(band);
        memo->SetName(QStringLiteral("Memo%1").arg(n));
        memo->SetBounds(20, 10, 200, 20);
        report.PreviewPages()->AddSourcePage(page);
    }

    void AddPage(const QString& text)
    {
        TfrxCustomPreviewPages& pages = *report.PreviewPages();
        pages.AddPageAction = TfrxCustomPreviewPages::apAdd;
        pages.AddPage(page);
        memo->SetText(text);
        pages.AddObject(band);
    }
};
