// Reads the replies of an SMTP server out of the bytes as they arrive: a
// reply is one or more lines "NNN-text" ended by a line "NNN text" (or a
// bare "NNN"), all with the same three-digit code.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

struct SmtpReply {
    int code = 0;
    QStringList lines;
};

class SmtpReplyReader {
public:
    void Add(const QByteArray& bytes) { buffer_ += bytes; }
    // The next complete reply, or none while it is still arriving. Raises
    // Exception, naming the line, for text that is no SMTP reply: a line
    // without a code, a continuation with another code, a line too long.
    std::optional<SmtpReply> Next();
    // Drops whatever has arrived and not been read.
    void Clear();

private:
    QByteArray buffer_;
    // Where the reply being read starts in the buffer.
    qsizetype scanned_ = 0;
    QStringList lines_;
};
