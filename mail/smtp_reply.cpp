#include "mail/smtp_reply.h"

#include "core/exception.h"

namespace {

// A reply line longer than this is no SMTP (the protocol allows 512 bytes).
constexpr qsizetype kLongestLine = 64 * 1024;
// A whole reply longer than this is no SMTP either: a server that sends
// continuation lines without end would otherwise fill the memory, since the
// inactivity timer restarts with every line.
constexpr qsizetype kLongestReply = 1024 * 1024;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::optional<SmtpReply> SmtpReplyReader::Next()
{
    for (;;) {
        const qsizetype end = buffer_.indexOf('\n', scanned_);
        if (end < 0) {
            if (buffer_.size() - scanned_ > kLongestLine)
                throw Exception(QStringLiteral("The server's reply is not SMTP: a line of more than %1 bytes").arg(kLongestLine));
            return std::nullopt;
        }
        QByteArray raw = buffer_.mid(scanned_, end - scanned_);
        scanned_ = end + 1;
        if (raw.endsWith('\r'))
            raw.chop(1);
        const QString text = QString::fromUtf8(raw);
        const bool wellFormed = raw.size() >= 3 && isDigit(raw[0]) && isDigit(raw[1]) && isDigit(raw[2])
            && (raw.size() == 3 || raw[3] == ' ' || raw[3] == '-')
            && (lines_.isEmpty() || lines_.first().left(3) == text.left(3));
        if (!wellFormed)
            throw Exception(QStringLiteral("The server's reply is not SMTP: \"%1\"").arg(text.left(200)));
        lines_ += text;
        if (raw.size() > 3 && raw[3] == '-') {
            if (scanned_ > kLongestReply)
                throw Exception(QStringLiteral("The server's reply is not SMTP: more than %1 bytes in one reply")
                                    .arg(kLongestReply));
            continue;
        }
        buffer_.remove(0, scanned_);
        scanned_ = 0;
        SmtpReply reply;
        reply.code = raw.left(3).toInt();
        reply.lines = std::exchange(lines_, {});
        return reply;
    }
}

void SmtpReplyReader::Clear()
{
    buffer_.clear();
    scanned_ = 0;
    lines_.clear();
}
