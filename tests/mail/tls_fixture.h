// A certificate for "localhost" and 127.0.0.1 made by openssl for this test
// run, with its key: the loopback servers present it, and clients trust it
// only when told to.
#pragma once

#include <QProcess>
#include <QSslCertificate>
#include <QString>
#include <QTemporaryDir>

struct TestCertificate {
    QString certFile;
    QString keyFile;
    QList<QSslCertificate> trusted;

    static const TestCertificate& Get()
    {
        static QTemporaryDir dir;
        static const TestCertificate made = [] {
            TestCertificate c;
            c.certFile = dir.filePath(QStringLiteral("cert.pem"));
            c.keyFile = dir.filePath(QStringLiteral("key.pem"));
            QProcess::execute(QStringLiteral("openssl"),
                              {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                               QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                               QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
                               QStringLiteral("-addext"), QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1"),
                               QStringLiteral("-keyout"), c.keyFile, QStringLiteral("-out"), c.certFile});
            c.trusted = QSslCertificate::fromPath(c.certFile);
            return c;
        }();
        return made;
    }
};
