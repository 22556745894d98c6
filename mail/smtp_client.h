// Sends one message with attachments to an SMTP server and keeps a
// transcript of the exchange. The exchange is a strict sequence: greeting,
// HELO (EHLO when TLS or a login is wanted), STARTTLS, AUTH, MAIL, one RCPT
// per recipient, DATA, the message, QUIT. Each command waits for its own
// reply; a reply of 4xx or 5xx ends the exchange at once with the server's
// text in the error list, and only the 250 after the message counts as sent.
#pragma once

#include "mail/mime_message.h"
#include "mail/smtp_reply.h"

#include <QAbstractSocket>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslError>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QSslSocket;
class QTimer;

// How the connection is protected: not at all, by STARTTLS after the
// greeting (port 587), or by TLS from the first byte (port 465). The
// server's certificate is checked against the trusted authorities either way.
enum class SmtpSecurity { None, StartTls, Tls };

// The progress window of a send, installed by the windowed layer (this
// library shows no windows). step returns false when the operator cancelled.
struct SmtpProgressWindow {
    std::function<void(const QString& text, int steps)> start;
    std::function<bool()> step;
    std::function<void()> stop;
};
void SetSmtpProgressWindow(SmtpProgressWindow window);

class TfrxSMTPClient : public QObject {
public:
    TfrxSMTPClient();
    ~TfrxSMTPClient() override;

    QString Host = QStringLiteral("127.0.0.1");
    int Port = 25;
    // Seconds without any sign of the server before the send is given up.
    int TimeOut = 60;
    QString User;
    QString Password;
    QString MailFrom;
    // Recipients separated by ",".
    QString MailTo;
    QString MailCc;
    // Receive the message but appear in no header.
    QString MailBcc;
    QString MailSubject;
    QString MailText;
    // A path, or a path, "=" and the name the recipient sees.
    QStringList MailFiles;
    bool ShowProgress = false;
    QString Organization;
    bool ConfirmReading = false;
    SmtpSecurity Security = SmtpSecurity::None;
    // The transcript is appended to this file after every send; empty: none.
    QString LogFile;
    // Authorities trusted besides the system's (a private authority of the
    // operator's mail server, or of a test).
    QList<QSslCertificate> ExtraCaCertificates;

    bool Active() const { return active_; }
    // True sends and returns when the exchange is over, failed or timed out;
    // false closes the connection.
    void SetActive(bool value);

    // Empty after a message the server accepted.
    const QStringList& Errors() const { return errors_; }
    const QStringList& Transcript() const { return transcript_; }

private:
    enum class Stage {
        Connecting, Greeting, Hello, StartTls, Handshake, HelloAgain,
        AuthPlain, AuthLoginUser, AuthLoginPassword, AuthLoginDone,
        MailFrom, Recipient, Data, Message, Quit, Done
    };

    void send();
    bool prepare(MailMessage& message);
    void onConnected();
    void onReadyRead();
    void onReply(int code, const QStringList& lines);
    void onSocketError(QAbstractSocket::SocketError error);
    void onSslErrors(const QList<QSslError>& errors);
    void onDisconnected();
    void onTimeout();
    void onTick();
    void command(const QByteArray& text, const QByteArray& recorded = {});
    void sayHello();
    void afterHello(const QStringList& lines);
    void startAuth(const QStringList& extensions);
    void sendMailFrom();
    void pumpMessage();
    void fail(const QString& text);
    void finish();
    bool useExtendedHello() const;

    bool active_ = false;
    Stage stage_ = Stage::Done;
    std::unique_ptr<QSslSocket> socket_;
    std::unique_ptr<QTimer> inactivity_;
    std::unique_ptr<QTimer> ticker_;
    std::unique_ptr<MimeMessageWriter> writer_;
    std::function<void()> quitLoop_;
    SmtpReplyReader replies_;
    QString lastReply_;
    QStringList recipients_;
    int recipientsSent_ = 0;
    bool accepted_ = false;
    bool failed_ = false;
    bool messageWritten_ = false;
    QStringList transcript_;
    QStringList errors_;
    QStringList sslErrors_;
};
