// Sends one file as the attachment of a message through the SMTP client and
// prints how long the send took. bench/mail/run.sh starts the server, makes
// the file, runs this program under /usr/bin/time and checks what arrived.
//
//   mail_bench HOST PORT FILE
#include "mail/smtp_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: mail_bench HOST PORT FILE\n");
        return 2;
    }
    TfrxSMTPClient client;
    client.Host = QString::fromLocal8Bit(argv[1]);
    client.Port = QString::fromLocal8Bit(argv[2]).toInt();
    client.MailFrom = QStringLiteral("bench@example.org");
    client.MailTo = QStringLiteral("receiver@example.org");
    client.MailSubject = QStringLiteral("bench");
    client.MailText = QStringLiteral("attached");
    client.MailFiles = {QString::fromLocal8Bit(argv[3])};
    QElapsedTimer clock;
    clock.start();
    client.SetActive(true);
    const qint64 elapsed = clock.elapsed();
    if (!client.Errors().isEmpty()) {
        std::fprintf(stderr, "%s\n", client.Errors().join(u'\n').toLocal8Bit().constData());
        return 1;
    }
    std::printf("sent in %.3f s\n", elapsed / 1000.0);
    return 0;
}
