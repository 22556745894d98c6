// Vertical bands: the objects a horizontal band holds across a vertical band
// become that band's cells, printed once per vertical record from left to
// right, onto further pages when the row is wider than the page.
#include "engine/engine.h"

#include "report/bands.h"
#include "report/custom_preview_pages.h"
#include "report/data_band.h"
#include "report/data_set.h"
#include "report/report.h"
#include "report/report_page.h"
#include "resources/resources.h"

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

} // namespace

void TfrxEngine::buildVerticalTree(TfrxReportPage* page)
{
    std::vector<TfrxBand*> vertical, horizontal;
    for (TfrxComponent* c : page->Objects())
        if (auto* band = dynamic_cast<TfrxBand*>(c))
            (band->Vertical ? vertical : horizontal).push_back(band);
    auto& runs = verticalRuns_[page];
    runs.clear();
    if (vertical.empty())
        return;
    std::stable_sort(vertical.begin(), vertical.end(),
                     [](TfrxBand* a, TfrxBand* b) { return sortKey(a->Left()) < sortKey(b->Left()); });
    double startX = std::numeric_limits<double>::max();
    for (TfrxBand* v : vertical) {
        startX = std::min(startX, v->Left());
        state_[v] = BandState();
        if (auto* data = dynamic_cast<TfrxDataBand*>(v); data && !data->DataSetBinding().DataSet() &&
                                                         data->DataSetBinding().DataSetName().isEmpty() &&
                                                         data->RowCount() > 0) {
            auto set = std::make_unique<TfrxDataSet>(nullptr);
            set->RangeEnd = reCount;
            set->RangeEndCount = data->RowCount();
            rowCountSets_[data] = std::move(set);
        }
    }
    verticalStartX_[page] = startX;

    std::set<TfrxBand*> claimed;
    for (size_t i = 0; i < vertical.size(); ++i) {
        auto* data = dynamic_cast<TfrxDataBand*>(vertical[i]);
        if (!data)
            continue;
        VerticalRun run{data};
        if (i > 0 && dynamic_cast<TfrxHeader*>(vertical[i - 1]) && !claimed.count(vertical[i - 1]))
            run.header = vertical[i - 1];
        if (i + 1 < vertical.size() && dynamic_cast<TfrxFooter*>(vertical[i + 1]))
            run.footer = vertical[i + 1];
        claimed.insert(run.header);
        claimed.insert(run.footer);
        if (dataSetOf(data))
            runs.push_back(run);
    }
    for (TfrxBand* v : vertical)
        if ((dynamic_cast<TfrxHeader*>(v) || dynamic_cast<TfrxFooter*>(v)) && !claimed.count(v))
            report_->Errors.Add(Resources().Get(QStringLiteral("enUnconnHeader")) + QLatin1Char(' ') + v->Name());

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
                object->SetVisible(false);
            } else if (auto it = cellVisible_.find(object); it != cellVisible_.end()) {
                object->SetVisible(it->second);
                cellVisible_.erase(it);
            }
        }
    return hide;
}

void TfrxEngine::runVertical(TfrxBand* band)
{
    const auto runs = verticalRuns_.find(page_);
    // A band crossing vertical bands that is shown on a page the pass itself
    // opens (a page header) prints without its cells there.
    if (inVertical_ || runs == verticalRuns_.end() || runs->second.empty())
        return;
    inVertical_ = true;
    const double startX = verticalStartX_[page_];
    const int basePage = pages_->CurPage;
    const auto savedAction = pages_->AddPageAction;
    const int savedVColumn = curVColumn_;
    struct Restore {
        TfrxEngine& e;
        int page;
        TfrxCustomPreviewPages::TfrxAddPageAction action;
        int column;
        ~Restore()
        {
            e.pages_->CurPage = page;
            e.pages_->AddPageAction = action;
            e.inVertical_ = false;
            e.curVColumn_ = column;
        }
    } restore{*this, basePage, savedAction, savedVColumn};

    double x = startX;
    int verticalPage = 0;
    std::vector<TfrxBand*> headers; // repeated at the left of every further page
    auto show = [&](TfrxBand* vertical) {
        if (!vertical || !vertical->Visible())
            return;
        // A band wider than the whole page still goes alone on its page, or
        // the row would open pages for ever; a page endless in width grows
        // to the row instead.
        if (!page_->EndlessWidth && x > startX + kTolerance &&
            curX_ + x + vertical->Width() > pageWidth_ + kTolerance) {
            ++verticalPage;
            x = startX;
            for (TfrxBand* header : headers) {
                placeVerticalCell(band, header, x, verticalPage, basePage);
                x += header->Width();
            }
        }
        placeVerticalCell(band, vertical, x, verticalPage, basePage);
        x += vertical->Width();
    };

    curVColumn_ = 0;
    for (const VerticalRun& run : runs->second) {
        show(run.header);
        if (run.header && run.header->Visible())
            headers.push_back(run.header);
        TfrxDataSet* data = dataSetOf(run.data);
        data->First();
        int line = 0;
        while (!data->Eof() && (run.data->RowCount() == 0 || run.data->RowCount() > line) && !report_->Terminated()) {
            ++line;
            ++curVColumn_;
            state_[run.data].line = line;
            show(run.data);
            data->Next();
        }
        show(run.footer);
        std::erase(headers, run.header);
    }
}

void TfrxEngine::placeVerticalCell(TfrxBand* band, TfrxBand* vertical, double x, int verticalPage, int basePage)
{
    auto found = cells_[band].find(vertical);
    if (found == cells_[band].end())
        return;
    if (verticalPage > 0) {
        // Pages left by an earlier row are written over; the first row adds them.
        pages_->CurPage = basePage + verticalPage - 1;
        pages_->AddPageAction = TfrxCustomPreviewPages::apWriteOver;
        if (pages_->CurPage + 1 < pages_->Count()) {
            pages_->AddPage(page_);
        } else {
            // A new page gets the page header and overlay like any other, so
            // that the rows on it stand where they stand on the first one.
            const double savedX = curX_, savedY = curY_, savedFirstY = firstColumnY_;
            const double savedFooter = prevFooterHeight_;
            TfrxBand* savedBand = curBand_;
            dontShowHeaders_ = true;
            struct Restore {
                TfrxEngine& e;
                double x, y, firstY, footer;
                TfrxBand* band;
                ~Restore()
                {
                    e.dontShowHeaders_ = false;
                    e.curX_ = x;
                    e.curY_ = y;
                    e.firstColumnY_ = firstY;
                    e.prevFooterHeight_ = footer;
                    e.curBand_ = band;
                }
            } restore{*this, savedX, savedY, savedFirstY, savedFooter, savedBand};
            verticalSpilled_ = false;
            openNewPage();
            verticalSpilled_ = true;
            spillPages_.push_back(pages_->CurPage);
        }
    } else {
        pages_->CurPage = basePage;
    }

    std::vector<std::pair<TfrxComponent*, bool>> visibility;
    for (TfrxComponent* object : band->Objects()) {
        visibility.emplace_back(object, object->Visible());
        object->SetVisible(false);
    }
    const double left = band->Left(), width = band->Width();
    std::vector<std::pair<TfrxComponent*, double>> lefts;
    std::vector<TfrxReportComponent*> started;
    struct Restore {
        TfrxBand* band;
        double left, width;
        std::vector<std::pair<TfrxComponent*, bool>>& visibility;
        std::vector<std::pair<TfrxComponent*, double>>& lefts;
        std::vector<TfrxReportComponent*>& started;
        ~Restore()
        {
            for (auto it = started.rbegin(); it != started.rend(); ++it)
                (*it)->AfterPrint();
            for (auto& [object, l] : lefts)
                object->SetLeft(l);
            for (auto& [object, visible] : visibility)
                object->SetVisible(visible);
            band->SetLeft(left);
            band->SetWidth(width);
        }
    } restore{band, left, width, visibility, lefts, started};

    curBand_ = vertical;
    syncSystemValues();
    for (TfrxComponent* object : found->second) {
        auto design = cellVisible_.find(object);
        if (design == cellVisible_.end() || !design->second)
            continue;
        auto* view = dynamic_cast<TfrxReportComponent*>(object);
        if (!view)
            continue;
        report_->CurObject = view->Name();
        view->BeforePrint();
        started.push_back(view);
        view->SetVisible(true);
        view->GetData();
        lefts.emplace_back(object, object->Left());
        object->SetLeft(object->Left() - vertical->Left());
    }
    report_->CurObject.clear();
    band->SetLeft(left + x);
    band->SetWidth(vertical->Width());
    pages_->AddObject(band);
    maxOutputX_ = std::max(maxOutputX_, left + x + vertical->Width());
    curBand_ = band;
}
