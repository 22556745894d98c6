// Vertical bands: the objects a horizontal band holds across a vertical band
// become that band's cells, printed once per vertical record from left to
// right, onto further pages when the row is wider than the page. The
// vertical bands form a tree of their own (details, groups, headers and
// footers) that runs across every such row as the horizontal tree runs
// down the page.
#include "engine/engine.h"

#include "core/rounding.h"
#include "report/bands.h"
#include "report/custom_outline.h"
#include "report/custom_preview_pages.h"
#include "report/data_band.h"
#include "report/data_set.h"
#include "report/memo_view.h"
#include "report/report.h"
#include "report/report_page.h"
#include "report/stretcheable.h"
#include "report/subreport.h"
#include "report/view.h"

#include <algorithm>
#include <limits>
#include <set>

namespace {

constexpr double kTolerance = 0.0001;

QString sortKey(double value)
{
    return QString::asprintf("%9.2f", value);
}

bool within(const TfrxComponent* object, const TfrxBand* vertical)
{
    return object->Left() >= vertical->Left() - kTolerance &&
           object->Left() + object->Width() <= vertical->Left() + vertical->Width() + kTolerance;
}

bool isTreeBand(const TfrxBand* band)
{
    const int number = band->BandNumber();
    return number >= 4 && number <= 13;
}

bool isVerticalFooter(const TfrxBand* band)
{
    return dynamic_cast<const TfrxFooter*>(band) || dynamic_cast<const TfrxGroupFooter*>(band);
}

// The horizontal footers whose aggregates the engine collects on its own.
bool isHorizontalFooter(const TfrxBand* band)
{
    return dynamic_cast<const TfrxFooter*>(band) || dynamic_cast<const TfrxGroupFooter*>(band) ||
           dynamic_cast<const TfrxColumnFooter*>(band) || dynamic_cast<const TfrxPageFooter*>(band) ||
           dynamic_cast<const TfrxReportSummary*>(band);
}

// The page whose vertical bands cross the band: a subreport's band has its own.
TfrxReportPage* pageOf(const TfrxBand* band)
{
    return dynamic_cast<TfrxReportPage*>(band->Parent());
}

bool stretches(const TfrxComponent* c)
{
    auto* s = dynamic_cast<const TfrxStretcheable*>(c);
    return s && s->Visible() && s->StretchMode != smDontStretch;
}

} // namespace

void TfrxEngine::buildVerticalTree(TfrxReportPage* page)
{
    std::vector<TfrxBand*> vertical, horizontal, sorted;
    for (TfrxComponent* c : page->Objects())
        if (auto* band = dynamic_cast<TfrxBand*>(c))
            (band->Vertical ? vertical : horizontal).push_back(band);
    verticalTop_[page].clear();
    verticalPageObjects_[page].clear();
    if (vertical.empty())
        return;
    double startX = std::numeric_limits<double>::max();
    for (TfrxBand* v : vertical) {
        startX = std::min(startX, v->Left());
        resetTreeBand(v);
        if (isTreeBand(v))
            sorted.push_back(v);
    }
    verticalStartX_[page] = startX;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](TfrxBand* a, TfrxBand* b) { return sortKey(a->Left()) < sortKey(b->Left()); });
    linkBands(sorted, verticalTop_[page]);
    for (TfrxBand* v : sorted) {
        auto* data = dynamic_cast<TfrxDataBand*>(v);
        if (data && data->Footer)
            verticalFooterData_[data->Footer] = data;
        if (auto* group = dynamic_cast<TfrxGroupHeader*>(v); group && state_[group].footer)
            verticalFooterData_[state_[group].footer] = state_[group].groupData;
    }

    // An object standing on a vertical band across a horizontal band is one
    // of that band's cells, as if it had been drawn on the horizontal band;
    // the others print with the page's own objects.
    std::set<TfrxBand*> borrowers;
    for (TfrxBand* v : vertical) {
        const QList<TfrxComponent*> objects = v->Objects();
        for (int i = 0; i < objects.size(); ++i) {
            TfrxComponent* object = objects[i];
            if (!dynamic_cast<TfrxReportComponent*>(object) || dynamic_cast<TfrxBand*>(object))
                continue;
            const double top = v->Top() + object->Top();
            TfrxBand* row = nullptr;
            for (TfrxBand* h : horizontal)
                if (top >= h->Top() - kTolerance && top + object->Height() <= h->Top() + h->Height() + kTolerance) {
                    row = h;
                    break;
                }
            if (!row) {
                verticalPageObjects_[page].emplace_back(object, v);
                continue;
            }
            lent_.push_back({object, v, i, object->Left(), object->Top()});
            object->SetParent(row);
            object->SetLeft(v->Left() + object->Left());
            object->SetTop(top - row->Top());
            borrowers.insert(row);
        }
    }
    for (TfrxBand* h : borrowers) {
        computeShiftChildren(h);
        state_[h].originalCount = int(h->Objects().size());
    }

    for (TfrxBand* h : horizontal) {
        auto& cells = cells_[h];
        cells.clear();
        for (TfrxBand* v : vertical)
            for (TfrxComponent* object : h->Objects())
                if (within(object, v))
                    cells[v].push_back(object);
        state_[h].hasVertical = !cells.empty();
    }
}

void TfrxEngine::restoreVerticalDesign()
{
    // Indices are those of the design, so the lowest goes back first.
    for (const LentObject& l : lent_) {
        l.object->SetParent(l.owner);
        l.owner->MoveChild(l.object, l.index);
        l.object->SetLeft(l.left);
        l.object->SetTop(l.top);
    }
    lent_.clear();
    verticalPageObjects_.clear();
    verticalFooterData_.clear();
    verticalHeaderLines_.clear();
    verticalAggregates_.clear();
    columnAggregates_.clear();
    cellDesign_.clear();
    rowTops_.clear();
    measuredRow_ = nullptr;
}

void TfrxEngine::collectVerticalAggregates(TfrxReportPage* page)
{
    std::set<TfrxBand*> rows;
    for (TfrxComponent* c : page->Objects())
        if (auto* band = dynamic_cast<TfrxBand*>(c); band && !band->Vertical && cells_.count(band))
            rows.insert(band);
    for (TfrxBand* row : rows) {
        // A horizontal footer's cell in a vertical data column totals its
        // rows column by column.
        if (isHorizontalFooter(row)) {
            std::set<QString> columnNames;
            for (auto& [vertical, objects] : cells_[row])
                if (dynamic_cast<TfrxDataBand*>(vertical))
                    for (TfrxComponent* object : objects)
                        columnNames.insert(object->Name());
            for (int i = 0; i < aggregates_.Count(); ++i) {
                TfrxAggregateItem& item = aggregates_.Items(i);
                if (item.ParentBand == row && columnNames.count(item.ObjectName))
                    columnAggregates_.insert(&item);
            }
            // Its other cells keep the footer's own totals over the rows.
            continue;
        }
        for (auto& [vertical, objects] : cells_[row]) {
            if (!isVerticalFooter(vertical) || !verticalFooterData_.count(vertical))
                continue;
            for (TfrxComponent* object : objects) {
                auto* memo = dynamic_cast<TfrxCustomMemoView*>(object);
                if (!memo)
                    continue;
                const int before = aggregates_.Count();
                aggregates_.AddAggregatesOf(*memo, verticalFooterData_[vertical], row, false);
                for (int i = before; i < aggregates_.Count(); ++i)
                    verticalAggregates_.push_back({&aggregates_.Items(i), row, vertical});
            }
        }
    }
}

void TfrxEngine::showVerticalPageObjects(TfrxReportPage* page)
{
    // A page sequence begins: its rows outline the vertical records afresh,
    // and no row of it has spilled yet.
    verticalOutlined_.clear();
    spilledRow_ = {-1, -1};
    const auto found = verticalPageObjects_.find(page);
    if (found == verticalPageObjects_.end() || found->second.empty())
        return;
    // Like the objects standing on the page, they print once at the start of
    // the page sequence at their designed height, here once per vertical
    // column: a band spanning the page carries them as its cells.
    auto* band = new TfrxNullBand(page);
    band->Font().Assign(page->Font());
    band->SetBounds(0, 0, pageWidth_, pageHeight_);
    std::vector<LentObject> lent;
    struct Return {
        TfrxEngine& e;
        TfrxNullBand* band;
        std::vector<LentObject>& lent;
        ~Return()
        {
            for (const LentObject& l : lent) {
                l.object->SetParent(l.owner);
                l.owner->MoveChild(l.object, l.index);
                l.object->SetLeft(l.left);
                l.object->SetTop(l.top);
            }
            e.cells_.erase(band);
            e.state_.erase(band);
            delete band;
        }
    } giveBack{*this, band, lent};
    for (auto& [object, vertical] : found->second)
        lent.push_back({object, vertical, int(vertical->Objects().indexOf(object)), object->Left(), object->Top()});
    for (auto& [object, vertical] : found->second) {
        object->SetParent(band);
        object->SetLeft(vertical->Left() + object->Left());
        object->SetTop(vertical->Top() + object->Top());
        cells_[band][vertical].push_back(object);
    }
    computeShiftChildren(band);
    state_[band].originalCount = int(band->Objects().size());
    state_[band].hasVertical = true;
    const double savedY = curY_;
    ShowBand(band);
    curY_ = savedY;
}

bool TfrxEngine::hideVerticalCells(TfrxBand* band, bool hide)
{
    auto& cells = cells_[band];
    if (hide) {
        // A band shown again while it is out (from a page start) finds its
        // cells hidden already; only the outer call may bring them back.
        for (auto& [vertical, objects] : cells)
            for (TfrxComponent* object : objects)
                if (cellVisible_.count(object))
                    return false;
    }
    for (auto& [vertical, objects] : cells)
        for (TfrxComponent* object : objects) {
            if (hide) {
                cellVisible_[object] = object->Visible();
                cellDesign_[object] = {object->Top(), object->Height()};
                object->SetVisible(false);
            } else if (auto it = cellVisible_.find(object); it != cellVisible_.end()) {
                object->SetVisible(it->second);
                cellVisible_.erase(it);
            }
        }
    return hide;
}

void TfrxEngine::walkVertical(TfrxBand* band, bool placing, const std::function<void(TfrxBand*)>& show)
{
    const auto top = verticalTop_.find(pageOf(band));
    if (top == verticalTop_.end() || top->second.empty())
        return;
    const int savedVColumn = curVColumn_;
    TfrxBand* const savedRow = verticalRow_;
    const bool savedPlacing = verticalPlacing_;
    const auto* const savedShow = verticalShow_;
    std::vector<TfrxBand*> savedHeaders;
    savedHeaders.swap(verticalHeaders_);
    // Cells print the line numbers of their vertical bands; the row's own
    // come back for what prints after them.
    const TfrxSystemValues& values = report_->SystemValues;
    struct Restore {
        TfrxEngine& e;
        int column;
        TfrxBand* row;
        bool placing;
        const std::function<void(TfrxBand*)>* show;
        std::vector<TfrxBand*>& headers;
        int line, through;
        ~Restore()
        {
            e.curVColumn_ = column;
            e.verticalRow_ = row;
            e.verticalPlacing_ = placing;
            e.verticalShow_ = show;
            e.verticalHeaders_.swap(headers);
            e.setLineNumbers(line, through);
        }
    } restore{*this, savedVColumn, savedRow, savedPlacing, savedShow, savedHeaders, values.CurLine,
              values.CurLineThrough};
    verticalRow_ = band;
    verticalPlacing_ = placing;
    verticalShow_ = &show;
    curVColumn_ = 0;
    runVerticalBands(QList<TfrxBand*>(top->second.begin(), top->second.end()));
}

void TfrxEngine::runVerticalBands(const QList<TfrxBand*>& bands)
{
    for (TfrxBand* b : bands) {
        auto* band = dynamic_cast<TfrxDataBand*>(b);
        TfrxDataSet* data = dataSetOf(band);
        if (!data)
            continue;
        if (report_->Terminated())
            return;
        BandState& s = state_[band];
        auto* group = dynamic_cast<TfrxGroupHeader*>(band->Group);
        data->First();
        s.line = s.running = 1;
        RecordPass pass;
        // A header across the row also heads the cells of the rows after it.
        pass.header = [&] {
            showVertical(band->Header);
            if (band->Header && band->Header->Visible())
                pushVerticalHeader(band->Header);
        };
        pass.startKeep = [&] { startVerticalKeep(band); };
        pass.endKeep = [&] { endVerticalKeep(band); };
        pass.groups = [&](bool first) {
            if (first)
                showVerticalGroupHeaders(band, 0, true);
            else
                checkVerticalGroups(band);
        };
        pass.record = [&] {
            ++curVColumn_;
            setLineNumbers(s.line, s.running);
            showVertical(band);
            if (band->Group)
                for (TfrxGroupHeader* g : state_[band->Group].chain)
                    ++state_[g].records;
            const QString record = layout_ ? verticalRecordKey(band) : QString();
            for (const VerticalAggregate& a : verticalAggregates_)
                if (a.row == verticalRow_ && a.item->DataBand == band) {
                    a.item->ColumnIndex = 0;
                    a.item->AddRow(band->Visible());
                }
            // Column totals are counted once per row, while it is placed.
            if (verticalPlacing_ && dynamic_cast<TfrxDataBand*>(verticalRow_))
                for (TfrxAggregateItem* item : columnAggregates_)
                    if (item->DataBand == verticalRow_) {
                        item->ColumnIndex = curVColumn_;
                        item->AddRow(verticalRow_->Visible());
                    }
            ++s.line;
            ++s.running;
            if (layout_)
                layout_->path.push_back(record);
            runVerticalBands(band->SubBands);
            if (layout_)
                layout_->path.pop_back();
            verticalOutlineUp(band);
            if (band->FooterAfterEach)
                showVertical(band->Footer);
        };
        const bool any = runRecords(band, data, s, pass);
        if (any) {
            if (group)
                showVerticalGroupFooters(band, 0);
            if (!band->FooterAfterEach)
                showVertical(band->Footer);
            if (group && band->KeepTogether)
                endVerticalKeep(band);
        }
        std::erase(verticalHeaders_, band->Header);
    }
}

void TfrxEngine::showVertical(TfrxBand* vertical)
{
    if (!vertical)
        return;
    // A vertical band prints once a column in every row, with its events
    // each time, so a script can hide a column as it hides a row.
    report_->CurObject = vertical->Name();
    if (report_->OnBeforePrint)
        report_->OnBeforePrint(vertical);
    if (vertical->Visible())
        callEvent(vertical->OnBeforePrint, vertical);
    report_->CurObject.clear();
    if (vertical->Visible())
        (*verticalShow_)(vertical);
    addVerticalOutline(vertical);
    // A record's entry holds those of its details, a group's those of its records.
    if (!dynamic_cast<TfrxDataBand*>(vertical) && !dynamic_cast<TfrxGroupHeader*>(vertical))
        verticalOutlineUp(vertical);
    report_->CurObject = vertical->Name();
    if (report_->OnAfterPrint)
        report_->OnAfterPrint(vertical);
    callEvent(vertical->OnAfterPrint, vertical);
    report_->CurObject.clear();
    // A footer's totals start again after it, shown or not, as horizontally.
    if (isVerticalFooter(vertical))
        for (const VerticalAggregate& a : verticalAggregates_)
            if (a.row == verticalRow_ && a.footer == vertical)
                a.item->Reset();
    // Its child follows it to the right, as a horizontal child follows below.
    if (TfrxBand* child = vertical->Child();
        child && child->Vertical && (vertical->Visible() || vertical->PrintChildIfInvisible))
        showVertical(child);
}

void TfrxEngine::showVerticalGroupHeaders(TfrxDataBand* band, int from, bool initial)
{
    const std::vector<TfrxGroupHeader*> chain = state_[band->Group].chain;
    for (int i = from; i < int(chain.size()); ++i) {
        BandState& g = state_[chain[size_t(i)]];
        g.records = 0;
        if (initial) {
            g.line = g.running = 1;
        } else if (i == from) {
            ++g.line;
            ++g.running;
        } else {
            g.line = 1;
            ++g.running;
        }
    }
    for (int i = from; i < int(chain.size()); ++i) {
        TfrxGroupHeader* header = chain[size_t(i)];
        if (!header->Condition.isEmpty()) {
            report_->CurObject = header->Name();
            state_[header].lastValue = report_->EvaluateExpression(header->Condition);
            report_->CurObject.clear();
        }
        if (header->KeepTogether)
            startVerticalKeep(header);
        setLineNumbers(state_[header].line, state_[header].running);
        showVertical(header);
        if (header->ReprintOnNewPage && header->Visible())
            pushVerticalHeader(header);
    }
}

void TfrxEngine::showVerticalGroupFooters(TfrxDataBand* band, int from)
{
    const std::vector<TfrxGroupHeader*> chain = state_[band->Group].chain;
    for (int i = int(chain.size()) - 1; i >= from; --i) {
        TfrxGroupHeader* header = chain[size_t(i)];
        std::erase(verticalHeaders_, static_cast<TfrxBand*>(header));
        if (auto* footer = dynamic_cast<TfrxGroupFooter*>(state_[header].footer)) {
            // One record of its own group, as with horizontal groups.
            if (footer->HideIfSingleDataRecord && state_[header].records < 2) {
                for (const VerticalAggregate& a : verticalAggregates_)
                    if (a.row == verticalRow_ && a.footer == footer)
                        a.item->Reset();
            } else {
                setLineNumbers(state_[header].line, state_[header].running);
                showVertical(footer);
            }
        }
        verticalOutlineUp(header);
        if (header->KeepTogether)
            endVerticalKeep(header);
    }
}

void TfrxEngine::checkVerticalGroups(TfrxDataBand* band)
{
    const int changed = changedGroup(band);
    if (changed < 0)
        return;
    onLastRecordOfGroup(band, [&] { showVerticalGroupFooters(band, changed); });
    showVerticalGroupHeaders(band, changed, false);
    state_[band].line = 1;
}

double TfrxEngine::evaluateCell(TfrxBand* band, TfrxBand* vertical,
                                const std::function<void(const std::vector<TfrxComponent*>&)>& place,
                                std::map<TfrxComponent*, double>* pushes)
{
    auto found = cells_[band].find(vertical);
    if (found == cells_[band].end())
        return 0;
    std::vector<TfrxComponent*> objects;
    for (TfrxComponent* object : found->second)
        if (auto design = cellVisible_.find(object); design != cellVisible_.end() && design->second &&
                                                     dynamic_cast<TfrxReportComponent*>(object))
            objects.push_back(object);
    const std::set<TfrxComponent*> cell(objects.begin(), objects.end());

    // Everything else on the band keeps its place and visibility; a cell that
    // grows shifts only what lies below it within its own column.
    std::vector<std::tuple<TfrxComponent*, double, bool>> others;
    for (TfrxComponent* object : band->Objects())
        if (!cell.count(object)) {
            others.emplace_back(object, object->Top(), object->Visible());
            object->SetVisible(false);
        }
    const int designCount = int(band->Objects().size());
    TfrxBand* const savedBand = curBand_;
    struct Restore {
        TfrxEngine& e;
        TfrxBand* band;
        const std::vector<TfrxComponent*>& objects;
        std::vector<std::tuple<TfrxComponent*, double, bool>>& others;
        int designCount;
        TfrxBand* savedBand;
        ~Restore()
        {
            // Subreports that printed into the cell leave nothing behind,
            // not even a place on the notify list.
            while (band->Objects().size() > designCount) {
                TfrxComponent* captured = band->Objects().last();
                e.RemoveFromNotifyList(captured);
                for (TfrxComponent* inner : captured->AllObjects())
                    e.RemoveFromNotifyList(inner);
                delete captured;
            }
            // The row prepared its cells once for the whole row: each cell
            // goes back to that state for the next column.
            for (TfrxComponent* object : objects) {
                auto* view = static_cast<TfrxReportComponent*>(object);
                view->AfterPrint();
                view->BeforePrint();
                view->SetVisible(false);
            }
            for (auto& [object, top, visible] : others) {
                object->SetTop(top);
                object->SetVisible(visible);
            }
            e.curBand_ = savedBand;
            e.report_->CurObject.clear();
        }
    } restore{*this, band, objects, others, designCount, savedBand};

    // Aggregates are looked up by the band the cell belongs to.
    curBand_ = band;
    syncSystemValues();
    // Each cell is an object printed on its own, with the events of one.
    for (TfrxComponent* object : objects) {
        auto* view = static_cast<TfrxReportComponent*>(object);
        view->SetTop(rowTops_[object]);
        view->SetHeight(cellDesign_[object].second);
        view->SetVisible(true);
        report_->CurObject = view->Name();
        if (report_->OnBeforePrint)
            report_->OnBeforePrint(view);
        auto* script = dynamic_cast<TfrxView*>(view);
        if (script)
            callEvent(script->OnBeforePrint, script);
        if (view->Visible()) {
            view->GetData();
            if (script)
                callEvent(script->OnAfterData, script);
        }
    }
    runSubreportsOnParent(band);
    std::vector<TfrxComponent*> output = objects;
    for (int i = designCount; i < band->Objects().size(); ++i)
        output.push_back(band->Objects()[i]);

    bool grew = false;
    for (TfrxComponent* object : output) {
        if (!stretches(object))
            continue;
        auto* view = static_cast<TfrxStretcheable*>(object);
        report_->CurObject = view->Name();
        const double height = view->CalcHeight();
        shiftAmount_[view] = std::max(height - view->Height(), 0.0);
        if (height > view->Height()) {
            view->SetHeight(height);
            grew = true;
        }
    }
    if (grew)
        applyShifts(band);
    shiftAmount_.clear();
    // The row's own objects below a grown cell move as far as the cell that
    // pushes them furthest; cells of other columns are not pushed by this one.
    if (pushes)
        for (auto& [object, top, visible] : others)
            if (!cellVisible_.count(object) && object->Top() > top + kTolerance)
                (*pushes)[object] = std::max((*pushes)[object], object->Top() - top);
    double bottom = 0;
    for (TfrxComponent* object : output)
        if (object->Visible())
            bottom = std::max(bottom, object->Top() + object->Height());
    if (place) {
        for (TfrxComponent* object : output)
            if (auto* view = dynamic_cast<TfrxStretcheable*>(object); view && view->StretchMode == smMaxHeight)
                view->SetHeight(std::max(view->Height(), band->Height() - view->Top()));
        place(output);
    }
    for (TfrxComponent* object : objects) {
        auto* view = static_cast<TfrxReportComponent*>(object);
        report_->CurObject = view->Name();
        if (report_->OnAfterPrint)
            report_->OnAfterPrint(view);
        if (auto* script = dynamic_cast<TfrxView*>(view))
            callEvent(script->OnAfterPrint, script);
    }
    return bottom;
}

void TfrxEngine::measureVertical(TfrxBand* band)
{
    if (inVertical_)
        return;
    // Cells start where the row put them: below anything that grew above them.
    for (auto& [vertical, objects] : cells_[band])
        for (TfrxComponent* object : objects)
            rowTops_[object] = object->Top();
    // Cells are measured before the row is placed when the row takes their
    // height or has objects of its own that a growing cell pushes down.
    bool pushesRow = false;
    for (auto& [vertical, objects] : cells_[band])
        for (TfrxComponent* object : objects)
            if (auto* view = dynamic_cast<TfrxStretcheable*>(object);
                view && view->StretchMode != smDontStretch && cellVisible_[object])
                for (TfrxReportComponent* child : view->ShiftChildren())
                    pushesRow = pushesRow || !cellVisible_.count(child);
    if (!band->Stretched && !pushesRow)
        return;
    // Measuring evaluates the cells once more than they print: the totals
    // they feed, running ones included, are put back as they were after it.
    std::vector<std::pair<TfrxAggregateItem*, TfrxAggregateItem>> totals;
    for (const VerticalAggregate& a : verticalAggregates_)
        if (a.row == band)
            totals.emplace_back(a.item, *a.item);
    inVertical_ = true;
    struct Restore {
        bool& flag;
        std::vector<std::pair<TfrxAggregateItem*, TfrxAggregateItem>>& totals;
        ~Restore()
        {
            flag = false;
            for (auto& [item, saved] : totals)
                *item = saved;
        }
    } restore{inVertical_, totals};
    double bottom = 0;
    std::map<TfrxComponent*, double> pushes;
    walkVertical(band, false, [&](TfrxBand* vertical) {
        bottom = std::max(bottom, evaluateCell(band, vertical, nullptr, &pushes));
    });
    measuredRow_ = band;
    for (auto& [object, push] : pushes)
        object->SetTop(object->Top() + push);
    if (!band->Stretched)
        return;
    // A stretched row is as tall as its tallest cell, as it is as tall as its
    // lowest object.
    for (TfrxComponent* object : band->Objects())
        if (object->Visible() && !dynamic_cast<TfrxSubreport*>(object))
            bottom = std::max(bottom, object->Top() + object->Height());
    band->SetHeight(bottom);
    for (TfrxComponent* object : band->Objects())
        if (auto* view = dynamic_cast<TfrxStretcheable*>(object);
            view && view->Visible() && view->StretchMode == smMaxHeight)
            view->SetHeight(std::max(view->Height(), bottom - view->Top()));
}

void TfrxEngine::runVertical(TfrxBand* band)
{
    // A band crossing vertical bands that is shown on a page the pass itself
    // opens (a page header) prints without its cells there.
    const auto top = verticalTop_.find(pageOf(band));
    if (inVertical_ || top == verticalTop_.end() || top->second.empty())
        return;
    inVertical_ = true;
    const int basePage = pages_->CurPage;
    const int rowPosition = pages_->CurPosition() - 1; // the row was added just now
    const auto savedAction = pages_->AddPageAction;
    struct Restore {
        TfrxEngine& e;
        int page;
        TfrxCustomPreviewPages::TfrxAddPageAction action;
        ~Restore()
        {
            e.pages_->CurPage = page;
            e.pages_->AddPageAction = action;
            e.inVertical_ = false;
            e.layout_ = nullptr;
        }
    } restore{*this, basePage, savedAction};

    VerticalLayout layout;
    layout.row = band;
    layout.basePage = basePage;
    layout.startX = layout.x = layout.contentX = verticalStartX_[top->first];
    // Captured output (a subreport printing on its parent) has no further
    // pages to spill onto: its row is as wide as it needs, like an endless page.
    layout.oneLine = page_->EndlessWidth || redirect_;
    layout_ = &layout;

    // Cells measured before the row was placed are evaluated a second time now.
    const bool measured = measuredRow_ == band;
    measuredRow_ = nullptr;
    const bool savedSecond = secondScriptCall_;
    struct Second {
        bool& flag;
        bool saved;
        ~Second() { flag = saved; }
    } second{secondScriptCall_, savedSecond};
    secondScriptCall_ = secondScriptCall_ || measured;
    walkVertical(band, true, [this](TfrxBand* vertical) { placeVertical(vertical); });
    flushVerticalOutline();
    if (layout.page > 0 && !redirect_)
        spilledRow_ = {basePage, rowPosition};
}

bool TfrxEngine::keptBlockSpilled() const
{
    // A row that spilled and lies in the kept block has cells on further
    // pages that the block could not take along.
    return keeping_ && spilledRow_.first == pages_->CurPage && spilledRow_.second >= keepPosition_;
}

void TfrxEngine::placeVertical(TfrxBand* vertical)
{
    VerticalLayout& l = *layout_;
    if (!l.oneLine) {
        // A band wider than the whole page still goes alone on its page, or
        // the row would open pages for ever.
        const bool overflow =
            l.x > l.startX + kTolerance && curX_ + l.x + vertical->Width() > pageWidth_ + kTolerance;
        // StartNewPage turns a page as it does down the page: a data band or
        // group header not on its first line, any other band each time; never
        // on a vertical page that holds nothing of the row's own yet.
        const bool recordBand = dynamic_cast<TfrxDataBand*>(vertical) || dynamic_cast<TfrxGroupHeader*>(vertical);
        const bool startsPage = vertical->StartNewPage && l.x > l.contentX + kTolerance &&
                                (!recordBand || state_[vertical].line != 1);
        if (overflow || startsPage)
            nextVerticalPage(vertical);
    }
    outputVertical(vertical);
}

void TfrxEngine::outputVertical(TfrxBand* vertical, bool repeated)
{
    evaluateCell(layout_->row, vertical, [&](const std::vector<TfrxComponent*>& objects) {
        placeVerticalCell(vertical, objects, repeated);
    });
    layout_->x += vertical->Width();
}

void TfrxEngine::nextVerticalPage(TfrxBand* cause)
{
    if (moveVerticalKeep(cause))
        return;
    VerticalLayout& l = *layout_;
    ++l.page;
    l.x = l.startX;
    // The headers of the runs in progress come first.
    for (TfrxBand* header : verticalHeaders_)
        if (header != cause)
            repeatVerticalHeader(header);
    l.contentX = l.x;
    // A block that had nothing on the page it leaves begins here.
    l.keepX = l.x;
}

void TfrxEngine::setLineNumbers(int line, int through)
{
    report_->SystemValues.CurLine = line;
    report_->SystemValues.CurLineThrough = through;
}

void TfrxEngine::pushVerticalHeader(TfrxBand* header)
{
    verticalHeaders_.push_back(header);
    verticalHeaderLines_[header] = {report_->SystemValues.CurLine, report_->SystemValues.CurLineThrough};
}

void TfrxEngine::repeatVerticalHeader(TfrxBand* header)
{
    // A header repeated on a further page prints the numbers it printed first.
    const int line = report_->SystemValues.CurLine, through = report_->SystemValues.CurLineThrough;
    const auto& [headerLine, headerThrough] = verticalHeaderLines_[header];
    setLineNumbers(headerLine, headerThrough);
    outputVertical(header, true);
    setLineNumbers(line, through);
}

QString TfrxEngine::verticalRecordKey(TfrxBand* band)
{
    // A record is named by the records it lies in, its band and its running
    // line; any other band by how often it was shown among the same records.
    VerticalLayout& l = *layout_;
    QString key = (l.path.empty() ? QString() : l.path.back() + QLatin1Char('/')) + band->Name() +
                  QLatin1Char('.');
    if (dynamic_cast<TfrxDataBand*>(band) || dynamic_cast<TfrxGroupHeader*>(band))
        return key + QString::number(state_[band].running);
    return key + QString::number(++l.shown[key]);
}

void TfrxEngine::addVerticalOutline(TfrxBand* band)
{
    // The outline points at a vertical record where the first row prints it,
    // once, not once a row; captured output outlines nothing, as down the page.
    if (!layout_ || redirect_)
        return;
    VerticalLayout& l = *layout_;
    // Named whether it prints or not, so that it has the same name in every row.
    const QString key = verticalRecordKey(band);
    if (band->OutlineText.isEmpty() || !band->Visible() || !verticalOutlined_.insert(key).second)
        return;
    report_->CurObject = band->Name();
    const QString text = report_->EvaluateExpression(band->OutlineText).toString();
    report_->CurObject.clear();
    l.outline.push_back({text, l.page, RoundHalfEvenToInt(l.row->Top()), false});
    l.outlineOpen.insert(band);
}

void TfrxEngine::verticalOutlineUp(TfrxBand* band)
{
    if (layout_ && layout_->outlineOpen.erase(band))
        layout_->outline.push_back({QString(), 0, 0, true});
}

void TfrxEngine::flushVerticalOutline()
{
    VerticalLayout& l = *layout_;
    TfrxCustomOutline& outline = pages_->Outline();
    for (const VerticalLayout::OutlineStep& step : l.outline) {
        if (step.up) {
            outline.LevelUp();
            continue;
        }
        pages_->CurPage = l.basePage + step.page;
        outline.AddItem(step.text, step.top);
    }
    // Entries left open by a pass that stopped early are closed, so that
    // the row's own outline goes on at its level.
    for (size_t i = 0; i < l.outlineOpen.size(); ++i)
        outline.LevelUp();
    l.outline.clear();
    l.outlineOpen.clear();
}

void TfrxEngine::startVerticalKeep(TfrxBand* band)
{
    // Only placing moves cells; a row without further pages has nowhere to move them.
    if (!layout_ || layout_->oneLine || layout_->keepBand)
        return;
    VerticalLayout& l = *layout_;
    l.keepBand = band;
    l.keepHeaders = verticalHeaders_;
    l.keepX = l.x;
    l.keepPlaced = false;
    l.keepOutline = l.outline.size();
}

void TfrxEngine::endVerticalKeep(TfrxBand* band)
{
    if (!layout_ || !layout_->keepBand || layout_->keepBand != band)
        return;
    layout_->keepBand = nullptr;
    layout_->keepHeaders.clear();
    layout_->keepPlaced = false;
}

bool TfrxEngine::moveVerticalKeep(TfrxBand* cause)
{
    VerticalLayout& l = *layout_;
    if (!l.keepBand)
        return false;
    const double blockWidth = l.x - l.keepX;
    if (blockWidth <= kTolerance)
        return false;
    // A block that begins the page would leave it without anything of the
    // row: it stays, and the page turns after it.
    if (l.keepX <= l.contentX + kTolerance) {
        endVerticalKeep(l.keepBand);
        return false;
    }
    // The block goes on the next page after the headers that were there
    // before it, with the band that turned the page after it. One that would
    // not fit there either is let go, as it would go from page to page for ever.
    std::vector<TfrxBand*> headers;
    double width = 0;
    for (TfrxBand* header : l.keepHeaders)
        if (header != cause && std::find(verticalHeaders_.begin(), verticalHeaders_.end(), header) !=
                                   verticalHeaders_.end()) {
            headers.push_back(header);
            width += header->Width();
        }
    if (curX_ + l.startX + width + blockWidth + cause->Width() > pageWidth_ + kTolerance) {
        endVerticalKeep(l.keepBand);
        return false;
    }
    if (l.keepPlaced) {
        pages_->CurPage = l.basePage + l.page;
        pages_->CutObjects(l.keepPosition);
    }
    ++l.page;
    l.x = l.startX;
    for (TfrxBand* header : headers)
        repeatVerticalHeader(header);
    l.contentX = l.x;
    if (l.keepPlaced) {
        enterVerticalPage(l.page);
        pages_->PasteObjects(l.row->Left() + l.x + (l.keepPlacedX - l.keepX), l.row->Top());
    }
    l.x += blockWidth;
    for (size_t i = l.keepOutline; i < l.outline.size(); ++i)
        ++l.outline[i].page;
    // Moved once, the block is let go, as a kept block after a page break.
    endVerticalKeep(l.keepBand);
    return true;
}

void TfrxEngine::enterVerticalPage(int verticalPage)
{
    const int basePage = layout_->basePage;
    if (verticalPage == 0) {
        pages_->CurPage = basePage;
        return;
    }
    // Pages left by an earlier row are written over; the first row adds them.
    pages_->CurPage = basePage + verticalPage - 1;
    pages_->AddPageAction = TfrxCustomPreviewPages::apWriteOver;
    if (pages_->CurPage + 1 < pages_->Count()) {
        pages_->AddPage(page_);
        return;
    }
    // A new page gets the page header and overlay like any other, so that
    // the rows on it stand where they stand on the first one.
    const double savedX = curX_, savedY = curY_, savedFirstY = firstColumnY_;
    const double savedFooter = prevFooterHeight_;
    TfrxBand* savedBand = curBand_;
    const int savedLine = report_->SystemValues.CurLine, savedThrough = report_->SystemValues.CurLineThrough;
    dontShowHeaders_ = true;
    struct Restore {
        TfrxEngine& e;
        double x, y, firstY, footer;
        TfrxBand* band;
        int line, through;
        ~Restore()
        {
            e.dontShowHeaders_ = false;
            e.curX_ = x;
            e.curY_ = y;
            e.firstColumnY_ = firstY;
            e.prevFooterHeight_ = footer;
            e.curBand_ = band;
            e.setLineNumbers(line, through);
        }
    } restore{*this, savedX, savedY, savedFirstY, savedFooter, savedBand, savedLine, savedThrough};
    verticalSpilled_ = false;
    openNewPage();
    verticalSpilled_ = true;
    spillPages_.push_back(pages_->CurPage);
}

void TfrxEngine::placeVerticalCell(TfrxBand* vertical, const std::vector<TfrxComponent*>& objects, bool repeated)
{
    TfrxBand* band = layout_->row;
    const double x = layout_->x;
    if (redirect_) {
        for (TfrxComponent* object : objects) {
            if (!object->Visible() || dynamic_cast<TfrxSubreport*>(object))
                continue;
            auto* copy = dynamic_cast<TfrxComponent*>(object->classInfo().factory()(nullptr));
            if (!copy)
                continue;
            copy->Assign(*object);
            copy->SetParent(redirect_);
            copy->SetLeft(band->Left() + x + object->Left() - vertical->Left());
            copy->SetTop(band->Top() + object->Top());
        }
        return;
    }
    enterVerticalPage(layout_->page);
    // A kept block is cut from here if it has to move.
    if (VerticalLayout& l = *layout_; l.keepBand && !l.keepPlaced && !repeated) {
        l.keepPlaced = true;
        l.keepPlacedX = x;
        l.keepPosition = pages_->CurPosition();
    }

    const double left = band->Left(), width = band->Width();
    std::vector<std::pair<TfrxComponent*, double>> lefts;
    struct Restore {
        TfrxBand* band;
        double left, width;
        std::vector<std::pair<TfrxComponent*, double>>& lefts;
        ~Restore()
        {
            for (auto& [object, l] : lefts)
                object->SetLeft(l);
            band->SetLeft(left);
            band->SetWidth(width);
        }
    } restore{band, left, width, lefts};
    for (TfrxComponent* object : objects) {
        lefts.emplace_back(object, object->Left());
        object->SetLeft(object->Left() - vertical->Left());
    }
    band->SetLeft(left + x);
    band->SetWidth(vertical->Width());
    pages_->AddObject(band);
    maxOutputX_ = std::max(maxOutputX_, left + x + vertical->Width());
}
