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
            while (const auto reply = reader.Next())
                codes.push_back(reply->code);
        }
        EXPECT_EQ(codes, c.codes);
    }
}

TEST(SmtpReplyReader, TextThatIsNoReply)
{
    for (const char* text : {"hello\r\n", "2500 x\r\n", "250-a\r\n354 b\r\n", "25x ok\r\n"}) {
        SCOPED_TRACE(text);
        SmtpReplyReader reader;
        reader.Add(text);
        EXPECT_THROW(while (reader.Next()) {}, Exception);
    }
    SmtpReplyReader endless;
    endless.Add(QByteArray(70 * 1024, 'x'));
    EXPECT_THROW(endless.Next(), Exception) << "a line without end is not waited for forever";
}
