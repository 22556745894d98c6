// The e-mail export as an operator uses it, on a real X display: from the
// preview's right-click menu, through the mail dialog and the PDF export's
// own dialog, to a real SMTP server on loopback.
#include "mail/smtp_test_server.h"
#include "platform/settings_store.h"
#include "support/x_session.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

const QString kProgram = QStringLiteral(VANTOR_BINARY_DIR "/app/vantor-protocol");
const QString kExample = QStringLiteral(VANTOR_SOURCE_DIR "/examples/VantorProtocol.ini");
const QString kTitle = QStringLiteral("Протокол 11.12.2026");

QString keep(const QString& name)
{
    const QString folder = QStringLiteral(VANTOR_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    return folder + u'/' + name + QStringLiteral(".png");
}

} // namespace

TEST(MailUnderX, SendsFromTheRightClickMenu)
{
    XSession x;
    ASSERT_TRUE(x.Ok()) << "Xvfb, openbox and xdotool are needed (scripts/setup.sh installs them)";
    SmtpTestServer server({QStringLiteral("receive")});
    ASSERT_GT(server.Port(), 0);
    // The account as a previous run remembered it.
    QDir().mkpath(x.Home() + QStringLiteral("/.config"));
    QFile settings(x.Home() + QStringLiteral("/.config/Dudu Reduduz.conf"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[EmailExport.Properties]\nFromName=Lab\nFromAddress=lab@example.org\nSmtpHost=127.0.0.1\nSmtpPort="
                   + QByteArray::number(server.Port()) + "\n");
    settings.close();

    QProcess program;
    program.setProcessEnvironment(x.Environment());
    program.setWorkingDirectory(x.Home());
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(kProgram, {kExample});
    ASSERT_TRUE(program.waitForStarted(10000));
    const qulonglong window = x.FindWindow(kTitle, 20000);
    ASSERT_NE(window, 0u);
    x.xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)});
    ASSERT_TRUE(x.WaitForPrintedPage(window)) << "the report was never shown";
    const QRect area = x.Geometry(window);

    // Print, Open, Save, the export sub-menu, PDF, then E-mail.
    x.Click(area.topLeft() + QPoint(40, 120), 3);
    for (int i = 0; i < 6; ++i)
        x.Key(QStringLiteral("Down"));
    x.Key(QStringLiteral("Return"), 300);
    ASSERT_NE(x.FindWindow(QStringLiteral("Отослать по E-mail")), 0u) << "the mail dialog did not open";
    x.Type(QStringLiteral("chief@example.org"));
    x.Key(QStringLiteral("Tab"));
    x.Type(QStringLiteral("Protocol"));
    x.Screenshot(keep(QStringLiteral("mail-dialog")));
    x.Key(QStringLiteral("Return"), 300);
    // The PDF export's own dialog ("advanced export settings"), without a
    // file dialog after it: the file is the mail export's.
    ASSERT_NE(x.FindWindow(QStringLiteral("PDF")), 0u) << "the PDF dialog did not follow";
    x.Screenshot(keep(QStringLiteral("mail-pdf-dialog")));
    x.Key(QStringLiteral("Return"), 300);

    ASSERT_TRUE(XSession::waitUntil([&] { return server.MessageCount() == 1; }, 20000))
        << QString::fromLocal8Bit(program.readAll()).toStdString();
    const QJsonObject m = server.Message(1);
    EXPECT_EQ(m["mail_from"].toString(), QStringLiteral("lab@example.org"));
    EXPECT_EQ(m["headers"].toObject()["Subject"].toString(), QStringLiteral("Protocol"));
    const QJsonArray attachments = m["attachments"].toArray();
    ASSERT_EQ(attachments.size(), 1);
    EXPECT_EQ(attachments[0].toObject()["name"].toString(), kTitle + QStringLiteral(".pdf"));
    EXPECT_EQ(QProcess::execute(QStringLiteral("qpdf"), {QStringLiteral("--check"), attachments[0].toObject()["file"].toString()}), 0);

    // The address is among the recent ones now.
    EXPECT_TRUE(SettingsStore(settings.fileName())
                    .ReadSection(QStringLiteral("EmailExport.RecentAddresses"))
                    .contains(QStringLiteral("chief@example.org")));

    x.xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)});
    x.Key(QStringLiteral("Escape"));
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 0) << QString::fromLocal8Bit(program.readAll()).toStdString();
}
