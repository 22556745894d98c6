// A small report for the prepared-pages tests: one A4 page with a report
// title band holding two text objects, and a store on it.
#pragma once

#include "engine/preview_pages.h"
#include "report/bands.h"
#include "report/memo_view.h"
#include "report/report.h"
#include "report/report_page.h"

struct PagesFixture {
    TfrxReport report;
    TfrxReportPage* page = nullptr;
    TfrxReportTitle* band = nullptr;
    TfrxMemoView* memo1 = nullptr;
    TfrxMemoView* memo2 = nullptr;
    TfrxPreviewPages pages{&report};

    PagesFixture()
    {
        page = new TfrxReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        band = new TfrxReportTitle(page);
        band->SetName(QStringLiteral("ReportTitle1"));
        band->SetBounds(0, 0, 718, 40);
        memo1 = new TfrxMemoView(band);
        memo1->SetName(QStringLiteral("Memo1"));
        memo1->SetBounds(10, 5, 100, 20);
        memo1->SetText(QStringLiteral("Протокол"));
        memo2 = new TfrxMemoView(band);
        memo2->SetName(QStringLiteral("Memo2"));
        memo2->SetBounds(200, 5, 100, 20);
        pages.Initialize();
        pages.AddSourcePage(page);
    }

    // Starts the store over, taking design changes of the page into its template.
    void restart()
    {
        pages.Clear();
        pages.Initialize();
        pages.AddSourcePage(page);
    }

    // A new page with the band at `top` and the first text object showing `text`.
    void addPage(double top, const QString& text)
    {
        pages.AddPageAction = TfrxCustomPreviewPages::apAdd;
        pages.AddPage(page);
        addBand(top, text);
    }
    void addBand(double top, const QString& text)
    {
        band->SetTop(top);
        memo1->SetText(text);
        pages.AddObject(band);
    }
};
