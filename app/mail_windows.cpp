/*
 * Connects the mail export filter to its setup dialog and to an SMTP progress window in the
 * windowed run. MailDialogValues fills the dialog from the settings store when the filter uses one
 * and an account is stored there, and otherwise from the filter's own fields.
 * ApplyMailDialogValues copies the dialog back into the filter, writes the account and history to
 * the store, and picks the attachment by index. RegisterMailWindows installs the dialog and the
 * progress callbacks.
 */
#include "app/mail_windows.h"

#include "mail/handoff_folder.h"
#include "mail/mail_export.h"
#include "mail/mail_settings.h"
#include "platform/settings_store.h"
#include "preview/mail_export_dialog.h"
#include "preview/progress.h"
#include "resources/resources.h"

#include <QApplication>
#include <QProgressBar>

#include <memory>

namespace {

// No attached filter shows the first entry, not the prepared report.
int formatIndexOf(const TfrxCustomExportFilter* filter)
{
    // A filter that is absent from the attachment list also falls through to index 0 below.
    if (!filter)
        return 0;
    const std::vector<TfrxCustomExportFilter*> formats = MailAttachmentFormats();
    for (size_t i = 0; i < formats.size(); ++i)
        if (formats[i] == filter)
            return int(i);
    return 0;
}

// An empty or unreadable number field keeps what the filter had.
int numberOr(const QString& text, int fallback)
{
    // For example "587" gives 587, while "", "abc", "0" or "-5" give the fallback.
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

// The sender's account as the filter holds it.
StoredMailAccount accountOf(const TfrxMailExport& filter)
{
    // Fields not copied here, such as LastUsedExport, keep the record's initial values.
    StoredMailAccount account;
    account.FromName = filter.FromName;
    account.FromAddress = filter.FromMail;
    account.Organization = filter.FromCompany;
    account.Signature = filter.Signature;
    account.SmtpHost = filter.SmtpHost;
    account.SmtpPort = filter.SmtpPort;
    account.Security = filter.SmtpSecurityMode;
    account.Login = filter.Login;
    account.Password = filter.Password;
    account.Timeout = filter.TimeOut;
    return account;
}

} // namespace

TfrxMailExportDialogValues MailDialogValues(const TfrxMailExport& filter)
{
    TfrxMailExportDialogValues v;
    v.Address = filter.Address;
    v.Subject = filter.Subject;
    v.Lines = filter.Lines;
    v.ConfirmReading = filter.ConfurmReading;
    // A null entry in the list is shown with the resource text instead of an export description.
    for (TfrxCustomExportFilter* format : MailAttachmentFormats())
        v.Formats += format ? format->ExportDescription() : Resources().Get(QStringLiteral("ReduduzReportFile"));
    // A subordinate filter hides the attachment choice.
    v.ShowAttachment = !filter.Subordinate;
    v.ShowExportDialog = filter.ShowExportDialog;
    v.UseMAPI = filter.UseMAPI;
    v.ShowRemember = filter.UseIniFile;

    StoredMailAccount account;
    std::unique_ptr<SettingsStore> store;
    // The store exists only for a filter with UseIniFile; without it the account is always taken
    // from the filter.
    if (filter.UseIniFile) {
        store = MailSettingsStore(filter);
        v.RecentAddresses = RecentMailAddresses(*store);
        v.RecentSubjects = RecentMailSubjects(*store);
    }
    // A stored account wins over the filter's fields, and the format index then comes from the
    // store rather than from the filter's attached filter.
    if (store && ReadMailAccount(*store, account)) {
        v.FormatIndex = account.LastUsedExport;
    } else {
        account = accountOf(filter);
        v.FormatIndex = formatIndexOf(filter.AttachedFilter);
    }
    v.FromName = account.FromName;
    v.FromAddress = account.FromAddress;
    v.Organization = account.Organization;
    v.Signature = account.Signature;
    v.Host = account.SmtpHost;
    v.Port = QString::number(account.SmtpPort);
    v.Security = int(account.Security);
    v.Login = account.Login;
    v.Password = account.Password;
    v.Timeout = QString::number(account.Timeout);
    return v;
}

void ApplyMailDialogValues(TfrxMailExport& filter, const TfrxMailExportDialogValues& v)
{
    filter.Address = v.Address;
    filter.FromName = v.FromName;
    filter.FromMail = v.FromAddress;
    filter.FromCompany = v.Organization;
    filter.Signature = v.Signature;
    filter.SmtpHost = v.Host;
    // An unusable port or timeout text keeps the filter's current value rather than storing zero.
    filter.SmtpPort = numberOr(v.Port, filter.SmtpPort);
    filter.SmtpSecurityMode = SmtpSecurity(v.Security);
    filter.Login = v.Login;
    filter.Password = v.Password;
    filter.Subject = v.Subject;
    filter.Lines = v.Lines;
    filter.TimeOut = numberOr(v.Timeout, filter.TimeOut);
    filter.ConfurmReading = v.ConfirmReading;
    filter.UseMAPI = v.UseMAPI;

    // This must come after the copies above, because accountOf reads the filter's new values. The
    // account is written only when Remember is set, while the history is written on every accepted
    // dialog.
    if (filter.UseIniFile) {
        std::unique_ptr<SettingsStore> store = MailSettingsStore(filter);
        if (v.Remember) {
            WriteMailAccount(*store, accountOf(filter));
        }
        WriteMailHistory(*store, v.FormatIndex, v.Address, v.Subject);
    }

    filter.ShowExportDialog = v.ShowExportDialog;
    const std::vector<TfrxCustomExportFilter*> formats = MailAttachmentFormats();
    // An index outside the list, for example -1, leaves the filter with no attached filter.
    filter.AttachedFilter = v.FormatIndex >= 0 && v.FormatIndex < int(formats.size()) ? formats[v.FormatIndex] : nullptr;
}

void RegisterMailWindows()
{
    // Attachments the desktop mail client had long enough.
    ClearOldHandOffs();

    SetExportDialog(QStringLiteral("TfrxMailExport"), [](TfrxCustomExportFilter& filter) {
        auto& mail = static_cast<TfrxMailExport&>(filter);
        TfrxMailExportDialog dialog(MailDialogValues(mail), QApplication::activeWindow());
        // Returns 2 on cancel with the filter untouched, and 1 after the dialog's values were
        // applied.
        if (dialog.exec() != QDialog::Accepted)
            return 2;
        ApplyMailDialogValues(mail, dialog.Values());
        return 1;
    });

    // One progress window at a time: a send runs to its end before another.
    static std::unique_ptr<TfrxProgress> progress;
    // The three lambdas capture nothing and share the static progress pointer; start replaces any
    // earlier window.
    SmtpProgressWindow window;
    window.start = [](const QString& text, int steps) {
        progress = std::make_unique<TfrxProgress>(QApplication::activeWindow());
        progress->Execute(steps, text, true, true);
    };
    // Returns true when no window is open. Otherwise it returns false once the window reports
    // Terminated. At the maximum the bar goes back to 0, so it keeps moving however many steps
    // come.
    window.step = [] {
        if (!progress)
            return true;
        // The bar goes round while the server takes its time.
        if (progress->Bar()->value() >= progress->Bar()->maximum())
            progress->SetPosition(0);
        else
            progress->Tick();
        return !progress->Terminated();
    };
    window.stop = [] { progress.reset(); };
    SetSmtpProgressWindow(std::move(window));
}
