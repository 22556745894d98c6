/*
 * Pins the byte-level behaviour of the escaping helpers. StrToXML turns markup and line-break
 * bytes into decimal character references, and XMLToStr turns decimal references and four named
 * references back into bytes. ValueToXML renders variants under the fixture's format settings.
 * Each table test runs its cases under SCOPED_TRACE so that a failure names the rule it broke, and
 * the round-trip test ties the two directions together for every byte value.
 */
#include "core/xml/xml_escape.h"

#include "core/date_time.h"
#include "core/exception.h"
#include "core/format_settings.h"
#include "core/variant.h"
#include "support/russian_format_settings.h"

#include <gtest/gtest.h>

namespace {

TEST(XmlEscape, StrToXML)
{
    // Each case carries its reason, which SCOPED_TRACE prints on failure next to the bytes.
    struct Case { QByteArray text; QByteArray escaped; const char* why; };
    const Case cases[] = {
        {"a<b&c\"d", "a&#60;b&#38;c&#34;d", "markup bytes become decimal references"},
        {"x>y", "x&#62;y", "greater-than too, so values never end a tag"},
        {"1\r\n2", "1&#13;&#10;2", "line breaks survive inside an attribute"},
        {"&quot;", "&#34;", "an already escaped quote is normalised, not escaped twice"},
        {"&quo", "&#38;quo", "only the whole six characters count as an escaped quote"},
        {"&amp;", "&#38;amp;", "other named references are escaped like any ampersand"},
        {"\t\x01", "\t\x01", "tab and other control bytes pass unchanged"},
        {"\xC8\xD0\x9F", "\xC8\xD0\x9F", "bytes of 128 and above pass unchanged (UTF-8 stays UTF-8)"},
        {"", "", "empty stays empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(StrToXML(c.text), c.escaped);
    }
}

TEST(XmlEscape, XMLToStr)
{
    struct Case { QByteArray text; QByteArray plain; const char* why; };
    // Worked example: &#321; reads as 321, and 321 modulo 256 is 65, the byte 'A'. In the same
    // way, &#-1; further down comes out as the byte 255.
    const Case cases[] = {
        {"&#60;&amp;&lt;&gt;&quot;", "<&<>\"", "numeric and the four named references"},
        {"&apos;", "&apos;", "other named references are not known"},
        {"&#x41;", "&#x41;", "hexadecimal references are not known"},
        {"&#321;", "A", "the value is taken modulo 256"},
        {"&#208;&#159;", "\xD0\x9F", "references rebuild multi-byte text byte by byte"},
        {"a&#38;amp;b", "a&amp;b", "scanning continues after the replacement, never re-reading it"},
        {"&#12", "&#12", "no semicolon anywhere later: left as it is"},
        {"&", "&", "a lone ampersand at the end"},
        {"&#", "&#", "a number sign at the end"},
        {"plain", "plain", "nothing to do"},
        {"ab&#13;&#10;cd&#34;", "ab\r\ncd\"", "short plain numbers between and after plain runs"},
        {"&#0000000065;", "A", "ten digits with leading zeros still read"},
        {"&#-1;&# 66;", "\xFF" "B", "signs and blanks go through the general number reading"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(XMLToStr(c.text), c.plain);
    }
}

TEST(XmlEscape, StrToXMLThenXMLToStrGivesEveryByteBack)
{
    // Holds all 256 byte values in order, including zero. Whatever StrToXML turns into a reference
    // must read back as the same byte, and every other byte must pass through both directions
    // untouched.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    EXPECT_EQ(XMLToStr(StrToXML(all)), all);
}

// XMLToStr hands the run between '&#' and the next ';' to the general integer conversion. Anything
// that conversion rejects surfaces as EConvertError instead of being left in the text, and the
// message quotes that run.
TEST(XmlEscape, NumericReferenceThatIsNotAnIntegerRaisesConversionError)
{
    struct Case { QByteArray text; const char* why; };
    const Case cases[] = {
        {"&#12a;", "letters after the digits"},
        {"&#;", "no digits at all"},
        {"&#99999999999;", "more than a 32-bit integer holds"},
        {"&# 1 2;", "the semicolon found later makes the whole run the number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_THROW(XMLToStr(c.text), EConvertError);
    }
    try {
        // The run here is "1z", the bytes between '#' and ';', which is the text the message below
        // quotes.
        XMLToStr("&#1z;");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("'1z' is not a valid integer value"));
    }
}

TEST(XmlEscape, LongRunOfAmpersandsWithoutSemicolonIsLinear)
{
    // Quadratic rescanning would take minutes here.
    const QByteArray text = QByteArray("&#").repeated(2'000'000);
    // No reference is ever closed, so the output must equal the input byte for byte.
    EXPECT_EQ(XMLToStr(text), text);
}

using XmlValueTest = RussianFormatSettingsTest;

TEST_F(XmlValueTest, ValueToXML)
{
    struct Case { Variant value; QByteArray text; const char* why; };
    // Currency is stored scaled by 10000: 12345 / 10000 = 1.2345, written with the comma separator
    // as 1,2345.
    const Case cases[] = {
        {Variant(-42), "-42", "integers in decimal"},
        {Variant::fromByte(200), "200", "bytes in decimal"},
        {Variant(int64_t(5'000'000'000)), "5000000000", "64-bit integers are written, not lost"},
        {Variant::fromLongWord(4'000'000'000u), "4000000000", "unsigned integers keep their value"},
        {Variant(1.5), "1,5", "floats with the locale's separator"},
        {Variant(Currency{12345}), "1,2345", "currency as a float"},
        {Variant::fromDate(EncodeDate(2024, 3, 5)), "05.03.2024", "dates as the short date"},
        {Variant(QStringLiteral("a\"b")), "a&#34;b", "strings are escaped"},
        {Variant(QStringLiteral("Расход")), "\xD0\xE0\xF1\xF5\xEE\xE4", "wide strings in the ANSI code page"},
        {Variant(true), "1", "true"},
        {Variant(false), "0", "false"},
        {Variant::null(), "", "null"},
        {Variant(), "", "empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(ValueToXML(c.value), c.text);
    }
}

} // namespace
