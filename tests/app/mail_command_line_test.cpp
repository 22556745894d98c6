// vantor-protocol --mail against real SMTP servers on loopback: what the
// server receives, and what a calling script sees when it goes wrong.
#include "mail/smtp_test_server.h"
#include "support/program_run.h"

#include <QJsonArray>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The sample data file from the source tree is the document sent in every run.
const QString kExample = QStringLiteral(VANTOR_SOURCE_DIR "/examples/VantorProtocol.ini");

// The program with a settings folder of the test's own.
program::Outcome run(const QStringList& arguments, const QString& configHome, const QString& password = QString())
{
    // Each run gets its own XDG_CONFIG_HOME, so stored settings come only from the test's folder.
    // The password variable is always removed first, so a value in the test's own environment
    // never reaches the program, and it is set only when a password is given.
    QProcessEnvironment environment = program::Headless({{QStringLiteral("XDG_CONFIG_HOME"), configHome}});
    environment.remove(QStringLiteral("VANTOR_SMTP_PASSWORD"));
    if (!password.isEmpty())
        environment.insert(QStringLiteral("VANTOR_SMTP_PASSWORD"), password);
    return program::Run(arguments, environment, 60000);
}

// Returns a loopback port that was free a moment ago. The server listens, reports its port and
// closes when it goes out of scope, so a connection to that port is refused.
int closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

} // namespace

TEST(MailCommandLine, SendsTheProtocolAsPdf)
{
    // The server takes messages only after a login as operator with this password. The program
    // gets the password only through VANTOR_SMTP_PASSWORD, because --password is rejected (see
    // BadUsage).
    SmtpTestServer server({QStringLiteral("receive"), QStringLiteral("--auth"), QStringLiteral("operator"),
                           QStringLiteral("секрет")});
    ASSERT_GT(server.Port(), 0);
    QTemporaryDir config;
    const program::Outcome outcome = run({kExample, QStringLiteral("--mail"), QStringLiteral("--to"),
                                 QStringLiteral("chief@example.org,second@example.org"), QStringLiteral("--subject"),
                                 QStringLiteral("Протокол поверки"), QStringLiteral("--from"),
                                 QStringLiteral("Лаборатория <lab@example.org>"), QStringLiteral("--smtp-host"),
                                 QStringLiteral("127.0.0.1"), QStringLiteral("--smtp-port"), QString::number(server.Port()),
                                 QStringLiteral("--smtp-user"), QStringLiteral("operator")},
                                config.path(), QStringLiteral("секрет"));
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    ASSERT_EQ(server.MessageCount(), 1);
    const QJsonObject m = server.Message(1);
    EXPECT_EQ(m["login"].toString(), QStringLiteral("PLAIN:operator"));
    // Both comma-separated addresses reach the server as two recipients of one message.
    EXPECT_EQ(m["rcpt_tos"].toArray().size(), 2);
    EXPECT_EQ(m["headers"].toObject()["Subject"].toString(), QStringLiteral("Протокол поверки"));
    const QJsonArray attachments = m["attachments"].toArray();
    ASSERT_EQ(attachments.size(), 1);
    const QJsonObject pdf = attachments[0].toObject();
    EXPECT_TRUE(pdf["name"].toString().startsWith(QStringLiteral("Протокол"))) << pdf["name"].toString().toStdString();
    EXPECT_TRUE(pdf["name"].toString().endsWith(QStringLiteral(".pdf")));
    // qpdf --check returning 0 shows the attachment is a well-formed PDF. The test needs qpdf on
    // the PATH.
    EXPECT_EQ(QProcess::execute(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf["file"].toString()}), 0);
}

TEST(MailCommandLine, TakesWhatIsNotGivenFromTheStoredSettings)
{
    SmtpTestServer server({QStringLiteral("receive")});
    ASSERT_GT(server.Port(), 0);
    QTemporaryDir config;
    // This is the settings file the program reads under XDG_CONFIG_HOME. Its
    // EmailExport.Properties section supplies the sender, host and port, since the command line
    // gives none of them.
    QFile settings(config.filePath(QStringLiteral("Dudu Reduduz.conf")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    // The Signature value holds \r\n as escaped text, not as real line breaks.
    settings.write("[EmailExport.Properties]\nFromAddress=stored@example.org\nSmtpHost=127.0.0.1\nSmtpPort="
                   + QByteArray::number(server.Port()) + "\nSignature=--\\r\\nLab\n");
    settings.close();
    // --format fp3 changes the attachment, which the check below finds by its .fp3 name.
    const program::Outcome outcome = run({kExample, QStringLiteral("--mail"), QStringLiteral("--to"),
                                 QStringLiteral("chief@example.org"), QStringLiteral("--format"), QStringLiteral("fp3")},
                                config.path());
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    ASSERT_EQ(server.MessageCount(), 1);
    const QJsonObject m = server.Message(1);
    EXPECT_EQ(m["mail_from"].toString(), QStringLiteral("stored@example.org"));
    const QJsonArray attachments = m["attachments"].toArray();
    ASSERT_EQ(attachments.size(), 1);
    EXPECT_TRUE(attachments[0].toObject()["name"].toString().endsWith(QStringLiteral(".fp3")));
}

TEST(MailCommandLine, FailuresExitWithOneAndTheReason)
{
    // This server is scripted to refuse the recipient with the 550 reply expected below.
    SmtpTestServer rejecting({QStringLiteral("script"), QStringLiteral("reject-rcpt")});
    ASSERT_GT(rejecting.Port(), 0);
    struct Case {
        int port;
        const char* error;
        const char* why;
    };
    const Case cases[] = {
        {closedPort(), "Connection refused. (10061)", "nothing listens"},
        {rejecting.Port(), "550 5.1.1 <nobody@example.org>: no such user", "the server refuses the recipient"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case gets a fresh settings folder, so nothing stored earlier supplies an address or
        // host.
        QTemporaryDir config;
        const program::Outcome outcome =
            run({kExample, QStringLiteral("--mail"), QStringLiteral("--to"), QStringLiteral("nobody@example.org"),
                 QStringLiteral("--from"), QStringLiteral("lab@example.org"), QStringLiteral("--smtp-port"),
                 QString::number(c.port)},
                config.path());
        // A failed send exits with 1, while BadUsage expects 2 for wrong arguments.
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_TRUE(outcome.err.contains(QLatin1String(c.error))) << outcome.err.toStdString();
    }
}

TEST(MailCommandLine, BadUsage)
{
    QTemporaryDir config;
    struct Case {
        QStringList arguments;
        const char* error;
    };
    // No server runs here. Each argument list must end with exit code 2 and the quoted text on
    // stderr.
    const Case cases[] = {
        {{"--mail"}, "needs \"--to ADDRESS\""},
        {{"--to", "a@example.org"}, "need \"--mail\""},
        {{"--mail", "--to", "a@example.org", "--smtp-security", "ssl"}, "none, starttls or tls"},
        {{"--mail", "--to", "a@example.org", "--smtp-port", "0"}, "from 1 to 65535"},
        {{"--mail", "--to", "a@example.org", "--format", "doc"}, "option \"--format\" needs one of"},
        {{"--mail", "--to", "a@example.org", "--password", "x"}, "unknown option \"--password\""},
    };
    for (const Case& c : cases) {
        // The joined arguments label each failing case.
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const program::Outcome outcome = run(c.arguments, config.path());
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_TRUE(outcome.err.contains(QLatin1String(c.error))) << outcome.err.toStdString();
    }
}
