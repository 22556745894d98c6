// A small prepared report for the export tests: an A4 page with a page
// header, a data band and a page footer, each holding one text object, and
// a number of pages put into the report's own store by hand.
#pragma once

#include "engine/preview_pages.h"
#include "report/bands.h"
#include "report/data_band.h"
#include "report/memo_view.h"
#include "report/report.h"
#include "report/report_page.h"
#include "report/report_services.h"

#include <QString>

#include <memory>

struct ExportFixture {
    TfrxReport report;
    TfrxReportPage* page = nullptr;
    TfrxPageHeader* header = nullptr;
    TfrxMasterData* data = nullptr;
    TfrxPageFooter* footer = nullptr;
    TfrxMemoView* headerMemo = nullptr;
    TfrxMemoView* dataMemo = nullptr;
    TfrxMemoView* footerMemo = nullptr;

    ExportFixture()
    {
        // A factory already installed elsewhere is kept, and this one only fills the gap.
        if (!reportServices().makePreviewPages) {
            reportServices().makePreviewPages = [](TfrxReport* owner) {
                return std::make_unique<TfrxPreviewPages>(owner);
            };
        }
        report.EngineOptions().NewSilentMode = simSilent;
        page = new TfrxReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        // Left and right margins differ so the mirrored-margin test can tell which one a page
        // used.
        page->LeftMargin = 10;
        page->RightMargin = 20;
        page->TopMargin = 10;
        page->BottomMargin = 10;
        header = band<TfrxPageHeader>("PageHeader1", 0, headerMemo, "HeaderMemo");
        data = band<TfrxMasterData>("MasterData1", 60, dataMemo, "DataMemo");
        footer = band<TfrxPageFooter>("PageFooter1", 120, footerMemo, "FooterMemo");
        // The store is initialised and given the design page as its source before any page is
        // added.
        store().Initialize();
        store().AddSourcePage(page);
    }

    // The cast relies on the store being a TfrxPreviewPages, which is what the factory above
    // creates.
    TfrxPreviewPages& store() { return static_cast<TfrxPreviewPages&>(*report.PreviewPages()); }

    // A page whose data text reads "Строка <n>".
    void addPages(int count)
    {
        for (int i = 0; i < count; ++i) {
            // n continues from the pages already stored, so a second call after addPages(2) starts
            // with "Строка 3".
            const int n = store().Count() + 1;
            store().AddPageAction = TfrxCustomPreviewPages::apAdd;
            store().AddPage(page);
            // The same three text objects are reused for every page, so their texts are set for
            // this page before the bands are added to the store.
            headerMemo->SetText(QStringLiteral("Протокол"));
            dataMemo->SetText(QStringLiteral("Строка %1").arg(n));
            footerMemo->SetText(QStringLiteral("Страница %1").arg(n));
            store().AddObject(header);
            store().AddObject(data);
            store().AddObject(footer);
        }
    }

private:
    // Each band is 680 wide and 40 high at the given top (0, 60 and 120 here), with one text
    // object 300 by 20 at offset 10, 5.
    template <class Band>
    Band* band(const char* name, double top, TfrxMemoView*& memo, const char* memoName)
    {
        auto* b = new Band(page);
        b->SetName(QString::fromLatin1(name));
        b->SetBounds(0, top, 680, 40);
        memo = new TfrxMemoView(b);
        memo->SetName(QString::fromLatin1(memoName));
        memo->SetBounds(10, 5, 300, 20);
        return b;
    }
};
