// One run of a report's prepared pages through a printer as PrintOptions
// say: the pages and their order, copies, odd or even pages, and the four
// print modes (page by page, split over sheets, joined on a sheet, scaled).
#pragma once

#include "report/report_page.h"

#include <vector>

class Canvas;

class TfrxCustomPreviewPages;
class TfrxCustomPrinter;
class TfrxReport;

class TfrxPrintJob {
public:
    TfrxPrintJob(TfrxReport& report, TfrxCustomPrinter& printer);

    // Takes the sheet of the split, join and scale modes (PrintOnSheet) into
    // the printer; nothing in the default mode.
    void PrepareSheet();
    // Prints. False when the report's Terminated stopped it (the printer's
    // job is then aborted); a failure of the printer or a page-range text
    // that is not numeric raises Exception, with nothing left on the device.
    bool Run(int duplexMode);

    // State a page is drawn with: the copy being printed (0 outside a job)
    // and the scale of the scale mode.
    int CopyNo() const { return copyNo_; }
    double PrintScale() const { return printScale_; }
    int PagesPrinted() const { return pagesPrinted_; }

    // Tiles of an extent over a sheet extent: a remainder under 11 mm is
    // not worth a sheet of its own.
    static int TileCount(double extent, double sheet);
    // Pages of one extent that fit whole on a sheet extent; at least 1.
    static int FitCount(double sheet, double extent);

private:
    struct Setup {
        int paper = 0, width = 0, height = 0, bin = 0, duplex = 0;
        TPrinterOrientation orientation = poPortrait;
        bool turned = false;
        friend bool operator==(const Setup&, const Setup&) = default;
    };
    enum class Step { next, stop };

    // The page at index after the checks every print mode makes first: none
    // when it is not selected (step next) or the job was stopped (step stop).
    TfrxReportPage* StartPage(int index, Step& step);
    Step PrintPage(int index);
    Step SplitPage(int index);
    bool JoinPages();
    // Sends the sheet of the split, join and scale modes in an orientation.
    void SetSheet(TPrinterOrientation orientation, int bin, int duplex, int copies);
    bool Selected(int index) const;
    int PageDuplex(const TfrxReportPage& page) const;
    void PageDone(int index);
    // Draws a prepared page with the job's copy number and scale.
    void drawPage(int index, Canvas& canvas, double scaleX, double scaleY, double offsetX, double offsetY);

    TfrxReport& report_;
    TfrxCustomPreviewPages& pages_;
    TfrxCustomPrinter& printer_;
    std::vector<int> indices_;
    std::vector<int> usedBins_;
    int duplexMode_ = 0;
    int copyNo_ = 0;
    double printScale_ = 1;
    bool started_ = false;
    int pagesPrinted_ = 0;
    bool hasLast_ = false;
    Setup last_;
    bool sideParity_ = false;
    // The sheet of the split, join and scale modes, upright as prepared.
    double sheetWidth_ = 0;
    double sheetHeight_ = 0;
    double overlap_ = 0;
};
