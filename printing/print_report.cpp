/*
 * Prints a report's prepared pages end to end. It checks that a physical printer exists, saves
 * PrintOptions so the dialog's choices last for one print only, selects the printer named in the
 * options and shows the dialog when widgets exist. It then builds a TfrxPrintJob, fires the
 * report's print events and runs the job under an optional progress window. Any Exception and an
 * unusable printer both end in ShowErrorMessage and a false result; OnAfterPrintReport still fires
 * in both cases.
 */
#include "printing/print_report.h"

#include "core/exception.h"
#include "preview/progress.h"
#include "printing/print_dialog.h"
#include "printing/print_job.h"
#include "printing/printer.h"
#include "printing/printers.h"
#include "report/report.h"
#include "resources/resources.h"

#include <QApplication>

#include <memory>

namespace {

bool widgetsAvailable()
{
    // True only when the application object is a QApplication; with a bare QCoreApplication or
    // none, no dialog or progress window is shown.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// The progress window of the job, when the program shows one and nobody
// else follows the report's progress.
class JobProgress {
public:
    explicit JobProgress(TfrxReport& report) : report_(report)
    {
        // Any handler already set by the caller leaves window_ null, so the caller's handlers are
        // never replaced and the destructor leaves them alone.
        if (!report.ShowProgress || !widgetsAvailable() || report.OnProgressStart || report.OnProgress ||
            report.OnProgressStop)
            return;
        window_ = std::make_unique<TfrxProgress>(QApplication::activeWindow());
        // The lambdas capture this, so they must not outlive the object; the destructor removes
        // them.
        report.OnProgressStart = [this](TfrxReport*, TfrxProgressType, int) {
            window_->Execute(0, message(0), false, true);
        };
        report.OnProgress = [this](TfrxReport* r, TfrxProgressType, int page) {
            window_->SetMessage(message(page));
            // A cancel in the window sets Terminated, which the job checks between pages and
            // tiles.
            if (window_->Terminated())
                r->SetTerminated(true);
        };
        report.OnProgressStop = [this](TfrxReport*, TfrxProgressType, int) { window_->hide(); };
    }
    ~JobProgress()
    {
        if (!window_)
            return;
        report_.OnProgressStart = nullptr;
        report_.OnProgress = nullptr;
        report_.OnProgressStop = nullptr;
    }
    JobProgress(const JobProgress&) = delete;
    JobProgress& operator=(const JobProgress&) = delete;

private:
    static QString message(int page)
    {
        // Every "%d" in the prPrinting text becomes the page number, for example 3.
        return Resources().Get(QStringLiteral("prPrinting")).replace(QStringLiteral("%d"), QString::number(page));
    }

    TfrxReport& report_;
    std::unique_ptr<TfrxProgress> window_;
};

// PrintOptions as they were before the dialog: its choices hold for one print.
class OptionsRestorer {
public:
    explicit OptionsRestorer(TfrxReport& report) : report_(report) { saved_.Assign(report.PrintOptions()); }
    ~OptionsRestorer()
    {
        // Duplex is carried over the restore, so the dialog's duplex choice (stored at
        // options.Duplex) survives while every other option reverts.
        const int duplex = report_.PrintOptions().Duplex;
        report_.PrintOptions().Assign(saved_);
        report_.PrintOptions().Duplex = duplex;
    }
    OptionsRestorer(const OptionsRestorer&) = delete;
    OptionsRestorer& operator=(const OptionsRestorer&) = delete;

private:
    TfrxReport& report_;
    TfrxPrintOptions saved_;
};

} // namespace

bool PrintReport(TfrxReport& report)
{
    TfrxPrinters& list = PrinterList();
    if (!list.HasPhysicalPrinters()) {
        QString text = Resources().Get(QStringLiteral("clNoPrinters"));
        if (!list.FillError().isEmpty())
            text += QStringLiteral(" (%1)").arg(list.FillError());
        report.ShowErrorMessage(text);
        return false;
    }
    // Declared before anything changes the options, so every return below restores them, including
    // a cancelled dialog and a caught Exception.
    OptionsRestorer restorer(report);
    TfrxPrintOptions& options = report.PrintOptions();
    int duplexMode = options.Duplex;
    if (!options.Printer.isEmpty()) {
        const int index = list.IndexOfPrinter(options.Printer);
        // An unknown printer name (-1) leaves the current selection as it was.
        if (index != -1)
            list.SetPrinterIndex(index);
    }
    TfrxCustomPrinter* printer = list.CurrentPrinter();
    // Clears any print-to-file name left from an earlier print; the dialog may set a new one.
    if (printer)
        printer->FileName.clear();
    if (options.ShowDialog && widgetsAvailable()) {
        TfrxPrintDialog dialog(report, duplexMode, QApplication::activeWindow());
        // A cancelled dialog returns before any print event fires.
        if (dialog.exec() != QDialog::Accepted)
            return false;
        duplexMode = dialog.DuplexMode();
        options.Duplex = duplexMode;
        // The dialog may have changed the selected printer.
        printer = list.CurrentPrinter();
    }
    // A printer that cannot be used is found out where the job would start:
    // the print events still surround the attempt, as they do every print
    // the operator asked for, and the caller hears that nothing was printed.
    const bool valid = printer && printer->Initialized();

    bool done = false;
    try {
        std::unique_ptr<TfrxPrintJob> job;
        if (valid) {
            // The constructor throws Exception when the report has no prepared pages, which is
            // caught below.
            job = std::make_unique<TfrxPrintJob>(report, *printer);
            job->PrepareSheet();
        }
        if (report.OnPrintReport)
            report.OnPrintReport(&report);
        // Nothing is being prepared while printing; the handler runs when the
        // report's forms are kept, so that what it touches still exists.
        report.DoNotifyEvent(&report, report.OnReportPrint, !report.EngineOptions().DestroyForms);
        if (job) {
            // The window exists only for Run; its destructor removes its handlers before
            // OnAfterPrintReport runs.
            JobProgress progress(report);
            done = job->Run(duplexMode);
        }
    } catch (const Exception& e) {
        // Only Exception is caught; the after-print event and the FileName clearing still run
        // before the message is shown.
        if (report.OnAfterPrintReport)
            report.OnAfterPrintReport(&report);
        if (printer)
            printer->FileName.clear();
        report.ShowErrorMessage(e.message());
        return false;
    }
    if (report.OnAfterPrintReport)
        report.OnAfterPrintReport(&report);
    if (printer)
        printer->FileName.clear();
    // The job never ran, but the print events did; the message adds the queue's InitError when the
    // printer is a TfrxPrinter with one.
    if (!valid) {
        QString text = QStringLiteral("Printer selected is not valid");
        if (auto* queue = dynamic_cast<TfrxPrinter*>(printer); queue && !queue->InitError().isEmpty())
            text += QStringLiteral(" (%1: %2)").arg(queue->Name(), queue->InitError());
        report.ShowErrorMessage(text);
        return false;
    }
    return done;
}
