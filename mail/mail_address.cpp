/*
 * Turns a mailbox as typed into the bare address and into RFC 2047 header text. EncodedMailbox
 * uses MailAddressOf to separate the display name from the address. It uses EncodedHeaderText to
 * fold a long name into several encoded words.
 */
#include "mail/mail_address.h"

#include <QByteArrayList>

namespace {

bool isAddressBoundary(QChar c)
{
    return c == u'<' || c == u'>' || c == u' ';
}

} // namespace

QString MailAddressOf(const QString& mailbox)
{
    const qsizetype at = mailbox.indexOf(u'@');
    if (at < 0)
        return mailbox;
    qsizetype begin = at;
    while (begin > 0 && !isAddressBoundary(mailbox[begin - 1]))
        --begin;
    qsizetype end = at + 1;
    while (end < mailbox.size() && !isAddressBoundary(mailbox[end]))
        ++end;
    return mailbox.mid(begin, end - begin);
}

QString MailDomainOf(const QString& mailbox)
{
    const QString address = MailAddressOf(mailbox);
    const qsizetype at = address.indexOf(u'@');
    return at < 0 ? address : address.mid(at + 1);
}

QByteArray EncodedWord(const QString& text)
{
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

QByteArray EncodedHeaderText(const QString& text, qsizetype nameLength)
{
    // The name and one encoded word fit on a line of at most 998 characters, so no folding is
    // needed.
    const QByteArray whole = EncodedWord(text);
    if (nameLength + whole.size() <= kLongestHeaderLine)
        return whole;
    // Words of whole characters, 45 bytes each (60 base64 characters), on
    // lines of their own: a reader joins adjacent encoded words again.
    QList<QByteArray> words;
    QByteArray chunk;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is taken as one character so that no code point is split between two
        // words; a high surrogate at the very end counts alone.
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = text.mid(i, length).toUtf8();
        i += length - 1;
        // Each word holds only whole UTF-8 sequences, so every word decodes to valid text on its
        // own; 45 bytes give 60 base64 characters plus 12 delimiter characters per line.
        if (chunk.size() + bytes.size() > 45) {
            words += "=?UTF-8?B?" + chunk.toBase64() + "?=";
            chunk.clear();
        }
        chunk += bytes;
    }
    if (!chunk.isEmpty())
        words += "=?UTF-8?B?" + chunk.toBase64() + "?=";
    // CR LF followed by a space folds the header, so each word sits on a continuation line.
    return words.join("\r\n ");
}

QByteArray EncodedMailbox(const QString& mailbox)
{
    const qsizetype at = mailbox.indexOf(u'@');
    if (at < 0)
        return EncodedWord(mailbox);
    const QString address = MailAddressOf(mailbox);
    const qsizetype bracket = mailbox.lastIndexOf(u'<', at);
    const QString name = (bracket >= 0 ? mailbox.left(bracket) : mailbox.left(mailbox.indexOf(address))).trimmed();
    const QByteArray bracketed = '<' + address.toUtf8() + '>';
    // The space keeps the encoded word a word of its own, as readers expect.
    return name.isEmpty() ? bracketed : EncodedHeaderText(name, 0) + ' ' + bracketed;
}

QStringList SplitRecipients(const QString& list)
{
    QStringList recipients;
    for (const QString& part : list.split(u','))
        if (!part.trimmed().isEmpty())
            recipients += part;
    return recipients;
}

bool HasControlCharacters(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    return false;
}
