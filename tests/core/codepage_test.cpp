/*
 * Checks the code-page layer. FromUnicode and ToUnicode convert between QString and single-byte,
 * double-byte, symbol and UTF-8 pages, and AnsiToOem and ConvertCodePage go from page to page.
 * Characters a page lacks become '?', and undecodable bytes keep their place. Charsets map to code
 * pages; an unknown charset or page throws Exception. A UTF-8 validator rejects malformed,
 * overlong, surrogate and out-of-range forms without reading past the buffer.
 */
#include "core/codepage.h"
#include "core/exception.h"
#include "core/font.h"

#include <gtest/gtest.h>

namespace {

// Takes unsigned values so bytes above 0x7F can be listed without narrowing casts from int.
QByteArray bytes(std::initializer_list<unsigned char> list)
{
    QByteArray out;
    for (unsigned char b : list)
        out.append(char(b));
    return out;
}

} // namespace

TEST(CodePageTest, CyrillicRoundTripsThroughAnsiAndOem)
{
    const QString text = QStringLiteral("Протокол Ёё № 0,2 Qmax");
    struct Case {
        int codePage;
        QByteArray start; // bytes of "Про"
        const char* why;
    };
    const Case cases[] = {
        {1251, bytes({0xCF, 0xF0, 0xEE}), "the ANSI page of the Russian locale"},
        {866, bytes({0x8F, 0xE0, 0xAE}), "the OEM page of the Russian locale"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const QByteArray encoded = FromUnicode(text, c.codePage);
        // On these single-byte pages, each character becomes exactly one byte.
        EXPECT_EQ(encoded.size(), text.size());
        EXPECT_TRUE(encoded.startsWith(c.start));
        EXPECT_EQ(ToUnicode(encoded, c.codePage), text);
    }
    EXPECT_EQ(FromUnicode(u"Ёё№", 1251), bytes({0xA8, 0xB8, 0xB9}));
    EXPECT_EQ(FromUnicode(u"Ёё№", 866), bytes({0xF0, 0xF1, 0xFC}));
}

TEST(CodePageTest, MissingCharactersBecomeQuestionMarks)
{
    struct Case {
        QString text;
        int codePage;
        QByteArray expected;
        const char* why;
    };
    const Case cases[] = {
        {QStringLiteral("a\u00E9b"), 1251, "a?b", "é is not in 1251"},
        {QStringLiteral("a\u00E9b"), 1252, bytes({'a', 0xE9, 'b'}), "but it is in 1252"},
        {QStringLiteral("x\U0001F600y"), 1251, "x?y", "a surrogate pair is one character, one ?"},
        {QString(QChar(0xD800)) + u'z', 1251, "?z", "a lone surrogate"},
        {QStringLiteral("\u20AC"), 866, "?", "the euro sign is not in 866"},
        {QStringLiteral("\u0001\u001A"), 1251, bytes({0x01, 0x1A}), "control characters pass"},
        {QStringLiteral("日本\u00E9"), 932, bytes({0x93, 0xFA, 0x96, 0x7B, '?'}), "double-byte page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(FromUnicode(c.text, c.codePage), c.expected);
    }
}

TEST(CodePageTest, DecodingNeverOverreadsOrDropsBytes)
{
    // A byte the page leaves undefined maps to the code point of the same value instead of being
    // dropped.
    EXPECT_EQ(ToUnicode(bytes({0x98}), 1251), QString(QChar(0x98))) << "the byte 1251 leaves undefined";
    EXPECT_EQ(ToUnicode(bytes({0xC4, 0xCD}), 866), QStringLiteral("─═")) << "OEM line characters";
    EXPECT_EQ(ToUnicode(bytes({0xC4, 0xCD}), 437), QStringLiteral("─═"));
    // A trailing lead byte becomes U+FFFD, so the output still accounts for it.
    EXPECT_EQ(ToUnicode(bytes({'a', 0x93}), 936), QStringLiteral("a\uFFFD")) << "a lead byte without its trail is not dropped";
    EXPECT_EQ(ToUnicode(bytes({0x93, 0x41}), 936), QStringLiteral("\u63C2")) << "a whole double-byte character";
    EXPECT_EQ(ToUnicode(QByteArrayView(), 1251), QString());
}

TEST(CodePageTest, AnsiToOem)
{
    EXPECT_EQ(AnsiToOem(FromUnicode(u"Дата: №5", 1251)), FromUnicode(u"Дата: №5", 866));
    // AnsiToOem maps from 1251 to 866, as the previous line shows for a whole string.
    EXPECT_EQ(AnsiToOem(bytes({0xA0})), bytes({0xFF})) << "no-break space";
    // With the same page on both sides, the bytes come back unchanged.
    EXPECT_EQ(ConvertCodePage("abc", 1251, 1251), QByteArray("abc"));
}

TEST(CodePageTest, SymbolAndUtf8Pages)
{
    // On the symbol page, U+F041 and a plain 'A' both encode as 'A', while Cyrillic becomes '?'.
    // Decoding turns 'A' into U+F041 but leaves the control byte as it is.
    EXPECT_EQ(FromUnicode(QStringLiteral("\uF041A\u0416"), SymbolCodePage), QByteArray("AA?"));
    EXPECT_EQ(ToUnicode("\x01" "A", SymbolCodePage), QStringLiteral("\u0001\uF041"));
    EXPECT_EQ(FromUnicode(u"ё", Utf8CodePage), QByteArray("\xD1\x91"));
}

TEST(CodePageTest, CharsetsAndUnsupportedPages)
{
    struct Case {
        int charset;
        int codePage;
        const char* why;
    };
    const Case cases[] = {
        {DEFAULT_CHARSET, 1251, "the ANSI page of the Russian locale"},
        {RUSSIAN_CHARSET, 1251, "Cyrillic"},
        {ANSI_CHARSET, 1252, "Western"},
        {OEM_CHARSET, 866, "the OEM page"},
        {MAC_CHARSET, 10007, "the Macintosh page of the Russian locale"},
        {EASTEUROPE_CHARSET, 1250, "Central European"},
        {SYMBOL_CHARSET, SymbolCodePage, "symbol fonts"},
        {SHIFTJIS_CHARSET, 932, "Japanese"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(CharsetToCodePage(c.charset), c.codePage);
        EXPECT_TRUE(IsCodePageSupported(c.codePage));
    }
    // Charset 3 has no mapping, so CharsetToCodePage throws instead of guessing.
    EXPECT_THROW(CharsetToCodePage(3), Exception);
    EXPECT_FALSE(IsCodePageSupported(12345));
    EXPECT_THROW(FromUnicode(u"a", 12345), Exception);
    EXPECT_THROW(ToUnicode("a", 12345), Exception);
    EXPECT_THROW(ConvertCodePage("a", 12345, 12345), Exception);
}

TEST(CodePageTest, Utf8Validity)
{
    struct Case {
        QByteArray data;
        bool valid;
        const char* why;
    };
    const Case cases[] = {
        {"", true, "empty"},
        {"plain ASCII", true, "ASCII"},
        {QStringLiteral("Протокол №1 \U0001F600").toUtf8(), true, "two-, three- and four-byte forms"},
        {bytes({0xEF, 0xBB, 0xBF, 'a'}), true, "byte-order mark"},
        {bytes({0xCF, 0xF0, 0xEE}), false, "1251 Cyrillic is not UTF-8"},
        {bytes({0x80}), false, "continuation without a lead"},
        {bytes({0xD0}), false, "lead at the very end: must not read past the buffer"},
        {bytes({0xE2, 0x84}), false, "three-byte form cut short"},
        {bytes({0xC0, 0xAF}), false, "overlong slash"},
        {bytes({0xE0, 0x80, 0xAF}), false, "overlong three-byte form"},
        {bytes({0xED, 0xA0, 0x80}), false, "encoded surrogate"},
        {bytes({0xF4, 0x90, 0x80, 0x80}), false, "above U+10FFFF"},
        {bytes({0xF8, 0x88, 0x80, 0x80, 0x80}), false, "five-byte form"},
        {bytes({0xFF}), false, "FF never occurs"},
    };
    // The cases cover well-formed forms, a byte-order mark and each kind of malformed sequence,
    // including one cut off at the end of the buffer.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(IsValidUtf8(c.data), c.valid);
    }
}
