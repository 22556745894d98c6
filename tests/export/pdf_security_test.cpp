// MD5 and RC4 against their published test vectors, and the password
// rules of protected PDF files.
#include "export/pdf/pdf_security.h"

#include <gtest/gtest.h>

// Each input is hashed and its digest compared as lowercase hex. The inputs run from empty to 80
// bytes, so they cover data shorter than one 64-byte MD5 block as well as data spanning two
// blocks.
TEST(PdfSecurity, Md5MatchesTheReferenceVectors)
{
    struct Case {
        const char* input;
        const char* digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(Md5(QByteArray(c.input)).toHex(), c.digest);
    }
}

TEST(PdfSecurity, Rc4MatchesTheReferenceKeystreams)
{
    struct Case {
        const char* key;
        int offset;
        const char* keystream;
        const char* why;
    };
    const Case cases[] = {
        {"0102030405", 0, "b2396305f03dc027ccc3524a0a1118a8", "40-bit key, first bytes"},
        {"0102030405", 240, "28cb1132c96ce286421dcaadb8b69eae", "40-bit key, after the first 240 bytes"},
        {"0102030405060708090a0b0c0d0e0f10", 0, "9ac7cc9a609d1ef7b2932899cde41b97", "128-bit key, first bytes"},
    };
    // RC4 XORs its keystream into the data, so encrypting zeros leaves the keystream itself in the
    // buffer.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The buffer holds offset plus 16 zero bytes, and only the last 16 are compared. For
        // offset 240 that is a 256-byte buffer, checked at bytes 240 to 255, which shows the
        // stream stays correct after the first block.
        QByteArray data(c.offset + 16, '\0');
        Rc4(QByteArray::fromHex(c.key), data);
        EXPECT_EQ(data.mid(c.offset).toHex(), c.keystream);
    }
}

TEST(PdfSecurity, Rc4TwiceGivesTheTextBack)
{
    // The text is multi-byte UTF-8, so bytes above 0x7F go through the cipher too.
    QByteArray data("Протокол поверки");
    const QByteArray original = data;
    Rc4("key", data);
    // Checking the first pass changed the data keeps an Rc4 that does nothing from passing the
    // round trip.
    EXPECT_NE(data, original);
    Rc4("key", data);
    EXPECT_EQ(data, original);
}

TEST(PdfSecurity, PermissionWordFollowsTheTickedRights)
{
    struct Case {
        TfrxPDFProtectionFlags flags;
        int p;
        const char* why;
    };
    // The expected words are small negative numbers with some low bits cleared. -64 has bits 1 to
    // 6 clear. Adding 4, 8, 16 and 32 (bits 3 to 6) gives -4. Adding only 4 and 16 (bits 3 and 5)
    // gives -60 and then -44.
    const Case cases[] = {
        {ePrint | eModify | eCopy | eAnnot, -4, "all rights set bits 3 to 6"},
        {0, -64, "no rights clear bits 3 to 6"},
        {ePrint | eCopy, -44, "print is bit 3, copy bit 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(TfrxPDFSecurity::Permissions(c.flags), c.p);
    }
}

TEST(PdfSecurity, PasswordRules)
{
    const QByteArray id = QByteArray::fromHex("0123456789abcdef0123456789abcdef");
    const QByteArray long40(40, 'x');
    TfrxPDFSecurity cut, whole, userOnly, sameOwner;
    // The 40-byte password and its first 32 bytes must give the same owner value and key, so bytes
    // past 32 play no part.
    cut.Setup(long40.left(32), long40.left(32), 15, id);
    whole.Setup(long40, long40, 15, id);
    EXPECT_EQ(whole.Owner(), cut.Owner()) << "passwords are cut to 32 bytes";
    EXPECT_EQ(whole.Key(), cut.Key());

    userOnly.Setup({}, "user", 15, id);
    sameOwner.Setup("user", "user", 15, id);
    EXPECT_EQ(userOnly.Owner(), sameOwner.Owner()) << "an empty owner password takes the user password";
    EXPECT_EQ(userOnly.User(), sameOwner.User());
    // The user value is 32 bytes, and for this revision its last 16 bytes come out as zeros.
    EXPECT_EQ(userOnly.User().size(), 32);
    EXPECT_EQ(userOnly.User().right(16), QByteArray(16, '\0'));
}

TEST(PdfSecurity, EmptyTextStillEncryptsItsByteOrderMark)
{
    TfrxPDFSecurity security;
    security.Setup("o", "u", 15, QByteArray(16, '\1'));
    // An empty string is still written as its two-byte FE FF marker, encrypted with the key for
    // object 7, inside parentheses.
    const QByteArray text = security.EncryptString(7, QString());
    // At least four bytes means two parentheses around the two encrypted marker bytes. It also
    // makes front() and back() valid below.
    ASSERT_GE(text.size(), 4);
    EXPECT_EQ(text.front(), '(');
    EXPECT_EQ(text.back(), ')');
    QByteArray plain = QByteArray("\xFE\xFF", 2);
    Rc4(security.ObjectKey(7), plain);
    // The expected value is escaped after encryption, because cipher bytes can themselves be
    // parentheses or backslashes.
    EXPECT_EQ(text, '(' + TfrxPDFSecurity::Escape(plain) + ')');
}

TEST(PdfSecurity, EscapingCoversTheDelimiters)
{
    // Parentheses, backslash, newline and carriage return each get a backslash form; all other
    // bytes pass through unchanged.
    EXPECT_EQ(TfrxPDFSecurity::Escape(QByteArray("a(b)c\\d\ne\rf")), "a\\(b\\)c\\\\d\\ne\\rf");
}
