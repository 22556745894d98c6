/*
 * Checks the mail formatting helpers one rule at a time, then checks the whole message that
 * MimeMessageWriter streams out. The helpers covered are mailbox parsing and header encoding,
 * recipient splitting, control-character detection, dot-stuffing, line-end normalisation, dates,
 * attachment entries, transfer encodings and media types. Each table-driven case carries a reason
 * string that is handed to SCOPED_TRACE, so a failure names the rule it broke. The two helpers in
 * the anonymous namespace build expected encoded words and drain a writer into one byte array. The
 * layout test depends on both helpers.
 */
#include "core/exception.h"
#include "mail/mail_address.h"
#include "mail/mime_message.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray word(const char* utf8)
{
    // Builds the expected encoded word: the UTF-8 bytes in base64, between the charset prefix and
    // "?=". For example, "Lab" gives "=?UTF-8?B?TGFi?=".
    return "=?UTF-8?B?" + QByteArray(utf8).toBase64() + "?=";
}

// Takes the message by value, so the caller's copy survives for reuse; Layout sends the same
// message twice with different recipients.
QByteArray wholeMessage(MailMessage message)
{
    // The writer hands out the message in pieces; Next is called until AtEnd, and the
    // concatenation is the whole stream a server would receive after DATA, including the final
    // lone dot.
    MimeMessageWriter writer(std::move(message));
    QByteArray data;
    while (!writer.AtEnd())
        data += writer.Next();
    return data;
}

} // namespace

TEST(MailAddress, MailboxForms)
{
    struct Case {
        const char* mailbox;
        const char* address;
        const char* domain;
        QByteArray header;
        const char* why;
    };
    const Case cases[] = {
        {"a@b.c", "a@b.c", "b.c", "<a@b.c>", "a plain address goes in angle brackets"},
        {"Иван Петров <ivan@lab.ru>", "ivan@lab.ru", "lab.ru", word("Иван Петров") + " <ivan@lab.ru>",
         "the display name is an encoded word; the domain stops before the bracket"},
        {"Lab a@b.c", "a@b.c", "b.c", word("Lab") + " <a@b.c>", "a name, a space and a plain address"},
        {"no address", "no address", "no address", word("no address"), "a text without an at sign is encoded whole"},
    };
    // Address, domain and header all come from the same input. A text without "@" comes back
    // unchanged as both address and domain.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const QString mailbox = QString::fromUtf8(c.mailbox);
        EXPECT_EQ(MailAddressOf(mailbox), QString::fromUtf8(c.address));
        EXPECT_EQ(MailDomainOf(mailbox), QString::fromUtf8(c.domain));
        EXPECT_EQ(EncodedMailbox(mailbox), c.header);
    }
}

TEST(MailAddress, RecipientsAndControlCharacters)
{
    EXPECT_EQ(SplitRecipients(QStringLiteral("a@b.c, d@e.f,,  ")), (QStringList{"a@b.c", " d@e.f"}));
    // A CR LF in a subject or address could start a new header such as Bcc, so any line break
    // counts. Cyrillic letters, "№" and guillemets do not count.
    EXPECT_TRUE(HasControlCharacters(QStringLiteral("Отчет\r\nBcc: x@y.z")));
    EXPECT_TRUE(HasControlCharacters(QStringLiteral("a@b.c\n")));
    EXPECT_FALSE(HasControlCharacters(QStringLiteral("Отчет № 5, «итог»")));
}

TEST(MimeMessage, DotStuffingAcrossPieces)
{
    struct Case {
        std::vector<QByteArray> pieces;
        QByteArray stuffed;
        const char* why;
    };
    // Some cases split the input across Apply calls, so the stuffer must carry line-start state
    // between pieces. In {"a.", "b\r\n..."} the dot follows text, not a line start, and stays
    // single.
    const Case cases[] = {
        {{".\r\n"}, "..\r\n", "a lone dot at the start would end the data"},
        {{"a\r\n.\r\nb\r\n"}, "a\r\n..\r\nb\r\n", "a lone dot inside"},
        {{".NET\r\n"}, "..NET\r\n", "a leading dot before text is doubled too, so the reader's undoubling keeps it"},
        {{"a\r\n", ".b\r\n"}, "a\r\n..b\r\n", "a line that begins a new piece"},
        {{"a.", "b\r\nc.d\r\n"}, "a.b\r\nc.d\r\n", "dots inside a line stay single"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A fresh stuffer starts at a line start: the very first dot of ".\r\n" is doubled with no
        // CR LF before it.
        DotStuffer stuffer;
        QByteArray out;
        for (const QByteArray& piece : c.pieces)
            out += stuffer.Apply(piece);
        EXPECT_EQ(out, c.stuffed);
    }
}

TEST(MimeMessage, LineEndsBecomeCrLf)
{
    // A lone LF, a lone CR and a CR LF each become one CR LF.
    EXPECT_EQ(WithCrLf("a\nb\rc\r\nd"), QByteArray("a\r\nb\r\nc\r\nd"));
    // "\r\r\n\n" reads as CR, CR LF, LF: three line ends, not four.
    EXPECT_EQ(WithCrLf("\r\r\n\n"), QByteArray("\r\n\r\n\r\n"));
}

TEST(MimeMessage, DateInEnglishWhateverTheLocale)
{
    // A Russian default locale would turn day and month names into Russian if MailDate used the
    // locale. The saved default is restored afterwards; EXPECT does not abort, so the restore
    // always runs.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // 08:05:09 checks zero padding of hour, minute and second; the next case checks the padded day
    // "03".
    EXPECT_EQ(MailDate(QDateTime(QDate(2026, 12, 13), QTime(8, 5, 9), Qt::UTC)),
              QByteArray("Sun, 13 Dec 2026 08:05:09 GMT"));
    EXPECT_EQ(MailDate(QDateTime(QDate(2027, 5, 3), QTime(23, 0, 0), Qt::UTC)),
              QByteArray("Mon, 03 May 2027 23:00:00 GMT"));
    QLocale::setDefault(saved);
}

TEST(MimeMessage, AttachmentEntries)
{
    // Both files are left empty; only their existence matters. Each QFile temporary closes at the
    // end of its statement.
    QTemporaryDir dir;
    const QString withEquals = dir.filePath(QStringLiteral("a=b.pdf"));
    QFile(withEquals).open(QIODevice::WriteOnly);
    const QString plain = dir.filePath(QStringLiteral("fr1234.tmp"));
    QFile(plain).open(QIODevice::WriteOnly);
    struct Case {
        QString entry;
        QString path;
        QString name;
        const char* why;
    };
    // The split falls at the "=" whose left side is an existing file, so every later "=" belongs
    // to the name. In "…a=b.pdf=x=y.pdf" the candidates are "…a", "…a=b.pdf" and "…a=b.pdf=x", and
    // only the middle one exists.
    const Case cases[] = {
        {withEquals, withEquals, QStringLiteral("a=b.pdf"), "an existing file is a path even with \"=\" in it"},
        {withEquals + QStringLiteral("=Протокол.pdf"), withEquals, QStringLiteral("Протокол.pdf"),
         "otherwise the name follows the \"=\" that ends the path"},
        {plain + QStringLiteral("=Расход Q=1.pdf"), plain, QStringLiteral("Расход Q=1.pdf"),
         "a name with \"=\" in it (a report named after a flow rate) keeps it"},
        {withEquals + QStringLiteral("=x=y.pdf"), withEquals, QStringLiteral("x=y.pdf"), "\"=\" on both sides"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const MailAttachment attachment = ParseAttachmentEntry(c.entry);
        EXPECT_EQ(attachment.path, c.path);
        EXPECT_EQ(attachment.displayName, c.name);
    }
    // A missing file throws whether or not a display name follows it.
    EXPECT_THROW(ParseAttachmentEntry(dir.filePath(QStringLiteral("missing.pdf=x.pdf"))), Exception);
    EXPECT_THROW(ParseAttachmentEntry(dir.filePath(QStringLiteral("missing.pdf"))), Exception);
}

TEST(MimeMessage, TextEncoding)
{
    struct Case {
        QString text;
        QByteArray encoding;
        const char* why;
    };
    // Each letter of 0x416 takes two UTF-8 bytes. 499 letters make 998 bytes and stay 8bit; 500
    // letters make 1000 bytes, beyond what one line may hold.
    const Case cases[] = {
        {QString(499, QChar(0x416)), "8bit", "998 bytes on a line: as it is"},
        {QString(500, QChar(0x416)), "quoted-printable", "a paragraph of 500 Cyrillic letters is 1000 bytes"},
        {QStringLiteral("short\n") + QString(1200, u'x'), "quoted-printable", "one long line is enough"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        MailMessage message;
        message.from = QStringLiteral("lab@example.org");
        message.to = {QStringLiteral("a@example.org")};
        message.text = c.text;
        const QByteArray data = wholeMessage(message);
        // The encoding header must end the part's headers, directly followed by the empty line.
        EXPECT_TRUE(data.contains("\r\nContent-Transfer-Encoding: " + c.encoding + "\r\n\r\n"));
        // Splitting on LF leaves the CR on each line, so 999 here means 998 characters plus CR.
        for (const QByteArray& line : data.split('\n'))
            EXPECT_LE(line.size(), 999) << "a line longer than a server takes";
    }
    // Soft breaks at 76 characters, "=" and bytes above 127 as hex, a blank
    // kept before a soft break but not before a line end.
    EXPECT_EQ(QuotedPrintable("a=b \xD0\x96 \r\n" + QByteArray(80, 'y')),
              "a=3Db =D0=96=20\r\n" + QByteArray(75, 'y') + "=\r\n" + QByteArray(5, 'y'));
}

TEST(MimeMessage, MediaTypes)
{
    // Extension matching ignores case and the characters of the base name. An unknown extension
    // falls back to octet-stream.
    EXPECT_EQ(MediaTypeOf(QStringLiteral("Протокол.pdf")), QByteArray("application/pdf"));
    EXPECT_EQ(MediaTypeOf(QStringLiteral("a.PNG")), QByteArray("image/png"));
    EXPECT_EQ(MediaTypeOf(QStringLiteral("Protocol.fp3")), QByteArray("application/octet-stream"));
}

TEST(MimeMessage, Layout)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.bin"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 114 bytes are two 57-byte groups, and each group encodes to exactly 76 base64 characters,
    // one full line.
    file.write(QByteArray(57 * 2, 'x'));
    file.close();

    MailMessage message;
    message.from = QStringLiteral("Lab <lab@example.org>");
    message.to = {QStringLiteral("a@example.org"), QStringLiteral("b@example.org")};
    message.subject = QStringLiteral("Протокол");
    // The lone "." line must come out doubled in the text part.
    message.text = QStringLiteral("first\n.\nlast");
    message.organization = QStringLiteral("Лаборатория");
    message.attachments = {{path, QStringLiteral("data.bin")}};
    message.date = QDateTime(QDate(2026, 12, 13), QTime(18, 0, 0), Qt::UTC);
    const QByteArray data = wholeMessage(message);
    const QList<QByteArray> lines = data.split('\n');

    // Date must be the first header. The sender's display name is encoded even though it is plain
    // ASCII.
    EXPECT_TRUE(data.startsWith("Date: Sun, 13 Dec 2026 18:00:00 GMT\r\nFrom: " + word("Lab") + " <lab@example.org>\r\n"));
    // Recipients are joined by commas with no space, each address in angle brackets.
    EXPECT_TRUE(data.contains("\r\nTo: <a@example.org>,<b@example.org>\r\n"));
    EXPECT_TRUE(data.contains("\r\nSubject: " + word("Протокол") + "\r\n"));
    EXPECT_TRUE(data.contains("\r\nOrganization: " + word("Лаборатория") + "\r\n"));
    EXPECT_TRUE(data.contains("\r\nContent-Transfer-Encoding: 8bit\r\n\r\nfirst\r\n..\r\nlast\r\n"));
    // The file name is an encoded word inside quotes, even for an ASCII name.
    EXPECT_TRUE(data.contains("Content-Disposition: attachment; filename=\"" + word("data.bin") + "\"\r\n"));
    // Two full lines of base64, then the empty line of a file that fills its lines.
    const QByteArray line = QByteArray(57, 'x').toBase64();
    EXPECT_TRUE(data.contains("\r\n\r\n" + line + "\r\n" + line + "\r\n\r\n\r\n--"));
    // The closing boundary, then the lone dot line that ends DATA.
    EXPECT_TRUE(data.endsWith("--\r\n.\r\n"));
    // With data ending "--\r\n.\r\n", the split yields ".\r" and an empty last element. Stopping
    // two short lets only the terminating dot stand alone.
    for (qsizetype i = 0; i + 2 < lines.size(); ++i)
        EXPECT_NE(lines[i], QByteArray(".\r")) << "line " << i << " would end the data early";
    // Every line ends with CR LF.
    EXPECT_EQ(data.count('\n'), data.count("\r\n"));

    // Forty named recipients make a list longer than a header line may be:
    // it is folded after its commas, and no line of the message is longer.
    message.to.clear();
    // Cyrillic names make every recipient a long encoded word; forty of them far exceed one header
    // line.
    for (int i = 1; i <= 40; ++i)
        message.to += QStringLiteral("Получатель номер %1 <recipient%1@example-domain.org>").arg(i);
    const QByteArray many = wholeMessage(message);
    // A fold is CR LF followed by a space, placed after a comma and before the next mailbox.
    EXPECT_TRUE(many.contains(",\r\n " + word("Получатель номер 2") + " <recipient2@example-domain.org>,\r\n "));
    // The first 80 bytes name the offending line in the failure message.
    for (const QByteArray& each : many.split('\n'))
        EXPECT_LE(each.size(), 1000) << each.left(80).constData();
}
