// The report engine: walks a report's pages, data sets and bands, lets every
// band evaluate and stretch itself, decides where page and column breaks fall
// and hands each finished band to the prepared-pages store.
#pragma once

#include "core/variant.h"
#include "engine/header_list.h"
#include "report/aggregate_list.h"
#include "report/custom_engine.h"

#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class TfrxBand;
class TfrxComponent;
class TfrxDataBand;
class TfrxDataSet;
class TfrxGroupHeader;
class TfrxNullBand;
class TfrxReportComponent;
class TfrxReportPage;
class TfrxSubreport;

class TfrxEngine : public TfrxCustomEngine {
public:
    explicit TfrxEngine(TfrxReport* report);
    ~TfrxEngine() override;

    bool Run() override;

    double PageHeight() const override;
    bool DoublePass() const override;

    void EndPage() override;
    void NewColumn() override;
    void NewPage() override;
    void ShowBand(TfrxBand* band) override;
    void ShowBandByClass(const QString& className) override;
    double HeaderHeight() override;
    double FooterHeight() override;
    double FreeSpace() override;
    Variant AggregateValue(const QString& functionName, const QString& expression, TfrxBand* band,
                           int flags) override;
    TfrxAggregateList& Aggregates() override { return aggregates_; }
    void StopReport() override;

private:
    // What the engine keeps per band during a run.
    struct BandState {
        int line = 0;        // LineNumber
        int running = 0;     // RunningLineNumber
        double stretched = 0;
        std::vector<TfrxGroupHeader*> chain; // a first group header's consecutive group headers
        TfrxBand* footer = nullptr;          // a group header's footer
        TfrxDataBand* groupData = nullptr;   // the data band a group header leads to
        Variant lastValue = Variant::null(); // a group header's last Condition value
        bool hasVertical = false;
        int originalCount = -1;
        double rowTop = 0;   // a multi-column data band: top of the current row
        double rowBottom = 0; // and the lowest Y any of its columns reached
        int rowPosition = 0;  // store position where the row started
        std::vector<TfrxReportComponent*> order; // objects by Top, for shifting
        bool outlineAdded = false;
        bool drillExpanded = true; // a drill-down group header: its group is open
        int records = 0;           // a group header: data records printed in its group so far
    };

    // Run phases (engine.cpp).
    void runReportPages();
    void runPage(TfrxReportPage* page);
    void buildPageSequence(TfrxReportPage* page);
    void buildBandTree(TfrxReportPage* page);
    void resetTreeBand(TfrxBand* band);
    // Gives the data bands back the data sets they were designed with.
    void releaseVirtualDataSets();
    void linkBands(const std::vector<TfrxBand*>& sorted, std::vector<TfrxDataBand*>& top);
    void validate();
    void collectAggregates(TfrxReportPage* page);
    void initDataSets(bool start);
    TfrxDataSet* dataSetOf(TfrxBand* band);
    bool hasData(TfrxComponent* bandOrPage, bool force);
    void showPageObjects(TfrxReportPage* page);

    // Pages and columns (engine_pages.cpp).
    void startPage(TfrxReportPage* page);
    void openNewPage();
    void endColumn();
    void startColumn();
    void addPageOutline();
    void syncSystemValues();
    void updateEndlessPageSize();

    // Bands (engine_bands.cpp).
    void outputBand(TfrxBand* band);
    void placePrepared(TfrxBand* band);
    void prepareBand(TfrxBand* band);
    void stretchBand(TfrxBand* band);
    // Puts a prepared band back as designed after a failure, without events.
    void abandonBand(TfrxBand* band);
    void unprepareBand(TfrxBand* band);
    // Frees the objects added to the band while it was out.
    void freeRunTimeObjects(TfrxBand* band);
    void placeBand(TfrxBand* band);
    void computeShiftChildren(TfrxBand* band);
    void applyShifts(TfrxBand* band);
    bool checkSuppressed(TfrxBand* band);
    void splitBand(TfrxBand* band);
    void showSubreports(TfrxBand* band);
    void runSubreport(TfrxSubreport* subreport, double x, double y);
    void runSubreportsOnParent(TfrxBand* band);
    // Runs the bands of a subreport's page unless that page is already running
    // as a subreport further out: a page reached again through its own
    // subreports would run without end.
    void runSubreportPage(TfrxReportPage* page);
    void callEvent(const QString& handler, TfrxComponent* sender);
    void addBandOutline(TfrxBand* band);

    // Data and groups (engine_data.cpp).
    void runBands(const std::vector<TfrxDataBand*>& bands);
    // The parts of a data band's record loop that differ between bands printed
    // down the page and bands printed across it (those have their own keep,
    // header and group machinery, since they fill columns of a row).
    struct RecordPass {
        std::function<void()> header;              // before the first printed record
        std::function<void()> startKeep;
        std::function<void()> endKeep;
        std::function<void(bool first)> groups;    // group headers at the record
        std::function<void()> record;              // the record itself and what follows it
    };
    // Runs the band over its data set's records (up to RowCount, until the run
    // is stopped), printing those that have data; true when any printed.
    bool runRecords(TfrxDataBand* band, TfrxDataSet* data, const BandState& s, const RecordPass& pass);
    void runDataBand(TfrxDataBand* band);
    void showGroupHeaders(TfrxDataBand* band, int from, bool initial);
    void showGroupFooters(TfrxDataBand* band, int from);
    void checkGroups(TfrxDataBand* band);
    // The first group of the band's chain whose condition took a new value, or -1.
    int changedGroup(TfrxDataBand* band);
    // Runs show (the footers of a closing group) on the last record of that group.
    void onLastRecordOfGroup(TfrxDataBand* band, const std::function<void()>& show);
    void applyDrillDown(TfrxDataBand* band, int from);
    void advanceColumn(TfrxDataBand* band);
    void resetSuppressed(TfrxBand* band);

    // Vertical bands (engine_vertical.cpp).
    void buildVerticalTree(TfrxReportPage* page);
    void collectVerticalAggregates(TfrxReportPage* page);
    void showVerticalPageObjects(TfrxReportPage* page);
    void restoreVerticalDesign();
    bool hideVerticalCells(TfrxBand* band, bool hide);
    void measureVertical(TfrxBand* band);
    void runVertical(TfrxBand* band);
    void walkVertical(TfrxBand* band, bool placing, const std::function<void(TfrxBand*)>& show);
    void runVerticalBands(const QList<TfrxBand*>& bands);
    void showVertical(TfrxBand* vertical);
    void showVerticalGroupHeaders(TfrxDataBand* band, int from, bool initial);
    void showVerticalGroupFooters(TfrxDataBand* band, int from);
    void checkVerticalGroups(TfrxDataBand* band);
    double evaluateCell(TfrxBand* band, TfrxBand* vertical,
                        const std::function<void(const std::vector<TfrxComponent*>&)>& place,
                        std::map<TfrxComponent*, double>* pushes = nullptr);
    // Placing a row's cells across its vertical pages (the layout of runVertical).
    void placeVertical(TfrxBand* vertical);
    void outputVertical(TfrxBand* vertical, bool repeated = false);
    void nextVerticalPage(TfrxBand* cause);
    void enterVerticalPage(int verticalPage);
    void placeVerticalCell(TfrxBand* vertical, const std::vector<TfrxComponent*>& objects, bool repeated);
    void setLineNumbers(int line, int through);
    void pushVerticalHeader(TfrxBand* header);
    void repeatVerticalHeader(TfrxBand* header);
    QString verticalRecordKey(TfrxBand* band);
    void addVerticalOutline(TfrxBand* band);
    void verticalOutlineUp(TfrxBand* band);
    void flushVerticalOutline();
    void startVerticalKeep(TfrxBand* band);
    void endVerticalKeep(TfrxBand* band);
    bool moveVerticalKeep(TfrxBand* cause);
    bool keptBlockSpilled() const;

    // Keeping together (engine_data.cpp).
    void startKeep(TfrxBand* band, int position = -1);
    void endKeep(TfrxBand* band);
    void cutKept();
    void pasteKept(bool pageBreak);
    void showKeptHeader();

    TfrxReport* report_;
    TfrxCustomPreviewPages* pages_ = nullptr;
    TfrxAggregateList aggregates_;
    TfrxHeaderList headers_;
    std::map<TfrxBand*, BandState> state_;
    std::map<TfrxReportPage*, std::vector<TfrxDataBand*>> topBands_;
    std::map<TfrxReportComponent*, double> shiftAmount_;
    std::vector<std::pair<QString, int>> bandNames_;
    // Child bands printed after a footer: their totals start again with the footer's.
    std::set<TfrxBand*> footerChildren_;
    std::set<TfrxReportPage*> subreportPages_; // pages running as subreports now

    // Top-level vertical data bands of each page, linked like the horizontal tree.
    std::map<TfrxReportPage*, std::vector<TfrxDataBand*>> verticalTop_;
    std::map<TfrxReportPage*, double> verticalStartX_;
    // For a horizontal band, its objects lying across each vertical band.
    std::map<TfrxBand*, std::map<TfrxBand*, std::vector<TfrxComponent*>>> cells_;
    std::map<TfrxComponent*, bool> cellVisible_;
    // Where a cell object stands in the design, and in the row being output.
    std::map<TfrxComponent*, std::pair<double, double>> cellDesign_; // top, height
    std::map<TfrxComponent*, double> rowTops_;
    // Objects designed on a vertical band and lent to a horizontal band for the run.
    struct LentObject {
        TfrxComponent* object;
        TfrxBand* owner;
        int index;
        double left, top;
    };
    std::vector<LentObject> lent_;
    // Objects on a vertical band outside every horizontal band, per page.
    std::map<TfrxReportPage*, std::vector<std::pair<TfrxComponent*, TfrxBand*>>> verticalPageObjects_;
    // The data band each vertical footer or group footer closes.
    std::map<TfrxBand*, TfrxDataBand*> verticalFooterData_;
    // Aggregates in vertical footer cells, fed by the vertical records of their own row.
    struct VerticalAggregate {
        TfrxAggregateItem* item;
        TfrxBand* row;
        TfrxBand* footer;
    };
    std::vector<VerticalAggregate> verticalAggregates_;
    // Aggregates of a horizontal footer's cells in vertical data columns: one total per column.
    std::set<TfrxAggregateItem*> columnAggregates_;
    // The pass in progress: the row, whether it places or only measures, what it does with each cell.
    TfrxBand* verticalRow_ = nullptr;
    bool verticalPlacing_ = false;
    const std::function<void(TfrxBand*)>* verticalShow_ = nullptr;
    // Headers of the vertical runs in progress, repeated at the left of each further page of a row.
    std::vector<TfrxBand*> verticalHeaders_;
    // The line numbers each of them printed, printed again where it is repeated.
    std::map<TfrxBand*, std::pair<int, int>> verticalHeaderLines_;
    // The row whose cells were measured before it was placed.
    TfrxBand* measuredRow_ = nullptr;
    // Set when a vertical pass added pages after the current one.
    bool verticalSpilled_ = false;
    bool inVertical_ = false;
    std::vector<int> spillPages_; // pages the rows of the current page spilled onto
    // Where the last row that spilled stands: its page and its place there.
    std::pair<int, int> spilledRow_{-1, -1};
    // Pages opened for a spilling row show the page's own bands, not the data headers.
    bool dontShowHeaders_ = false;
    // Where the cells of the row being placed go: its vertical pages are the
    // row's own page (0) and the pages it spills onto, one after another.
    struct VerticalLayout {
        TfrxBand* row = nullptr;
        int basePage = 0;    // store index of the row's own page
        double startX = 0;   // left of the leftmost vertical band
        double x = 0;        // where the next cell goes on the current vertical page
        double contentX = 0; // where that page's own cells begin, after the repeated headers
        int page = 0;        // the current vertical page
        bool oneLine = false; // no further pages: an endless width or captured output
        // The block kept together: a vertical group, or a record with its details.
        TfrxBand* keepBand = nullptr;
        std::vector<TfrxBand*> keepHeaders; // headers of the runs begun before it
        double keepX = 0;                   // where it begins on the current vertical page
        bool keepPlaced = false;            // it has cells on the store's page
        double keepPlacedX = 0;             // where its first cell went
        int keepPosition = 0;               // and that cell's place on the store's page
        size_t keepOutline = 0;             // its first outline step
        // Outline entries of the vertical records the row prints first, added
        // to the outline when the row is placed: a moved block takes its own along.
        struct OutlineStep {
            QString text;
            int page, top;
            bool up; // closes the last entry still open instead
        };
        std::vector<OutlineStep> outline;
        std::set<TfrxBand*> outlineOpen;
        std::vector<QString> path;    // keys of the vertical records the pass is in
        std::map<QString, int> shown; // how often each other band was shown among them
    };
    VerticalLayout* layout_ = nullptr;
    // Vertical records given an outline entry in the current page sequence.
    std::set<QString> verticalOutlined_;


    TfrxReportPage* page_ = nullptr;
    TfrxBand* curBand_ = nullptr;
    TfrxBand* lastBandOnPage_ = nullptr;
    TfrxBand* startNewPageBand_ = nullptr;
    TfrxNullBand* redirect_ = nullptr;
    bool firstReportPage_ = false, firstPage_ = false, lastPage_ = false, firstBand_ = false;
    bool titleShown_ = false;
    bool fromPageStart_ = false, fromPageEnd_ = false, fromPageHeader_ = false;
    bool inEndPage_ = false;
    // A new column repeats its headers: they go onto the page though the page
    // already holds them in the columns before.
    bool columnReprint_ = false;
    double firstColumnY_ = 0;
    double pageX_ = 0;
    double prevFooterHeight_ = 0;
    double maxOutputX_ = 0;
    std::map<TfrxComponent*, bool> drillVisible_; // design visibility of bands hidden by drill-down
    std::map<TfrxGroupHeader*, QString> drillNames_; // design DrillName of headers keyed during the run
    std::set<TfrxComponent*> drillHidden_;           // hidden now by a closed group, not by design

    // The block being kept together.
    bool keeping_ = false;
    TfrxBand* keepBand_ = nullptr;
    double keepCurY_ = 0;
    int keepPosition_ = 0;
    int keepOutline_ = 0;
    int keepAnchor_ = 0;
    bool keepHeader_ = false;
    bool keepFooter_ = false;
    bool keepCut_ = false;
    bool keptFromLastY_ = true; // the cut block began where the page's bands then ended
};
