// Mailbox texts as the operator types them ("a@b.c", "Name <a@b.c>",
// "Name a@b.c"): the bare address for the envelope, the encoded form for the
// message headers, and the check that keeps line breaks out of both.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The run of characters around the first at sign, bounded by "<", ">", a
// space or the ends of the text; the whole text when there is no at sign.
QString MailAddressOf(const QString& mailbox);
// What follows the at sign of the mailbox's address ("b.c" for
// "Name <a@b.c>"); the address itself when it has no at sign.
QString MailDomainOf(const QString& mailbox);

// "=?UTF-8?B?" + base64 of the UTF-8 text + "?=".
QByteArray EncodedWord(const QString& text);
// The longest header line a server must take, without its CR LF.
constexpr qsizetype kLongestHeaderLine = 998;
// The text of a header whose name (with ": ") is nameLength characters: one
// encoded word, or, when that would make the line longer than a server
// takes, several short ones on folded lines.
QByteArray EncodedHeaderText(const QString& text, qsizetype nameLength);
// A mailbox for a header: the display name as an encoded word, the address
// in angle brackets; a text without an at sign is encoded whole.
QByteArray EncodedMailbox(const QString& mailbox);

// The recipients of a list separated by ",": every part that is not blank,
// as written.
QStringList SplitRecipients(const QString& list);

// Whether the text holds a character below 32 or DEL: a line break in an
// address or a subject would end the header or the command it is written
// into and start another of the sender's choosing.
bool HasControlCharacters(const QString& text);
