// The message the SMTP client sends: headers with UTF-8 encoded words, the
// text as an 8-bit part (quoted-printable when a line of it is too long for
// SMTP), every attachment in base64, produced piece by piece so that a large
// attachment is never held whole in memory. The pieces are
// ready for the DATA command: lines end with CR LF, every line that starts
// with "." has it doubled, and the "." line that ends the data comes last.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

struct MailAttachment {
    QString path;
    // The name the recipient sees.
    QString displayName;
};

struct MailMessage {
    QString from;
    QStringList to;
    QString cc;
    QString subject;
    QString text;
    QString organization;
    bool confirmReading = false;
    QList<MailAttachment> attachments;
    // When the message is written (UTC); also seeds the boundary and the
    // message identifier.
    QDateTime date = QDateTime::currentDateTimeUtc();
};

// An attachment entry of the client's file list: a path, or a path, "=" and
// the name the recipient sees. An entry that names an existing file is a
// path even when it holds "="; otherwise it is split at the first "=" whose
// left part is an existing file, so the name may hold "=" too. Raises
// Exception when the file does not exist.
MailAttachment ParseAttachmentEntry(const QString& entry);

// "Sun, 13 Dec 2026 18:00:00 GMT": English names whatever the locale.
QByteArray MailDate(const QDateTime& utc);
// The media type registered for the file name's extension, else
// "application/octet-stream".
QByteArray MediaTypeOf(const QString& fileName);
// CR LF, a lone CR and a lone LF all become CR LF.
QByteArray WithCrLf(const QByteArray& text);
// Quoted-printable text of lines ended by CR LF: the line ends stay, other
// lines are broken by soft line breaks at 76 characters.
QByteArray QuotedPrintable(const QByteArray& text);

// Doubles the "." that begins a line, across pieces of one stream: the data
// of a message ends at the first line that holds a lone ".", so no line of
// the message itself may start with one unless it is doubled.
class DotStuffer {
public:
    QByteArray Apply(const QByteArray& piece);

private:
    bool atLineStart_ = true;
};

class MimeMessageWriter {
public:
    explicit MimeMessageWriter(MailMessage message);
    ~MimeMessageWriter();

    // The next piece (a few tens of kilobytes at most); empty once the
    // message is complete. Raises Exception when an attachment cannot be read.
    QByteArray Next();
    bool AtEnd() const { return stage_ == Stage::Done; }

private:
    enum class Stage { Headers, AttachmentStart, AttachmentBody, Trailer, Done };

    QByteArray headers() const;
    QByteArray attachmentHeader(const MailAttachment& attachment) const;
    QByteArray attachmentBlock();

    MailMessage message_;
    QByteArray boundary_;
    Stage stage_ = Stage::Headers;
    int attachment_ = 0;
    std::unique_ptr<QFile> file_;
    DotStuffer stuffer_;
};
