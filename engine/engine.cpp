// The run as a whole: validation, the passes, report pages and page
// sequences, the band tree and the objects standing directly on a page.
#include "engine/engine.h"
#include "engine/preview_pages.h"

#include "core/date_time.h"
#include "core/exception.h"
#include "core/units.h"
#include "report/bands.h"
#include "report/custom_outline.h"
#include "report/custom_preview_pages.h"
#include "report/data_band.h"
#include "report/data_set.h"
#include "report/memo_view.h"
#include "report/report.h"
#include "report/report_page.h"
#include "report/subreport.h"
#include "resources/resources.h"
#include "script/script.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

// Bands of the kinds that are sorted into the tree: data, header, footer and group bands.
bool isTreeBand(const TfrxBand* band)
{
    const int number = band->BandNumber();
    return number >= 4 && number <= 13;
}

// Maps BandNumber 6 to 11 onto data levels 1 to 6 and gives 0 for every other band. For example,
// number 7 gives 7 - 5 = 2, the level directly under the top-level bands.
int dataLevel(const TfrxBand* band)
{
    const int number = band->BandNumber();
    return number >= 6 && number <= 11 ? number - 5 : 0;
}

// Band tops are compared as padded strings with two decimals, so tops that round to the same
// hundredth tie and stable_sort keeps their page order. For non-negative values that fit the nine
// characters, the strings order like the numbers: "    12.50" sorts before "   100.00" because a
// space sorts before a digit.
QString sortKey(double value)
{
    return QString::asprintf("%9.2f", value);
}

// Produces the resource text for the key, followed by a space and the band's name, for
// report_->Errors.
QString bandMessage(const char* key, const TfrxBand* band)
{
    return Resources().Get(QString::fromLatin1(key)) + QLatin1Char(' ') + band->Name();
}

} // namespace

// The aggregate list is built on the report itself and lives as long as the engine.
TfrxEngine::TfrxEngine(TfrxReport* report) : report_(report), aggregates_(report) {}

TfrxEngine::~TfrxEngine() = default;

bool TfrxEngine::DoublePass() const
{
    return report_->EngineOptions().DoublePass;
}

// On an endless-height page, the height grows with the content: footers plus the current Y. With
// curY_ 500 and footers of 40, it is 540. FooterHeight is not const, hence the cast.
double TfrxEngine::PageHeight() const
{
    if (page_ && page_->EndlessHeight)
        return const_cast<TfrxEngine*>(this)->FooterHeight() + curY_;
    return pageHeight_;
}

// On an endless page the large constant means no band ever runs out of room. A nonzero
// prevFooterHeight_ is used in place of the current footers. With pageHeight_ 1000, footers of 50
// and curY_ 600, the result is 1000 - 50 - 600 = 350.
double TfrxEngine::FreeSpace()
{
    if (page_ && page_->EndlessHeight)
        return 1000000;
    if (prevFooterHeight_ != 0)
        return pageHeight_ - prevFooterHeight_ - curY_;
    return pageHeight_ - FooterHeight() - curY_;
}

// Adds the column header and the page header together with each one's chain of child bands.
// FooterHeight, by contrast, counts only the footer bands themselves.
double TfrxEngine::HeaderHeight()
{
    double result = 0;
    if (!page_)
        return 0;
    for (const ClassInfo* bandClass : {&TfrxColumnHeader::staticClassInfo(), &TfrxPageHeader::staticClassInfo()}) {
        auto* band = ClassCast<TfrxBand>(page_->FindBand(*bandClass));
        for (TfrxBand* b = band; b; b = b->Child())
            result += b->Height();
    }
    return result;
}

double TfrxEngine::FooterHeight()
{
    double result = 0;
    if (!page_)
        return 0;
    // Asked before every band is placed: the class records, not their names.
    for (const ClassInfo* bandClass : {&TfrxColumnFooter::staticClassInfo(), &TfrxPageFooter::staticClassInfo()})
        if (auto* band = ClassCast<TfrxBand>(page_->FindBand(*bandClass)))
            result += band->Height();
    return result;
}

// The lookup also takes the band being shown and the current vertical column, so the same
// expression can have a separate total per band and per column.
Variant TfrxEngine::AggregateValue(const QString& functionName, const QString& expression, TfrxBand* band,
                                   int flags)
{
    return aggregates_.FindAggregateValue(curBand_, curVColumn_, flags, band, expression, functionName);
}

void TfrxEngine::StopReport()
{
    report_->SetTerminated(true);
}

// Shows, in page object order, every band on the current page whose class inherits from className.
// With no page running it does nothing.
void TfrxEngine::ShowBandByClass(const QString& className)
{
    if (!page_)
        return;
    for (TfrxComponent* c : page_->Objects())
        if (auto* band = dynamic_cast<TfrxBand*>(c); band && band->InheritsFrom(className))
            ShowBand(band);
}

// Run order: build the band trees for every page, validate, open the data sets, run OnStartReport
// and the dialogs, collect aggregates, then do one or two passes over the pages. Returns false on
// link or validation errors or when the dialogs are cancelled.
bool TfrxEngine::Run()
{
    pages_ = report_->PreviewPages();
    // The guard's destructor runs on every exit, including early returns and exceptions. It closes
    // the data sets, finishes the store and clears all per-run state. It also gives drill-down
    // bands back their design visibility and headers their design DrillName.
    struct Finish {
        TfrxEngine& e;
        ~Finish()
        {
            try {
                e.initDataSets(false);
            } catch (...) {
                // Closing the data sets must not hide the error that ended the run.
            }
            e.pages_->Finish();
            e.restoreVerticalDesign();
            e.running_ = false;
            e.page_ = nullptr;
            e.curBand_ = nullptr;
            e.lastBandOnPage_ = nullptr;
            e.startNewPageBand_ = nullptr;
            e.keepBand_ = nullptr;
            e.keeping_ = false;
            e.headers_.Clear();
            e.state_.clear();
            e.topBands_.clear();
            e.shiftAmount_.clear();
            e.releaseVirtualDataSets();
            e.bandNames_.clear();
            e.footerChildren_.clear();
            for (auto& [component, visible] : e.drillVisible_)
                component->SetVisible(visible);
            e.drillVisible_.clear();
            e.drillHidden_.clear();
            for (auto& [header, name] : e.drillNames_)
                header->DrillName = name;
            e.drillNames_.clear();
        }
    } finish{*this};

    prevFooterHeight_ = 0;
    pages_->Initialize();
    pages_->AddPageAction = TfrxCustomPreviewPages::apAdd;
    // Splits the start moment into a whole-day part and the fraction of the day since midnight.
    startDate_ = std::floor(Now());
    startTime_ = Now() - startDate_;
    running_ = true;
    keeping_ = false;
    keepAnchor_ = pages_->AnchorCursor();
    curVColumn_ = 0;
    redirect_ = nullptr;
    aggregates_.ClearAggregates();
    footerChildren_.clear();
    state_.clear();
    topBands_.clear();
    syncSystemValues();

    std::vector<TfrxReportPage*> reportPages;
    for (int i = 0; i < report_->PagesCount(); ++i)
        if (auto* page = dynamic_cast<TfrxReportPage*>(report_->Pages(i)))
            reportPages.push_back(page);
    verticalTop_.clear();
    cells_.clear();
    cellVisible_.clear();
    verticalSpilled_ = false;
    // Every page's trees are built first because validate and initDataSets read topBands_ and
    // verticalTop_ for all pages.
    for (TfrxReportPage* page : reportPages) {
        buildBandTree(page);
        buildVerticalTree(page);
    }
    validate();
    // Link errors from linkBands and the data set conflicts found by validate end the run before
    // any data set is opened.
    if (!report_->Errors.IsEmpty())
        return false;

    initDataSets(true);
    callEvent(report_->OnStartReport, report_);
    // Declared after finish, so its destructor runs first: OnStopReport fires while the data sets
    // are still open. It exists only once OnStartReport has been called.
    struct StopEvent {
        TfrxEngine& e;
        ~StopEvent()
        {
            try {
                e.callEvent(e.report_->OnStopReport, e.report_);
            } catch (...) {
                // The run is over either way; its own error wins.
            }
        }
    } stopEvent{*this};

    // The script receives a one-element array by reference. Setting element 0 to false cancels the
    // run before any page is built.
    if (!report_->OnRunDialogs.isEmpty()) {
        Variant params = Variant::arrayOf({Variant(true)});
        report_->Script().CallProcedureByRef(report_->OnRunDialogs, params);
        if (params.isArray() && !params.element({0}).toBool())
            return false;
    }

    for (TfrxReportPage* page : reportPages) {
        pages_->AddSourcePage(page);
        collectAggregates(page);
        collectVerticalAggregates(page);
    }

    // A single pass is final straight away. With a double pass, the first pass only measures, so
    // that the second knows totalPages_.
    finalPass_ = !DoublePass();
    totalPages_ = 0;
    pages_->StartPass();
    runReportPages();

    // The second pass starts from the page count the first produced, drops that pass's pages and
    // resets every aggregate. It also resets line numbers and each group header's last condition
    // value, so groups break again from the first record.
    if (DoublePass() && !report_->Terminated()) {
        totalPages_ = pages_->Count();
        pages_->CurPage = pages_->Count() - 1;
        pages_->DropFirstPassPages();
        aggregates_.ResetAll();
        finalPass_ = true;
        for (auto& [band, s] : state_) {
            s.line = s.running = 0;
            s.lastValue = Variant::null();
        }
        runReportPages();
    }
    return true;
}

// With a report data set, every page runs once per record of that set. Pages that a subreport
// shows are skipped here and run only through their subreport. firstReportPage_ stays true only
// for the first page that actually runs.
void TfrxEngine::runReportPages()
{
    firstReportPage_ = true;
    auto runAll = [this] {
        for (int i = 0; i < report_->PagesCount(); ++i) {
            auto* page = dynamic_cast<TfrxReportPage*>(report_->Pages(i));
            if (!page || !page->Visible())
                continue;
            bool ofSubreport = false;
            for (TfrxComponent* c : report_->AllObjects())
                if (auto* s = dynamic_cast<TfrxSubreport*>(c); s && s->ReportPage() == page)
                    ofSubreport = true;
            if (ofSubreport)
                continue;
            runPage(page);
            firstReportPage_ = false;
            if (report_->Terminated())
                break;
        }
    };
    TfrxDataSet* reportData =
        report_->DataSetName.isEmpty() ? nullptr : report_->FindDataSet(nullptr, report_->DataSetName);
    if (reportData) {
        reportData->First();
        while (!reportData->Eof() && !report_->Terminated()) {
            runAll();
            reportData->Next();
        }
    } else {
        runAll();
    }
}

// A page bound to a data set builds one page sequence per record. Otherwise it builds PageCount
// sequences. Both loops stop once the report is terminated.
void TfrxEngine::runPage(TfrxReportPage* page)
{
    firstBand_ = true;
    callEvent(page->OnBeforePrint, page);
    auto* pageData = dynamic_cast<TfrxDataSet*>(page->DataSetBinding().DataSet());
    if (!pageData && !page->DataSetBinding().DataSetName().isEmpty())
        pageData = report_->FindDataSet(nullptr, page->DataSetBinding().DataSetName());
    if (pageData) {
        pageData->First();
        while (!pageData->Eof() && !report_->Terminated()) {
            buildPageSequence(page);
            pageData->Next();
        }
    } else {
        for (int i = 0; i < page->PageCount() && !report_->Terminated(); ++i)
            buildPageSequence(page);
    }
    callEvent(page->OnAfterPrint, page);
}

// Unless PrintIfEmpty is set, a page whose top bands find no record is skipped without starting a
// page. Otherwise page objects come first, then the bands: a native OnManualBuild callback wins
// over the page's script handler, and either one replaces the band tree.
void TfrxEngine::buildPageSequence(TfrxReportPage* page)
{
    if (!report_->EngineOptions().PrintIfEmpty && !hasData(page, false))
        return;
    page_ = page;
    startPage(page);
    showPageObjects(page);
    showVerticalPageObjects(page);
    if (report_->OnManualBuild)
        report_->OnManualBuild(page);
    else if (!page->OnManualBuild.isEmpty())
        callEvent(page->OnManualBuild, page);
    else
        runBands(topBands_[page]);
    // lastPage_ is true only while this final EndPage runs, so the footers printed there see the
    // last page.
    lastPage_ = true;
    updateEndlessPageSize();
    EndPage();
    lastPage_ = false;
}

// Only endless pages change size. An endless width becomes the margins (times fr01cm) plus the
// rightmost output reached. An endless height becomes the footers plus curY_ plus the top and
// bottom margins. The size is only set when the store is a TfrxPreviewPages.
void TfrxEngine::updateEndlessPageSize()
{
    if (!page_ || (!page_->EndlessWidth && !page_->EndlessHeight))
        return;
    const double width = page_->EndlessWidth
                             ? (page_->LeftMargin + page_->RightMargin) * fr01cm + maxOutputX_
                             : page_->PaperWidth() * fr01cm;
    const double height = page_->EndlessHeight
                              ? FooterHeight() + curY_ + (page_->TopMargin + page_->BottomMargin) * fr01cm
                              : page_->PaperHeight() * fr01cm;
    if (auto* store = dynamic_cast<TfrxPreviewPages*>(pages_))
        store->UpdatePageDimensions(page_, width, height);
}

// Tries the binding's data set object first, then a lookup by its name. Returns null for non-data
// bands and for unbound data bands.
TfrxDataSet* TfrxEngine::dataSetOf(TfrxBand* band)
{
    auto* data = dynamic_cast<TfrxDataBand*>(band);
    if (!data)
        return nullptr;
    auto* dataSet = dynamic_cast<TfrxDataSet*>(data->DataSetBinding().DataSet());
    if (!dataSet && !data->DataSetBinding().DataSetName().isEmpty())
        dataSet = report_->FindDataSet(nullptr, data->DataSetBinding().DataSetName());
    return dataSet;
}

// A page has data when any of its top bands has a record that qualifies. A band with no data
// sub-bands counts as having data. A record qualifies when its own details have data or when
// PrintIfDetailEmpty forces it. OnMasterDetail runs before each band's data set is walked from
// First. The walk leaves cursors on the record found or at Eof.
bool TfrxEngine::hasData(TfrxComponent* bandOrPage, bool force)
{
    if (force)
        return true;
    std::vector<TfrxDataBand*> bands;
    if (auto* page = ClassCast<TfrxReportPage>(bandOrPage)) {
        bands = topBands_[page];
        if (bands.empty())
            return false;
    } else if (auto* band = ClassCast<TfrxBand>(bandOrPage)) {
        for (TfrxBand* sub : band->SubBands)
            if (auto* d = ClassCast<TfrxDataBand>(sub))
                bands.push_back(d);
        if (bands.empty())
            return true;
    }
    for (TfrxDataBand* band : bands) {
        callEvent(band->OnMasterDetail, band);
        TfrxDataSet* dataSet = dataSetOf(band);
        if (!dataSet)
            continue;
        dataSet->First();
        while (!dataSet->Eof()) {
            if (hasData(band, band->PrintIfDetailEmpty))
                return true;
            dataSet->Next();
        }
    }
    return false;
}

// Collects each data set once, from the report's list and from every data band in both the
// horizontal and vertical trees. On start it initializes and opens them; otherwise it closes and
// finalizes them.
void TfrxEngine::initDataSets(bool start)
{
    std::set<TfrxDataSet*> sets;
    for (int i = 0; i < report_->DataSets().Count(); ++i)
        if (auto* d = dynamic_cast<TfrxDataSet*>(report_->DataSets().Items(i)->DataSetBinding().DataSet()))
            sets.insert(d);
    std::vector<std::vector<TfrxDataBand*>*> trees;
    for (auto& [page, bands] : topBands_)
        trees.push_back(&bands);
    for (auto& [page, bands] : verticalTop_)
        trees.push_back(&bands);
    for (std::vector<TfrxDataBand*>* tree : trees) {
        const std::vector<TfrxDataBand*>& bands = *tree;
        std::vector<TfrxBand*> stack(bands.begin(), bands.end());
        while (!stack.empty()) {
            TfrxBand* band = stack.back();
            stack.pop_back();
            if (TfrxDataSet* d = dataSetOf(band))
                sets.insert(d);
            stack.insert(stack.end(), band->SubBands.begin(), band->SubBands.end());
        }
    }
    for (TfrxDataSet* d : sets) {
        if (start) {
            d->Initialize();
            d->Open();
        } else {
            d->Close();
            d->Finalize();
        }
    }
}

// Vertical bands are skipped here; buildVerticalTree handles them. Each horizontal band is reset,
// and only tree bands are sorted by Top and linked. Named data sets used by bands are then added
// to EnabledDataSets if they are not already listed.
void TfrxEngine::buildBandTree(TfrxReportPage* page)
{
    std::vector<TfrxBand*> sorted;
    for (TfrxComponent* c : page->Objects()) {
        auto* band = dynamic_cast<TfrxBand*>(c);
        if (!band || band->Vertical)
            continue;
        resetTreeBand(band);
        if (isTreeBand(band))
            sorted.push_back(band);
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](TfrxBand* a, TfrxBand* b) { return sortKey(a->Top()) < sortKey(b->Top()); });
    linkBands(sorted, topBands_[page]);
    for (TfrxComponent* c : page->Objects())
        if (auto* band = dynamic_cast<TfrxBand*>(c); band && !band->Vertical)
            if (TfrxDataSet* d = dataSetOf(band))
                if (!report_->EnabledDataSets().Find(d->UserName()) && !d->UserName().isEmpty())
                    report_->EnabledDataSets().Add()->DataSetBinding().SetDataSet(d);
}

// Clears the links a previous run left and records the design's object count before the run adds
// any objects.
void TfrxEngine::resetTreeBand(TfrxBand* band)
{
    computeShiftChildren(band);
    band->SubBands.clear();
    if (auto* data = dynamic_cast<TfrxDataBand*>(band)) {
        data->Header = data->Footer = data->Group = nullptr;
        // For the run the band walks its own data set of RowCount records,
        // where scripts reach it as the band's DataSet.
        if (!data->DataSetBinding().DataSet() && data->DataSetBinding().DataSetName().isEmpty() &&
            data->RowCount() > 0)
            data->DataSetBinding().SetDataSet(data->VirtualDataSet());
    }
    BandState& s = state_[band];
    s = BandState();
    s.originalCount = int(band->Objects().size());
}

void TfrxEngine::releaseVirtualDataSets()
{
    // The design is left as it was loaded: a band printed RowCount times has
    // no data set to save.
    for (TfrxComponent* c : report_->AllObjects())
        if (auto* data = ClassCast<TfrxDataBand>(c);
            data && data->IsVirtualDataSet(data->DataSetBinding().DataSet()))
            data->DataSetBinding().SetDataSet(nullptr);
}

// The bands come sorted in the direction they print: by Top for the
// horizontal ones, by Left for the vertical ones; the links are the same.
void TfrxEngine::linkBands(const std::vector<TfrxBand*>& sorted, std::vector<TfrxDataBand*>& top)
{
    // Headers and footers already given to a data band, so that no band is linked twice.
    std::set<TfrxBand*> claimed;
    const int n = int(sorted.size());
    // Group headers: chains of consecutive headers leading to a data band.
    for (int i = 0; i < n; ++i) {
        auto* group = dynamic_cast<TfrxGroupHeader*>(sorted[i]);
        // Only the first of consecutive group headers starts a chain. For GH1, GH2, Header, Data,
        // the chain is [GH1, GH2], the Header is passed over, and Data gets Group = GH1. If a data
        // band already has a group, the later chain is reported.
        if (!group || (i > 0 && dynamic_cast<TfrxGroupHeader*>(sorted[i - 1])))
            continue;
        std::vector<TfrxGroupHeader*> chain{group};
        int j = i + 1;
        while (j < n && dynamic_cast<TfrxGroupHeader*>(sorted[j]))
            chain.push_back(static_cast<TfrxGroupHeader*>(sorted[j++]));
        while (j < n && dynamic_cast<TfrxHeader*>(sorted[j]))
            ++j;
        auto* data = j < n ? dynamic_cast<TfrxDataBand*>(sorted[j]) : nullptr;
        if (!data || data->Group) {
            report_->Errors.Add(bandMessage("enUnconnGroup", group));
            continue;
        }
        data->Group = group;
        state_[group].chain = chain;
        for (TfrxGroupHeader* g : chain)
            state_[g].groupData = data;
    }
    // Group footers: the nearest group header above that has none yet.
    for (int i = 0; i < n; ++i) {
        if (!dynamic_cast<TfrxGroupFooter*>(sorted[i]))
            continue;
        bool linked = false;
        // Searches upward for the nearest linked group header that still lacks a footer. For GH1
        // GH2 Data GF GF, the first footer goes to GH2 and the second to GH1.
        for (int j = i - 1; j >= 0 && !linked; --j) {
            auto* group = dynamic_cast<TfrxGroupHeader*>(sorted[j]);
            if (group && !state_[group].footer && state_[group].groupData) {
                state_[group].footer = sorted[i];
                linked = true;
            }
        }
        if (!linked)
            report_->Errors.Add(bandMessage("enUnconnGFooter", sorted[i]));
    }
    // Headers: directly above their data band, group headers between them allowed.
    for (int i = 0; i < n; ++i) {
        auto* data = dynamic_cast<TfrxDataBand*>(sorted[i]);
        if (!data)
            continue;
        // Group headers may stand between a header and its data band; only an unclaimed header
        // directly above qualifies.
        int j = i - 1;
        while (j >= 0 && dynamic_cast<TfrxGroupHeader*>(sorted[j]))
            --j;
        if (j >= 0 && dynamic_cast<TfrxHeader*>(sorted[j]) && !claimed.count(sorted[j])) {
            data->Header = sorted[j];
            claimed.insert(sorted[j]);
        }
    }
    // Footers: below the data band and its details, deepest levels first so
    // that a detail takes the footer right under it before its master looks.
    for (int level = 6; level >= 1; --level) {
        for (int i = 0; i < n; ++i) {
            auto* data = dynamic_cast<TfrxDataBand*>(sorted[i]);
            if (!data || dataLevel(data) != level)
                continue;
            // Walks down until a data band of the same or a higher level. Deeper data bands, group
            // footers, claimed bands and the group headers of deeper bands are passed over; any
            // other band stops the search. For Master(1), Detail(2), FooterA, FooterB: Detail
            // takes FooterA, then Master passes Detail and the claimed FooterA and takes FooterB.
            for (int j = i + 1; j < n; ++j) {
                TfrxBand* b = sorted[j];
                const int l = dataLevel(b);
                if (l && l <= level)
                    break;
                if (dynamic_cast<TfrxFooter*>(b)) {
                    if (claimed.count(b))
                        continue;
                    data->Footer = b;
                    claimed.insert(b);
                    break;
                }
                if (l > level || dynamic_cast<TfrxGroupFooter*>(b) || claimed.count(b))
                    continue;
                if (auto* g = dynamic_cast<TfrxGroupHeader*>(b))
                    if (state_[g].groupData && dataLevel(state_[g].groupData) > level)
                        continue;
                break;
            }
        }
    }
    for (TfrxBand* b : sorted)
        if ((dynamic_cast<TfrxHeader*>(b) || dynamic_cast<TfrxFooter*>(b)) && !claimed.count(b))
            report_->Errors.Add(bandMessage("enUnconnHeader", b));

    // Data levels: each band collects the bands of the next level below it.
    auto hasSource = [this](TfrxBand* b) { return dataSetOf(b) != nullptr; };
    std::set<TfrxBand*> placed;
    top.clear();
    // Only level-1 bands with a data source become top bands. Each placed band then gathers the
    // next-level bands that have a source, until a band of its own level or higher.
    for (int i = 0; i < n; ++i) {
        auto* data = dynamic_cast<TfrxDataBand*>(sorted[i]);
        if (!data || dataLevel(data) != 1 || !hasSource(data))
            continue;
        top.push_back(data);
        placed.insert(data);
    }
    for (int level = 1; level < 6; ++level) {
        for (int i = 0; i < n; ++i) {
            auto* data = dynamic_cast<TfrxDataBand*>(sorted[i]);
            if (!data || dataLevel(data) != level || !placed.count(data))
                continue;
            for (int j = i + 1; j < n; ++j) {
                const int l = dataLevel(sorted[j]);
                if (l && l <= level)
                    break;
                if (l == level + 1 && hasSource(sorted[j])) {
                    data->SubBands.push_back(sorted[j]);
                    placed.insert(sorted[j]);
                }
            }
        }
    }
    // A deeper band left unplaced, for example one with no data source or no placed master, is
    // reported.
    for (TfrxBand* b : sorted)
        if (dataLevel(b) > 1 && !placed.count(b))
            report_->Errors.Add(bandMessage("enBandPos", b));
}

void TfrxEngine::validate()
{
    // Returns at the first page that shares the report data set. For the band checks, it stops at
    // the first conflicting band of each page.
    TfrxDataSet* reportData =
        report_->DataSetName.isEmpty() ? nullptr : report_->FindDataSet(nullptr, report_->DataSetName);
    for (int i = 0; i < report_->PagesCount(); ++i) {
        auto* page = dynamic_cast<TfrxReportPage*>(report_->Pages(i));
        if (!page)
            continue;
        auto* pageData = dynamic_cast<TfrxDataSet*>(page->DataSetBinding().DataSet());
        if (!pageData && !page->DataSetBinding().DataSetName().isEmpty())
            pageData = report_->FindDataSet(nullptr, page->DataSetBinding().DataSetName());
        if (reportData && reportData == pageData) {
            report_->Errors.Add(QStringLiteral("Cannot use the same dataset for Report.DataSet and Page.DataSet"));
            return;
        }
        // Any top-level band would move the outer data set's cursor to its end;
        // the first that shares it is reported.
        for (TfrxDataBand* band : topBands_[page]) {
            TfrxDataSet* bandData = dataSetOf(band);
            if (reportData && bandData == reportData) {
                report_->Errors.Add(QStringLiteral("Cannot use the same dataset for Report.DataSet and Band.DataSet"));
                break;
            }
            if (pageData && bandData == pageData) {
                report_->Errors.Add(QStringLiteral("Cannot use the same dataset for Page.DataSet and Band.DataSet"));
                break;
            }
        }
    }
}

void TfrxEngine::collectAggregates(TfrxReportPage* page)
{
    // Scans a holder band and its chain of child bands. The children are remembered in
    // footerChildren_, and page and column footers are marked per page. A null holder is skipped.
    auto scan = [this](TfrxBand* holder, TfrxDataBand* defaultBand) {
        for (TfrxBand* b = holder; b; b = b->Child()) {
            if (b != holder)
                footerChildren_.insert(b);
            // Column footers total their column as page footers total their
            // page: rows that move on are held back from both the same way.
            const bool perPage = dynamic_cast<TfrxPageFooter*>(b) || dynamic_cast<TfrxColumnFooter*>(b);
            for (TfrxComponent* c : b->Objects())
                if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(c))
                    aggregates_.AddAggregatesOf(*memo, defaultBand, b, perPage);
        }
    };
    std::vector<TfrxDataBand*> stack(topBands_[page].begin(), topBands_[page].end());
    TfrxDataBand* last = nullptr;
    // Depth-first over every data band: its footer and the footers of its group chain total with
    // that band as their default.
    while (!stack.empty()) {
        TfrxDataBand* data = stack.back();
        stack.pop_back();
        last = last ? last : data;
        scan(data->Footer, data);
        if (auto* group = dynamic_cast<TfrxGroupHeader*>(data->Group))
            for (TfrxGroupHeader* g : state_[group].chain)
                scan(state_[g].footer, data);
        for (TfrxBand* sub : data->SubBands)
            if (auto* d = dynamic_cast<TfrxDataBand*>(sub))
                stack.push_back(d);
    }
    if (topBands_[page].empty())
        return;
    // Page footer, column footer and summary total with the first top band as their default; a
    // page without top bands has none.
    TfrxDataBand* first = topBands_[page].front();
    for (const ClassInfo* bandClass : {&TfrxPageFooter::staticClassInfo(), &TfrxColumnFooter::staticClassInfo(),
                                       &TfrxReportSummary::staticClassInfo()})
        if (auto* band = ClassCast<TfrxBand>(page->FindBand(*bandClass)))
            scan(band, first);
}

void TfrxEngine::showPageObjects(TfrxReportPage* page)
{
    // Non-band report components lying directly on the page, with their indexes in the page's
    // object list.
    std::vector<std::pair<int, TfrxComponent*>> loose;
    const QList<TfrxComponent*> objects = page->Objects();
    for (int i = 0; i < objects.size(); ++i)
        if (!dynamic_cast<TfrxBand*>(objects[i]) && dynamic_cast<TfrxReportComponent*>(objects[i]))
            loose.emplace_back(i, objects[i]);
    if (loose.empty())
        return;
    // The band stands on the page for the time it is shown, so that its
    // objects find their report; afterwards they go back to their places.
    auto* band = new TfrxNullBand(page);
    band->Font().Assign(page->Font());
    band->SetBounds(0, 0, pageWidth_, pageHeight_);
    for (auto& [index, object] : loose)
        object->SetParent(band);
    // The destructor puts each object back at its former index, in ascending order, and deletes
    // the band, including when ShowBand throws.
    struct Return {
        TfrxReportPage* page;
        TfrxNullBand* band;
        std::vector<std::pair<int, TfrxComponent*>>& loose;
        ~Return()
        {
            for (auto& [index, object] : loose) {
                object->SetParent(page);
                page->MoveChild(object, index);
            }
            delete band;
        }
    } giveBack{page, band, loose};
    // The temporary band is outside the tree, so its shift order and object count are set here as
    // resetTreeBand would set them.
    computeShiftChildren(band);
    state_[band].originalCount = int(band->Objects().size());
    // Page objects are drawn in place and must not move the flow of bands, so curY_ is restored
    // after showing them.
    const double savedY = curY_;
    ShowBand(band);
    curY_ = savedY;
    state_.erase(band);
}
