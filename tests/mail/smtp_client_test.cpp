/*
 * Drives TfrxSMTPClient end to end against SmtpTestServer. That server is a Python process on
 * loopback that either decodes each accepted message into a JSON record or plays a named
 * misbehaving scenario, recording the commands it got. Each test fills the client's properties,
 * mostly through address(), then calls SetActive(true), which completes the exchange before
 * returning. Results are read straight from Errors(), Active(), the log file and the server's
 * records. Cases cover delivery with copies and attachments, long lines, STARTTLS and TLS with
 * login, refusals, server failures, silence time-outs and bad input.
 */
#include "mail/smtp_client.h"
#include "smtp_test_server.h"
#include "tls_fixture.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A client with a sender, a recipient and the server's port.
void address(TfrxSMTPClient& client, int port)
{
    client.Host = QStringLiteral("127.0.0.1");
    client.Port = port;
    // The envelope sender must be only the bracketed address, without the Cyrillic display name,
    // as DeliversToARealServer checks.
    client.MailFrom = QStringLiteral("Лаборатория <lab@example.org>");
    client.MailTo = QStringLiteral("chief@example.org");
    client.MailSubject = QStringLiteral("Протокол");
    client.MailText = QStringLiteral("Протокол во вложении.");
    // TimeOut is in seconds: TimeOutCountsSilence sets 2 and expects "Timeout expired (2)" in
    // under eight seconds.
    client.TimeOut = 10;
}

// A port nothing listens on.
int closedPort()
{
    // The server closes when it leaves scope, so the returned port has just been freed. A
    // connection to it is refused instead of waiting.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A missing file yields an empty array, so a comparison fails rather than the test aborting.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(SmtpClient, DeliversToARealServer)
{
    SmtpTestServer server({QStringLiteral("receive")});
    ASSERT_GT(server.Port(), 0);
    QTemporaryDir dir;
    // A path holding "=": taken as a path because the file exists.
    const QString attachment = dir.filePath(QStringLiteral("a=b.bin"));
    // The factor 7 is odd, so char(i * 7) runs through all 256 byte values, NUL, CR, LF and "."
    // among them. The attachments must carry them unchanged.
    QByteArray bytes;
    for (int i = 0; i < 5000; ++i)
        bytes += char(i * 7);
    QFile file(attachment);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    TfrxSMTPClient client;
    address(client, server.Port());
    client.MailTo = QStringLiteral("Начальник <chief@example.org>, second@example.org");
    client.MailCc = QStringLiteral("copy@example.org");
    // The blind copy must get a RCPT command but appear in no header.
    client.MailBcc = QStringLiteral("hidden@example.org");
    // Lines that begin with "." and a text that looks like the end of the
    // data followed by a command must arrive as text.
    client.MailText = QStringLiteral(".NET\r\n.\r\nRCPT TO:<x@y>\r\n.\nlast");
    // The same file is attached twice: first by a path containing "=", then with a display name
    // after a final "=".
    client.MailFiles = {attachment, attachment + QStringLiteral("=Протокол.bin")};
    client.LogFile = dir.filePath(QStringLiteral("smtp.log"));
    client.SetActive(true);

    EXPECT_TRUE(client.Errors().isEmpty()) << client.Errors().join(u'\n').toStdString();
    ASSERT_EQ(server.MessageCount(), 1);
    const QJsonObject m = server.Message(1);
    EXPECT_EQ(m["mail_from"].toString(), QStringLiteral("lab@example.org"));
    // Envelope recipients come in To, Cc, Bcc order, with display names stripped.
    EXPECT_EQ(m["rcpt_tos"].toArray().toVariantList(),
              (QVariantList{"chief@example.org", "second@example.org", "copy@example.org", "hidden@example.org"}));
    // The greeting argument is the mail domain, not the numeric host.
    EXPECT_FALSE(m["extended"].toBool()) << "no TLS and no login: plain HELO";
    EXPECT_EQ(m["hello"].toString(), QStringLiteral("example.org"));
    const QJsonObject headers = m["headers"].toObject();
    EXPECT_EQ(headers["From"].toString(), QStringLiteral("Лаборатория <lab@example.org>"));
    EXPECT_EQ(headers["To"].toString(), QStringLiteral("Начальник <chief@example.org>, second@example.org"));
    EXPECT_EQ(headers["CC"].toString(), QStringLiteral("copy@example.org"));
    EXPECT_FALSE(headers.contains(QStringLiteral("BCC"))) << "a blind copy is named in no header";
    EXPECT_EQ(headers["Subject"].toString(), QStringLiteral("Протокол"));
    // The text arrives with LF line ends and every leading dot undoubled. "RCPT TO" arrives as
    // text, so the lone dot before it did not end DATA.
    EXPECT_EQ(m["text"].toString(), QStringLiteral(".NET\n.\nRCPT TO:<x@y>\n.\nlast"));
    const QJsonArray attachments = m["attachments"].toArray();
    ASSERT_EQ(attachments.size(), 2);
    EXPECT_EQ(attachments[0].toObject()["name"].toString(), QStringLiteral("a=b.bin"));
    EXPECT_EQ(attachments[1].toObject()["name"].toString(), QStringLiteral("Протокол.bin"));
    // Both attachments decode to the same 5000 bytes.
    for (const auto& a : attachments)
        EXPECT_EQ(readAll(a.toObject()["file"].toString()), bytes);

    const QString log = QString::fromUtf8(readAll(client.LogFile));
    EXPECT_TRUE(log.contains(QStringLiteral(">HELO example.org")));
    // Commands are logged with ">" and replies with "<", but the message itself is replaced by a
    // placeholder.
    EXPECT_TRUE(log.contains(QStringLiteral(">message(skipped)")));
    EXPECT_TRUE(log.contains(QStringLiteral("<250 OK")));
}

TEST(SmtpClient, LongLinesArriveWhole)
{
    // One server serves all cases; it numbers messages in arrival order, so n tracks the expected
    // count.
    SmtpTestServer server({QStringLiteral("receive")});
    ASSERT_GT(server.Port(), 0);
    struct Case {
        QString text;
        QString subject;
        const char* why;
    };
    // 800 two-byte letters make 1600 bytes on one line. 1100 "=" signs each need escaping. 1000
    // blanks before "x" force soft breaks between blanks. The 600-letter subject must return
    // intact, so any split of its encoded words must keep the character outside 16 bits whole.
    const Case cases[] = {
        {QString(800, QChar(0x416)) + QStringLiteral("\nконец"), QStringLiteral("Протокол"),
         "a paragraph longer than an SMTP line"},
        {QStringLiteral(".") + QString(1100, u'=') + QStringLiteral(" \n.\n") + QString(1000, u' ') + u'x',
         QStringLiteral("Протокол"),
         "dots at line starts, signs that need escaping, blanks before a line end and a soft break"},
        {QStringLiteral("Протокол во вложении."), QString(600, QChar(0x416)) + QStringLiteral("\U0001F600 конец"),
         "a subject longer than a header line, with a character outside the 16-bit range"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TfrxSMTPClient client;
        address(client, server.Port());
        client.MailText = c.text;
        client.MailSubject = c.subject;
        client.SetActive(true);
        EXPECT_TRUE(client.Errors().isEmpty()) << client.Errors().join(u'\n').toStdString();
        ASSERT_EQ(server.MessageCount(), ++n);
        // The empty line before the closing boundary ends the text of a
        // message without attachments.
        EXPECT_EQ(server.Message(n)["text"].toString(), c.text + u'\n');
        EXPECT_EQ(server.Message(n)["headers"].toObject()["Subject"].toString(), c.subject);
    }
}

TEST(SmtpClient, LoginAfterStartTlsAndOverTls)
{
    // The certificate is made once per run; an empty trusted list means openssl failed, and the
    // test stops.
    const TestCertificate& cert = TestCertificate::Get();
    ASSERT_FALSE(cert.trusted.isEmpty());
    struct Case {
        QStringList server;
        SmtpSecurity security;
        const char* login;
        const char* why;
    };
    // The second server drops AUTH PLAIN, so the client has to choose LOGIN.
    const Case cases[] = {
        {{"receive", "--starttls", cert.certFile, cert.keyFile, "--auth", "operator", "пароль 1"},
         SmtpSecurity::StartTls, "PLAIN:operator", "STARTTLS on a submission port, then AUTH PLAIN"},
        {{"receive", "--tls", cert.certFile, cert.keyFile, "--auth", "operator", "пароль 1", "--no-plain"},
         SmtpSecurity::Tls, "LOGIN:operator", "TLS from the start; the server offers only AUTH LOGIN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SmtpTestServer server(c.server);
        ASSERT_GT(server.Port(), 0);
        QTemporaryDir dir;
        TfrxSMTPClient client;
        address(client, server.Port());
        client.Host = QStringLiteral("localhost");
        // Security chooses between a STARTTLS upgrade after the greeting and TLS from the first
        // byte.
        client.Security = c.security;
        client.User = QStringLiteral("operator");
        client.Password = QStringLiteral("пароль 1");
        // Without this extra authority the self-signed certificate is refused, as the next test
        // shows.
        client.ExtraCaCertificates = cert.trusted;
        client.LogFile = dir.filePath(QStringLiteral("smtp.log"));
        client.SetActive(true);
        EXPECT_TRUE(client.Errors().isEmpty()) << client.Errors().join(u'\n').toStdString();
        ASSERT_EQ(server.MessageCount(), 1);
        const QJsonObject m = server.Message(1);
        // Both cases use EHLO and end up encrypted.
        EXPECT_TRUE(m["extended"].toBool());
        EXPECT_TRUE(m["tls"].toBool());
        EXPECT_EQ(m["login"].toString(), QString::fromLatin1(c.login));
        const QString log = QString::fromUtf8(readAll(client.LogFile));
        // The password must appear in none of three forms: clear text, the base64 that AUTH LOGIN
        // sends, or the base64 of PLAIN's NUL-user-NUL-password triple.
        EXPECT_FALSE(log.contains(QStringLiteral("пароль"))) << "the password never reaches the log";
        EXPECT_FALSE(log.contains(QString::fromLatin1(QStringLiteral("пароль 1").toUtf8().toBase64())));
        EXPECT_FALSE(log.contains(QString::fromLatin1(QByteArray("\0operator\0", 10).append(QStringLiteral("пароль 1").toUtf8()).toBase64())));
    }
}

TEST(SmtpClient, RefusesWhatItCannotTrustOrLogInto)
{
    const TestCertificate& cert = TestCertificate::Get();
    struct Case {
        QStringList server;
        bool trust;
        QString password;
        const char* error;
        const char* why;
    };
    // The first case withholds trust in the certificate. The second gives a wrong password and
    // expects the server's 535 in the error. The third asks a plain server for STARTTLS.
    const Case cases[] = {
        {{"receive", "--starttls", cert.certFile, cert.keyFile}, false, {}, "Certificate of localhost",
         "a certificate no trusted authority signed stops the send"},
        {{"receive", "--starttls", cert.certFile, cert.keyFile, "--auth", "operator", "right"}, true,
         QStringLiteral("wrong"), "535", "a refused login is reported with the server's reply"},
        {{"receive"}, true, {}, "does not offer STARTTLS", "STARTTLS asked of a server without it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SmtpTestServer server(c.server);
        ASSERT_GT(server.Port(), 0);
        TfrxSMTPClient client;
        address(client, server.Port());
        client.Host = QStringLiteral("localhost");
        // Every case asks for STARTTLS, so a server without it must stop the send rather than
        // continue unencrypted.
        client.Security = SmtpSecurity::StartTls;
        if (c.trust)
            client.ExtraCaCertificates = cert.trusted;
        // An empty password leaves User unset, so no login is tried.
        if (!c.password.isEmpty()) {
            client.User = QStringLiteral("operator");
            client.Password = c.password;
        }
        client.SetActive(true);
        EXPECT_TRUE(client.Errors().join(u'\n').contains(QLatin1String(c.error))) << client.Errors().join(u'\n').toStdString();
        // No refusal may end with an accepted message.
        EXPECT_EQ(server.MessageCount(), 0);
    }
}

TEST(SmtpClient, FailsAtOnceWithTheServersReason)
{
    struct Case {
        const char* scenario;
        const char* error;
        bool quitSent;
        const char* why;
    };
    // The expected error is the server's own reply text. quitSent marks where QUIT must follow;
    // false means only that QUIT is not checked.
    const Case cases[] = {
        {"drop-after-mail", "closed the connection before the message was accepted", false,
         "a dropped connection"},
        {"reject-rcpt", "550 5.1.1 <nobody@example.org>: no such user", true,
         "a refused recipient: no DATA follows, QUIT does"},
        {"busy-mail", "451 4.3.0 try again later", true, "a temporary failure on MAIL"},
        {"shutting-down", "421 4.3.2 service not available", false, "a server that refuses at the greeting"},
        {"reject-data", "550 5.7.1 message refused (contains 221 in its text)", true,
         "a refusal after the message, whose text holds 221, is no success"},
        {"not-smtp", "Data receive error: The server's reply is not SMTP: \"hello, this is no mail server\"", false,
         "text that is no reply is a receive error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SmtpTestServer server({QStringLiteral("script"), QString::fromLatin1(c.scenario)});
        ASSERT_GT(server.Port(), 0);
        TfrxSMTPClient client;
        address(client, server.Port());
        // 30 s against a 10 s bound proves the client reacts to the reply instead of waiting out
        // the time-out.
        client.TimeOut = 30;
        QElapsedTimer clock;
        clock.start();
        client.SetActive(true);
        // Well before the time-out: the client did not wait for it.
        EXPECT_LT(clock.elapsed(), 10000);
        const QString errors = client.Errors().join(u'\n');
        EXPECT_TRUE(errors.contains(QLatin1String(c.error))) << errors.toStdString();
        const QStringList received = server.Received();
        // Only the reject-rcpt scenario forbids DATA; for the others this check passes whatever
        // was received.
        EXPECT_FALSE(received.contains(QStringLiteral("DATA")) && QLatin1String(c.scenario) == QLatin1String("reject-rcpt"));
        if (c.quitSent) {
            EXPECT_TRUE(received.contains(QStringLiteral("QUIT"))) << received.join(u'|').toStdString();
        }
    }
}

TEST(SmtpClient, MultiLineRepliesEndAtTheLastLine)
{
    // The greeting spans several lines, and the client must answer only after its last line.
    SmtpTestServer server({QStringLiteral("script"), QStringLiteral("multiline-greeting")});
    ASSERT_GT(server.Port(), 0);
    TfrxSMTPClient client;
    address(client, server.Port());
    // Recipients separated by a comma with no space.
    client.MailTo = QStringLiteral("a@example.org,b@example.org");
    client.SetActive(true);
    EXPECT_TRUE(client.Errors().isEmpty()) << client.Errors().join(u'\n').toStdString();
    const QStringList received = server.Received();
    // One HELO for the three greeting lines, one RCPT per recipient, one DATA.
    EXPECT_EQ(received.filter(QStringLiteral("HELO")).size(), 1);
    EXPECT_EQ(received.filter(QStringLiteral("RCPT TO:")).size(), 2);
    // The anchors count only a bare DATA command, not a line that merely contains the word.
    EXPECT_EQ(received.filter(QRegularExpression(QStringLiteral("^DATA$"))).size(), 1);
}

TEST(SmtpClient, TimeOutCountsSilence)
{
    // A greeting dripped a byte at a time is no answer either.
    for (const char* scenario : {"silent", "silent-after-data", "trickle"}) {
        // Covers silence before the greeting, after DATA and while bytes trickle in.
        SCOPED_TRACE(scenario);
        SmtpTestServer server({QStringLiteral("script"), QString::fromLatin1(scenario)});
        ASSERT_GT(server.Port(), 0);
        TfrxSMTPClient client;
        address(client, server.Port());
        client.TimeOut = 2;
        QElapsedTimer clock;
        clock.start();
        client.SetActive(true);
        // The error list holds exactly this text, with the limit in seconds and nothing else.
        EXPECT_EQ(client.Errors().join(u'\n'), QStringLiteral("Timeout expired (2)"));
        EXPECT_LT(clock.elapsed(), 8000) << "the limit is two seconds of silence";
    }
}

TEST(SmtpClient, StopsBeforeConnectingOnBadInput)
{
    QTemporaryDir dir;
    struct Case {
        const char* to;
        const char* subject;
        QStringList files;
        const char* error;
        const char* why;
    };
    // Every case points at a closed port. The first shows the refused-connection text; each other
    // case must list its input error.
    const Case cases[] = {
        {"a@example.org", "", {}, "Connection refused. (10061)", "nothing listens: the socket's text at once"},
        {"a@example.org\r\nRCPT TO:<x@y.z>", "", {}, "line break", "a line break in an address"},
        {"a@example.org", "Отчет\r\nBcc: x@y.z", {}, "line break", "a line break in the subject"},
        {"nobody", "", {}, "No e-mail address", "a recipient without an address"},
        {"a@example.org", "", {dir.filePath(QStringLiteral("missing.pdf=Протокол.pdf"))}, "Attachment not found",
         "a missing attachment is an error, not an omission"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TfrxSMTPClient client;
        address(client, closedPort());
        client.MailTo = QString::fromUtf8(c.to);
        client.MailSubject = QString::fromUtf8(c.subject);
        client.MailFiles = c.files;
        client.SetActive(true);
        // A failed send leaves the client inactive.
        EXPECT_FALSE(client.Active());
        const QString errors = client.Errors().join(u'\n');
        EXPECT_TRUE(errors.contains(QLatin1String(c.error))) << errors.toStdString();
    }    // A port beyond 16 bits would wrap around to another one.
    TfrxSMTPClient client;
    // 65536 + 25 is 65561, which needs more than 16 bits.
    address(client, 65536 + 25);
    client.SetActive(true);
    EXPECT_TRUE(client.Errors().join(u'\n').contains(QStringLiteral("no port number")));
}
