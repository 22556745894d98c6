/*
 * Registers PrintReport as the report's print service and drives an unattended print. It checks
 * the printer name and page range, then overrides the report's print options for one PrintReport
 * call. The saved options are restored however that call ends.
 */
#include "printing/printing_services.h"

#include "core/page_range.h"
#include "printing/print_report.h"
#include "printing/printers.h"
#include "report/custom_preview_pages.h"
#include "report/report.h"
#include "report/report_services.h"
#include "resources/resources.h"

namespace {

bool namesAPage(const PageRange& range, int pageCount)
{
    // An "all" range names a page only when the report has one. A span counts when it overlaps
    // 1..pageCount, e.g. 5-9 on a 6-page report.
    if (range.IsAll())
        return pageCount > 0;
    for (const PageRange::Span& span : range.Spans())
        if (span.last >= 1 && span.first <= pageCount)
            return true;
    return false;
}

} // namespace

void RegisterPrintingServices()
{
    reportServices().print = [](TfrxReport* report) { return PrintReport(*report); };
}

bool PrintPreparedReport(TfrxReport& report, const QString& printer, int copies, const QString& pages)
{
    TfrxPrinters& list = PrinterList();
    // An unknown name is rejected only when physical printers are listed; with only the virtual
    // printer, any name is passed on.
    if (!printer.isEmpty() && list.HasPhysicalPrinters() && list.IndexOfPrinter(printer) == -1) {
        report.ShowErrorMessage(Resources().Get(QStringLiteral("clPrinterNotFound")).arg(printer));
        return false;
    }
    // A selection that names no page of the report would print nothing and
    // still look done.
    const int count = report.PreviewPages() ? report.PreviewPages()->Count() : 0;
    if (!namesAPage(ParsePageNumbers(pages, count), count)) {
        report.ShowErrorMessage(
            Resources().Get(QStringLiteral("clNoPagesInRange")).arg(pages).arg(count));
        return false;
    }
    TfrxPrintOptions& options = report.PrintOptions();
    TfrxPrintOptions saved;
    saved.Assign(options);
    options.ShowDialog = false;
    options.Printer = printer;
    options.Copies = copies;
    options.Collate = true;
    options.PageNumbers = pages;
    bool done = false;
    // The saved options are put back on both paths, including when PrintReport throws, before the
    // exception propagates.
    try {
        done = PrintReport(report);
    } catch (...) {
        options.Assign(saved);
        throw;
    }
    options.Assign(saved);
    return done;
}
