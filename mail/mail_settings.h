// What the mail export keeps in the settings store between runs: the
// account (sender, server, login), the signature, the last attachment
// format, and every address and subject ever sent. The password is stored
// base64-encoded, which hides it from a glance but from nobody else, so the
// file is made readable by its owner only before a password is written.
#pragma once

#include "mail/smtp_client.h"

#include <QString>
#include <QStringList>

#include <memory>

class SettingsStore;
class TfrxMailExport;

struct StoredMailAccount {
    QString FromName;
    QString FromAddress;
    QString Organization;
    QStringList Signature;
    QString SmtpHost;
    int SmtpPort = 25;
    SmtpSecurity Security = SmtpSecurity::None;
    QString Login;
    QString Password;
    int Timeout = 60;
    // The index of the chosen entry of the dialog's format list.
    int LastUsedExport = 0;
};

// The store of the filter's report (its IniFile), or the program's own
// when the filter has no report.
std::unique_ptr<SettingsStore> MailSettingsStore(const TfrxMailExport& filter);

// False (and the account untouched) when the store has no mail settings.
bool ReadMailAccount(const SettingsStore& store, StoredMailAccount& account);
// The account, signature and time-out ("remember settings").
void WriteMailAccount(SettingsStore& store, const StoredMailAccount& account);
// After every send from the dialog: the chosen format, and the address and
// subject among the recent ones.
void WriteMailHistory(SettingsStore& store, int lastUsedExport, const QString& address, const QString& subject);
QStringList RecentMailAddresses(const SettingsStore& store);
QStringList RecentMailSubjects(const SettingsStore& store);

// "none", "starttls", "tls" and back; false for another text.
QString SmtpSecurityName(SmtpSecurity security);
bool SmtpSecurityFromName(const QString& name, SmtpSecurity& security);
