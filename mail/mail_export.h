// The e-mail export: it writes no file of its own but runs another filter
// (or saves the prepared report) into a temporary file and sends that file
// as an attachment, through its own SMTP client or through the desktop's
// mail client.
#pragma once

#include "mail/smtp_client.h"
#include "report/custom_export_filter.h"

#include <QString>
#include <QStringList>

#include <functional>

// Replaces or precedes the built-in sending: an empty result means the
// handler has sent the message; any other text lets the built-in sending run.
using TfrxOnSendMailEvent = std::function<QString(
    const QString& server, int port, const QString& user, const QString& password, const QString& from,
    const QString& to, const QString& subject, const QString& company, const QString& text,
    const QStringList& fileNames, int timeout, bool confurmReading)>;

class TfrxMailExport : public TfrxCustomExportFilter {
    VANTOR_PERSISTENT(TfrxMailExport)
public:
    explicit TfrxMailExport(TfrxComponent* owner = nullptr, bool unregistered = false);
    ~TfrxMailExport() override;

    // Recipients separated by ",".
    QString Address;
    QString Subject;
    QStringList Lines;
    // Lets the attached format's own setup dialog appear.
    bool ShowExportDialog = true;
    QString FromMail;
    QString FromName;
    QString FromCompany;
    QStringList Signature;
    QString SmtpHost;
    int SmtpPort = 25;
    QString Login;
    QString Password;
    SmtpSecurity SmtpSecurityMode = SmtpSecurity::None;
    // The dialog reads and writes the report's settings store.
    bool UseIniFile = true;
    QString LogFile;
    int TimeOut = 60;
    bool ConfurmReading = false;
    TfrxOnSendMailEvent OnSendMail;
    bool UseMAPI = false;

    // The filter whose file is attached; none attaches the prepared report.
    // Not owned.
    TfrxCustomExportFilter* AttachedFilter = nullptr;

    QString ExportDescription() const override;
    // Does the whole job (nested export, sending, clean-up) and returns
    // false, so the pass asks nothing more of this filter. A send that
    // fails raises its error text, which the pass reports.
    bool StartExport() override;
    void ExportComponent(TfrxComponent*) override {}

    // The sending step: the error text, empty on success.
    QString SendMail(const QString& server, int port, const QString& user, const QString& password,
                     const QString& from, const QString& to, const QString& subject, const QString& company,
                     const QString& text, const QStringList& fileNames, int timeout, bool confurmReading);

    // Whether the last pass handed the message over (the server accepted
    // it, the mail client took it, or OnSendMail sent it).
    bool Sent() const { return sent_; }
    // Why the last pass sent nothing; empty after a cancel.
    const QString& LastError() const { return lastError_; }

private:
    QString attachmentName() const;
    [[noreturn]] void fail(const QString& error);

    bool sent_ = false;
    QString lastError_;
};

// The formats the mail dialog and the command line offer for the attachment,
// in registry order: every registered filter but the mail export itself and
// the export of dot-matrix reports, then nullptr for the prepared report.
std::vector<TfrxCustomExportFilter*> MailAttachmentFormats();

// Installs the mail export in the program's export menu, at its place in the
// order; call before RegisterExportFilters.
void RegisterMailExport();
