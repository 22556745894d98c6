/*
 * Tests FormatValue, which turns a Variant into display text under a TfrxFormat and a
 * FormatSettings profile, and FormatFromSuffix, which builds a TfrxFormat from the suffix written
 * after an expression. russian() fixes the separators and the short date format so the expected
 * strings hold on every machine. format() assembles a TfrxFormat from a kind, a pattern and
 * optional separator overrides. The cases cover Null, printf-style and picture numbers, date
 * pictures, Boolean texts, values or patterns a format cannot take, and the 255-character cap on
 * patterns.
 */
#include "core/date_time.h"
#include "report/display_format.h"

#include <gtest/gtest.h>

namespace {

// The profile the protocol is made for, pinned so that results do not follow
// the machine's locale.
FormatSettings russian()
{
    FormatSettings s = FormatSettings::invariant();
    s.DecimalSeparator = QLatin1Char(',');
    s.ThousandSeparator = QChar(0xA0);
    s.DateSeparator = QLatin1Char('.');
    s.ShortDateFormat = QStringLiteral("dd.mm.yyyy");
    return s;
}

// Empty decimal and thousands strings leave the profile's separators in force; cases pass "." or
// "," only where they override them.
TfrxFormat format(TfrxFormatKind kind, const QString& pattern, const QString& decimal = {},
                  const QString& thousands = {})
{
    TfrxFormat f;
    f.Kind = kind;
    f.FormatStr = pattern;
    f.DecimalSeparator = decimal;
    f.ThousandSeparator = thousands;
    return f;
}

TEST(FormatValue, EveryKind)
{
    const FormatSettings s = russian();
    // The date's day serial plus the day fraction for 14:07:09 gives one value on which both the
    // date picture and the time picture can be checked.
    const double march5 = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0);
    struct Case {
        Variant value;
        TfrxFormat format;
        QString text;
        const char* why;
    };
    // The nearest double to 1.005 lies slightly below it, yet the case expects "1,01". "%d" turns
    // 3.7 into 4, so the value is rounded, not truncated. In the Boolean cases 1 prints the false
    // text and -1 the true one, so the value is compared with True rather than converted to it.
    const Case cases[] = {
        {Variant::null(), format(fkNumeric, "%2.2f"), "", "Null prints nothing under any kind"},
        {Variant::null(), format(fkBoolean, "No,Yes"), "", "not even the false text"},
        {Variant(3.14159), format(fkNumeric, "%2.2f"), "3,14", "printf-style float with the platform's separator"},
        {Variant(3.14159), format(fkNumeric, "%2.2f", "."), "3.14", "a one-character DecimalSeparator replaces it"},
        {Variant(1234.5), format(fkNumeric, "#,##0.00"), QString::fromUtf16(u"1\u00A0234,50"), "a picture groups thousands"},
        {Variant(1234.5), format(fkNumeric, "#,##0.00", ".", ","), "1,234.50",
         "the separators swap without the new thousands one taken for the decimal point"},
        {Variant(1.005), format(fkNumeric, "0.00"), "1,01", "a picture beginning with 0 rounds half away from zero"},
        {Variant(3.7), format(fkNumeric, "%d"), "4", "d takes the value as an integer"},
        {Variant(QStringLiteral("abc")), format(fkNumeric, "%2.2f"), "abc", "a value the format cannot take prints as text"},
        {Variant(5), format(fkNumeric, "%q"), "5", "so does an invalid pattern"},
        {Variant::fromDate(march5), format(fkDateTime, "dd.mm.yyyy"), "05.03.2024", "date picture"},
        {Variant::fromDate(march5), format(fkDateTime, "hh:mm"), "14:07", "mm after h means minutes"},
        {Variant(true), format(fkBoolean, "No,Yes"), "Yes", "true gives the text after the comma"},
        {Variant(false), format(fkBoolean, "No,Yes"), "No", "false the text before it"},
        {Variant(true), format(fkBoolean, "Yes"), "Yes", "without a comma true gives the whole pattern"},
        {Variant(false), format(fkBoolean, "Yes"), "", "and false nothing"},
        {Variant(QStringLiteral("True")), format(fkBoolean, "No,Yes"), "Yes", "a text that reads as a Boolean"},
        {Variant(1), format(fkBoolean, "No,Yes"), "No", "1 converts to true but is not equal to True"},
        {Variant(-1), format(fkBoolean, "No,Yes"), "Yes", "-1 is"},
        {Variant(QStringLiteral("Протокол")), format(fkBoolean, "No,Yes"), "Протокол",
         "a text that is no Boolean prints as it is, not as false"},
        {Variant(QStringLiteral("Протокол")), format(fkText, ""), "Протокол", "text stays Unicode"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(FormatValue(c.value, c.format, s), c.text);
    }
}

TEST(FormatValue, SuffixPicksKindAndPattern)
{
    struct Case {
        QString suffix;
        TfrxFormatKind kind;
        QString pattern;
        QString decimal;
        const char* why;
    };
    // In "n%2,2f" the written comma becomes DecimalSeparator and the stored pattern gets '.', so
    // printf-style formatting still sees a standard point; in "n0.00" the full stop serves as
    // both.
    const Case cases[] = {
        {"n%2,2f", fkNumeric, "%2.2f", ",", "the written decimal mark becomes DecimalSeparator, the pattern takes '.'"},
        {"N%2-2f", fkNumeric, "%2.2f", "-", "a dash too, any letter case"},
        {"n0.00", fkNumeric, "0.00", ".", "a full stop stays"},
        {"n%d", fkNumeric, "%d", "", "no mark, no separator"},
        {"ddd.mm.yyyy", fkDateTime, "dd.mm.yyyy", "", "the first letter only selects the kind"},
        {"thh:nn", fkDateTime, "hh:nn", "", "t is a date-time too"},
        {"bNo,Yes", fkBoolean, "No,Yes", "", "Boolean texts"},
        {"x123", fkText, "123", "", "any other letter is text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const TfrxFormat f = FormatFromSuffix(c.suffix);
        EXPECT_EQ(f.Kind, c.kind);
        EXPECT_EQ(f.FormatStr, c.pattern);
        EXPECT_EQ(f.DecimalSeparator, c.decimal);
    }
    // The first letter "x" only picks the kind; the 300 nines after it are cut to a 255-character
    // pattern.
    EXPECT_EQ(FormatFromSuffix(QStringLiteral("x") + QString(300, QLatin1Char('9'))).FormatStr.size(), 255)
        << "a pattern is cut at 255 characters";
}

} // namespace
