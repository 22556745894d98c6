/*
 * Checks FormatFloat's picture strings, Format's printf-like specifiers with their type checks,
 * and that short dates written from a QLocale's settings read back. Both formatting functions take
 * a FormatSettings explicitly. The expected texts therefore depend on the Russian-style settings
 * built by russian() and not on the machine's locale. Each table runs under SCOPED_TRACE, so a
 * failure names its case.
 */
#include "core/date_time.h"
#include "core/format.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Starts from the invariant settings and overrides only the separator and currency fields. A comma
// decimal separator and a no-break-space thousands separator show in each expected text which
// setting was used. The two currency layout codes are checked through Format's %m case, which must
// give "-5,00 р.".
FormatSettings russian()
{
    FormatSettings s = FormatSettings::invariant();
    s.DecimalSeparator = QLatin1Char(',');
    s.ThousandSeparator = QChar(0xA0);
    s.CurrencyString = QStringLiteral("р.");
    s.CurrencyFormat = 3;
    s.NegCurrFormat = 8;
    return s;
}

TEST(FormatFloat, Pictures)
{
    const FormatSettings s = russian();
    // Grouped output contains the thousands separator, so the expected texts for grouping are
    // built from pieces around this character.
    const QString nbsp(QChar(0xA0));
    struct Case { const char* picture; double value; QString text; const char* why; };
    // As a double, 1.005 is stored slightly below 1.005, yet it must print as 1,01. The
    // zero-section cases show that the section is chosen by the rounded value: 0.01 with one
    // decimal counts as zero. An empty negative section still sends a value that rounds to zero to
    // the zero section, and that value loses its sign.
    const Case cases[] = {
        {"0.00", 1.005, QStringLiteral("1,01"), "the decimal text rounds half away from zero"},
        {"0.00", -2.5, QStringLiteral("-2,50"), "minus sign from the value"},
        {"#.##", 0.5, QStringLiteral(",5"), "no integer digit is forced by #"},
        {"#,##0", 1234567, QStringLiteral("1") + nbsp + QStringLiteral("234") + nbsp + QStringLiteral("567"), "grouping"},
        {"000", 7, QStringLiteral("007"), "zeros pad"},
        {"0", 12345, QStringLiteral("12345"), "the first placeholder takes the surplus digits"},
        {"0.0#", 3, QStringLiteral("3,0"), "optional decimals are dropped"},
        {"0.00;(0.00)", -3.14159, QStringLiteral("(3,14)"), "negative section without a sign"},
        {"0.0;-0.0;'zero'", 0.01, QStringLiteral("zero"), "a value that rounds to zero takes the zero section"},
        {"0.0;;'zero'", -0.01, QStringLiteral("zero"), "and loses its sign"},
        {"0.00E+00", 1234, QStringLiteral("1,23E+03"), "scientific"},
        {"0.0E-0", 0.00012, QStringLiteral("1,2E-4"), "E- shows only a negative sign"},
        {"'Сумма: '0.00' р.'", 5, QStringLiteral("Сумма: 5,00 р."), "quoted literals"},
        {"", 0.1, QStringLiteral("0,1"), "an empty picture is the general format"},
        {"0-00", 123, QStringLiteral("1-23"), "literals between digit placeholders stay in place"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The pictures are read as UTF-8 because the quoted-literal case holds Cyrillic text.
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.picture), c.value, s), c.text);
    }
}

TEST(Format, Specifiers)
{
    const FormatSettings s = russian();
    struct Case { const char* format; std::vector<Variant> args; QString text; const char* why; };
    // Width pads with spaces, and '-' moves the padding to the right. Precision is the minimum
    // digit count for %d, the number of decimals for %f and %n, and a cut length for %s. %e with
    // no precision prints 15 significant digits and a three-digit exponent. In '%1:s' the number
    // picks the argument by index. '%*d' takes its width from the next argument (4) and then its
    // value (1).
    const Case cases[] = {
        {"%d", {Variant(-42)}, QStringLiteral("-42"), "integer"},
        {"%5d|%-5d|", {Variant(7), Variant(7)}, QStringLiteral("    7|7    |"), "width and left alignment"},
        {"%.3d", {Variant(7)}, QStringLiteral("007"), "precision is the minimum digit count"},
        {"%x", {Variant(255)}, QStringLiteral("FF"), "hexadecimal upper case"},
        {"%2.2f", {Variant(3.14159)}, QStringLiteral("3,14"), "fixed with the locale's separator"},
        {"%f", {Variant(2.0)}, QStringLiteral("2,00"), "two decimals by default"},
        {"%.1n", {Variant(1234567.89)}, QStringLiteral("1") + QChar(0xA0) + QStringLiteral("234") + QChar(0xA0) + QStringLiteral("567,9"), "number with grouping"},
        {"%e", {Variant(1234.5)}, QStringLiteral("1,23450000000000E+003"), "scientific with three exponent digits"},
        {"%g", {Variant(0.5)}, QStringLiteral("0,5"), "general"},
        {"%m", {Variant(-5.0)}, QStringLiteral("-5,00 р."), "money by the locale's layouts"},
        {"%s и %s", {Variant(QStringLiteral("да")), Variant(QStringLiteral("нет"))}, QStringLiteral("да и нет"), "strings"},
        {"%.2s", {Variant(QStringLiteral("abcdef"))}, QStringLiteral("ab"), "precision cuts strings"},
        {"%1:s %0:s", {Variant(QStringLiteral("a")), Variant(QStringLiteral("b"))}, QStringLiteral("b a"), "argument index"},
        {"%*d", {Variant(4), Variant(1)}, QStringLiteral("   1"), "width from the arguments"},
        {"100%%", {}, QStringLiteral("100%"), "a doubled percent sign"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(Format(QString::fromUtf8(c.format), c.args, s), c.text);
    }
}

TEST(Format, MismatchesRaise)
{
    // Each specifier needs a matching Variant kind: %d rejects a double, %f an integer and %s a
    // number. Running out of arguments, a lone '%' and an unknown letter also raise EConvertError
    // instead of printing something.
    EXPECT_THROW(Format(QStringLiteral("%d"), {Variant(1.5)}), EConvertError);
    EXPECT_THROW(Format(QStringLiteral("%f"), {Variant(1)}), EConvertError);
    EXPECT_THROW(Format(QStringLiteral("%s"), {Variant(1)}), EConvertError);
    EXPECT_THROW(Format(QStringLiteral("%d %d"), {Variant(1)}), EConvertError);
    EXPECT_THROW(Format(QStringLiteral("%"), {}), EConvertError);
    EXPECT_THROW(Format(QStringLiteral("%q"), {Variant(1)}), EConvertError);
}

} // namespace

// Dates written in a locale's short date format read back with the same
// settings, also where the locale's own short pattern names the month
// (the C locale's "d MMM yyyy"): such a pattern is taken as numeric.
TEST(LocaleSettings, ShortDatesReadBack)
{
    // A time of day is added so that DateTimeToStr has a time part. The date-only read must give
    // back the whole-day value without it.
    const double march5 = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0);
    // Each round trip uses the same settings for writing and for reading, so separators and field
    // order only have to agree with themselves.
    for (const char* name : {"C", "en_US", "ru_RU", "de_DE"}) {
        SCOPED_TRACE(name);
        const FormatSettings s = FormatSettings::fromLocale(QLocale(QString::fromLatin1(name)));
        const QString date = DateToStr(march5, s);
        EXPECT_EQ(StrToDateTime(date, s), EncodeDate(2024, 3, 5)) << date.toStdString();
        const QString both = DateTimeToStr(march5, s);
        EXPECT_EQ(StrToDateTime(both, s), march5) << both.toStdString();
    }
    // The C locale's own short pattern names the month. fromLocale turns it into this numeric
    // form, which is what lets the C round trip above read back.
    EXPECT_EQ(FormatSettings::fromLocale(QLocale::c()).ShortDateFormat, QStringLiteral("dd/mm/yyyy"));
}
