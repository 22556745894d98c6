#include "app/headless_run.h"

#include "app/command_line.h"
#include "core/exception.h"
#include "core/xml/xml_exception.h"
#include "export/export_formats.h"
#include "export/image/image_export.h"
#include "mail/mail_export.h"
#include "mail/mail_settings.h"
#include "platform/settings_store.h"
#include "printing/printing_services.h"
#include "report/custom_export_filter.h"
#include "report/custom_preview_pages.h"
#include "report/report.h"

#include <cstdio>

namespace {

void printError(const QString& message)
{
    std::fprintf(stderr, "vantor-protocol: %s\n", message.toLocal8Bit().constData());
}

bool exportTo(TfrxReport& report, const CommandLine& commandLine)
{
    const QString& format = commandLine.exportFormat;
    const QString& fileName = commandLine.outputFile;
    TfrxCustomExportFilter* filter = FindExportFilter(format);
    if (!filter) {
        printError(QStringLiteral("unknown export format \"%1\"; this program exports %2")
                       .arg(format, ExportFormatNames().join(QStringLiteral(", "))));
        return false;
    }
    if (auto* picture = ClassCast<TfrxCustomImageExport>(filter); picture && commandLine.dpi > 0)
        picture->Resolution = commandLine.dpi;
    filter->ShowDialog = false;
    filter->ShowProgress = false;
    filter->OverwritePrompt = false;
    filter->FileName = fileName;
    if (!report.Export(filter)) {
        printError(QStringLiteral("export to \"%1\" failed").arg(fileName));
        return false;
    }
    return true;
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
    // Nothing here may wait for an operator: errors go to standard error.
    report.EngineOptions().NewSilentMode = simMessageBoxes;
    report.ShowProgress = false;

    if (!commandLine.openFile.isEmpty()) {
        try {
            report.PreviewPages()->LoadFromFile(commandLine.openFile, true);
        } catch (const Exception& error) {
            // The store's messages say what is wrong, not with which file.
            const QString text = DescribeError(error);
            // The store's messages say what is wrong, not always with which file.
            throw Exception(text.contains(commandLine.openFile) ? text
                                                                 : QStringLiteral("%1: %2").arg(commandLine.openFile, text));
        }
    } else if (!report.PrepareReport()) {
        // The errors of the run were shown already; a run that failed
        // without naming a reason says so itself.
        if (report.Errors.Items().isEmpty())
            printError(QStringLiteral("the report could not be prepared"));
        return 1;
    }
    if (!commandLine.saveFile.isEmpty())
        report.PreviewPages()->SaveToFile(commandLine.saveFile);
    if (!commandLine.exportFormat.isEmpty() && !exportTo(report, commandLine))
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
