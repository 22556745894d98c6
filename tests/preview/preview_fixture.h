// A report whose store is filled by hand: A4 pages with a title band holding
// two text objects, so the preview can be driven without running the engine.
#pragma once

#include "engine/preview_pages.h"
#include "preview/preview_prompts.h"
#include "report/bands.h"
#include "report/memo_view.h"
#include "report/report.h"
#include "report/report_page.h"
#include "report/report_services.h"

#include <QStringList>

#include <memory>

// Pages are added through addPage, which copies the title band, with the memos' current texts,
// into the store.
struct PreviewFixture {
    TfrxReport report;
    TfrxReportPage* page = nullptr;
    TfrxReportTitle* band = nullptr;
    TfrxMemoView* memo1 = nullptr;
    TfrxMemoView* memo2 = nullptr;
    TfrxPreviewPages* pages = nullptr;
    // What the prompts were asked, and how they answer.
    QStringList asked;
    bool confirmAnswer = true;
    QString fileName;
    PreviewPrompts savedPrompts;

    PreviewFixture()
    {
        // The store factory is set only when none has been set, so a factory set earlier is kept.
        if (!reportServices().makePreviewPages)
            reportServices().makePreviewPages = [](TfrxReport* r) { return std::make_unique<TfrxPreviewPages>(r); };
        page = new TfrxReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        band = new TfrxReportTitle(page);
        band->SetName(QStringLiteral("ReportTitle1"));
        // The band is 718 wide at the page's top. Memo1 sits at its left, Memo2 lower and further
        // right, so the two texts are found at different places.
        band->SetBounds(0, 0, 718, 60);
        memo1 = new TfrxMemoView(band);
        memo1->SetName(QStringLiteral("Memo1"));
        memo1->SetBounds(10, 5, 200, 20);
        memo2 = new TfrxMemoView(band);
        memo2->SetName(QStringLiteral("Memo2"));
        memo2->SetBounds(300, 30, 200, 20);
        // This is the report's own store, cast to the concrete type the factory makes, so pages
        // can be added by hand.
        pages = static_cast<TfrxPreviewPages*>(report.PreviewPages());
        pages->Initialize();
        pages->AddSourcePage(page);

        // The prompts are process-wide, so the old set is kept and the destructor puts it back. In
        // between, every prompt records its text in asked instead of showing a dialog.
        savedPrompts = previewPrompts();
        PreviewPrompts& p = previewPrompts();
        // File dialogs return fileName, which a test sets beforehand and which starts empty.
        p.saveFileName = [this](QWidget*, const QString&, const QString&) { return fileName; };
        p.openFileName = [this](QWidget*, const QString&, const QString&) { return fileName; };
        p.confirm = [this](QWidget*, const QString& text) {
            asked << QStringLiteral("confirm: ") + text;
            return confirmAnswer;
        };
        p.inform = [this](QWidget*, const QString& text) { asked << QStringLiteral("inform: ") + text; };
        p.error = [this](QWidget*, const QString& text) { asked << QStringLiteral("error: ") + text; };
    }
    ~PreviewFixture() { previewPrompts() = savedPrompts; }

    // A new page whose two text objects show these texts.
    void addPage(const QString& first, const QString& second = {})
    {
        // The texts are set after AddPage and before AddObject, so the copy of the band that
        // AddObject stores carries them. Anything else set on memo1 beforehand, such as URL, is
        // copied too.
        pages->AddPageAction = TfrxCustomPreviewPages::apAdd;
        pages->AddPage(page);
        memo1->SetText(first);
        memo2->SetText(second);
        pages->AddObject(band);
    }
};
