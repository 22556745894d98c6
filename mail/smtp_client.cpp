/*
 * Runs one SMTP send as a state machine that socket signals drive inside a local event loop. send
 * prepares the message and the envelope recipients, opens the socket and blocks in that loop until
 * finish quits it. Each complete reply from the reply reader reaches onReply, which checks the
 * code expected for stage_ and issues the next command: greeting, hello, optional STARTTLS and a
 * second hello, authentication, MAIL, one RCPT per recipient, DATA, then the body. Errors,
 * timeouts, disconnects and cancellation all end in fail or finish, which set stage_ to Done. send
 * then tears down the socket and timers and writes the transcript to the log file.
 */
#include "mail/smtp_client.h"

#include "core/exception.h"
#include "mail/mail_address.h"
#include "mail/socket_error_text.h"
#include "resources/resources.h"

#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace {

// Writing stops while this much is still queued in the socket, so that a
// large attachment is read from its file as fast as the server takes it.
constexpr qint64 kQueuedBytesLimit = 256 * 1024;
// After a failure, or after the message was accepted, the QUIT reply is
// waited for only this long: nothing depends on it.
constexpr int kQuitWaitMs = 2000;

// One progress window is shared by every client in the process; as a function-local static it
// exists on first use, whether or not SetSmtpProgressWindow was called.
SmtpProgressWindow& progressWindow()
{
    static SmtpProgressWindow window;
    return window;
}

QString now()
{
    // Timestamp that opens and closes each send's block in the transcript.
    return QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

// The keywords a server lists after its EHLO greeting line, in upper case.
QStringList extensionsOf(const QStringList& lines)
{
    QStringList extensions;
    // Starts at 1 because the first line carries the greeting, not a keyword; mid(4) drops the
    // code and separator, so "250-STARTTLS" gives "STARTTLS".
    for (qsizetype i = 1; i < lines.size(); ++i)
        extensions += lines[i].mid(4).trimmed().toUpper();
    return extensions;
}

// The mechanisms of "AUTH PLAIN LOGIN" (or of the older "AUTH=LOGIN").
QStringList authMechanisms(const QStringList& extensions)
{
    QStringList mechanisms;
    // Both spellings have a five-character prefix, so mid(5) leaves just the list: "AUTH PLAIN
    // LOGIN" gives PLAIN and LOGIN.
    for (const QString& extension : extensions)
        if (extension.startsWith(QStringLiteral("AUTH ")) || extension.startsWith(QStringLiteral("AUTH=")))
            mechanisms += extension.mid(5).split(u' ', Qt::SkipEmptyParts);
    return mechanisms;
}

} // namespace

void SetSmtpProgressWindow(SmtpProgressWindow window)
{
    progressWindow() = std::move(window);
}

TfrxSMTPClient::TfrxSMTPClient() = default;

TfrxSMTPClient::~TfrxSMTPClient()
{
    // Ends a send still in progress, adding the stop message to the errors; otherwise does
    // nothing.
    SetActive(false);
}

void TfrxSMTPClient::SetActive(bool value)
{
    // Starting while already active, or stopping while idle, does nothing; send blocks until the
    // exchange is over.
    if (value && !active_) {
        send();
    } else if (!value && active_) {
        errors_ += QStringLiteral("Sending was stopped");
        // finish quits the event loop that send runs, so send goes on to close the socket and
        // write the log.
        finish();
    }
}

bool TfrxSMTPClient::useExtendedHello() const
{
    // EHLO makes the server list STARTTLS and AUTH; a send with neither protection nor login uses
    // HELO.
    return Security != SmtpSecurity::None || !User.isEmpty();
}

bool TfrxSMTPClient::prepare(MailMessage& message)
{
    const std::pair<const char*, const QString*> texts[] = {
        {"sender", &MailFrom}, {"recipient", &MailTo}, {"copy recipient", &MailCc},
        {"blind copy recipient", &MailBcc}, {"subject", &MailSubject}, {"organisation", &Organization}};
    // A line break in any of these fields would end its header or command line early, so the send
    // is refused before connecting.
    for (const auto& [what, text] : texts)
        if (HasControlCharacters(*text)) {
            errors_ += QStringLiteral("The %1 holds a line break or another control character").arg(QLatin1String(what));
            return false;
        }
    if (Port < 1 || Port > 65535) {
        errors_ += QStringLiteral("The port %1 is no port number (1 to 65535)").arg(Port);
        return false;
    }
    // Only the address part is tested for an @; a sender without one fails here, before any
    // connection.
    if (!MailAddressOf(MailFrom).contains(u'@')) {
        errors_ += QStringLiteral("No sender address in \"%1\"").arg(MailFrom);
        return false;
    }
    recipients_.clear();
    // Bcc recipients join the envelope here but are not copied into the message below, so they
    // receive it without appearing in a header; each address gets its own RCPT later.
    for (const QString* list : {&MailTo, &MailCc, &MailBcc})
        for (const QString& recipient : SplitRecipients(*list)) {
            const QString address = MailAddressOf(recipient);
            if (!address.contains(u'@')) {
                errors_ += QStringLiteral("No e-mail address in \"%1\"").arg(recipient);
                return false;
            }
            recipients_ += address;
        }
    if (recipients_.isEmpty()) {
        errors_ += QStringLiteral("No recipient");
        return false;
    }
    message.from = MailFrom;
    message.to = SplitRecipients(MailTo);
    message.cc = MailCc;
    message.subject = MailSubject;
    message.text = MailText;
    message.organization = Organization;
    message.confirmReading = ConfirmReading;
    // An attachment entry that cannot be parsed stops the send before connecting, with the
    // exception's text as the error.
    try {
        for (const QString& entry : MailFiles)
            message.attachments += ParseAttachmentEntry(entry);
    } catch (const Exception& e) {
        errors_ += e.message();
        return false;
    }
    return true;
}

void TfrxSMTPClient::send()
{
    // The log's earlier contents are read back first, because the file is rewritten whole at the
    // end; this way older sends are kept.
    transcript_.clear();
    if (!LogFile.isEmpty()) {
        QFile log(LogFile);
        if (log.open(QIODevice::ReadOnly))
            transcript_ = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    transcript_ += now();
    // All per-send state is reset, so the same client can send again after a failed or finished
    // exchange.
    errors_.clear();
    sslErrors_.clear();
    replies_.Clear();
    lastReply_.clear();
    recipientsSent_ = 0;
    accepted_ = failed_ = messageWritten_ = false;
    active_ = true;

    MailMessage message;
    // When preparation fails no socket is made, but the code after this block still logs the
    // errors.
    if (prepare(message)) {
        writer_ = std::make_unique<MimeMessageWriter>(std::move(message));
        // The window is used only if the caller asked for progress and the windowed layer
        // installed a start function.
        const bool progress = ShowProgress && progressWindow().start;
        if (progress)
            progressWindow().start(Resources().Get(QStringLiteral("8924")) + u' ' + MailTo, 100);

        socket_ = std::make_unique<QSslSocket>();
        // Extra authorities are added to the system's list, not put in its place.
        if (!ExtraCaCertificates.isEmpty()) {
            QSslConfiguration configuration = socket_->sslConfiguration();
            configuration.setCaCertificates(QSslConfiguration::systemCaCertificates() + ExtraCaCertificates);
            socket_->setSslConfiguration(configuration);
        }
        connect(socket_.get(), &QSslSocket::connected, this, &TfrxSMTPClient::onConnected);
        // connected and encrypted share one slot; onConnected tells them apart by stage and
        // encryption state.
        connect(socket_.get(), &QSslSocket::encrypted, this, &TfrxSMTPClient::onConnected);
        connect(socket_.get(), &QSslSocket::readyRead, this, &TfrxSMTPClient::onReadyRead);
        // Any write progress counts as activity, and while the body is going out each drained
        // chunk lets pumpMessage queue more.
        connect(socket_.get(), &QSslSocket::bytesWritten, this, [this] {
            inactivity_->start();
            if (stage_ == Stage::Message && !messageWritten_)
                pumpMessage();
        });
        connect(socket_.get(), &QSslSocket::errorOccurred, this, &TfrxSMTPClient::onSocketError);
        connect(socket_.get(), &QSslSocket::sslErrors, this, &TfrxSMTPClient::onSslErrors);
        connect(socket_.get(), &QSslSocket::disconnected, this, &TfrxSMTPClient::onDisconnected);

        inactivity_ = std::make_unique<QTimer>();
        inactivity_->setSingleShot(true);
        // In milliseconds, as far as a timer reaches (some 24 days): a stored
        // limit of millions of seconds must not wrap round to nothing.
        const qint64 limit = qint64(TimeOut > 0 ? TimeOut : 60) * 1000;
        // TimeOut 30 gives 30000 ms; zero or a negative value falls back to 60000.
        inactivity_->setInterval(int(std::min<qint64>(limit, std::numeric_limits<int>::max())));
        connect(inactivity_.get(), &QTimer::timeout, this, &TfrxSMTPClient::onTimeout);
        ticker_ = std::make_unique<QTimer>();
        // Every 100 ms the ticker asks the progress window whether the operator cancelled.
        ticker_->setInterval(100);
        connect(ticker_.get(), &QTimer::timeout, this, &TfrxSMTPClient::onTick);

        stage_ = Stage::Connecting;
        inactivity_->start();
        ticker_->start();
        // prepare has already held Port to 1..65535, so the quint16 cast keeps its value.
        if (Security == SmtpSecurity::Tls)
            socket_->connectToHostEncrypted(Host, quint16(Port));
        else
            socket_->connectToHost(Host, quint16(Port));

        QEventLoop loop;
        // finish calls quitLoop_ to end this loop; it is cleared after exec because the loop lives
        // only in this frame.
        quitLoop_ = [&loop] { loop.quit(); };
        // If finish has already run, nothing would ever quit the loop, so exec is skipped.
        if (active_)
            loop.exec();
        quitLoop_ = nullptr;
        if (progress && progressWindow().stop)
            progressWindow().stop();
    }
    active_ = false;
    stage_ = Stage::Done;
    // Disconnecting the slots first keeps the signals from abort from reaching handlers after the
    // send has ended.
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
    }
    socket_.reset();
    inactivity_.reset();
    ticker_.reset();
    writer_.reset();

    // The errors follow the closing timestamp, so the log shows why a send failed.
    transcript_ += QStringLiteral("---") + now();
    transcript_ += errors_;
    if (!LogFile.isEmpty()) {
        QFile log(LogFile);
        // The whole transcript, older sends included, replaces the file's contents.
        if (log.open(QIODevice::WriteOnly | QIODevice::Truncate))
            log.write((transcript_.join(u'\n') + u'\n').toUtf8());
    }
}

void TfrxSMTPClient::onConnected()
{
    inactivity_->start();
    if (stage_ == Stage::Connecting) {
        // With TLS from the start, the greeting comes after the handshake.
        if (Security == SmtpSecurity::Tls && !socket_->isEncrypted())
            return;
        // On a plain connection the next step is the server's 220 greeting.
        stage_ = Stage::Greeting;
    } else if (stage_ == Stage::Handshake && socket_->isEncrypted()) {
        sayHello();
    }
}

void TfrxSMTPClient::onReadyRead()
{
    // Bytes are buffered; Next yields only complete replies, possibly several from one read.
    replies_.Add(socket_->readAll());
    try {
        // Once the stage is Done, any replies still buffered are left unread.
        while (stage_ != Stage::Done) {
            const std::optional<SmtpReply> reply = replies_.Next();
            if (!reply)
                break;
            // A whole reply is the server's sign of life, not a byte of one:
            // a server that drips a reply out a byte at a time would keep
            // the exchange waiting for ever.
            inactivity_->start();
            for (const QString& line : reply->lines)
                transcript_ += u'<' + line;
            // Kept so that a later socket error or disconnect can report the server's last words.
            lastReply_ = reply->lines.last();
            onReply(reply->code, reply->lines);
        }
    } catch (const Exception& e) {
        fail(QStringLiteral("Data receive error: ") + e.message());
    }
}

void TfrxSMTPClient::onReply(int code, const QStringList& lines)
{
    // While quitting, any reply, even an error, just ends the exchange, because the outcome is
    // already decided.
    if (stage_ == Stage::Quit) {
        finish();
        return;
    }
    // The server's lines go into the errors verbatim; fail gets empty text so nothing more is
    // added.
    if (code >= 400) {
        errors_ += lines;
        fail(QString());
        return;
    }
    // expect fails with the reply quoted when the code differs; expect(-1) is used where no reply
    // may come at all.
    auto expect = [&](int wanted) {
        if (code == wanted)
            return true;
        fail(QStringLiteral("Unexpected reply of the server: \"%1\"").arg(lines.join(QStringLiteral("\" \""))));
        return false;
    };
    switch (stage_) {
    case Stage::Greeting:
        if (expect(220))
            sayHello();
        break;
    case Stage::Hello:
    case Stage::HelloAgain:
        if (expect(250))
            afterHello(lines);
        break;
    case Stage::StartTls:
        if (expect(220)) {
            // Anything the server sent after its go-ahead would pass for a
            // reply of the protected session: it is dropped unread.
            replies_.Clear();
            stage_ = Stage::Handshake;
            socket_->startClientEncryption();
        }
        break;
    case Stage::AuthPlain:
    case Stage::AuthLoginDone:
        if (expect(235))
            sendMailFrom();
        break;
    case Stage::AuthLoginUser:
        if (expect(334)) {
            stage_ = Stage::AuthLoginPassword;
            // Each 334 prompt is answered in base64, first with the user name, then with the
            // password; the transcript shows stars instead.
            command(User.toUtf8().toBase64(), "****");
        }
        break;
    case Stage::AuthLoginPassword:
        if (expect(334)) {
            stage_ = Stage::AuthLoginDone;
            command(Password.toUtf8().toBase64(), "****");
        }
        break;
    case Stage::MailFrom:
    case Stage::Recipient:
        // 251: the server forwards the message; it is taken all the same.
        if (code != 251 && !expect(250))
            break;
        // recipientsSent_ walks recipients_: with two recipients, MAIL's 250 sends RCPT for the
        // first, its 250 sends the second, and the next 250 sends DATA.
        if (recipientsSent_ < recipients_.size()) {
            stage_ = Stage::Recipient;
            command("RCPT TO:<" + recipients_[recipientsSent_++].toUtf8() + '>');
        } else {
            stage_ = Stage::Data;
            command("DATA");
        }
        break;
    case Stage::Data:
        if (expect(354)) {
            stage_ = Stage::Message;
            transcript_ += QStringLiteral(">message(skipped)");
            pumpMessage();
        }
        break;
    case Stage::Message:
        // A reply before the whole body has been written is out of order and fails.
        if (!messageWritten_) {
            expect(-1);
        } else if (expect(250)) {
            accepted_ = true;
            stage_ = Stage::Quit;
            command("QUIT");
            // The QUIT reply is waited for at most 2 s, or less if the configured timeout is
            // shorter.
            inactivity_->start(std::min(inactivity_->interval(), kQuitWaitMs));
        }
        break;
    default:
        expect(-1);
        break;
    }
}

void TfrxSMTPClient::command(const QByteArray& text, const QByteArray& recorded)
{
    // recorded replaces the text in the transcript, so passwords appear there as stars.
    transcript_ += u'>' + QString::fromUtf8(recorded.isEmpty() ? text : recorded);
    socket_->write(text + "\r\n");
}

void TfrxSMTPClient::sayHello()
{
    // The hello names the sender's domain, or localhost when MailFrom has none.
    QString domain = MailDomainOf(MailFrom);
    if (domain.isEmpty())
        domain = QStringLiteral("localhost");
    // Coming from Handshake, this is the second hello on the encrypted channel, so afterHello will
    // not ask for STARTTLS again.
    stage_ = stage_ == Stage::Handshake ? Stage::HelloAgain : Stage::Hello;
    command((useExtendedHello() ? "EHLO " : "HELO ") + domain.toUtf8());
}

void TfrxSMTPClient::afterHello(const QStringList& lines)
{
    const QStringList extensions = extensionsOf(lines);
    // STARTTLS is requested only after the first hello; after HelloAgain the channel is already
    // encrypted.
    if (Security == SmtpSecurity::StartTls && stage_ == Stage::Hello) {
        if (!extensions.contains(QStringLiteral("STARTTLS"))) {
            fail(QStringLiteral("The server does not offer STARTTLS"));
            return;
        }
        stage_ = Stage::StartTls;
        command("STARTTLS");
        return;
    }
    // Without a user there is no authentication, and MAIL follows at once.
    if (User.isEmpty()) {
        sendMailFrom();
        return;
    }
    const QStringList mechanisms = authMechanisms(extensions);
    // PLAIN is preferred because it needs one command: NUL, user, NUL, password, in base64.
    if (mechanisms.contains(QStringLiteral("PLAIN"))) {
        stage_ = Stage::AuthPlain;
        command("AUTH PLAIN " + ('\0' + User.toUtf8() + '\0' + Password.toUtf8()).toBase64(), "AUTH PLAIN ****");
    } else if (mechanisms.contains(QStringLiteral("LOGIN"))) {
        stage_ = Stage::AuthLoginUser;
        command("AUTH LOGIN");
    } else {
        fail(mechanisms.isEmpty()
                 ? QStringLiteral("The server offers no login (AUTH) on this connection")
                 : QStringLiteral("The server offers no login this program knows (AUTH PLAIN or LOGIN), only %1")
                       .arg(mechanisms.join(u' ')));
    }
}

void TfrxSMTPClient::sendMailFrom()
{
    stage_ = Stage::MailFrom;
    command("MAIL FROM:<" + MailAddressOf(MailFrom).toUtf8() + '>');
}

void TfrxSMTPClient::pumpMessage()
{
    try {
        // Queues chunks until the writer is drained or 256 KiB waits in the socket; the
        // bytesWritten slot calls this again as the queue empties.
        while (!writer_->AtEnd() && socket_->bytesToWrite() < kQueuedBytesLimit)
            socket_->write(writer_->Next());
    } catch (const Exception& e) {
        fail(e.message());
        return;
    }
    // The Message stage accepts the server's 250 only once this is set.
    messageWritten_ = writer_->AtEnd();
}

void TfrxSMTPClient::fail(const QString& text)
{
    // Calls after the exchange has ended are ignored, so the first failure's errors stand.
    if (stage_ == Stage::Done)
        return;
    if (!text.isEmpty())
        errors_ += text;
    failed_ = true;
    // Within the message a QUIT would be taken for text: the connection is
    // dropped instead, and the server discards what it got.
    const bool canQuit = socket_ && socket_->state() == QAbstractSocket::ConnectedState
        && (stage_ != Stage::Message || messageWritten_) && stage_ != Stage::Handshake && stage_ != Stage::Connecting && stage_ != Stage::Quit;
    // Before the greeting, during the handshake, mid-body or while already quitting, the
    // connection is dropped at once.
    if (!canQuit) {
        finish();
        return;
    }
    stage_ = Stage::Quit;
    command("QUIT");
    inactivity_->start(std::min(inactivity_->interval(), kQuitWaitMs));
}

void TfrxSMTPClient::onSocketError(QAbstractSocket::SocketError error)
{
    if (stage_ == Stage::Done)
        return;
    // An error while quitting only ends the exchange, because the outcome is already set.
    if (stage_ == Stage::Quit) {
        finish();
        return;
    }
    // A close by the server is handled as a disconnect, which adds an error only if the message
    // was not accepted.
    if (error == QAbstractSocket::RemoteHostClosedError) {
        onDisconnected();
        return;
    }
    // The server's last reply is added once, ahead of the socket's own error.
    if (!lastReply_.isEmpty() && !errors_.contains(lastReply_))
        errors_ += lastReply_;
    if (error == QAbstractSocket::SslHandshakeFailedError) {
        // Certificate problems gathered by onSslErrors explain why the handshake failed.
        errors_ += sslErrors_;
        errors_ += QStringLiteral("The TLS handshake with %1 failed: %2").arg(Host, socket_->errorString());
    } else if (const int code = SocketErrorCode(error)) {
        errors_ += SocketErrorText(code);
    } else {
        errors_ += socket_->errorString();
    }
    finish();
}

void TfrxSMTPClient::onSslErrors(const QList<QSslError>& errors)
{
    // These are only collected here; they reach the errors only if the handshake then fails.
    for (const QSslError& error : errors)
        sslErrors_ += QStringLiteral("Certificate of %1: %2").arg(Host, error.errorString());
}

void TfrxSMTPClient::onDisconnected()
{
    if (stage_ == Stage::Done)
        return;
    // A close after acceptance, or during QUIT, is the normal end and adds no error.
    if (stage_ != Stage::Quit && !accepted_) {
        if (!lastReply_.isEmpty() && !errors_.contains(lastReply_))
            errors_ += lastReply_;
        errors_ += QStringLiteral("The server closed the connection before the message was accepted");
    }
    finish();
}

void TfrxSMTPClient::onTimeout()
{
    // During QUIT a timeout only ends the wait; otherwise the resource text with TimeOut in
    // brackets is recorded.
    if (stage_ != Stage::Quit)
        errors_ += Resources().Get(QStringLiteral("expMtm")) + QStringLiteral(" (%1)").arg(TimeOut);
    finish();
}

void TfrxSMTPClient::onTick()
{
    // step returns false when the operator cancelled; fail then sends QUIT if the stage allows it.
    if (ShowProgress && progressWindow().step && !progressWindow().step())
        fail(QStringLiteral("Sending was cancelled"));
}

void TfrxSMTPClient::finish()
{
    stage_ = Stage::Done;
    // Any send the server did not accept ends with at least one error, so an empty Errors() means
    // the message was sent.
    if (!accepted_ && errors_.isEmpty())
        errors_ += QStringLiteral("The message was not sent");
    active_ = false;
    if (inactivity_)
        inactivity_->stop();
    if (ticker_)
        ticker_->stop();
    // Quits send's event loop when one is running.
    if (quitLoop_)
        quitLoop_();
}
