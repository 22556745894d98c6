/*
 * Tests the hand-off from the mail export to the desktop mail client. RecorderSession points the
 * XDG data, config and cache folders at a temporary directory and makes a desktop entry running
 * mail_recorder.py the mailto handler. A UseMAPI export then reaches the recorder, which writes
 * what it received to record.json for the test to read. The tests also check that old hand-off
 * folders are cleared while recent ones stay, and how TMapiControl reports a refused attachment
 * and the lack of xdg-email.
 */
#include "mail/handoff_folder.h"
#include "mail/mail_export.h"
#include "mail/mapi_control.h"
#include "export/export_fixture.h"
#include "export/pdf/pdf_export.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utime.h>

namespace {

// A desktop session of the test's own: its data, configuration and cache
// folders, with the recorder of mail_recorder.py as the "mailto" handler.
class RecorderSession {
public:
    RecorderSession()
    {
        // Each variable is saved before it changes; the destructor unsets those saved as null and
        // restores the rest.
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_CURRENT_DESKTOP", "DISPLAY"})
            saved_.emplace_back(name, qgetenv(name));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("data"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("config"))));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("cache"))));
        qunsetenv("XDG_CURRENT_DESKTOP");
        // The desktop tools ask the handler only in a graphical session; the
        // recorder itself opens no window.
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            qputenv("DISPLAY", ":0");
        QDir().mkpath(dir_.filePath(QStringLiteral("data/applications")));
        QDir().mkpath(dir_.filePath(QStringLiteral("config")));
        QFile desktop(dir_.filePath(QStringLiteral("data/applications/vantor-mail-recorder.desktop")));
        desktop.open(QIODevice::WriteOnly);
        // The Exec line runs the recorder with the record path and %u, the mailto address it is
        // handed.
        desktop.write("[Desktop Entry]\nType=Application\nName=Recorder\nMimeType=x-scheme-handler/mailto;\n"
                      "Exec=/usr/bin/python3 " VANTOR_SOURCE_DIR "/tests/mail/mail_recorder.py "
                      + QFile::encodeName(Record()) + " %u\n");
        desktop.close();
        // Makes this entry the default mailto handler in the redirected config folder.
        QProcess::execute(QStringLiteral("xdg-mime"), {QStringLiteral("default"), QStringLiteral("vantor-mail-recorder.desktop"),
                                                      QStringLiteral("x-scheme-handler/mailto")});
    }
    ~RecorderSession()
    {
        for (const auto& [name, value] : saved_) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }

    QString Record() const { return dir_.filePath(QStringLiteral("record.json")); }
    // Gives an empty object when the recorder never wrote its file.
    QJsonObject Recorded() const
    {
        QFile file(Record());
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }

private:
    QTemporaryDir dir_;
    std::vector<std::pair<const char*, QByteArray>> saved_;
};

} // namespace

TEST(MailHandOff, TheMailClientGetsTheMessageAndItsAttachment)
{
    RecorderSession session;
    // A hand-off of long ago is cleared away; a recent one stays.
    const QString old = NewHandOffFolder();
    const QString recent = NewHandOffFolder();
    const QByteArray oldPath = QFile::encodeName(old);
    // Sets the first folder's access and modification times to 0, so it counts as long ago and the
    // export should clear it away.
    const utimbuf longAgo{0, 0};
    ASSERT_EQ(utime(oldPath.constData(), &longAgo), 0);

    ExportFixture f;
    f.addPages(1);
    f.report.ReportOptions().Name = QStringLiteral("Протокол 13.12.2026");
    TfrxPDFExport pdf(nullptr, true);
    pdf.ShowProgress = false;
    TfrxMailExport mail(nullptr, true);
    mail.ShowDialog = false;
    mail.ShowProgress = false;
    mail.UseMAPI = true;
    mail.AttachedFilter = &pdf;
    // A display name and a comma-separated list; the recorder is expected to see just the two
    // addresses.
    mail.Address = QStringLiteral("Начальник <chief@example.org>,second@example.org");
    // '&', '?' and '%' need escaping in a mailto address; the recorder must get the subject back
    // unchanged.
    mail.Subject = QStringLiteral("Протокол & итог? 100%");
    mail.Lines = {QStringLiteral("Строка 1\\nСтрока 2")};
    f.report.Export(&mail);
    EXPECT_TRUE(mail.Sent()) << mail.LastError().toStdString();

    const QJsonObject r = session.Recorded();
    ASSERT_FALSE(r.isEmpty()) << "the recorder did not run";
    EXPECT_EQ(r["to"].toArray().toVariantList(), (QVariantList{"chief@example.org", "second@example.org"}));
    EXPECT_EQ(r["subject"].toString(), mail.Subject);
    // A mailto address writes line breaks as CR LF.
    EXPECT_EQ(r["body"].toString(), QStringLiteral("Строка 1\r\nСтрока 2"));
    const QJsonArray attachments = r["attachments"].toArray();
    ASSERT_EQ(attachments.size(), 1);
    const QJsonObject a = attachments[0].toObject();
    EXPECT_TRUE(a["exists"].toBool()) << "the attachment is there when the mail client runs";
    EXPECT_GT(a["size"].toInt(), 0);
    const QString path = a["path"].toString();
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("Протокол 13.12.2026.pdf"));
    // The attachment lies under HandOffRoot, so it outlives the export for the mail client to
    // read.
    EXPECT_TRUE(path.startsWith(HandOffRoot()));
    // ...and still after the hand-off, for the mail client to read when sending.
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_TRUE(QFileInfo::exists(recent));
}

TEST(MailHandOff, ResultsOfTheHandler)
{
    RecorderSession session;
    TMapiControl mapi;
    mapi.Recipients = {QStringLiteral("a@example.org")};
    // A file that does not exist, so xdg-email refuses the hand-off.
    mapi.AttachedFiles = {QStringLiteral("/nonexistent/file.pdf")};
    int code = 0;
    mapi.OnMapiError = [&](int c) { code = c; };
    QString error;
    mapi.Send(QString(), QString(), error);
    // xdg-email refuses a file that is not there (its code 2).
    EXPECT_EQ(error, QStringLiteral("MAPI error: 2"));
    // The same code reaches OnMapiError and the error text.
    EXPECT_EQ(code, 2);
}

TEST(MailHandOff, NoMailClientIsAccessDeniedWithoutEvents)
{
    // No xdg-email on the search path: there is no mail client to log on to.
    QTemporaryDir empty;
    const QByteArray path = qgetenv("PATH");
    // With only an empty folder on PATH, xdg-email cannot be found.
    qputenv("PATH", QFile::encodeName(empty.path()));
    TMapiControl mapi;
    mapi.Recipients = {QStringLiteral("a@example.org")};
    int events = 0;
    mapi.OnMapiError = [&](int) { ++events; };
    mapi.OnUserAbort = [&] { ++events; };
    mapi.OnSuccess = [&] { ++events; };
    QString error;
    mapi.Send(QString(), QString(), error);
    // PATH is restored right after Send so that later tests can find their tools again.
    qputenv("PATH", path);
    EXPECT_EQ(error, QStringLiteral("MAPI access denied"));
    // Access denied fires none of the three events.
    EXPECT_EQ(events, 0);
}
