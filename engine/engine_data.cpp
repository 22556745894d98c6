// The data loops: master and detail bands over their data sets, groups with
// their headers, footers and drill-down, page columns of a data band, and
// blocks kept together on one page.
#include "engine/engine.h"

#include "core/event_pump.h"
#include "core/rounding.h"
#include "report/bands.h"
#include "report/custom_outline.h"
#include "report/custom_preview_pages.h"
#include "report/data_band.h"
#include "report/data_set.h"
#include "report/memo_view.h"
#include "report/report.h"
#include "report/report_page.h"

#include <algorithm>
#include <cmath>

namespace {

// Group conditions compare as the values they print.
bool sameValue(const Variant& a, const Variant& b)
{
    if (a.isNull() || b.isNull() || a.isEmpty() || b.isEmpty())
        return (a.isNull() || a.isEmpty()) == (b.isNull() || b.isEmpty());
    return a.toString() == b.toString();
}

} // namespace

void TfrxEngine::resetSuppressed(TfrxBand* band)
{
    if (!band)
        return;
    for (TfrxComponent* c : band->Objects())
        if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(c))
            memo->LastValue = Variant::null();
}

void TfrxEngine::runBands(const std::vector<TfrxDataBand*>& bands)
{
    PumpEvents();
    for (TfrxDataBand* band : bands) {
        if (report_->Terminated())
            return;
        if (dataSetOf(band))
            runDataBand(band);
    }
}

bool TfrxEngine::runRecords(TfrxDataBand* band, TfrxDataSet* data, const BandState& s, const RecordPass& pass)
{
    const bool grouped = dynamic_cast<TfrxGroupHeader*>(band->Group) != nullptr;
    // A band inside a group keeps its records together with the group's, not
    // one by one (read at each record: a script may change it).
    const auto keepEach = [&] { return band->KeepTogether && !grouped; };
    bool first = true;
    bool any = false;
    while (!data->Eof() && (band->RowCount() == 0 || band->RowCount() >= s.line) && !report_->Terminated()) {
        if (hasData(band, band->PrintIfDetailEmpty)) {
            if (first) {
                pass.header();
                if (band->KeepTogether)
                    pass.startKeep();
            } else if (keepEach()) {
                pass.startKeep();
            }
            if (grouped)
                pass.groups(first);
            pass.record();
            first = false;
            any = true;
        }
        if (keepEach())
            pass.endKeep();
        data->Next();
    }
    return any;
}

void TfrxEngine::runDataBand(TfrxDataBand* band)
{
    TfrxDataSet* dataSet = dataSetOf(band);
    BandState& s = state_[band];
    dataSet->First();
    s.line = s.running = 1;
    band->LineN = band->LineThrough = 1;
    band->SetCurColumn(1);
    resetSuppressed(band);
    s.rowTop = s.rowBottom = curY_;
    s.rowPosition = pages_->CurPosition();
    // The page totals a row of page columns added, in case it moves on whole.
    const bool columnRows = band->Columns > 1;
    if (columnRows)
        aggregates_.MarkKeepStart(&s);
    int footerPosition = -1;
    bool firstRecord = true;
    auto* group = dynamic_cast<TfrxGroupHeader*>(band->Group);
    auto* header = dynamic_cast<TfrxHeader*>(band->Header);

    RecordPass pass;
    pass.header = [&] {
        if (band->KeepHeader && band->Header) {
            if (titleShown_)
                firstBand_ = false;
            keepHeader_ = !firstBand_;
            startKeep(band);
        }
        if (header && header->ReprintOnNewPage)
            headers_.Add(header, curX_, keeping_);
        ShowBand(band->Header);
    };
    pass.startKeep = [&] { startKeep(band); };
    pass.endKeep = [&] { endKeep(band); };
    pass.groups = [&](bool first) {
        if (first)
            showGroupHeaders(band, 0, true);
        else
            checkGroups(band);
    };
    pass.record = [&] {
        footerPosition = pages_->CurPosition();
        if (band->KeepFooter && band->Footer)
            aggregates_.MarkKeepStart(band);
        if (band->Columns > 1 && band->CurColumn() == 1) {
            s.rowPosition = pages_->CurPosition();
            s.rowTop = s.rowBottom = curY_;
            aggregates_.MarkKeepStart(&s);
        }

        report_->SystemValues.CurLine = s.line;
        report_->SystemValues.CurLineThrough = s.running;
        ShowBand(band);
        if (group)
            for (TfrxGroupHeader* g : state_[group].chain)
                ++state_[g].records;
        keepHeader_ = false;
        NotifyAll(band);
        // The header is kept with the first record only; the keep a later
        // record starts (KeepTogether) holds it with its details.
        if (band->KeepHeader && firstRecord)
            endKeep(band);
        firstRecord = false;
        bandNames_.emplace_back(band->Name(), s.running);
        ++s.line;
        ++s.running;
        band->LineN = s.line;
        band->LineThrough = s.running;
        advanceColumn(band);
        addBandOutline(band);
        const bool outlined = s.outlineAdded;
        runBands(std::vector<TfrxDataBand*>(
            [&] {
                std::vector<TfrxDataBand*> subs;
                for (TfrxBand* b : band->SubBands)
                    if (auto* d = dynamic_cast<TfrxDataBand*>(b))
                        subs.push_back(d);
                return subs;
            }()));
        bandNames_.pop_back();
        if (outlined)
            pages_->Outline().LevelUp();
        firstBand_ = false;
        if (band->FooterAfterEach)
            ShowBand(band->Footer);
    };
    const bool any = runRecords(band, dataSet, s, pass);

    band->SetCurColumn(band->Columns > 0 ? band->Columns : 1);
    advanceColumn(band);
    band->SetCurColumn(1);

    if (any) {
        showGroupFooters(band, 0);
        if (keeping_)
            headers_.Remove(band->Header);
        if (!band->FooterAfterEach) {
            if (band->KeepFooter && band->Footer) {
                keepFooter_ = true;
                startKeep(band, footerPosition);
                ShowBand(band->Footer);
                endKeep(band);
                keepFooter_ = false;
            } else {
                ShowBand(band->Footer);
            }
        }
        headers_.Remove(band->Header);
        if (group && band->KeepTogether)
            endKeep(band);
    }
    aggregates_.ForgetKeepStart(band);
    if (columnRows)
        aggregates_.ForgetKeepStart(&s);
    firstBand_ = false;
}

void TfrxEngine::showGroupHeaders(TfrxDataBand* band, int from, bool initial)
{
    const std::vector<TfrxGroupHeader*> chain = state_[band->Group].chain;
    for (int i = from; i < int(chain.size()); ++i) {
        BandState& g = state_[chain[size_t(i)]];
        g.records = 0;
        if (initial) {
            g.line = g.running = 1;
            resetSuppressed(chain[size_t(i)]);
        } else if (i == from) {
            ++g.line;
            ++g.running;
        } else {
            g.line = 1;
            ++g.running;
        }
    }
    applyDrillDown(band, from);
    for (int i = from; i < int(chain.size()); ++i) {
        TfrxGroupHeader* header = chain[size_t(i)];
        BandState& g = state_[header];
        report_->SystemValues.CurLine = g.line;
        report_->SystemValues.CurLineThrough = g.running;
        if (!header->Condition.isEmpty()) {
            report_->CurObject = header->Name();
            g.lastValue = report_->EvaluateExpression(header->Condition);
            report_->CurObject.clear();
        }
        if (header->KeepTogether)
            startKeep(header);
        ShowBand(header);
        addBandOutline(header);
        if (header->ReprintOnNewPage)
            headers_.Add(header, curX_, keeping_);
    }
}

void TfrxEngine::showGroupFooters(TfrxDataBand* band, int from)
{
    const std::vector<TfrxGroupHeader*> chain = state_[band->Group].chain;
    for (int i = int(chain.size()) - 1; i >= from; --i) {
        TfrxGroupHeader* header = chain[size_t(i)];
        BandState& g = state_[header];
        if (auto* footer = dynamic_cast<TfrxGroupFooter*>(g.footer)) {
            // One record of its own group, not of the innermost one: an outer
            // group of several inner groups of one record each keeps its footer.
            if (footer->HideIfSingleDataRecord && g.records < 2) {
                aggregates_.ResetBand(footer);
            } else {
                report_->SystemValues.CurLine = g.line;
                report_->SystemValues.CurLineThrough = g.running;
                ShowBand(footer);
            }
        }
        if (g.outlineAdded)
            pages_->Outline().LevelUp();
        g.outlineAdded = false;
        headers_.Remove(header);
        if (header->KeepTogether)
            endKeep(header);
    }
}

int TfrxEngine::changedGroup(TfrxDataBand* band)
{
    const std::vector<TfrxGroupHeader*> chain = state_[band->Group].chain;
    for (int i = 0; i < int(chain.size()); ++i) {
        TfrxGroupHeader* header = chain[size_t(i)];
        if (header->Condition.isEmpty())
            continue;
        report_->CurObject = header->Name();
        const Variant value = report_->EvaluateExpression(header->Condition);
        report_->CurObject.clear();
        if (!sameValue(value, state_[header].lastValue))
            return i;
    }
    return -1;
}

void TfrxEngine::onLastRecordOfGroup(TfrxDataBand* band, const std::function<void()>& show)
{
    // A data set that cannot step back leaves the footers on the first
    // record of the next group.
    TfrxDataSet* dataSet = dataSetOf(band);
    const int before = dataSet->RecNo();
    dataSet->Prior();
    const bool steppedBack = dataSet->RecNo() != before;
    show();
    if (steppedBack)
        dataSet->Next();
}

void TfrxEngine::checkGroups(TfrxDataBand* band)
{
    const int changed = changedGroup(band);
    if (changed < 0)
        return;
    if (band->Columns > 1 && band->CurColumn() > 1) {
        band->SetCurColumn(band->Columns);
        advanceColumn(band);
        band->SetCurColumn(1);
    }
    onLastRecordOfGroup(band, [&] { showGroupFooters(band, changed); });
    showGroupHeaders(band, changed, false);
    state_[band].line = 1;
    band->LineN = 1;
    resetSuppressed(band);
}

void TfrxEngine::applyDrillDown(TfrxDataBand* band, int from)
{
    const std::vector<TfrxGroupHeader*> chain = state_[band->Group].chain;
    if (std::none_of(chain.begin(), chain.end(), [](TfrxGroupHeader* h) { return h->DrillDown; }))
        return;
    // Drill-down only ever hides: a band hidden in the design stays hidden
    // when its group opens.
    auto setVisible = [this](TfrxComponent* c, bool visible) {
        if (!c)
            return;
        if (!drillVisible_.count(c))
            drillVisible_[c] = c->Visible();
        c->SetVisible(visible && drillVisible_[c]);
        if (!visible && drillVisible_[c])
            drillHidden_.insert(c);
        else
            drillHidden_.erase(c);
    };
    // The key names the group by where it stands in the data, so that one
    // group can be opened among all those of the same header.
    QString prefix;
    for (const auto& [name, running] : bandNames_)
        prefix += name + QLatin1Char('.') + QString::number(running) + QLatin1Char('.');
    TfrxGroupHeader* collapsedBy = nullptr;
    for (int i = 0; i < int(chain.size()); ++i) {
        TfrxGroupHeader* header = chain[size_t(i)];
        BandState& g = state_[header];
        if (i >= from) {
            if (i > 0)
                setVisible(header, !collapsedBy);
            if (header->DrillDown) {
                if (!drillNames_.count(header))
                    drillNames_[header] = header->DrillName;
                header->DrillName = prefix + header->Name() + QLatin1Char('.') + QString::number(g.running);
                g.drillExpanded = report_->ExpandedGroups.Contains(header->DrillName) != header->ExpandDrillDown;
            }
            // A closed group shows its header alone: the header's child and
            // its footer only when asked to, nothing of the groups inside.
            if (collapsedBy) {
                setVisible(header->Child(), false);
                setVisible(g.footer, false);
            } else if (header->DrillDown) {
                setVisible(header->Child(), g.drillExpanded || header->ShowChildIfDrillDown);
                setVisible(g.footer, g.drillExpanded || header->ShowFooterIfDrillDown);
            }
        }
        if (header->DrillDown && !collapsedBy && !g.drillExpanded)
            collapsedBy = header;
    }
    setVisible(band, !collapsedBy);
    setVisible(band->Child(), !collapsedBy || collapsedBy->ShowChildIfDrillDown);
}

void TfrxEngine::advanceColumn(TfrxDataBand* band)
{
    if (band->Columns <= 1)
        return;
    BandState& s = state_[band];
    s.rowBottom = std::max(s.rowBottom, curY_);
    if (band->CurColumn() < band->Columns) {
        curY_ = s.rowTop;
        band->SetCurColumn(band->CurColumn() + 1);
        return;
    }
    const double rowHeight = s.rowBottom - s.rowTop;
    // A row that ended exactly at the bottom still fits.
    if ((page_ && page_->EndlessHeight) || PageHeight() - FooterHeight() - s.rowBottom > -0.0001) {
        curY_ = s.rowBottom;
    } else if (keeping_) {
        NewColumn();
    } else {
        // The row's records count on the page they move to, not in the
        // totals of the page footer they leave.
        pages_->CutObjects(s.rowPosition);
        aggregates_.StartKeeping();
        aggregates_.DropKeptValues(&s);
        NewColumn();
        aggregates_.EndKeeping();
        pages_->PasteObjects(curX_, curY_);
        curY_ += rowHeight;
    }
    band->SetCurColumn(band->CurColumn() + 1);
    s.rowTop = s.rowBottom = curY_;
    s.rowPosition = pages_->CurPosition();
    aggregates_.MarkKeepStart(&s);
}

void TfrxEngine::startKeep(TfrxBand* band, int position)
{
    if (keeping_ || firstBand_)
        return;
    keeping_ = true;
    keepBand_ = band;
    keepCurY_ = curY_;
    keepPosition_ = position >= 0 ? position : pages_->CurPosition();
    keepOutline_ = pages_->Outline().GetCurPosition();
    keepAnchor_ = pages_->AnchorCursor();
    aggregates_.StartKeeping();
}

void TfrxEngine::endKeep(TfrxBand* band)
{
    if (!keeping_ || band != keepBand_)
        return;
    keeping_ = false;
    keepBand_ = nullptr;
    keepHeader_ = false;
    headers_.SetInKeepList(false);
    aggregates_.EndKeeping();
}

void TfrxEngine::cutKept()
{
    pages_->CutObjects(keepPosition_);
    keepCut_ = true;
    keptFromLastY_ = std::abs(pages_->LastY(curX_) - keepCurY_) < 0.0001;
    if (keepFooter_)
        aggregates_.DropKeptValues(keepBand_);
}

void TfrxEngine::showKeptHeader()
{
    // A block whose start was remembered before the band that opened it (a
    // footer kept with the last row) began above where the page's bands now
    // end: it leaves the rows' header behind, so the header is shown again
    // above it. A block that began right under the page's last band carries
    // whatever header it needs itself.
    if (keptFromLastY_)
        return;
    auto* data = dynamic_cast<TfrxDataBand*>(keepBand_);
    if (auto* group = dynamic_cast<TfrxGroupHeader*>(keepBand_))
        data = state_[group].groupData;
    TfrxBand* header = data ? data->Header : nullptr;
    if (!header || pages_->BandExists(header))
        return;
    const BandState& s = state_[header];
    report_->SystemValues.CurLine = s.line;
    report_->SystemValues.CurLineThrough = s.running;
    const bool saved = fromPageStart_;
    fromPageStart_ = true;
    ShowBand(header);
    fromPageStart_ = saved;
}

void TfrxEngine::pasteKept(bool pageBreak)
{
    keepCut_ = false;
    const double x = pageBreak ? 0 : curX_;
    const double y = curY_;
    pages_->PasteObjects(x, y);
    pages_->Outline().ShiftItems(keepOutline_, RoundHalfEvenToInt(y));
    pages_->ShiftAnchors(keepAnchor_, RoundHalfEvenToInt(y));
    curY_ = std::max(curY_, pages_->LastY(pageBreak ? 0 : curX_));
}
