// An SMTP server on loopback for one test: the real server of
// smtp_server.py (every accepted message decoded into a JSON record) or
// one of its misbehaving scenarios. The server listens on a port the
// system chooses, so tests running side by side never meet.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class SmtpTestServer {
public:
    // "receive" with its options, or "script" with a scenario name.
    explicit SmtpTestServer(const QStringList& modeAndOptions)
    {
        QStringList arguments{QStringLiteral(VANTOR_SOURCE_DIR "/tests/mail/smtp_server.py"), modeAndOptions.first()};
        if (modeAndOptions.first() == QStringLiteral("script"))
            arguments << modeAndOptions.at(1) << dir_.path();
        else
            arguments << dir_.path() << modeAndOptions.mid(1);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Debian's interpreter, which has the mail server package.
        process_.start(QStringLiteral("/usr/bin/python3"), arguments);
        if (process_.waitForReadyRead(20000))
            port_ = process_.readLine().trimmed().toInt();
    }
    ~SmtpTestServer()
    {
        process_.kill();
        process_.waitForFinished(5000);
    }

    int Port() const { return port_; }
    QString Folder() const { return dir_.path(); }

    // The record of the n-th accepted message (from 1); empty when there is none.
    QJsonObject Message(int n) const
    {
        QFile file(QDir(dir_.path()).filePath(QStringLiteral("message-%1.json").arg(n)));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    int MessageCount() const
    {
        return int(QDir(dir_.path()).entryList({QStringLiteral("message-*.json")}).size());
    }
    // The lines a misbehaving server received.
    QStringList Received() const
    {
        QFile file(QDir(dir_.path()).filePath(QStringLiteral("received.txt")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir dir_;
    QProcess process_;
    int port_ = 0;
};
