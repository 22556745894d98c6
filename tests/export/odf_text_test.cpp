// Cell texts as the OpenDocument exports write them (blanks the readers would
// collapse, characters XML reserves) and the decimal places of their number
// formats.
#include "export/odf/odf_text.h"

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
