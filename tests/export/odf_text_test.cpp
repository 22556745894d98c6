// Cell texts and numbers as the OpenDocument exports write them: blanks the
// readers would collapse, characters XML reserves, and the strict reading of
// numbers that decides between a float cell and a string cell.
#include "export/odf/odf_text.h"
#include "report/display_format.h"

#include <gtest/gtest.h>

TEST(OdfText, BlanksTabsAndReservedCharacters)
{
    struct Case {
        QString line;
        QByteArray xml;
        const char* why;
    };
    const Case cases[] = {
        {QStringLiteral("a  b"), "a <text:s/>b", "two blanks inside: one stays, one element"},
        {QStringLiteral("a    b"), "a <text:s text:c=\"3\"/>b", "four inside: one stays, the element counts three"},
        {QStringLiteral("a b"), "a b", "a single blank inside stays as it is"},
        {QStringLiteral("  x"), "<text:s text:c=\"2\"/>x", "a leading run is one element for the whole run"},
        {QStringLiteral(" x"), "<text:s/>x", "also a single leading blank"},
        {QStringLiteral("x "), "x<text:s/>", "a single trailing blank becomes an element"},
        {QStringLiteral("x   "), "x <text:s text:c=\"2\"/>", "a longer trailing run: one blank and the rest"},
        {QStringLiteral("   "), "<text:s text:c=\"3\"/>", "blanks alone are a leading run"},
        {QStringLiteral("a\tb"), "a<text:tab/>b", "tabs"},
        {QStringLiteral("a\u0001b\rc"), "abc", "other control characters are dropped"},
        {QStringLiteral("R&D <5> \"q\""), "R&amp;D &lt;5&gt; &quot;q&quot;", "reserved characters are escaped"},
        {QStringLiteral("Расход"), "Расход", "UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(OdfProtectedLine(c.line).All(), c.xml);
    }

    // The runs of a marked-up line are cut from the line as a whole: the
    // blank that ends one run and the one that starts the next are one run
    // of two.
    const QString line = QStringLiteral("ab  cd");
    const OdfProtectedLine protectedLine(line);
    EXPECT_EQ(protectedLine.Range(0, 3) + protectedLine.Range(3, 6), QByteArray("ab <text:s/>cd"));
}

TEST(OdfText, FloatCellsOnlyForStrictNumbers)
{
    FormatSettings settings;
    settings.DecimalSeparator = u',';
    settings.ThousandSeparator = u'\u00A0';
    TfrxFormat comma;
    comma.Kind = fkNumeric;
    comma.FormatStr = QStringLiteral("%2.2f");
    comma.DecimalSeparator = QStringLiteral(",");
    TfrxFormat point = comma;
    point.DecimalSeparator = QStringLiteral(".");
    point.ThousandSeparator = QStringLiteral(",");

    struct Case {
        QString text;
        const TfrxFormat& format;
        std::optional<QString> value;
        const char* why;
    };
    const Case cases[] = {
        {QStringLiteral("1 234,50"), comma, QStringLiteral("1234.50"), "group blanks go, the comma becomes a point"},
        {QStringLiteral("1\u00A0234,50"), comma, QStringLiteral("1234.50"), "also a no-break blank"},
        {QStringLiteral("-0,67"), comma, QStringLiteral("-0.67"), "negative"},
        {QStringLiteral("1,234.50"), point, QStringLiteral("1234.50"), "the format's own separators"},
        {QStringLiteral("3,0 м3/ч"), comma, std::nullopt, "a unit after the number: a string, never a cut-off 3.0"},
        {QStringLiteral("12,5%"), comma, std::nullopt, "a percent sign: a string"},
        {QStringLiteral("1,2,3"), comma, std::nullopt, "two decimal separators"},
        {QStringLiteral(""), comma, std::nullopt, "nothing is no number (never NaN)"},
        {QStringLiteral("-"), comma, std::nullopt, "a sign alone"},
        {QStringLiteral("1e5"), comma, std::nullopt, "exponents are no display of a numeric format"},
        {QStringLiteral("١٢"), comma, std::nullopt, "digits of other scripts stay text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(OdfFloatValue(c.text, c.format, settings), c.value);
    }
}

TEST(OdfText, DecimalPlacesOfNumericFormats)
{
    struct Case {
        const char* format;
        int places;
        const char* why;
    };
    const Case cases[] = {
        {"%2.2f", 2, "printf precision"},
        {"%.3n", 3, "without width"},
        {"%g", 0, "no point"},
        {"#,##0.00", 2, "picture places after the point"},
        {"0.#", 1, "optional places count too"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(OdfDecimalPlaces(QString::fromLatin1(c.format)), c.places);
    }
}
