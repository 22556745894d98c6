// Pages and columns: starting and ending a page, the bands repeated on every
// new page or column, and the numbers the system variables answer.
#include "engine/engine.h"

#include "core/rounding.h"
#include "core/units.h"
#include "report/bands.h"
#include "report/custom_outline.h"
#include "report/custom_preview_pages.h"
#include "report/data_band.h"
#include "report/report.h"
#include "report/report_page.h"

namespace {

template <class T>
T* findBand(TfrxReportPage* page)
{
    return page ? dynamic_cast<T*>(page->FindBand(T::staticClassInfo())) : nullptr;
}

// Column positions are millimetres written with either decimal separator.
double columnOffset(const TfrxReportPage* page, int column)
{
    if (column < 1 || column > page->ColumnPositions.size())
        return 0;
    QString text = page->ColumnPositions.at(column - 1).trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double mm = text.toDouble(&ok);
    return ok ? mm * fr01cm : 0;
}

} // namespace

void TfrxEngine::syncSystemValues()
{
    TfrxSystemValues& values = report_->SystemValues;
    values.StartDate = startDate_;
    values.StartTime = startTime_;
    values.TotalPages = totalPages_;
    if (pages_) {
        values.CurrentPage = pages_->CurPage;
        values.LogicalPageNo = pages_->LogicalPageNo();
        values.LogicalTotalPages = pages_->LogicalTotalPages();
    }
}

void TfrxEngine::startPage(TfrxReportPage* page)
{
    headers_.Clear();
    auto* title = findBand<TfrxReportTitle>(page);
    auto* header = findBand<TfrxPageHeader>(page);
    if (page->TitleBeforeHeader) {
        headers_.Add(title);
        headers_.Add(header);
    } else {
        headers_.Add(header);
        headers_.Add(title);
    }
    pageHeight_ = page->PaperHeight() * fr01cm - page->TopMargin * fr01cm - page->BottomMargin * fr01cm;
    pageWidth_ = page->PaperWidth() * fr01cm - page->LeftMargin * fr01cm - page->RightMargin * fr01cm;
    curX_ = 0;
    curY_ = 0;
    curColumn_ = 1;
    pageX_ = 0;
    maxOutputX_ = 0;
    firstPage_ = true;
    lastPage_ = false;
    titleShown_ = false;
    pages_->Outline().LevelRoot();
    if (page->ResetPageNumbers)
        pages_->ResetLogicalPageNumber();

    if (pages_->Count() > 0 && page->PrintOnPreviousPage) {
        pages_->CurPage = pages_->Count() - 1;
        curY_ = pages_->LastY(0);
        headers_.Remove(title);
        ShowBand(title);
    } else {
        openNewPage();
    }
    if (firstReportPage_)
        pages_->FirstPage = pages_->CurPage;
    firstColumnY_ = curY_;
    auto* columnHeader = findBand<TfrxColumnHeader>(page);
    ShowBand(columnHeader);
    headers_.Add(columnHeader);
    headers_.Remove(title);
    addPageOutline();
}

void TfrxEngine::openNewPage()
{
    prevFooterHeight_ = 0;
    // The pages a wide row spilled onto belong to the rows above: new rows go after them.
    if (verticalSpilled_) {
        pages_->CurPage = pages_->Count() - 1;
        verticalSpilled_ = false;
    }
    if (!dontShowHeaders_)
        spillPages_.clear();
    pages_->AddPage(page_);
    syncSystemValues();
    // A page opened while a column repeats its headers shows its own once each.
    struct NotAColumn {
        bool& flag;
        bool saved = flag;
        ~NotAColumn() { flag = saved; }
    } notAColumn{columnReprint_};
    columnReprint_ = false;
    curY_ = 0;
    auto* overlay = findBand<TfrxOverlay>(page_);
    if (overlay && !overlay->PrintOnTop) {
        const bool saved = fromPageStart_;
        fromPageStart_ = true;
        ShowBand(overlay);
        fromPageStart_ = saved;
    }
    curY_ = 0;
    firstColumnY_ = 0;
    const double savedX = curX_;
    for (const TfrxHeaderList::Item& item : headers_.Items()) {
        TfrxBand* band = item.Band;
        if (band == startNewPageBand_ || band == lastBandOnPage_)
            continue;
        if (auto* header = dynamic_cast<TfrxPageHeader*>(band); header && firstPage_ && !header->PrintOnFirstPage) {
            if (header->Child() && header->PrintChildIfInvisible) {
                const bool saved = fromPageStart_;
                fromPageStart_ = true;
                ShowBand(header->Child());
                fromPageStart_ = saved;
                firstColumnY_ = curY_;
            }
            continue;
        }
        if (((dynamic_cast<TfrxHeader*>(band) && keepHeader_) || item.IsInKeepList) && !keepFooter_)
            continue;
        if (dontShowHeaders_ && (dynamic_cast<TfrxHeader*>(band) || dynamic_cast<TfrxGroupHeader*>(band)))
            continue;
        curX_ = item.Left;
        const BandState& s = state_[band];
        report_->SystemValues.CurLine = s.line;
        report_->SystemValues.CurLineThrough = s.running;
        const bool savedStart = fromPageStart_, savedHeader = fromPageHeader_;
        fromPageStart_ = true;
        fromPageHeader_ = dynamic_cast<TfrxPageHeader*>(band) != nullptr;
        const bool title = dynamic_cast<TfrxReportTitle*>(band) != nullptr;
        if (title) {
            headers_.Remove(band);
            if (firstBand_)
                titleShown_ = true;
        }
        ShowBand(band);
        fromPageStart_ = savedStart;
        fromPageHeader_ = savedHeader;
        if (title || dynamic_cast<TfrxPageHeader*>(band))
            firstColumnY_ = curY_;
    }
    curX_ = savedX;
}

void TfrxEngine::EndPage()
{
    if (!page_)
        return;
    const bool reentered = inEndPage_;
    if (!reentered)
        endColumn();
    if (!lastPage_) {
        curX_ = pageX_;
        curColumn_ = 1;
    }
    inEndPage_ = true;
    struct Flag {
        bool& flag;
        bool saved;
        ~Flag() { flag = saved; }
    } flag{inEndPage_, reentered};

    if (lastPage_ && !fromPageEnd_) {
        fromPageEnd_ = true;
        const double before = curY_;
        auto* summary = findBand<TfrxReportSummary>(page_);
        ShowBand(summary);
        fromPageEnd_ = false;
        if (summary && page_->EndlessHeight && curY_ > before)
            updateEndlessPageSize();
    }

    if (auto* footer = findBand<TfrxPageFooter>(page_)) {
        curY_ = PageHeight() - footer->Height();
        prevFooterHeight_ = lastPage_ && footer->PrintOnLastPage && !reentered ? footer->Height() : 0;
        BandState& s = state_[footer];
        report_->SystemValues.CurLine = s.line;
        report_->SystemValues.CurLineThrough = s.running;
        // The pages a wide row spilled onto end with this page's footer too,
        // each evaluated on its own page.
        const int basePage = pages_->CurPage;
        std::vector<int> targets{basePage};
        targets.insert(targets.end(), spillPages_.begin(), spillPages_.end());
        const double footerY = curY_;
        for (int target : targets) {
            pages_->CurPage = target;
            curY_ = footerY;
            prepareBand(footer);
            const bool skip = (firstPage_ && !footer->PrintOnFirstPage) ||
                              (lastPage_ && !footer->PrintOnLastPage && !fromPageEnd_);
            if (!skip && footer->Visible()) {
                footer->SetLeft(0);
                footer->SetTop(curY_);
                if (!pages_->BandExists(footer))
                    pages_->AddObject(footer);
                curY_ += footer->Height();
            }
            unprepareBand(footer);
        }
        pages_->CurPage = basePage;
        aggregates_.ResetBand(footer);
    }

    if (auto* overlay = findBand<TfrxOverlay>(page_); overlay && overlay->PrintOnTop) {
        const double savedY = curY_;
        // It covers the pages a wide row spilled onto as well, each in turn.
        const int basePage = pages_->CurPage;
        std::vector<int> targets{basePage};
        targets.insert(targets.end(), spillPages_.begin(), spillPages_.end());
        for (int target : targets) {
            pages_->CurPage = target;
            curY_ = 0;
            prepareBand(overlay);
            // Like the page footer, once on a page that several page runs share.
            if (overlay->Visible() && !pages_->BandExists(overlay)) {
                overlay->SetLeft(0);
                overlay->SetTop(0);
                pages_->AddObject(overlay);
            }
            unprepareBand(overlay);
        }
        pages_->CurPage = basePage;
        curY_ = savedY;
    }
    firstPage_ = false;
}

void TfrxEngine::endColumn()
{
    auto* footer = findBand<TfrxColumnFooter>(page_);
    if (!footer)
        return;
    prepareBand(footer);
    if (footer->Visible()) {
        footer->SetLeft(curX_ - pageX_);
        footer->SetTop(curY_);
        pages_->AddObject(footer);
        curY_ += footer->Height();
    }
    unprepareBand(footer);
    aggregates_.ResetBand(footer);
}

void TfrxEngine::startColumn()
{
    ++curColumn_;
    const double offset = columnOffset(page_, curColumn_);
    curY_ = firstColumnY_;
    for (const TfrxHeaderList::Item& item : headers_.Items()) {
        TfrxBand* band = item.Band;
        if (dynamic_cast<TfrxPageHeader*>(band) || band == lastBandOnPage_ || band == startNewPageBand_ ||
            item.IsInKeepList || keepHeader_)
            continue;
        curX_ = item.Left + offset;
        const bool saved = fromPageStart_, savedReprint = columnReprint_;
        fromPageStart_ = true;
        columnReprint_ = true;
        band->Overflow = true;
        ShowBand(band);
        band->Overflow = false;
        fromPageStart_ = saved;
        columnReprint_ = savedReprint;
    }
    curX_ = pageX_ + offset;
}

namespace {

// The bands a break prints (footers, headers) number themselves with their
// own lines; the band that caused the break goes on with the numbers it had.
struct KeepLineNumbers {
    TfrxSystemValues& values;
    int line = values.CurLine, through = values.CurLineThrough;
    ~KeepLineNumbers()
    {
        values.CurLine = line;
        values.CurLineThrough = through;
    }
};

} // namespace

void TfrxEngine::NewPage()
{
    // Only a page being built can be broken; a script may call this before
    // any page has started.
    if (!page_)
        return;
    KeepLineNumbers lines{report_->SystemValues};
    // The footers and headers a break shows are output within the current
    // band's output and do not replace it: when that band breaks again (a band
    // split over several pages), the page header just shown must not be taken
    // for the band that caused the break, or the next page would go without it.
    TfrxBand* const current = curBand_;
    if (keeping_) {
        const double blockHeight = curY_ - keepCurY_ + (keepBand_ ? keepBand_->Height() : 0);
        // A block that would not fit on an empty page either is let go, or it
        // would be carried from page to page for ever; so is one holding a
        // row whose cells went on further pages, or they would stay behind.
        if (blockHeight > pageHeight_ - FooterHeight() - HeaderHeight() || keptBlockSpilled())
            endKeep(keepBand_);
        else
            cutKept();
    }
    lastBandOnPage_ = curBand_;
    EndPage();
    if (page_->EndlessHeight)
        updateEndlessPageSize();
    openNewPage();
    lastBandOnPage_ = nullptr;
    if (keepCut_) {
        showKeptHeader();
        pasteKept(true);
    }
    if (keeping_)
        endKeep(keepBand_);
    addPageOutline();
    curBand_ = current;
}

void TfrxEngine::NewColumn()
{
    KeepLineNumbers lines{report_->SystemValues};
    if (!page_ || curColumn_ >= page_->Columns()) {
        NewPage();
        return;
    }
    if (keptBlockSpilled())
        endKeep(keepBand_);
    if (keeping_)
        cutKept();
    // As on a new page, the column's footer and headers do not replace the current band.
    TfrxBand* const current = curBand_;
    lastBandOnPage_ = curBand_;
    endColumn();
    startColumn();
    lastBandOnPage_ = nullptr;
    if (keepCut_)
        pasteKept(false);
    curBand_ = current;
}

void TfrxEngine::addPageOutline()
{
    if (!page_ || page_->OutlineText.isEmpty())
        return;
    pages_->Outline().LevelRoot();
    pages_->Outline().AddItem(report_->EvaluateExpression(page_->OutlineText).toString(), 0);
}
