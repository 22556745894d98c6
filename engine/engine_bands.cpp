// One band's output: evaluating and stretching its objects, shifting what lies
// below a grown object, breaking before it or splitting it over pages, and
// the subreports it holds.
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
#include "report/stretcheable.h"
#include "report/subreport.h"
#include "script/script.h"

#include <algorithm>
#include <set>
#include <cmath>

namespace {

constexpr double kTolerance = 0.0001;

struct Box {
    double left, top, right, bottom;
};

Box boxOf(const TfrxComponent* c)
{
    return {c->Left(), c->Top(), c->Left() + c->Width(), c->Top() + c->Height()};
}

bool overlapsHorizontally(const Box& a, const Box& b)
{
    return a.left < b.right && b.left < a.right;
}

bool intersects(const Box& a, const Box& b)
{
    return overlapsHorizontally(a, b) && a.top < b.bottom && b.top < a.bottom;
}

bool isFooterBand(const TfrxBand* band)
{
    return ClassCast<const TfrxFooter>(band) || ClassCast<const TfrxGroupFooter>(band) ||
           ClassCast<const TfrxColumnFooter>(band) || ClassCast<const TfrxReportSummary>(band);
}

bool stretches(const TfrxComponent* c)
{
    auto* s = ClassCast<const TfrxStretcheable>(c);
    return s && s->Visible() && s->StretchMode != smDontStretch;
}

// Page and column footers and an overlay over the content are placed by the
// end of a page or column, where nothing may break: their subreports print
// into them, as subreports that print on their parent do, or they would
// print nowhere.
bool printsOnParent(const TfrxSubreport* subreport, const TfrxBand* band)
{
    const auto* overlay = ClassCast<const TfrxOverlay>(band);
    return subreport->PrintOnParent || ClassCast<const TfrxPageFooter>(band) ||
           ClassCast<const TfrxColumnFooter>(band) || (overlay && overlay->PrintOnTop);
}

QString beforePrintHandler(TfrxComponent* c)
{
    if (auto* band = ClassCast<TfrxBand>(c))
        return band->OnBeforePrint;
    if (auto* view = ClassCast<TfrxView>(c))
        return view->OnBeforePrint;
    return {};
}

QString afterPrintHandler(TfrxComponent* c)
{
    if (auto* band = ClassCast<TfrxBand>(c))
        return band->OnAfterPrint;
    if (auto* view = ClassCast<TfrxView>(c))
        return view->OnAfterPrint;
    return {};
}

} // namespace

void TfrxEngine::callEvent(const QString& handler, TfrxComponent* sender)
{
    if (handler.isEmpty())
        return;
    report_->Script().CallProcedure(handler, Variant::arrayOf({Variant::fromObject(sender)}));
}

void TfrxEngine::ShowBand(TfrxBand* band)
{
    // Outside a page (a script's main block, the report's start event) there
    // is nowhere to put a band.
    if (!band || !page_)
        return;
    if (band->KeepChild)
        startKeep(band);
    outputBand(band);
    auto* data = ClassCast<TfrxDataBand>(band);
    if (TfrxBand* child = band->Child(); child && !(data && data->CurColumn() > 1))
        if (band->Visible() || band->PrintChildIfInvisible)
            ShowBand(child);
    if (band->KeepChild)
        endKeep(band);
    if (data) {
        // A closed drill-down group hides its rows without leaving them out:
        // a footer shown for the closed group totals them as an open one would.
        const bool closed = drillHidden_.count(band) != 0;
        if (closed)
            band->SetVisible(true);
        aggregates_.AddRowValues(band);
        if (closed)
            band->SetVisible(false);
    }
}

void TfrxEngine::outputBand(TfrxBand* band)
{
    // A vertical band prints only across the horizontal bands, from their pass.
    if (band->Vertical)
        return;
    auto* data = ClassCast<TfrxDataBand>(band);
    BandState& s = state_[band];
    if (band->StartNewPage && !fromPageStart_ && band->Visible() && !redirect_ &&
        ((!data && !ClassCast<TfrxGroupHeader>(band)) || s.line != 1)) {
        startNewPageBand_ = band;
        if (auto* group = ClassCast<TfrxGroupHeader>(band); group && group->ResetPageNumbers)
            pages_->ResetLogicalPageNumber();
        NewPage();
        startNewPageBand_ = nullptr;
    }

    // Objects across vertical bands print with the vertical pass, not with the band.
    struct Cells {
        TfrxEngine& e;
        TfrxBand* band;
        bool on;
        ~Cells()
        {
            if (on)
                e.hideVerticalCells(band, false);
        }
    } cells{*this, band, false};
    if (s.hasVertical)
        cells.on = hideVerticalCells(band, true);
    prepareBand(band);
    try {
        if (s.hasVertical)
            measureVertical(band);
        placePrepared(band);
    } catch (...) {
        // The design keeps its texts and bounds whatever failed while the
        // band was out; the error itself goes on to the report.
        abandonBand(band);
        throw;
    }
}

void TfrxEngine::placePrepared(TfrxBand* band)
{
    auto* data = ClassCast<TfrxDataBand>(band);
    const bool nullBand = ClassCast<TfrxNullBand>(band) != nullptr;
    BandState& s = state_[band];
    s.stretched = band->Height();
    bool split = false;
    const bool multiColumn = data && data->Columns > 1;
    if (band->Visible() && !multiColumn && !ClassCast<TfrxOverlay>(band) && !nullBand && !redirect_ &&
        FreeSpace() < band->Height() - kTolerance) {
        // A row crossing vertical bands moves whole: its cells are not cut.
        const bool tallerThanPage = band->Height() > pageHeight_ - FooterHeight() && !s.hasVertical;
        if ((band->AllowSplit && !keeping_ && !s.hasVertical) || tallerThanPage) {
            // A later record of a band that fits nowhere starts on a fresh page before it is cut.
            if (!band->AllowSplit && s.line > 1 && !band->StartNewPage)
                NewColumn();
            endKeep(band);
            splitBand(band);
            split = true;
        } else {
            if (!keeping_)
                checkSuppressed(band);
            if (!(ClassCast<TfrxChild>(band) && fromPageStart_))
                NewColumn();
        }
    }
    if (!split && band->Visible())
        placeBand(band);
    if (band->Visible() && !band->OutlineText.isEmpty() && !data && !ClassCast<TfrxGroupHeader>(band)) {
        addBandOutline(band);
        if (s.outlineAdded)
            pages_->Outline().LevelUp();
        s.outlineAdded = false;
    }
    unprepareBand(band);
    if (isFooterBand(band) || footerChildren_.count(band))
        aggregates_.ResetBand(band);
    if (band->Visible() && !redirect_)
        showSubreports(band);
}

void TfrxEngine::placeBand(TfrxBand* band)
{
    auto* data = ClassCast<TfrxDataBand>(band);
    if (!ClassCast<TfrxNullBand>(band)) {
        double x = curX_;
        if (data && data->Columns > 1)
            x += (data->CurColumn() - 1) * (data->ColumnWidth + data->ColumnGap);
        band->SetLeft(x);
        band->SetTop(curY_);
        maxOutputX_ = std::max(maxOutputX_, x + band->Width());
    }
    if (redirect_) {
        // Captured for the band a subreport prints on: each object at its place on that band.
        for (TfrxComponent* object : band->Objects()) {
            if (!object->Visible() || ClassCast<TfrxSubreport>(object))
                continue;
            TfrxComponent* copy = ClassCast<TfrxComponent>(object->classInfo().factory()(nullptr));
            if (!copy)
                continue;
            copy->Assign(*object);
            copy->SetParent(redirect_);
            copy->SetLeft(band->Left() + object->Left());
            copy->SetTop(band->Top() + object->Top());
        }
        if (state_[band].hasVertical)
            runVertical(band);
    } else if (!(fromPageStart_ && !columnReprint_ && pages_->BandExists(band))) {
        pages_->AddObject(band);
        if (state_[band].hasVertical)
            runVertical(band);
    }
    if (!ClassCast<TfrxNullBand>(band))
        curY_ += band->Height();
}

void TfrxEngine::prepareBand(TfrxBand* band)
{
    curBand_ = band;
    syncSystemValues();
    BandState& s = state_[band];
    if (s.originalCount < 0)
        s.originalCount = int(band->Objects().size());
    if (s.order.empty() && !band->Objects().isEmpty())
        computeShiftChildren(band);

    std::vector<TfrxComponent*> items;
    items.reserve(size_t(band->Objects().size()) + 1);
    items.push_back(band);
    for (TfrxComponent* c : band->Objects())
        items.push_back(c);
    std::vector<TfrxReportComponent*> started;
    started.reserve(items.size());
    struct Undo {
        std::vector<TfrxReportComponent*>& started;
        bool done = false;
        ~Undo()
        {
            if (done)
                return;
            for (auto it = started.rbegin(); it != started.rend(); ++it)
                (*it)->AfterPrint();
        }
    } undo{started};
    for (TfrxComponent* c : items) {
        auto* object = ClassCast<TfrxReportComponent>(c);
        if (!object)
            continue;
        report_->CurObject = object->Name();
        object->BeforePrint();
        started.push_back(object);
        // A vertical cell raises its events with each column it prints in.
        if (cellVisible_.count(object))
            continue;
        if (report_->OnBeforePrint)
            report_->OnBeforePrint(object);
        if (band->Visible())
            callEvent(beforePrintHandler(object), object);
        if (object != band && object->Visible()) {
            object->GetData();
            if (auto* view = ClassCast<TfrxView>(object))
                callEvent(view->OnAfterData, view);
        }
    }

    undo.done = true;
    try {
        stretchBand(band);
    } catch (...) {
        abandonBand(band);
        throw;
    }
}

void TfrxEngine::stretchBand(TfrxBand* band)
{
    bool grew = false;
    for (TfrxComponent* c : band->Objects()) {
        if (!stretches(c))
            continue;
        auto* view = static_cast<TfrxStretcheable*>(c);
        report_->CurObject = view->Name();
        const double height = view->CalcHeight();
        if (height > view->Height()) {
            shiftAmount_[view] = height - view->Height();
            view->SetHeight(height);
            grew = true;
        } else {
            shiftAmount_[view] = 0;
        }
    }
    if (grew)
        applyShifts(band);
    runSubreportsOnParent(band);

    if (band->Stretched) {
        double bottom = 0;
        for (TfrxComponent* c : band->Objects())
            if (c->Visible() && !ClassCast<TfrxSubreport>(c))
                bottom = std::max(bottom, c->Top() + c->Height());
        band->SetHeight(bottom);
    }
    callEvent(band->OnAfterCalcHeight, band);
    for (TfrxComponent* c : band->Objects())
        if (auto* view = ClassCast<TfrxStretcheable>(c); view && view->StretchMode == smMaxHeight)
            view->SetHeight(std::max(view->Height(), band->Height() - view->Top()));
    report_->CurObject.clear();
}

void TfrxEngine::unprepareBand(TfrxBand* band)
{
    std::vector<TfrxComponent*> items;
    for (TfrxComponent* c : band->Objects())
        items.push_back(c);
    items.push_back(band);
    for (TfrxComponent* c : items) {
        auto* object = ClassCast<TfrxReportComponent>(c);
        if (!object)
            continue;
        report_->CurObject = object->Name();
        object->AfterPrint();
        if (cellVisible_.count(object))
            continue;
        if (report_->OnAfterPrint)
            report_->OnAfterPrint(object);
        callEvent(afterPrintHandler(object), object);
    }
    report_->CurObject.clear();
    freeRunTimeObjects(band);
}

void TfrxEngine::freeRunTimeObjects(TfrxBand* band)
{
    const int original = state_[band].originalCount;
    while (original >= 0 && band->Objects().size() > original) {
        TfrxComponent* object = band->Objects().last();
        // An object made during the run may have asked to be notified.
        RemoveFromNotifyList(object);
        for (TfrxComponent* inner : object->AllObjects())
            RemoveFromNotifyList(inner);
        delete object;
    }
}

void TfrxEngine::abandonBand(TfrxBand* band)
{
    freeRunTimeObjects(band);
    for (TfrxComponent* c : band->Objects())
        if (auto* object = ClassCast<TfrxReportComponent>(c))
            object->AfterPrint();
    band->AfterPrint();
}

void TfrxEngine::computeShiftChildren(TfrxBand* band)
{
    std::vector<TfrxReportComponent*> objects;
    for (TfrxComponent* c : band->Objects())
        if (auto* r = ClassCast<TfrxReportComponent>(c))
            objects.push_back(r);
    std::stable_sort(objects.begin(), objects.end(), [](TfrxReportComponent* a, TfrxReportComponent* b) {
        return QString::asprintf("%9.2f", a->Top()) < QString::asprintf("%9.2f", b->Top());
    });
    // The band's own row sits above everything, as wide as anything can be,
    // so that every object without a parent above it is the band's child.
    double minTop = 0;
    for (auto* o : objects)
        minTop = std::min(minTop, o->Top());
    std::vector<Box> boxes{{-1e9, minTop - 2, 1e9, minTop - 1}};
    std::vector<TfrxReportComponent*> owners{band};
    for (auto* o : objects) {
        boxes.push_back(boxOf(o));
        owners.push_back(o);
        o->ShiftChildren().clear();
    }
    band->ShiftChildren().clear();
    const int n = int(boxes.size());
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            const Box& a = boxes[i];
            const Box& b = boxes[j];
            if (!(b.top > a.top) || intersects(a, b) || !overlapsHorizontally(a, b))
                continue;
            const Box common{std::max(a.left, b.left), 0, std::min(a.right, b.right), 0};
            bool blocked = false;
            for (int k = i + 1; k < j && !blocked; ++k) {
                const Box& c = boxes[k];
                blocked = !intersects(c, a) && !intersects(c, b) && overlapsHorizontally(c, common) &&
                          c.top >= a.bottom - kTolerance && c.bottom <= b.top + kTolerance;
            }
            if (!blocked)
                owners[i]->ShiftChildren().push_back(owners[j]);
        }
    }
    state_[band].order = objects;
}

void TfrxEngine::applyShifts(TfrxBand* band)
{
    // An object below several grown neighbours moves by the largest push any
    // of them gives, not by their sum.
    std::map<TfrxReportComponent*, std::vector<TfrxReportComponent*>> parents;
    auto link = [&parents](TfrxReportComponent* parent) {
        for (TfrxReportComponent* child : parent->ShiftChildren())
            parents[child].push_back(parent);
    };
    link(band);
    const auto& order = state_[band].order;
    for (TfrxReportComponent* o : order)
        link(o);
    std::map<TfrxReportComponent*, double> pass{{band, 0}};
    for (TfrxReportComponent* o : order) {
        auto* view = ClassCast<TfrxView>(o);
        const TfrxShiftMode mode = view ? view->ShiftMode : smAlways;
        const double amount = shiftAmount_[o];
        double move = 0, passed = 0;
        for (TfrxReportComponent* p : parents[o]) {
            switch (mode) {
            case smAlways:
                move = std::max(move, pass[p]);
                break;
            case smWhenOverlapped:
                if (p != band && o->Top() < p->Top() + p->Height())
                    move = std::max(move, p->Top() + p->Height() - o->Top());
                break;
            case smDontShift:
                passed = std::max(passed, pass[p]);
                break;
            }
        }
        pass[o] = (mode == smDontShift ? passed : move) + amount;
        if (move != 0)
            o->SetTop(o->Top() + move);
    }
    shiftAmount_.clear();
}

bool TfrxEngine::checkSuppressed(TfrxBand* band)
{
    bool any = false;
    for (TfrxComponent* c : band->Objects())
        if (auto* memo = ClassCast<TfrxCustomMemoView>(c); memo && memo->SuppressRepeated && !memo->LastValue.isNull()) {
            memo->LastValue = Variant::null();
            any = true;
        }
    if (any && !state_[band].hasVertical) {
        unprepareBand(band);
        secondScriptCall_ = true;
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{secondScriptCall_};
        prepareBand(band);
    }
    return any;
}

void TfrxEngine::addBandOutline(TfrxBand* band)
{
    BandState& s = state_[band];
    s.outlineAdded = false;
    if (band->OutlineText.isEmpty() || !band->Visible() || redirect_)
        return;
    const double height = band->Stretched ? s.stretched : band->Height();
    const QString text = report_->EvaluateExpression(band->OutlineText).toString();
    pages_->Outline().AddItem(text, RoundHalfEvenToInt(curY_ - height));
    s.outlineAdded = true;
}

void TfrxEngine::splitBand(TfrxBand* band)
{
    // Objects stay in the band; those not in the part being output are
    // hidden from the store while it copies the band.
    std::vector<TfrxComponent*> pending;
    std::map<TfrxComponent*, double> remaining;
    std::map<TfrxComponent*, bool> outputSome;
    std::set<TfrxComponent*> parted; // stretchable objects output part by part
    std::vector<std::pair<TfrxComponent*, bool>> visibility;
    for (TfrxComponent* c : band->Objects()) {
        visibility.emplace_back(c, c->Visible());
        if (ClassCast<TfrxSubreport>(c) || !c->Visible())
            continue;
        pending.push_back(c);
        if (stretches(c)) {
            parted.insert(c);
            static_cast<TfrxStretcheable*>(c)->StartParts();
            remaining[c] = c->Height();
        }
    }
    struct Restore {
        std::vector<std::pair<TfrxComponent*, bool>>& visibility;
        ~Restore()
        {
            for (auto& [c, visible] : visibility)
                c->SetVisible(visible);
        }
    } restore{visibility};
    for (auto& [c, visible] : visibility)
        c->SetVisible(false);
    // Top to bottom: an object's part decides where the objects below it go
    // before they are placed.
    std::stable_sort(pending.begin(), pending.end(),
                     [](TfrxComponent* a, TfrxComponent* b) { return a->Top() < b->Top(); });

    bool forceNext = false;
    while (!pending.empty() && !report_->Terminated()) {
        PumpEvents();
        const double free = FreeSpace();
        std::vector<TfrxComponent*> part;
        auto moveBelow = [&](TfrxComponent* above, double dy) {
            const Box a = boxOf(above);
            for (TfrxComponent* other : pending)
                if (other != above && other->Top() >= a.bottom - kTolerance && overlapsHorizontally(boxOf(other), a))
                    other->SetTop(other->Top() + dy);
        };
        // A part that places nothing at the top of a column never will: the
        // first pending object then goes out clipped, one line at a time for
        // text, instead of pages being added for ever.
        const bool atTop = curY_ <= firstColumnY_ + kTolerance;
        const bool force = forceNext;
        forceNext = false;
        for (size_t i = 0; i < pending.size();) {
            TfrxComponent* o = pending[i];
            bool done = false;
            if (o->Top() >= free - kTolerance && !(force && i == 0)) {
                ++i;
                continue;
            }
            if (parted.count(o)) {
                auto* view = static_cast<TfrxStretcheable*>(o);
                auto* memo = ClassCast<TfrxCustomMemoView>(o);
                const double room = std::max(free - o->Top(), 0.0);
                if (memo && force && i == 0) {
                    QStringList rest = memo->PartMemo;
                    memo->SetMemo(rest.isEmpty() ? QStringList() : QStringList{rest.takeFirst()});
                    memo->PartMemo = rest;
                    view->SetHeight(std::max(room, 1.0));
                    done = rest.isEmpty();
                } else {
                    view->SetHeight(room);
                    const double unused = view->TakePart();
                    const bool keptNothing = memo && memo->Memo().isEmpty();
                    const bool finished = !memo || memo->PartMemo.isEmpty();
                    if (keptNothing && !finished) {
                        view->SetHeight(remaining[o]);
                        moveBelow(o, free - o->Top());
                        o->SetTop(free);
                        ++i;
                        continue;
                    }
                    // The rest of the text starts the next part, so what lies below
                    // it moves down by the room it leaves unused here. The last part
                    // is as tall as what is left of the object, or, after earlier
                    // parts of a text, as its lines when those need more (each part
                    // has its own gaps); what lies below moves down by the difference.
                    const double need = std::max(room - unused, 0.0);
                    if (finished) {
                        const double left = std::min(remaining[o], room);
                        // The last part of a text is as tall as its own lines,
                        // never taller than the room left on the page.
                        const double lines = std::min(view->CalcHeight(), room);
                        const double height = memo && outputSome[o] ? std::max(lines, left) : left;
                        if (height > remaining[o]) {
                            view->SetHeight(remaining[o]);
                            moveBelow(o, height - remaining[o]);
                        }
                        view->SetHeight(height);
                    } else {
                        view->SetHeight(need);
                        moveBelow(o, unused);
                    }
                    done = finished;
                }
                part.push_back(o);
                outputSome[o] = true;
                if (done) {
                    pending.erase(pending.begin() + long(i));
                } else {
                    remaining[o] = std::max(remaining[o] - view->Height(), 0.0);
                    ++i;
                }
                continue;
            }
            if (o->Top() + o->Height() <= free + kTolerance || o->Height() > pageHeight_ || (force && i == 0)) {
                part.push_back(o);
                pending.erase(pending.begin() + long(i));
                continue;
            }
            moveBelow(o, free - o->Top());
            o->SetTop(free);
            ++i;
        }

        if (part.empty() && atTop && !force) {
            forceNext = true;
            continue;
        }
        double height = 0;
        for (TfrxComponent* o : part)
            height = std::max(height, o->Top() + o->Height());
        if (pending.empty())
            for (TfrxComponent* o : part) {
                auto* view = ClassCast<TfrxView>(o);
                if ((view && view->Align == baBottom))
                    o->SetTop(height - o->Height());
                if (auto* s = ClassCast<TfrxStretcheable>(o); s && s->StretchMode == smMaxHeight)
                    o->SetHeight(height - o->Top());
            }
        // The part is copied into the store with its own snapshot of each object.
        for (TfrxComponent* o : part)
            o->SetVisible(true);
        band->SetHeight(height);
        band->SetLeft(curX_);
        band->SetTop(curY_);
        if (!part.empty())
            pages_->AddObject(band);
        curY_ += height;
        for (TfrxComponent* o : part)
            o->SetVisible(false);
        if (pending.empty())
            break;
        NewColumn();
        // When all that is left stands below the break (no text goes on across
        // it), its first object moves up to the break and the rest with it:
        // the next part then starts at the top of the page, however far below
        // the break the objects stood (more than a page below, they would be
        // placed off the page).
        double first = pending.front()->Top();
        for (TfrxComponent* o : pending)
            first = std::min(first, o->Top());
        if (first > free + kTolerance)
            for (TfrxComponent* o : pending)
                o->SetTop(o->Top() - (first - free));
        for (TfrxComponent* o : pending) {
            if (parted.count(o) && !outputSome[o] && o->Top() < free)
                continue;
            o->SetTop(std::max(o->Top() - free, 0.0));
        }
    }
}

void TfrxEngine::showSubreports(TfrxBand* band)
{
    std::vector<TfrxSubreport*> subreports;
    for (TfrxComponent* c : band->Objects())
        if (auto* s = ClassCast<TfrxSubreport>(c); s && s->Visible() && !printsOnParent(s, band) &&
                                                   s->ReportPage() && !subreportPages_.count(s->ReportPage()))
            subreports.push_back(s);
    if (subreports.empty())
        return;
    const double bandX = band->Left();
    const double bandTop = curY_ - state_[band].stretched;
    const int startPage = pages_->CurPage;
    const int startColumn = curColumn_;
    const double startY = curY_, startX = curX_;
    int endPage = startPage, endColumn = startColumn;
    double endY = startY;
    for (TfrxSubreport* s : subreports) {
        pages_->CurPage = startPage;
        curColumn_ = startColumn;
        curX_ = startX;
        runSubreport(s, bandX + s->Left(), bandTop + s->Top());
        if (pages_->CurPage > endPage || (pages_->CurPage == endPage && curColumn_ > endColumn) ||
            (pages_->CurPage == endPage && curColumn_ == endColumn && curY_ > endY)) {
            endPage = pages_->CurPage;
            endColumn = curColumn_;
            endY = curY_;
        }
    }
    pages_->CurPage = endPage;
    curColumn_ = endColumn;
    curY_ = endY;
    curX_ = startX;
}

void TfrxEngine::runSubreport(TfrxSubreport* subreport, double x, double y)
{
    // The subreport's bands run at its place on the parent page; its own
    // page contributes no page start, header or footer.
    curX_ = x;
    curY_ = y;
    // Its rows are its own output even when the band holding it is shown at
    // the start of a page (a report title, a page header): they are not
    // reprinted items that a page already has, and each of them is placed.
    struct PageStart {
        bool& flag;
        bool saved = flag;
        ~PageStart() { flag = saved; }
    } pageStart{fromPageStart_};
    fromPageStart_ = false;
    runSubreportPage(subreport->ReportPage());
}

void TfrxEngine::runSubreportPage(TfrxReportPage* page)
{
    if (!subreportPages_.insert(page).second)
        return;
    struct Leave {
        std::set<TfrxReportPage*>& running;
        TfrxReportPage* page;
        ~Leave() { running.erase(page); }
    } leave{subreportPages_, page};
    runBands(topBands_[page]);
}

void TfrxEngine::runSubreportsOnParent(TfrxBand* band)
{
    for (TfrxComponent* c : QList<TfrxComponent*>(band->Objects())) {
        auto* s = ClassCast<TfrxSubreport>(c);
        if (!s || !s->Visible() || !printsOnParent(s, band) || !s->ReportPage() ||
            subreportPages_.count(s->ReportPage()))
            continue;
        TfrxNullBand capture(nullptr);
        TfrxNullBand* savedRedirect = redirect_;
        TfrxBand* savedBand = curBand_;
        const double savedX = curX_, savedY = curY_;
        redirect_ = &capture;
        curX_ = s->Left();
        curY_ = s->Top();
        {
            struct Restore {
                TfrxEngine& e;
                TfrxNullBand* redirect;
                TfrxBand* band;
                double x, y;
                ~Restore()
                {
                    e.redirect_ = redirect;
                    e.curBand_ = band;
                    e.curX_ = x;
                    e.curY_ = y;
                }
            } restore{*this, savedRedirect, savedBand, savedX, savedY};
            runSubreportPage(s->ReportPage());
        }
        for (TfrxComponent* captured : QList<TfrxComponent*>(capture.Objects())) {
            if (auto* memo = ClassCast<TfrxCustomMemoView>(captured)) {
                memo->SetParentFont(false);
                memo->StretchMode = smDontStretch;
            }
            captured->SetParent(band);
        }
    }
}
