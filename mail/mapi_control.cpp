#include "mail/mapi_control.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

namespace {

// xdg-email returns when the mail client has the message; a client that
// keeps the handler running while its window is open has it too. After this
// long the hand-off counts as done and the handler is left to run.
constexpr int kHandOffWaitMs = 15000;

// xdg-email's own exit codes: 3 "no method available", i.e. no mail client.
constexpr int kNoMailClient = 3;

} // namespace

QString MapiAddressOf(const QString& mailbox)
{
    const qsizetype open = mailbox.lastIndexOf(u'<');
    const qsizetype close = mailbox.lastIndexOf(u'>');
    if (open >= 0 && close > open)
        return mailbox.mid(open + 1, close - open - 1);
    return mailbox;
}

void TMapiControl::Send(const QString& /*login*/, const QString& /*password*/, QString& errorText)
{
    // --utf8: the texts are handed over as UTF-8 whatever the locale says.
    QStringList arguments{QStringLiteral("--utf8")};
    const std::pair<const char*, const QStringList*> lists[] = {
        {"--to", &Recipients}, {"--cc", &CopyTo}, {"--bcc", &BlindCopyTo}};
    for (const auto& [option, list] : lists)
        for (const QString& mailbox : *list) {
            const QString address = MapiAddressOf(mailbox).trimmed();
            if (!address.isEmpty())
                arguments << QString::fromLatin1(option) << address;
        }
    // xdg-email takes an empty text for a missing argument.
    if (!Subject.isEmpty())
        arguments << QStringLiteral("--subject") << Subject;
    QString body = Body;
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (!body.isEmpty())
        arguments << QStringLiteral("--body") << body;
    for (const QString& file : AttachedFiles)
        arguments << QStringLiteral("--attach") << file;

    auto* process = new QProcess;
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(QStringLiteral("xdg-email"), arguments);
    // No mail client to log on to: the text says so, and no event is raised
    // (the events tell what became of a message the client was given).
    if (!process->waitForStarted()) {
        delete process;
        errorText = QStringLiteral("MAPI access denied");
        return;
    }
    QEventLoop loop;
    QObject::connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kHandOffWaitMs, &loop, &QEventLoop::quit);
    if (process->state() != QProcess::NotRunning)
        loop.exec();
    if (process->state() != QProcess::NotRunning) {
        // Still open: the client has the message. The process object goes
        // when the handler ends.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        if (QCoreApplication::instance())
            process->setParent(QCoreApplication::instance());
        errorText.clear();
        if (OnSuccess)
            OnSuccess();
        return;
    }
    const int code = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    delete process;
    if (code == 0) {
        errorText.clear();
        if (OnSuccess)
            OnSuccess();
    } else if (code == kNoMailClient) {
        errorText = QStringLiteral("MAPI access denied");
    } else {
        errorText = QStringLiteral("MAPI error: %1").arg(code);
        if (OnMapiError)
            OnMapiError(code);
    }
}
