#include "printing/printing_services.h"

#include "printing/print_report.h"
#include "printing/printers.h"
#include "report/report.h"
#include "report/report_services.h"
#include "resources/resources.h"

void RegisterPrintingServices()
{
    reportServices().print = [](TfrxReport* report) { return PrintReport(*report); };
}

bool PrintPreparedReport(TfrxReport& report, const QString& printer, int copies, const QString& pages)
{
    TfrxPrinters& list = PrinterList();
    if (!printer.isEmpty() && list.HasPhysicalPrinters() && list.IndexOfPrinter(printer) == -1) {
        report.ShowErrorMessage(QStringLiteral("Принтер «%1» не найден").arg(printer));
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
    try {
        done = PrintReport(report);
    } catch (...) {
        options.Assign(saved);
        throw;
    }
    options.Assign(saved);
    return done;
}
