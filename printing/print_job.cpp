#include "printing/print_job.h"

#include "core/exception.h"
#include "core/page_range.h"
#include "core/paper.h"
#include "core/rounding.h"
#include "core/units.h"
#include "engine/preview_pages.h"
#include "printing/custom_printer.h"
#include "report/custom_preview_pages.h"
#include "report/report.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMmPerInch = 25.4;

TfrxCustomPreviewPages& storeOf(TfrxReport& report)
{
    TfrxCustomPreviewPages* pages = report.PreviewPages();
    if (!pages)
        throw Exception(QStringLiteral("no prepared pages"));
    return *pages;
}

void emptyCache(TfrxCustomPreviewPages& pages)
{
    if (auto* store = dynamic_cast<TfrxPreviewPages*>(&pages))
        store->ClearPageCache();
}

void progress(TfrxReport& report, int value)
{
    if (report.OnProgress)
        report.OnProgress(&report, ptPrinting, value);
}

// Window messages run between pages, so that a Cancel reaches the job.
void processEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

} // namespace

TfrxPrintJob::TfrxPrintJob(TfrxReport& report, TfrxCustomPrinter& printer)
    : report_(report), pages_(storeOf(report)), printer_(printer)
{
}

int TfrxPrintJob::TileCount(double extent, double sheet)
{
    if (!(sheet > 0) || !(extent > 0))
        return 1;
    const double whole = std::trunc(extent / sheet);
    if (extent - whole * sheet >= 11)
        return int(whole) + 1;
    return std::max(1, RoundHalfEvenToInt(extent / sheet));
}

int TfrxPrintJob::FitCount(double sheet, double extent)
{
    if (!(sheet > 0) || !(extent > 0))
        return 1;
    // A page exactly as large as the sheet fits once, whatever the last bit
    // of the millimetre conversion says.
    return std::max(1, int(std::floor(sheet / extent + 1e-6)));
}

void TfrxPrintJob::PrepareSheet()
{
    const TfrxPrintOptions& options = report_.PrintOptions();
    if (options.PrintMode == pmDefault)
        return;
    if (options.PrintOnSheet == PaperCustom)
        printer_.SetPaperView(PaperCustom, printer_.PaperWidth(), printer_.PaperHeight(), poPortrait);
    else
        printer_.SetPaperView(options.PrintOnSheet, 0, 0, poPortrait);
    sheetWidth_ = printer_.PaperWidth();
    sheetHeight_ = printer_.PaperHeight();
    overlap_ = options.SplicingOverlap;
}

void TfrxPrintJob::SetSheet(TPrinterOrientation orientation, int bin, int duplex, int copies)
{
    // A paper of the table turns by itself with the orientation; the
    // printer's own paper (PrintOnSheet 256, or a number the table does not
    // know, such as the 0 of options never set) is a custom size, which a
    // printer keeps as given, so it is handed over turned. Otherwise a
    // turned layout would land on an upright sheet and lose its right part.
    const int sheet = report_.PrintOptions().PrintOnSheet;
    const bool turn = !PaperDimensions(sheet) && orientation == poLandscape;
    printer_.SetPaperForPrint(sheet, turn ? sheetHeight_ : sheetWidth_, turn ? sheetWidth_ : sheetHeight_, orientation,
                              bin, duplex, copies);
}

bool TfrxPrintJob::Selected(int index) const
{
    const TfrxPrintPages which = report_.PrintOptions().PrintPages;
    const int number = index + 1;
    return which == ppAll || (which == ppOdd && number % 2 == 1) || (which == ppEven && number % 2 == 0);
}

int TfrxPrintJob::PageDuplex(const TfrxReportPage& page) const
{
    return duplexMode_ != 0 ? duplexMode_ : int(page.Duplex);
}

void TfrxPrintJob::PageDone(int index)
{
    progress(report_, index + 1);
    processEvents();
    started_ = true;
    ++pagesPrinted_;
    emptyCache(pages_);
}

bool TfrxPrintJob::Run(int duplexMode)
{
    TfrxPrintOptions& options = report_.PrintOptions();
    duplexMode_ = duplexMode;
    report_.SetTerminated(false);
    const int count = pages_.Count();
    // Read before anything reaches the printer, so that a bad text prints nothing.
    const PageRange range = ParsePageNumbers(options.PageNumbers, count);
    indices_.clear();
    if (range.IsAll()) {
        for (int i = 0; i < count; ++i)
            indices_.push_back(i);
    } else {
        // Numbers that are no page of the report are skipped; a span such as
        // 1-999999999 is cut to the pages there are.
        for (const PageRange::Span& span : range.Spans())
            for (int n = std::max(span.first, 1); n <= std::min(span.last, count); ++n)
                indices_.push_back(n - 1);
    }
    emptyCache(pages_);

    if (report_.OnProgressStart)
        report_.OnProgressStart(&report_, ptPrinting, 0);
    printer_.Title = report_.ReportOptions().Name.isEmpty() ? report_.FileName : report_.ReportOptions().Name;
    if (options.Copies < 1)
        options.Copies = 1;
    usedBins_.clear();
    started_ = false;
    hasLast_ = false;
    sideParity_ = false;
    pagesPrinted_ = 0;
    printScale_ = 1;

    bool completed = true;
    const auto runMode = [&] {
        const int n = int(indices_.size());
        if (options.PrintMode == pmJoin)
            return JoinPages();
        for (int k = 0; k < n; ++k) {
            const int index = indices_[options.Reverse ? n - 1 - k : k];
            const Step step = options.PrintMode == pmSplit ? SplitPage(index) : PrintPage(index);
            if (step == Step::stop)
                return false;
        }
        return true;
    };
    try {
        // The join mode fills each page's copies into cells of its own, so it
        // runs once whatever the collation: running it per copy as well would
        // print every page Copies × Copies times.
        if (options.Collate && options.PrintMode != pmJoin) {
            for (int copy = 1; copy <= options.Copies && completed; ++copy) {
                copyNo_ = copy;
                completed = runMode();
                if (completed && sideParity_ && started_) {
                    // An odd page count on duplex sheets: the next copy starts on a sheet of its own.
                    sideParity_ = false;
                    printer_.StartPrintPage();
                    printer_.EndPrintPage();
                }
                if (report_.Terminated()) {
                    if (started_)
                        printer_.AbortJob();
                    started_ = false;
                    completed = false;
                }
            }
        } else {
            copyNo_ = 1;
            completed = runMode();
        }
        if (completed && started_)
            printer_.EndJob();
    } catch (...) {
        if (printer_.Printing())
            printer_.AbortJob();
        copyNo_ = 0;
        if (report_.OnProgressStop)
            report_.OnProgressStop(&report_, ptPrinting, 0);
        throw;
    }
    copyNo_ = 0;
    if (report_.OnProgressStop)
        report_.OnProgressStop(&report_, ptPrinting, 0);
    return completed;
}

TfrxReportPage* TfrxPrintJob::StartPage(int index, Step& step)
{
    step = Step::next;
    if (index < 0 || index >= pages_.Count() || !Selected(index))
        return nullptr;
    if (report_.Terminated()) {
        printer_.AbortJob();
        started_ = false;
        step = Step::stop;
        return nullptr;
    }
    TfrxReportPage* page = pages_.Page(index);
    if (!page)
        return nullptr;
    if (!report_.PrintOptions().Collate)
        copyNo_ = 1;
    if (report_.OnPrintPage)
        report_.OnPrintPage(page, copyNo_);
    return page;
}

TfrxPrintJob::Step TfrxPrintJob::PrintPage(int index)
{
    Step step = Step::next;
    TfrxReportPage* page = StartPage(index, step);
    if (!page)
        return step;
    const TfrxPrintOptions& options = report_.PrintOptions();
    const int deviceCopies = options.Collate ? 1 : options.Copies;

    int bin;
    if (std::find(usedBins_.begin(), usedBins_.end(), page->Bin) == usedBins_.end()) {
        usedBins_.push_back(page->Bin);
        bin = page->Bin;
    } else {
        bin = page->BinOtherPages;
    }
    const int duplex = PageDuplex(*page);
    if (!hasLast_ || duplex != last_.duplex)
        sideParity_ = false;
    if (duplex == dmVertical || duplex == dmHorizontal)
        sideParity_ = !sideParity_;

    Setup setup;
    setup.bin = bin;
    setup.duplex = duplex;
    setup.orientation = page->Orientation();
    if (options.PrintMode == pmScale) {
        if (!started_ || !hasLast_ || bin != last_.bin || setup.orientation != last_.orientation ||
            duplex != last_.duplex)
            SetSheet(setup.orientation, bin, duplex, deviceCopies);
    } else {
        setup.paper = page->PaperSize();
        setup.width = RoundHalfEvenToInt(page->PaperWidth());
        setup.height = RoundHalfEvenToInt(page->PaperHeight());
        if (!started_ || !hasLast_ || !(setup == last_))
            printer_.SetPaperForPrint(page->PaperSize(), page->PaperWidth(), page->PaperHeight(), setup.orientation,
                                      bin, duplex, deviceCopies);
    }
    if (!started_)
        printer_.StartJob();
    started_ = true;
    printer_.StartPrintPage();

    double sx = 1, sy = 1;
    if (options.PrintMode == pmScale) {
        // The sheet as the printer took it, turned with the page.
        sx = printer_.PaperWidth() / page->PaperWidth();
        sy = printer_.PaperHeight() / page->PaperHeight();
        printScale_ = std::min(sx, sy);
    }
    const QPoint dpi = printer_.DPI();
    drawPage(index, printer_.PrinterCanvas(), dpi.x() / 96.0 * sx, dpi.y() / 96.0 * sy,
                    -printer_.LeftMargin() * dpi.x() / kMmPerInch, -printer_.TopMargin() * dpi.y() / kMmPerInch);
    printer_.EndPrintPage();
    last_ = setup;
    hasLast_ = true;
    PageDone(index);
    return Step::next;
}

TfrxPrintJob::Step TfrxPrintJob::SplitPage(int index)
{
    Step step = Step::next;
    TfrxReportPage* page = StartPage(index, step);
    if (!page)
        return step;
    const TfrxPrintOptions& options = report_.PrintOptions();
    const int deviceCopies = options.Collate ? 1 : options.Copies;
    const int bin = index == 0 ? page->Bin : page->BinOtherPages;
    const int duplex = PageDuplex(*page);
    const double pw = page->PaperWidth(), ph = page->PaperHeight();

    // Counts for the sheet upright and turned; the turned sheet when it
    // needs fewer tiles. Then again for the part of each sheet that carries
    // new content: the printable area less the overlap with its neighbour.
    const double l = printer_.LeftMargin(), t = printer_.TopMargin();
    const double r = printer_.RightMargin(), b = printer_.BottomMargin();
    int cols = TileCount(pw, sheetWidth_), rows = TileCount(ph, sheetHeight_);
    int tcols = TileCount(pw, sheetHeight_), trows = TileCount(ph, sheetWidth_);
    const double uw = sheetWidth_ - (cols > 1 ? overlap_ + l + r : 0);
    const double uh = sheetHeight_ - (rows > 1 ? overlap_ + t + b : 0);
    // Turned, the upright sheet's top and bottom edges run along the width.
    const double tw = sheetHeight_ - (tcols > 1 ? overlap_ + t + b : 0);
    const double th = sheetWidth_ - (trows > 1 ? overlap_ + l + r : 0);
    cols = TileCount(pw, uw);
    rows = TileCount(ph, uh);
    tcols = TileCount(pw, tw);
    trows = TileCount(ph, th);
    const bool turn = tcols * trows < cols * rows;
    if (turn) {
        cols = tcols;
        rows = trows;
    }

    if (!started_ || !hasLast_ || turn != last_.turned) {
        SetSheet(turn ? poLandscape : poPortrait, bin, duplex, deviceCopies);
        if (!started_)
            printer_.StartJob();
        started_ = true;
    }

    const QPoint dpi = printer_.DPI();
    const double kx = dpi.x() / kMmPerInch, ky = dpi.y() / kMmPerInch;
    const double sheetW = turn ? sheetHeight_ : sheetWidth_, sheetH = turn ? sheetWidth_ : sheetHeight_;
    const double L = printer_.LeftMargin() * kx, T = printer_.TopMargin() * ky;
    const double R = printer_.RightMargin() * kx, B = printer_.BottomMargin() * ky;
    const double printW = sheetW * kx - L - R, printH = sheetH * ky - T - B;
    const double stepX = printW - overlap_ * kx, stepY = printH - overlap_ * ky;
    const double pageW = pw * fr01cm * dpi.x() / 96.0, pageH = ph * fr01cm * dpi.y() / 96.0;

    // Each tile shows the page strip that starts where the sheet before it
    // stopped less the overlap, so neighbouring sheets repeat the overlap
    // and nothing of the page falls between them. The first tile puts the
    // page where a sheet of its own size would.
    for (int row = 0; row < rows; ++row) {
        const double startY = T + row * stepY;
        for (int col = 0; col < cols; ++col) {
            const double startX = L + col * stepX;
            if (report_.Terminated()) {
                printer_.AbortJob();
                started_ = false;
                return Step::stop;
            }
            printer_.StartPrintPage();
            TfrxPrinterCanvas& tile = printer_.PrinterCanvas();
            tile.SetMetaClip(TRect{0, 0, RoundHalfEvenToInt(std::min(printW, pageW - startX)),
                                   RoundHalfEvenToInt(std::min(printH, pageH - startY))});
            drawPage(index, tile, dpi.x() / 96.0, dpi.y() / 96.0, -startX, -startY);
            tile.ClearMetaClip();
            printer_.EndPrintPage();
        }
    }
    last_.turned = turn;
    last_.duplex = duplex;
    hasLast_ = true;
    PageDone(index);
    return Step::next;
}

bool TfrxPrintJob::JoinPages()
{
    const TfrxPrintOptions& options = report_.PrintOptions();
    if (pages_.Count() == 0 || indices_.empty())
        return true;
    TfrxReportPage* first = pages_.Page(indices_.front());
    if (!first)
        return true;
    const double pw = first->PaperWidth(), ph = first->PaperHeight();
    const int firstBin = first->Bin;
    const int duplex = PageDuplex(*first);
    // Whole pages only: a count rounded up would put the last page of a row
    // off the sheet.
    int across = FitCount(sheetWidth_, pw), down = FitCount(sheetHeight_, ph);
    const int tAcross = FitCount(sheetHeight_, pw), tDown = FitCount(sheetWidth_, ph);
    // The arrangement that carries more pages; upright when both carry as many.
    const bool turn = tAcross * tDown > across * down;
    if (turn) {
        across = tAcross;
        down = tDown;
    }
    SetSheet(turn ? poLandscape : poPortrait, firstBin, duplex, 1);
    printer_.StartJob();
    started_ = true;

    const QPoint dpi = printer_.DPI();
    const double cellW = dpi.x() / kMmPerInch * pw, cellH = dpi.y() / kMmPerInch * ph;
    const int copies = std::max(1, options.Copies);
    size_t position = 0;
    int cellCopy = copies; // the copy drawn last; the next cell starts a new page
    int index = -1;
    // Sheets until every listed page has all its cells; the last page's
    // copies may run on to a further sheet.
    while (!(position >= indices_.size() && cellCopy == copies)) {
        double offsetY = -printer_.TopMargin() * dpi.y() / kMmPerInch;
        printer_.StartPrintPage();
        bool sheetEnd = false;
        for (int row = 0; row < down && !sheetEnd; ++row) {
            double offsetX = -printer_.LeftMargin() * dpi.x() / kMmPerInch;
            for (int col = 0; col < across; ++col) {
                if (cellCopy == copies && position >= indices_.size()) {
                    sheetEnd = true;
                    break;
                }
                cellCopy = cellCopy % copies + 1;
                if (cellCopy == 1)
                    index = indices_[position++];
                copyNo_ = cellCopy;
                drawPage(index, printer_.PrinterCanvas(), dpi.x() / 96.0, dpi.y() / 96.0, offsetX, offsetY);
                offsetX += cellW;
            }
            offsetY += cellH;
        }
        printer_.EndPrintPage();
        progress(report_, int(position));
        processEvents();
        if (report_.Terminated()) {
            printer_.AbortJob();
            started_ = false;
            return false;
        }
        ++pagesPrinted_;
        emptyCache(pages_);
    }
    return true;
}

void TfrxPrintJob::drawPage(int index, Canvas& canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    struct Restore {
        TfrxCustomPreviewPages& pages;
        ~Restore()
        {
            pages.DrawCopyNo = 0;
            pages.DrawPrintScale = 1;
        }
    } restore{pages_};
    pages_.DrawCopyNo = copyNo_;
    pages_.DrawPrintScale = printScale_;
    pages_.DrawPage(index, canvas, scaleX, scaleY, offsetX, offsetY);
}
