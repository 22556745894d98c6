// Hands one message with its attachments to the desktop's mail client, which
// shows it to the operator for sending. The client is reached through
// xdg-email (the desktop's "mailto" handler), started with an argument list,
// never through a shell.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TMapiControl {
public:
    QString Subject;
    QString Body;
    // The sender: "Name <address>" or an address. The mail client sends from
    // its own account, so it is only kept.
    QString FromName;
    QString FromAdress;
    // One mailbox per entry, "Name <address>" or an address.
    QStringList Recipients;
    QStringList CopyTo;
    QStringList BlindCopyTo;
    // Full paths. The mail client reads them when the operator sends, after
    // Send has returned, so they must stay where they are until then.
    QStringList AttachedFiles;
    bool ShowDialog = false;
    bool UseAppHandle = false;
    std::function<void()> OnUserAbort;
    std::function<void(int code)> OnMapiError;
    std::function<void()> OnSuccess;

    // The login and password are the client's own affair here. errorText is
    // empty when the mail client took the message.
    void Send(const QString& login, const QString& password, QString& errorText);
};

// The address of a mailbox: the text between the last "<" and the last ">",
// or the whole text.
QString MapiAddressOf(const QString& mailbox);
