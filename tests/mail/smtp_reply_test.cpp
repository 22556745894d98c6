/*
 * Feeds SmtpReplyReader bytes through Add and drains complete replies with Next. Next yields a
 * value that tests false until a reply's last line has arrived, and throws Exception on text that
 * is not an SMTP reply. Cases cover splits at any byte, multi-line replies, malformed codes,
 * overlong lines and hostile byte streams delivered in 1 KiB pieces.
 */
#include "core/exception.h"
#include "mail/smtp_reply.h"

#include <gtest/gtest.h>

TEST(SmtpReplyReader, RepliesAsTheyArrive)
{
    struct Case {
        std::vector<QByteArray> pieces;
        std::vector<int> codes;
        const char* why;
    };
    const Case cases[] = {
        {{"220 ready\r\n"}, {220}, "one line"},
        {{"250-mail.example.org\r\n250-STARTTLS\r\n", "250 AUTH PLAIN LOGIN\r\n"}, {250},
         "a multi-line reply is complete only at the line with a space after its code"},
        {{"25", "0 O", "K\r\n354 go\r\n"}, {250, 354}, "lines split anywhere, two replies in one piece"},
        {{"221\n"}, {221}, "a bare code and a line ended by LF alone"},
        {{"220-first\r\n220-221 is no code here\r\n"}, {}, "a continuation line mentioning 221 is no reply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SmtpReplyReader reader;
        std::vector<int> codes;
        for (const QByteArray& piece : c.pieces) {
            reader.Add(piece);
            // Next is drained after every Add, because one piece can hold several replies and a
            // reply can wait for a later piece.
            while (const auto reply = reader.Next())
                codes.push_back(reply->code);
        }
        EXPECT_EQ(codes, c.codes);
    }
}

TEST(SmtpReplyReader, TextThatIsNoReply)
{
    // The four rejected texts are a word, a four-digit code, a reply whose last line changes the
    // code, and a letter inside the code.
    for (const char* text : {"hello\r\n", "2500 x\r\n", "250-a\r\n354 b\r\n", "25x ok\r\n"}) {
        SCOPED_TRACE(text);
        SmtpReplyReader reader;
        reader.Add(text);
        EXPECT_THROW(while (reader.Next()) {}, Exception);
    }
    SmtpReplyReader endless;
    // 70 KiB without a line end throws, while a 60 KiB line is accepted below, so the cap lies
    // between the two.
    endless.Add(QByteArray(70 * 1024, 'x'));
    EXPECT_THROW(endless.Next(), Exception) << "a line without end is not waited for forever";
}

// What a hostile or broken server may send: each ends in replies or a clear
// error, and nothing grows without bound.
TEST(SmtpReplyReader, HostileServers)
{
    struct Case {
        QByteArray bytes;
        std::vector<int> codes; // the replies read before the end or the error
        bool error;
        const char* why;
    };
    // 200000 continuation lines, about 2 MB, must throw, so a reply's total is bounded, not just
    // each line. Yet 20000 three-line replies all come through, so the bound is per reply.
    // "250-a\r" lacks its LF, so it is neither a reply nor an error.
    const Case cases[] = {
        {"250-a\r\n" + QByteArray("250-more\r\n").repeated(200000), {}, true,
         "continuation lines without end"},
        {QByteArray("250-a\r\n250-b\r\n250 c\r\n").repeated(20000), std::vector<int>(20000, 250), false,
         "many long replies one after another"},
        {"220 \xC0\xAF\xED\xA0\x80\xFF\r\n", {220}, false, "invalid UTF-8 in the text"},
        {QByteArray("2\0" "0 x\r\n", 7), {}, true, "a NUL byte in the code"},
        {"-25 x\r\n", {}, true, "a negative code"},
        {"999 x\r\n000 y\r\n", {999, 0}, false, "codes at the ends of the range are replies"},
        {"\r\n", {}, true, "an empty line"},
        {"250-a\r", {}, false, "cut before the line feed: still arriving"},
        {"250 " + QByteArray(60 * 1024, 'x') + "\r\n", {250}, false, "a long line within the limit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SmtpReplyReader reader;
        std::vector<int> codes;
        bool error = false;
        // In pieces of 1 KiB, as a socket delivers them.
        for (qsizetype at = 0; at < c.bytes.size() && !error; at += 1024) {
            // Feeding stops after the first exception; codes keeps whatever replies came before
            // it.
            reader.Add(c.bytes.mid(at, 1024));
            try {
                while (const auto reply = reader.Next())
                    codes.push_back(reply->code);
            } catch (const Exception&) {
                // The error is recorded instead of propagated, so cases can check codes read
                // before the failure.
                error = true;
            }
        }
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(error, c.error);
    }
}
