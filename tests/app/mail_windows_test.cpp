// What the e-mail dialog starts with and what its OK keeps: the filter's
// properties, the settings store, the attachment format.
#include "app/mail_windows.h"
#include "export/pdf/pdf_export.h"
#include "mail/mail_export.h"
#include "platform/settings_store.h"
#include "preview/mail_export_dialog.h"
#include "report/report.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// dir is declared first, so it outlives the report and filters that point at its settings.ini. The
// mail filter is tied to the report whose IniFile serves as the settings store.
struct MailDialogFixture {
    QTemporaryDir dir;
    TfrxReport report;
    TfrxPDFExport pdf;
    TfrxMailExport mail{nullptr, true};

    MailDialogFixture()
    {
        report.IniFile = dir.filePath(QStringLiteral("settings.ini"));
        mail.Report = &report;
    }
    // Returns the store's raw bytes, or an empty array when the file was never written.
    QByteArray file() const
    {
        QFile f(report.IniFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// Gives the filter's position in the attachment-format list. std::find yields end() when the
// filter is absent, so the result is then the list's size.
int indexOf(TfrxCustomExportFilter* filter)
{
    const auto formats = MailAttachmentFormats();
    return int(std::find(formats.begin(), formats.end(), filter) - formats.begin());
}

} // namespace

TEST(MailWindows, WithoutStoredSettingsTheFilterFillsTheDialog)
{
    MailDialogFixture f;
    f.mail.SmtpHost = QStringLiteral("mail.example.org");
    f.mail.SmtpPort = 587;
    f.mail.Address = QStringLiteral("chief@example.org");
    f.mail.AttachedFilter = &f.pdf;
    // With no stored settings, the dialog values come from the filter's own properties.
    TfrxMailExportDialogValues v = MailDialogValues(f.mail);
    EXPECT_EQ(v.Host, QStringLiteral("mail.example.org"));
    EXPECT_EQ(v.Port, QStringLiteral("587"));
    EXPECT_EQ(v.Address, QStringLiteral("chief@example.org"));
    EXPECT_EQ(v.FormatIndex, indexOf(&f.pdf));
    EXPECT_EQ(v.Formats.last(), QStringLiteral("Reduduz Report файл"));
    // With no attached filter, the first entry, not the prepared report.
    f.mail.AttachedFilter = nullptr;
    EXPECT_EQ(MailDialogValues(f.mail).FormatIndex, 0);
}

TEST(MailWindows, RememberedSettingsComeBackAndThePasswordIsKeptPrivate)
{
    MailDialogFixture f;
    TfrxMailExportDialogValues v = MailDialogValues(f.mail);
    v.Address = QStringLiteral("chief@example.org");
    v.Subject = QStringLiteral("Протокол / итог");
    v.FromAddress = QStringLiteral("lab@example.org");
    v.Host = QStringLiteral("mail.example.org");
    v.Port = QStringLiteral("465");
    // Security index 2 must map to SmtpSecurity::Tls, as checked below.
    v.Security = 2;
    v.Login = QStringLiteral("operator");
    v.Password = QStringLiteral("секретный пароль");
    v.Timeout = QString();
    v.Signature = {QStringLiteral("--"), QStringLiteral("Лаборатория")};
    v.FormatIndex = indexOf(nullptr);
    v.Remember = true;
    // With Remember set, ApplyMailDialogValues both updates the filter and writes the store at
    // report.IniFile.
    ApplyMailDialogValues(f.mail, v);

    EXPECT_EQ(f.mail.SmtpPort, 465);
    EXPECT_EQ(f.mail.SmtpSecurityMode, SmtpSecurity::Tls);
    EXPECT_EQ(f.mail.TimeOut, 60) << "an empty time-out keeps the one the filter had";
    EXPECT_EQ(f.mail.AttachedFilter, nullptr);
    // The store must not be readable by group or others, since it holds the password.
    EXPECT_EQ(QFile(f.report.IniFile).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    EXPECT_FALSE(f.file().contains(QStringLiteral("секретный пароль").toUtf8()));
    EXPECT_FALSE(f.file().contains("\\x441\\x435\\x43a")) << "not even escaped";

    // A second filter reads it all back from the store.
    TfrxMailExport other(nullptr, true);
    // The second filter has none of these properties set, so everything it shows must come from
    // the store.
    other.Report = &f.report;
    const TfrxMailExportDialogValues back = MailDialogValues(other);
    EXPECT_EQ(back.Password, v.Password);
    EXPECT_EQ(back.Login, v.Login);
    EXPECT_EQ(back.Port, QStringLiteral("465"));
    EXPECT_EQ(back.Security, 2);
    EXPECT_EQ(back.Signature, v.Signature);
    EXPECT_EQ(back.FormatIndex, indexOf(nullptr));
    EXPECT_EQ(back.RecentAddresses, QStringList{QStringLiteral("chief@example.org")});
    EXPECT_EQ(back.RecentSubjects, QStringList{QStringLiteral("Протокол / итог")});
}

TEST(MailWindows, WithoutTheStoreNothingIsReadOrWritten)
{
    MailDialogFixture f;
    // With UseIniFile off, the Remember box is not offered. Even with Remember set, the file is
    // never created, while the filter still takes the values.
    f.mail.UseIniFile = false;
    TfrxMailExportDialogValues v = MailDialogValues(f.mail);
    EXPECT_FALSE(v.ShowRemember);
    v.Address = QStringLiteral("chief@example.org");
    v.Remember = true;
    ApplyMailDialogValues(f.mail, v);
    EXPECT_FALSE(QFile::exists(f.report.IniFile));
    EXPECT_EQ(f.mail.Address, QStringLiteral("chief@example.org"));
}
