/*
 * Sends a report by mail as an export filter. StartExport first makes the attachment: it runs the
 * attached filter as a nested export pass, or, with no filter, saves the prepared pages as an
 * ".fp3" file. For a desktop mail client (UseMAPI) it moves the files into a hand-off folder, then
 * calls SendMail. SendMail tries the OnSendMail hook first, then MAPI or the SMTP client.
 * MadeFiles and SavedFilterState remove the made files and restore the filter's settings on every
 * way out, throws included. StartExport returns false even after a send; sent_ and lastError_ hold
 * the outcome.
 */
#include "mail/mail_export.h"

#include "core/exception.h"
#include "mail/handoff_folder.h"
#include "export/export_filters.h"
#include "mail/mapi_control.h"
#include "mail/mime_message.h"
#include "platform/temp_file.h"
#include "report/custom_preview_pages.h"
#include "report/registries.h"
#include "report/report.h"
#include "resources/resources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A list's text: every line followed by CR LF.
QString textOf(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

// A display name made safe as the name of a file in the hand-off folder.
QString fileNameFrom(QString name)
{
    // Only the slash and NUL are replaced, the two characters a POSIX file name cannot hold. An
    // empty name, "." and ".." would name the folder or its parent, so they become "attachment".
    name.replace(u'/', u'_');
    name.replace(QChar(0), u'_');
    if (name.isEmpty() || name == u'.' || name == QStringLiteral(".."))
        name = QStringLiteral("attachment");
    return name;
}

// The files of one send, removed on every path out of it.
struct MadeFiles {
    // After a successful move into the hand-off folder, the old path no longer exists and its
    // removal does nothing.
    QStringList paths;
    ~MadeFiles()
    {
        for (const QString& path : paths)
            QFile::remove(path);
    }
};

// What a nested pass changes on the attached filter, put back on every path.
struct SavedFilterState {
    TfrxCustomExportFilter& filter;
    QString fileName;
    bool subordinate;
    bool showDialog;
    bool showProgress;
    QStringList outputFiles;

    // Copies every field StartExport changes on the filter. The destructor at the end of the
    // filter branch writes them back, also when fail throws.
    explicit SavedFilterState(TfrxCustomExportFilter& f)
        : filter(f), fileName(f.FileName), subordinate(f.Subordinate), showDialog(f.ShowDialog),
          showProgress(f.ShowProgress), outputFiles(f.OutputFiles)
    {
    }
    ~SavedFilterState()
    {
        filter.FileName = fileName;
        filter.Subordinate = subordinate;
        filter.ShowDialog = showDialog;
        filter.ShowProgress = showProgress;
        filter.OutputFiles = outputFiles;
    }
};

const EnumInfo& securityEnum()
{
    // The index of each name is the stored value of SmtpSecurityMode; index 0, smtpNone, is the
    // default.
    static const EnumInfo e{QStringLiteral("TfrxSmtpSecurity"),
                            {QStringLiteral("smtpNone"), QStringLiteral("smtpStartTls"), QStringLiteral("smtpTls")}};
    return e;
}

} // namespace

TfrxMailExport::TfrxMailExport(TfrxComponent* owner, bool unregistered) : TfrxCustomExportFilter(owner, unregistered)
{
}

TfrxMailExport::~TfrxMailExport() = default;

QString TfrxMailExport::ExportDescription() const
{
    return Resources().Get(QStringLiteral("EmailExport"));
}

QString TfrxMailExport::attachmentName() const
{
    // Backslashes become slashes first, so a Windows-style path such as "C:\out\r.pdf" gives
    // "r.pdf" on any platform.
    if (AttachedFilter && !AttachedFilter->FileName.isEmpty())
        return QFileInfo(QString(AttachedFilter->FileName).replace(u'\\', u'/')).fileName();
    // Without a file name, the report's name is used, or else its file's base name, plus the
    // filter's extension; the no-filter case adds ".fp3" in StartExport.
    QString name = Report ? Report->ReportOptions().Name : QString();
    if (name.isEmpty() && Report)
        name = QFileInfo(QString(Report->FileName).replace(u'\\', u'/')).completeBaseName();
    if (AttachedFilter)
        name += AttachedFilter->FileExtension;
    return name;
}

void TfrxMailExport::fail(const QString& error)
{
    // Kept before the throw so that it can still be read after the pass has failed.
    lastError_ = error;
    // Through the pass, which reports it by the report's error rule and
    // ends as a failed export: the preview then announces no finished export.
    throw Exception(error);
}

bool TfrxMailExport::StartExport()
{
    sent_ = false;
    lastError_.clear();
    if (!Report)
        return false;
    QString name = attachmentName();
    MadeFiles made;
    QStringList files;
    // Local copies, because the prepared-pages branch overrides both for this send only.
    int timeout = TimeOut;
    bool confirm = ConfurmReading;

    if (AttachedFilter) {
        TfrxCustomExportFilter& filter = *AttachedFilter;
        SavedFilterState saved(filter);
        filter.Subordinate = true;
        filter.ShowDialog = ShowDialog && ShowExportDialog;
        filter.ShowProgress = ShowProgress;
        // Cleared so that, after the pass, OutputFiles lists only the files of this pass.
        filter.OutputFiles.clear();
        const bool done = Report->Export(&filter);
        // Taken before the done check, so the files of a cancelled or failed pass are removed as
        // well.
        made.paths = filter.OutputFiles;
        // A filter that lists no files but wrote its FileName counts as having made that one file.
        if (made.paths.isEmpty() && !filter.FileName.isEmpty() && QFileInfo(filter.FileName).isFile())
            made.paths += filter.FileName;
        // A cancelled or failed pass sends nothing; the pass has reported
        // its own failure.
        if (!done)
            return false;
        if (made.paths.isEmpty())
            fail(QStringLiteral("The attachment was not written (the %1 produced no file)").arg(filter.ExportDescription()));
        for (const QString& path : made.paths)
            if (!QFileInfo(path).isFile())
                fail(QStringLiteral("The attachment \"%1\" was not written").arg(path));
        // One file goes under the attachment name; several keep their own.
        files = made.paths;
        // The entry form "path=name", e.g. "/tmp/x.pdf=Report.pdf", is split again by
        // ParseAttachmentEntry.
        if (files.size() == 1)
            files[0] += u'=' + name;
    } else {
        name += QStringLiteral(".fp3");
        const QString path = createTempFile(QString());
        made.paths += path;
        TfrxCustomPreviewPages* pages = Report->PreviewPages();
        // The temporary path is already in made, so it is removed when this throws.
        if (!pages)
            throw Exception(QStringLiteral("No prepared report to attach"));
        pages->SaveToFile(path);
        files += path + u'=' + name;
        // This case always uses a 60-second timeout and passes false for confirm, whatever TimeOut
        // and ConfurmReading say.
        timeout = 60;
        confirm = false;
    }

    if (UseMAPI) {
        // The mail client reads the files after the hand-off: they move to
        // a folder of their own that outlives this run, each under the name
        // the recipient sees.
        const QString folder = NewHandOffFolder();
        // Each entry is rewritten to the bare target path; the file's own name is now the name the
        // recipient sees.
        for (QString& entry : files) {
            const MailAttachment attachment = ParseAttachmentEntry(entry);
            const QString& path = attachment.path;
            const QString target = QDir(folder).filePath(fileNameFrom(attachment.displayName));
            // Copy is tried when rename fails, e.g. across file systems; MadeFiles removes the
            // original afterwards. Neither call overwrites, so a second attachment with the same
            // display name makes both calls fail, and the send throws.
            if (!QFile::rename(path, target) && !QFile::copy(path, target))
                throw Exception(QStringLiteral("Cannot keep the attachment in \"%1\"").arg(folder));
            entry = target;
        }
    }

    // The body is the Lines and then the Signature, each line ended by CR LF.
    const QString error = SendMail(SmtpHost, SmtpPort, Login, Password, FromMail, Address, Subject, FromCompany,
                                   textOf(Lines) + textOf(Signature), files, timeout, confirm);
    if (!error.isEmpty())
        fail(error);
    sent_ = true;
    return false;
}

QString TfrxMailExport::SendMail(const QString& server, int port, const QString& user, const QString& password,
                                 const QString& from, const QString& to, const QString& subject, const QString& company,
                                 const QString& text, const QStringList& fileNames, int timeout, bool confurmReading)
{
    // An empty result from the hook means sent. A non-empty one falls through to the built-in
    // ways, and the hook's message is not returned.
    if (OnSendMail) {
        const QString error = OnSendMail(server, port, user, password, from, to, subject, company, text, fileNames,
                                         timeout, confurmReading);
        if (error.isEmpty())
            return error;
    }
    // Replaces the two-character text backslash-n, not a real newline, with CR LF.
    const QString body = QString(text).replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
    if (UseMAPI) {
        TMapiControl mapi;
        mapi.FromName = from;
        // Split on commas without trimming or dropping blanks, unlike SplitRecipients.
        mapi.Recipients = to.split(u',');
        mapi.Subject = subject;
        mapi.Body = body;
        mapi.AttachedFiles = fileNames;
        mapi.ShowDialog = false;
        QString error;
        mapi.Send(user, password, error);
        return error;
    }
    TfrxSMTPClient client;
    client.Host = server;
    client.Port = port;
    client.User = user;
    client.Password = password;
    client.Security = SmtpSecurityMode;
    client.MailFrom = from;
    client.MailTo = to;
    client.MailSubject = subject;
    client.Organization = company;
    client.MailText = body;
    client.MailFiles = fileNames;
    client.ShowProgress = ShowProgress;
    client.TimeOut = timeout;
    client.ConfirmReading = ConfurmReading;
    client.LogFile = LogFile;
    client.SetActive(true);
    // The client's errors joined by CR LF; an empty list gives the empty string that means sent.
    return client.Errors().join(QStringLiteral("\r\n"));
}

std::vector<TfrxCustomExportFilter*> MailAttachmentFormats()
{
    std::vector<TfrxCustomExportFilter*> formats;
    for (int i = 0; i < frxExportFilters().Count(); ++i) {
        TfrxCustomExportFilter* filter = frxExportFilters().Items(i);
        // Compared by class name, ignoring case.
        const QString className = filter->ClassName();
        // The printer text (prn) is a file like any other and is offered;
        // the export of dot-matrix reports is not, nor the mail itself.
        if (className.compare(QStringLiteral("TfrxDotMatrixExport"), Qt::CaseInsensitive) != 0
            && className.compare(QStringLiteral("TfrxMailExport"), Qt::CaseInsensitive) != 0)
            formats.push_back(filter);
    }
    // The list ends with a null entry; a null AttachedFilter is the case StartExport sends as the
    // ".fp3" prepared report.
    formats.push_back(nullptr);
    return formats;
}

const ClassInfo& TfrxMailExport::staticClassInfo()
{
    using T = TfrxMailExport;
    // Built once, on the first call, by the immediately called lambda.
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TfrxMailExport"), &TfrxCustomExportFilter::staticClassInfo(),
                    [](Persistent* owner) { return new TfrxMailExport(ClassCast<TfrxComponent>(owner)); });
        PropertyBuilder<T> b(i);
        b.text("Address", &T::Address, &T::Address);
        b.text("Subject", &T::Subject, &T::Subject);
        b.lines("Lines", &T::Lines, &T::Lines);
        // The last arguments are the defaults, e.g. port 25, timeout 60 and security 0.
        b.boolean("ShowExportDialog", &T::ShowExportDialog, &T::ShowExportDialog, true);
        b.text("FromMail", &T::FromMail, &T::FromMail);
        b.text("FromName", &T::FromName, &T::FromName);
        b.text("FromCompany", &T::FromCompany, &T::FromCompany);
        b.lines("Signature", &T::Signature, &T::Signature);
        b.text("SmtpHost", &T::SmtpHost, &T::SmtpHost);
        b.integer("SmtpPort", &T::SmtpPort, &T::SmtpPort, 25);
        b.text("Login", &T::Login, &T::Login);
        b.text("Password", &T::Password, &T::Password);
        b.enumeration("SmtpSecurity", securityEnum(), &T::SmtpSecurityMode, &T::SmtpSecurityMode, 0);
        b.boolean("UseIniFile", &T::UseIniFile, &T::UseIniFile, true);
        b.text("LogFile", &T::LogFile, &T::LogFile);
        b.integer("TimeOut", &T::TimeOut, &T::TimeOut, 60);
        b.boolean("ConfurmReading", &T::ConfurmReading, &T::ConfurmReading, false);
        b.boolean("UseMAPI", &T::UseMAPI, &T::UseMAPI, false);
        return i;
    }();
    return info;
}

void RegisterMailExport()
{
    // Registers a maker that builds a new, ownerless mail export on each call.
    SetMailExportMaker([] { return std::make_unique<TfrxMailExport>(); });
}
