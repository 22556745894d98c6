// The texts the SMTP client reports for a failed connection: the message of
// the socket error code, followed by the code in brackets.
#pragma once

#include <QAbstractSocket>
#include <QString>

// "Connection refused. (10061)"; "Unknown error (code)" for a code not in the table.
QString SocketErrorText(int code);
// The code of a socket error as the table numbers it; 0 for errors it has no
// number for (those are reported with the socket's own text).
int SocketErrorCode(QAbstractSocket::SocketError error);
