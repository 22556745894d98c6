/*
 * Keeps the mail export's settings in a store under three sections: one for the account
 * properties, and one each for recent addresses and recent subjects. ReadMailAccount fills a
 * StoredMailAccount only when the properties section exists. WriteMailAccount first restricts the
 * settings file to its owner, then writes each field as text, with the login and password
 * base64-encoded over UTF-8. WriteMailHistory writes the address and subject as keys with empty
 * values, and the recent lists read those sections back.
 */
#include "mail/mail_settings.h"

#include "mail/mail_export.h"
#include "platform/settings_store.h"
#include "report/report.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kProperties = QStringLiteral("EmailExport.Properties");
const QString kAddresses = QStringLiteral("EmailExport.RecentAddresses");
const QString kSubjects = QStringLiteral("EmailExport.RecentSubjects");

// Base64 of the UTF-8 bytes, so any Unicode text fits a Latin-1 value. For example, "ü" is the
// bytes C3 BC, which become "w7w=".
QString encoded(const QString& text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

// Undoes encoded. An empty stored value gives an empty text.
QString decoded(const QString& text)
{
    return QString::fromUtf8(QByteArray::fromBase64(text.toLatin1()));
}

// The settings file is made (or kept) readable by its owner only before a
// password goes into it; the store rewrites it in place of the old one and
// keeps the old one's permissions.
void keepPrivate(const SettingsStore& store)
{
    // A missing file is created empty first, so its permissions are set before the first write
    // puts a password into it.
    QFile file(store.FileName());
    if (!file.exists()) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        file.open(QIODevice::WriteOnly);
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

std::unique_ptr<SettingsStore> MailSettingsStore(const TfrxMailExport& filter)
{
    if (filter.Report)
        return filter.Report->GetIniFile();
    // Either branch hands the caller a store it owns through the unique_ptr.
    return std::make_unique<SettingsStore>(QStringLiteral("\\Software\\Dudu Reduduz"));
}

bool ReadMailAccount(const SettingsStore& store, StoredMailAccount& account)
{
    if (!store.SectionExists(kProperties))
        return false;
    account.FromName = store.ReadString(kProperties, QStringLiteral("FromName"), QString());
    account.FromAddress = store.ReadString(kProperties, QStringLiteral("FromAddress"), QString());
    account.Organization = store.ReadString(kProperties, QStringLiteral("Organization"), QString());
    const QString signature = store.ReadString(kProperties, QStringLiteral("Signature"), QString());
    // Signature lines are joined with CR LF when written. An empty value gives no lines, where
    // split would give one empty line.
    account.Signature = signature.isEmpty() ? QStringList() : signature.split(QStringLiteral("\r\n"));
    account.SmtpHost = store.ReadString(kProperties, QStringLiteral("SmtpHost"), QString());
    account.SmtpPort = store.ReadInteger(kProperties, QStringLiteral("SmtpPort"), 25);
    // A missing or unknown name makes SmtpSecurityFromName return false and leaves
    // account.Security as the caller set it.
    SmtpSecurityFromName(store.ReadString(kProperties, QStringLiteral("SmtpSecurity"), QString()), account.Security);
    account.Login = decoded(store.ReadString(kProperties, QStringLiteral("Login"), QString()));
    account.Password = decoded(store.ReadString(kProperties, QStringLiteral("Password"), QString()));
    account.Timeout = store.ReadInteger(kProperties, QStringLiteral("Timeout"), 60);
    // WriteMailHistory writes this value; WriteMailAccount does not.
    account.LastUsedExport = store.ReadInteger(kProperties, QStringLiteral("LastUsedExport"), 0);
    return true;
}

void WriteMailAccount(SettingsStore& store, const StoredMailAccount& account)
{
    // Runs before any write, because the password is among the values written.
    keepPrivate(store);
    store.WriteString(kProperties, QStringLiteral("FromName"), account.FromName);
    store.WriteString(kProperties, QStringLiteral("FromAddress"), account.FromAddress);
    store.WriteString(kProperties, QStringLiteral("Organization"), account.Organization);
    store.WriteString(kProperties, QStringLiteral("Signature"), account.Signature.join(QStringLiteral("\r\n")));
    store.WriteString(kProperties, QStringLiteral("SmtpHost"), account.SmtpHost);
    store.WriteString(kProperties, QStringLiteral("SmtpPort"), QString::number(account.SmtpPort));
    store.WriteString(kProperties, QStringLiteral("SmtpSecurity"), SmtpSecurityName(account.Security));
    store.WriteString(kProperties, QStringLiteral("Login"), encoded(account.Login));
    store.WriteString(kProperties, QStringLiteral("Password"), encoded(account.Password));
    store.WriteString(kProperties, QStringLiteral("Timeout"), QString::number(account.Timeout));
}

void WriteMailHistory(SettingsStore& store, int lastUsedExport, const QString& address, const QString& subject)
{
    store.WriteInteger(kProperties, QStringLiteral("LastUsedExport"), lastUsedExport);
    store.WriteString(kAddresses, address, QString());
    store.WriteString(kSubjects, subject, QString());
}

QStringList RecentMailAddresses(const SettingsStore& store)
{
    return store.ReadSection(kAddresses);
}

QStringList RecentMailSubjects(const SettingsStore& store)
{
    return store.ReadSection(kSubjects);
}

QString SmtpSecurityName(SmtpSecurity security)
{
    switch (security) {
    case SmtpSecurity::None: return QStringLiteral("none");
    case SmtpSecurity::StartTls: return QStringLiteral("starttls");
    case SmtpSecurity::Tls: return QStringLiteral("tls");
    }
    // Reached only for a value outside the three listed cases.
    return QStringLiteral("none");
}

bool SmtpSecurityFromName(const QString& name, SmtpSecurity& security)
{
    // The comparison ignores case, so "STARTTLS" gives StartTls. Each name is checked in turn, and
    // the first match wins.
    for (SmtpSecurity s : {SmtpSecurity::None, SmtpSecurity::StartTls, SmtpSecurity::Tls})
        if (name.compare(SmtpSecurityName(s), Qt::CaseInsensitive) == 0) {
            security = s;
            return true;
        }
    return false;
}
