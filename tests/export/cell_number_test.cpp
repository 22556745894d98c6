// Numeric cell texts read strictly with the separators given, and sheet
// names made safe and unique.
#include "export/matrix/cell_number.h"
#include "export/matrix/sheet_names.h"

#include <gtest/gtest.h>

#include <optional>

TEST(CellNumber, OnlyPlainNumbersRead)
{
    // U+00A0 is the Russian grouping character; the second case shows a plain blank is accepted in
    // its place.
    const QString nbsp(QChar(0x00A0));
    // As the cases use them, the fields are the decimal separator, the grouping text and the
    // currency text; dots has no currency.
    const CellNumberSeparators russian{QLatin1Char(','), nbsp, QStringLiteral("р.")};
    const CellNumberSeparators english{QLatin1Char('.'), QStringLiteral(","), QStringLiteral("$")};
    const CellNumberSeparators dots{QLatin1Char(','), QStringLiteral("."), {}};
    struct Case {
        QString text;
        CellNumberSeparators separators;
        // nullopt means the text is rejected as a number, and no value of any kind is returned.
        std::optional<double> value;
        const char* why;
    };
    const Case cases[] = {
        {QStringLiteral("1") + nbsp + QStringLiteral("234,50"), russian, 1234.5, "no-break space groups"},
        {QStringLiteral("1 234,50"), russian, 1234.5, "a plain blank stands for the no-break one"},
        {QStringLiteral(" -0,67 р."), russian, -0.67, "currency after the number, blanks around"},
        {QStringLiteral("12"), russian, 12, "no grouping needed"},
        {QStringLiteral(",5"), russian, 0.5, "no whole part"},
        {QStringLiteral("1,234.5"), english, 1234.5, "English settings"},
        {QStringLiteral("-$1,234"), english, -1234, "currency after the sign"},
        {QStringLiteral("1.234.567,5"), dots, 1234567.5, "grouping dots"},
        {QStringLiteral("1 234.50"), english, std::nullopt, "a blank is not the grouping here"},
        {QStringLiteral("1.234.50"), english, std::nullopt, "two decimal points"},
        {QStringLiteral("1.234.50"), dots, std::nullopt, "a last group of two digits"},
        {QStringLiteral("12,34,567.5"), english, std::nullopt, "groups of three only"},
        {QString(), russian, std::nullopt, "empty: no NaN"},
        {QStringLiteral("  "), russian, std::nullopt, "blank"},
        {QStringLiteral("-"), russian, std::nullopt, "a sign alone"},
        {QStringLiteral("1e5"), english, std::nullopt, "no exponents"},
        {QStringLiteral("12-3"), english, std::nullopt, "a minus inside"},
        {QStringLiteral("nan"), english, std::nullopt, "no special values"},
        {QStringLiteral("٣"), english, std::nullopt, "only ASCII digits"},
    };
    // For example, "1.234.50" fails with english settings because of a second decimal point, and
    // with dots because its last group has two digits instead of three.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(ParseCellNumber(c.text, c.separators), c.value) << c.text.toStdString();
    }
}

TEST(CellNumber, PatternDecimalsAreThoseAfterThePoint)
{
    // Only the digits after the point count: "%2.xf" has none and gives 0, no point gives 0, and
    // "%.45f" is capped at 30.
    const struct {
        const char* pattern;
        int decimals;
    } cases[] = {
        {"%2.2f", 2}, {"%g", 0}, {"%2.0n", 0}, {"%.1m", 1}, {"%2.xf", 0}, {"%.45f", 30}, {"%.", 0}, {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PatternDecimals(QString::fromLatin1(c.pattern)), c.decimals) << c.pattern;
}

TEST(SheetNamesTest, SafeShortAndUnique)
{
    // Take remembers every name it has handed out, so each call depends on the earlier ones in
    // this test.
    SheetNames names;
    const QString longName(40, u'Л');
    EXPECT_EQ(names.Take(QStringLiteral("Page1")), QStringLiteral("Page1"));
    // The clash is found regardless of letter case, and the new name keeps the case it was given
    // with a numbered suffix.
    EXPECT_EQ(names.Take(QStringLiteral("page1")), QStringLiteral("page1 (2)")) << "letter case makes no difference";
    EXPECT_EQ(names.Take(QStringLiteral("a[b]:c*d?e/f\\g")), QStringLiteral("a_b__c_d_e_f_g"));
    EXPECT_EQ(names.Take(QStringLiteral("'quoted'")), QStringLiteral("quoted"));
    EXPECT_EQ(names.Take(longName), QString(31, u'Л'));
    // The name is cut to 27 characters so that the four-character " (2)" brings it back to 31.
    EXPECT_EQ(names.Take(longName), QString(27, u'Л') + QStringLiteral(" (2)")) << "the suffix fits in 31";
    // An empty name takes the second argument instead.
    EXPECT_EQ(names.Take(QString(), QStringLiteral("UnnamedPage_1")), QStringLiteral("UnnamedPage_1"));
}
