#include "app/headless_run.h"

#include "app/command_line.h"
#include "app/document_kind.h"
#include "app/terminal_progress.h"
#include "core/exception.h"
#include "core/xml/xml_exception.h"
#include "export/export_formats.h"
#include "export/image/image_export.h"
#include "export/text/txt_export.h"
#include "mail/mail_export.h"
#include "mail/mail_settings.h"
#include "platform/settings_store.h"
#include "printing/printers.h"
#include "printing/printing_services.h"
#include "report/custom_export_filter.h"
#include "report/custom_preview_pages.h"
#include "report/report.h"
#include "script/run_budget.h"

#include <cstdio>

namespace {

void printError(const QString& message)
{
    std::fprintf(stderr, "vantor-protocol: %s\n", message.toLocal8Bit().constData());
}

// Printer text: its printer settings file, and printing it as raw jobs
// without asking anything. False, with the message given, when the settings
// file cannot be used or there is no such printer.
bool setUpRawPrinting(TfrxTXTExport& filter, const CommandLine& commandLine)
{
    if (!commandLine.printerSettings.isEmpty()) {
        try {
            filter.LoadPrinterSettings(commandLine.printerSettings);
        } catch (const Exception& error) {
            printError(error.message());
            return false;
        }
    }
    filter.PrintAfter = commandLine.printRaw;
    filter.PrinterDialog = false;
    filter.Copies = quint16(commandLine.copies);
    if (!commandLine.printRaw)
        return true;
    TfrxPrinters& printers = PrinterList();
    if (!printers.HasPhysicalPrinters()) {
        printError(printers.FillError().isEmpty()
                       ? QStringLiteral("there is no printer to print on")
                       : QStringLiteral("there is no printer to print on: %1").arg(printers.FillError()));
        return false;
    }
    if (!commandLine.printer.isEmpty()) {
        const int index = printers.IndexOfPrinter(commandLine.printer);
        if (index < 0) {
            printError(QStringLiteral("there is no printer \"%1\"; the printers are %2")
                           .arg(commandLine.printer, printers.Printers().join(QStringLiteral(", "))));
            return false;
        }
        printers.SetPrinterIndex(index);
    }
    return true;
}

// The filter of --export set up as the command line says; none, the reason
// printed, when it cannot be used.
TfrxCustomExportFilter* setUpExport(const CommandLine& commandLine)
{
    TfrxCustomExportFilter* filter = ExportFilterNamed(commandLine.exportFormat);
    if (!filter)
        return nullptr;
    if (auto* picture = ClassCast<TfrxCustomImageExport>(filter); picture && commandLine.dpi > 0)
        picture->Resolution = commandLine.dpi;
    if (auto* printerText = ClassCast<TfrxTXTExport>(filter); printerText && !setUpRawPrinting(*printerText, commandLine))
        return nullptr;
    filter->ShowDialog = false;
    // The filter reports its pages only to the terminal's progress line.
    filter->ShowProgress = StandardErrorIsTerminal();
    filter->OverwritePrompt = false;
    filter->FileName = commandLine.outputFile;
    return filter;
}

void exportFailed(const CommandLine& commandLine)
{
    printError(QStringLiteral("export to \"%1\" failed").arg(commandLine.outputFile));
}

bool exportTo(TfrxReport& report, const CommandLine& commandLine)
{
    TfrxCustomExportFilter* filter = setUpExport(commandLine);
    if (!filter)
        return false;
    if (!report.Export(filter)) {
        exportFailed(commandLine);
        return false;
    }
    return true;
}

// Whether the run is a plain export (no --save) in a format that draws its
// pages beside the engine.
bool exportsBesideEngine(const CommandLine& commandLine)
{
    if (commandLine.exportFormat.isEmpty() || !commandLine.saveFile.isEmpty())
        return false;
    const TfrxCustomExportFilter* filter = FindExportFilter(commandLine.exportFormat);
    return filter && filter->ExportsBesideEngine();
}

// The report was not prepared; its errors were shown already.
int preparationFailed(const TfrxReport& report)
{
    // A run that failed without naming a reason says so itself.
    if (report.Errors.Items().isEmpty())
        printError(QStringLiteral("the report could not be prepared"));
    return 1;
}

// The conventional port of each way of protecting the connection.
int defaultPort(SmtpSecurity security)
{
    switch (security) {
    case SmtpSecurity::StartTls: return 587;
    case SmtpSecurity::Tls: return 465;
    case SmtpSecurity::None: break;
    }
    return 25;
}

// Sends the prepared report as the command line says, the rest from the
// stored mail settings. True only when the server accepted the message.
bool mailTo(TfrxReport& report, const CommandLine& commandLine)
{
    TfrxMailExport mail(nullptr, true);
    mail.Report = &report;
    mail.ShowDialog = false;
    mail.ShowProgress = false;
    StoredMailAccount account;
    bool stored = false;
    try {
        stored = ReadMailAccount(*MailSettingsStore(mail), account);
    } catch (const Exception& error) {
        printError(QStringLiteral("the stored mail settings cannot be read: %1").arg(DescribeError(error)));
        return false;
    }
    mail.FromName = account.FromName;
    mail.FromMail = commandLine.mailFrom.isEmpty() ? account.FromAddress : commandLine.mailFrom;
    mail.FromCompany = account.Organization;
    mail.Signature = account.Signature;
    mail.SmtpHost = !commandLine.smtpHost.isEmpty() ? commandLine.smtpHost
                  : !account.SmtpHost.isEmpty()     ? account.SmtpHost
                                                    : QStringLiteral("127.0.0.1");
    mail.SmtpSecurityMode = account.Security;
    if (!commandLine.smtpSecurity.isEmpty())
        SmtpSecurityFromName(commandLine.smtpSecurity, mail.SmtpSecurityMode);
    mail.SmtpPort = commandLine.smtpPort > 0                         ? commandLine.smtpPort
                  : stored && commandLine.smtpSecurity.isEmpty()     ? account.SmtpPort
                                                                     : defaultPort(mail.SmtpSecurityMode);
    mail.Login = commandLine.smtpUser.isEmpty() ? account.Login : commandLine.smtpUser;
    mail.Password = qEnvironmentVariableIsSet("VANTOR_SMTP_PASSWORD") ? qEnvironmentVariable("VANTOR_SMTP_PASSWORD")
                                                                      : account.Password;
    mail.TimeOut = account.Timeout;
    mail.Address = commandLine.mailTo;
    mail.Subject = commandLine.mailSubject.isEmpty() ? report.ReportOptions().Name : commandLine.mailSubject;
    if (mail.FromMail.isEmpty()) {
        printError(QStringLiteral("no sender address: give --from ADDRESS (or store one in the e-mail dialog)"));
        return false;
    }

    // The attachment: the format named, else the one chosen last in the
    // dialog, else the first of the list.
    const std::vector<TfrxCustomExportFilter*> formats = MailAttachmentFormats();
    if (!commandLine.mailFormat.isEmpty())
        mail.AttachedFilter = commandLine.mailFormat.compare(QStringLiteral("fp3"), Qt::CaseInsensitive) == 0
                                  ? nullptr
                                  : FindExportFilter(commandLine.mailFormat);
    else
        mail.AttachedFilter = formats.at(account.LastUsedExport >= 0 && account.LastUsedExport < int(formats.size())
                                             ? account.LastUsedExport
                                             : 0);
    if (mail.AttachedFilter)
        mail.AttachedFilter->OverwritePrompt = false;

    report.Export(&mail);
    // A failure was reported on standard error by the report's error rule.
    if (!mail.Sent() && mail.LastError().isEmpty() && report.Errors.Items().isEmpty())
        printError(QStringLiteral("the message was not sent"));
    return mail.Sent();
}

} // namespace

TfrxCustomExportFilter* ExportFilterNamed(const QString& format)
{
    TfrxCustomExportFilter* filter = FindExportFilter(format);
    if (!filter)
        printError(QStringLiteral("unknown export format \"%1\"; this program exports %2")
                       .arg(format, ExportFormatNames().join(QStringLiteral(", "))));
    return filter;
}

int RunHeadless(const CommandLine& commandLine, TfrxReport& report)
{
    // A resolution for a format that has none is bad usage, found before
    // the report is prepared (an unknown format is reported where the export runs).
    if (commandLine.dpi > 0) {
        TfrxCustomExportFilter* filter = FindExportFilter(commandLine.exportFormat);
        if (filter && !ClassCast<TfrxCustomImageExport>(filter)) {
            printError(QStringLiteral("option \"--dpi\" applies to the picture formats, not to \"%1\"")
                           .arg(commandLine.exportFormat));
            return 2;
        }
    }
    if (commandLine.printRaw || !commandLine.printerSettings.isEmpty()) {
        const ExportFormat* format = FindExportFormat(commandLine.exportFormat);
        if (format && format->Kind != ExportFormatKind::PrinterText) {
            printError(QStringLiteral("options \"--print-raw\" and \"--printer-settings\" apply to printer text (prn), "
                                      "not to \"%1\"")
                           .arg(commandLine.exportFormat));
            return 2;
        }
    }
    // Nothing here may wait for an operator: errors go to standard error.
    report.EngineOptions().NewSilentMode = simMessageBoxes;
    report.ShowProgress = false;
    ShowProgressOnTerminal(report);
    // Finished pages go to the file cache once the pages in memory pass the
    // budget, so memory stays flat however long the report. The default
    // budget keeps the whole process near 46 MiB on 1 000 pages and 50 MiB
    // on 10 000 (bench/README.md).
    report.EngineOptions().UseFileCache = true;
    report.EngineOptions().MaxMemSize = commandLine.maxMemory > 0 ? commandLine.maxMemory : 4;
    // Exports and printing go through the pages once, in order: pages kept
    // built for a return that never comes would only hold memory.
    report.PreviewOptions().PagesInCache = 2;
    // A script that never ends must not hold a server's run for ever; no
    // one is there to press Cancel.
    const int seconds = commandLine.scriptTimeLimit >= 0 ? commandLine.scriptTimeLimit : kDefaultScriptTimeLimit;
    report.ScriptBudget().TimeLimit = std::chrono::seconds(seconds);

    bool exported = false;
    if (!commandLine.openFile.isEmpty()) {
        LoadPreparedReport(report, commandLine.openFile);
    } else if (exportsBesideEngine(commandLine)) {
        TfrxCustomExportFilter* filter = setUpExport(commandLine);
        if (!filter)
            return 1;
        const TfrxReport::ExportRun run = report.PrepareAndExport(filter);
        if (!run.Prepared)
            return preparationFailed(report);
        if (!run.Exported) {
            exportFailed(commandLine);
            return 1;
        }
        exported = true;
    } else if (!report.PrepareReport()) {
        return preparationFailed(report);
    }
    if (!commandLine.saveFile.isEmpty()) {
        try {
            report.PreviewPages()->SaveToFile(commandLine.saveFile);
        } catch (const Exception& error) {
            // The store's own message names the stream, not the file.
            if (!error.message().contains(commandLine.saveFile)) {
                printError(QStringLiteral("cannot save \"%1\": %2").arg(commandLine.saveFile, error.message()));
                return 1;
            }
            throw;
        }
    }
    if (!commandLine.exportFormat.isEmpty() && !exported && !exportTo(report, commandLine))
        return 1;
    if (commandLine.mail && !mailTo(report, commandLine))
        return 1;
    if (commandLine.print
        && !PrintPreparedReport(report, commandLine.printer, commandLine.copies, commandLine.pages)) {
        printError(QStringLiteral("printing failed"));
        return 1;
    }
    return 0;
}
