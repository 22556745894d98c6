#include "mail/mime_message.h"

#include "core/exception.h"
#include "mail/mail_address.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMimeDatabase>

#include <cstring>

namespace {

// The mailboxes of an address header joined with commas; a list longer than
// a header line may be is folded after its commas, one mailbox a line.
QByteArray mailboxList(const QList<QByteArray>& mailboxes, qsizetype nameLength)
{
    const QByteArray joined = mailboxes.join(',');
    if (nameLength + joined.size() <= kLongestHeaderLine)
        return joined;
    return mailboxes.join(",\r\n ");
}

// Base64 lines of 76 characters: 57 bytes each. A block of whole lines is
// encoded in one call, which gives the same text as line by line.
constexpr qint64 kLineBytes = 57;
constexpr qint64 kBlockBytes = kLineBytes * 1024;

const char* const kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The longest line a server must take, without its CR LF.
constexpr qsizetype kLongestTextLine = 998;

qsizetype longestLine(const QByteArray& text)
{
    qsizetype longest = 0;
    for (qsizetype start = 0; start <= text.size();) {
        qsizetype end = text.indexOf("\r\n", start);
        if (end < 0)
            end = text.size();
        longest = std::max(longest, end - start);
        start = end + 2;
    }
    return longest;
}

QByteArray line(const QByteArray& text)
{
    return text + "\r\n";
}

QByteArray twoDigits(int value)
{
    return QByteArray::number(value).rightJustified(2, '0');
}

} // namespace

MailAttachment ParseAttachmentEntry(const QString& entry)
{
    if (QFileInfo(entry).isFile())
        return {entry, QFileInfo(entry).fileName()};
    // Both sides may hold "=": a report named "Q=1.5" gives the name
    // "Q=1.5.pdf", and a folder may have one in its name. The path is the
    // shortest part before an "=" that names an existing file.
    for (qsizetype equals = entry.indexOf(u'='); equals >= 0; equals = entry.indexOf(u'=', equals + 1))
        if (QFileInfo(entry.left(equals)).isFile())
            return {entry.left(equals), entry.mid(equals + 1)};
    const qsizetype equals = entry.indexOf(u'=');
    const QString path = equals >= 0 ? entry.left(equals) : entry;
    throw Exception(QStringLiteral("Attachment not found: %1").arg(path));
}

QByteArray MailDate(const QDateTime& utc)
{
    const QDate date = utc.date();
    const QTime time = utc.time();
    return QByteArray(kDays[date.dayOfWeek() - 1]) + ", " + twoDigits(date.day()) + ' ' + kMonths[date.month() - 1]
        + ' ' + QByteArray::number(date.year()) + ' ' + twoDigits(time.hour()) + ':' + twoDigits(time.minute()) + ':'
        + twoDigits(time.second()) + " GMT";
}

QByteArray MediaTypeOf(const QString& fileName)
{
    static const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return "application/octet-stream";
    return type.name().toLatin1();
}

QByteArray WithCrLf(const QByteArray& text)
{
    QByteArray result;
    result.reserve(text.size() + text.size() / 32);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            result += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            result += "\r\n";
        } else {
            result += c;
        }
    }
    return result;
}

QByteArray QuotedPrintable(const QByteArray& text)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray result;
    result.reserve(text.size() * 3 / 2);
    qsizetype column = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const uchar c = uchar(text[i]);
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            result += "\r\n";
            column = 0;
            ++i;
            continue;
        }
        // A blank before a line end would be taken away on the way.
        const bool atLineEnd = i + 1 == text.size() || text[i + 1] == '\r';
        const bool literal = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !atLineEnd);
        const qsizetype width = literal ? 1 : 3;
        // 76 characters at most, the "=" of a soft break included.
        if (column + width > 75) {
            result += "=\r\n";
            column = 0;
        }
        if (literal) {
            result += char(c);
        } else {
            result += '=';
            result += hex[c >> 4];
            result += hex[c & 15];
        }
        column += width;
    }
    return result;
}

QByteArray DotStuffer::Apply(const QByteArray& piece)
{
    QByteArray result;
    result.reserve(piece.size() + 16);
    const char* data = piece.constData();
    const char* const end = data + piece.size();
    while (data < end) {
        if (atLineStart_ && *data == '.')
            result += '.';
        const void* found = std::memchr(data, '\n', size_t(end - data));
        const char* next = found ? static_cast<const char*>(found) + 1 : end;
        result.append(data, next - data);
        atLineStart_ = found != nullptr;
        data = next;
    }
    return result;
}

MimeMessageWriter::MimeMessageWriter(MailMessage message) : message_(std::move(message))
{
    const QByteArray stamp = message_.date.toString(Qt::ISODateWithMs).toUtf8()
        + QByteArray::number(QDateTime::currentMSecsSinceEpoch());
    boundary_ = "----------" + QCryptographicHash::hash(stamp, QCryptographicHash::Md5).toHex().toUpper().left(14);
}

MimeMessageWriter::~MimeMessageWriter() = default;

QByteArray MimeMessageWriter::headers() const
{
    const MailMessage& m = message_;
    const QByteArray from = EncodedMailbox(m.from);
    QByteArray text = line("Date: " + MailDate(m.date));
    text += line("From: " + from);
    text += line("Reply-To: " + from);
    if (!m.organization.isEmpty())
        text += line("Organization: " + EncodedHeaderText(m.organization, 14));
    text += line("X-Priority: 3 (Normal)");
    if (m.confirmReading) {
        text += line("X-Confirm-Reading-To: " + from);
        text += line("Return-Receipt-To: " + from);
    }
    const QString address = MailAddressOf(m.from);
    const qsizetype at = address.indexOf(u'@');
    static QElapsedTimer ticks = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    text += line("Message-ID: <" + QByteArray::number(ticks.msecsSinceReference()) + '.'
                 + m.date.toLocalTime().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1()
                 + (at >= 0 ? address.mid(at).toUtf8() : QByteArray("@localhost")) + '>');
    QList<QByteArray> to;
    for (const QString& recipient : m.to)
        to += EncodedMailbox(recipient);
    text += line("To: " + mailboxList(to, 4));
    if (!m.cc.isEmpty()) {
        QList<QByteArray> cc;
        for (const QString& recipient : SplitRecipients(m.cc))
            cc += EncodedMailbox(recipient);
        text += line("CC: " + mailboxList(cc, 4));
    }
    text += line("Subject: " + EncodedHeaderText(m.subject, 9));
    text += line("MIME-Version: 1.0");
    text += line("Content-Type: multipart/mixed; boundary=\"" + boundary_ + '"');
    text += line(QByteArray());
    text += line("--" + boundary_);
    // The text goes as it is, 8-bit, unless a line of it is longer than a
    // server takes (998 bytes; a paragraph typed without a line break
    // reaches that at 500 Cyrillic letters): then it goes quoted-printable,
    // which breaks lines without changing the text.
    const QByteArray body = WithCrLf(m.text.toUtf8());
    const bool longLines = longestLine(body) > kLongestTextLine;
    text += line("Content-Type: text/plain; charset=utf-8");
    text += line(longLines ? "Content-Transfer-Encoding: quoted-printable" : "Content-Transfer-Encoding: 8bit");
    text += line(QByteArray());
    text += line(longLines ? QuotedPrintable(body) : body);
    return text;
}

QByteArray MimeMessageWriter::attachmentHeader(const MailAttachment& attachment) const
{
    const QByteArray name = EncodedWord(attachment.displayName);
    QByteArray text = line("--" + boundary_);
    text += line("Content-Type: " + MediaTypeOf(attachment.displayName) + "; name=\"" + name + '"');
    text += line("Content-Transfer-Encoding: base64");
    text += line("Content-Disposition: attachment; filename=\"" + name + '"');
    text += line(QByteArray());
    return text;
}

QByteArray MimeMessageWriter::attachmentBlock()
{
    const QByteArray bytes = file_->read(kBlockBytes);
    if (file_->error() != QFileDevice::NoError)
        throw Exception(QStringLiteral("Cannot read the attachment \"%1\": %2").arg(file_->fileName(), file_->errorString()));
    const QByteArray encoded = bytes.toBase64();
    QByteArray text;
    text.reserve(encoded.size() + encoded.size() / 38 + 4);
    for (qsizetype i = 0; i < encoded.size(); i += 76) {
        text.append(encoded.constData() + i, std::min<qsizetype>(76, encoded.size() - i));
        text += "\r\n";
    }
    if (bytes.size() < kBlockBytes) {
        // The last line of a file that fills its lines exactly is an empty one.
        if (bytes.size() % kLineBytes == 0)
            text += "\r\n";
        file_.reset();
        ++attachment_;
        stage_ = Stage::AttachmentStart;
    }
    return text;
}

QByteArray MimeMessageWriter::Next()
{
    QByteArray piece;
    switch (stage_) {
    case Stage::Headers:
        piece = headers();
        stage_ = Stage::AttachmentStart;
        break;
    case Stage::AttachmentStart:
        if (attachment_ >= message_.attachments.size()) {
            stage_ = Stage::Trailer;
            return Next();
        } else {
            const MailAttachment& attachment = message_.attachments[attachment_];
            file_ = std::make_unique<QFile>(attachment.path);
            if (!file_->open(QIODevice::ReadOnly))
                throw Exception(
                    QStringLiteral("Cannot read the attachment \"%1\": %2").arg(attachment.path, file_->errorString()));
            piece = attachmentHeader(attachment);
            stage_ = Stage::AttachmentBody;
        }
        break;
    case Stage::AttachmentBody:
        piece = attachmentBlock();
        break;
    case Stage::Trailer:
        piece = line(QByteArray()) + line("--" + boundary_ + "--");
        stage_ = Stage::Done;
        // The end of the data is the one line that is not stuffed.
        return stuffer_.Apply(piece) + ".\r\n";
    case Stage::Done:
        return {};
    }
    return stuffer_.Apply(piece);
}
