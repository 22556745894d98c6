/*
 * Tests ExpandText, which replaces each bracketed expression in a string, in place, with what a
 * callback returns for the text between the delimiters. It also tests FindBracket, which locates
 * one bracket, and SplitDelimiters, which splits a delimiter pair. The helper expand wraps each
 * expression in angle brackets, so the result shows exactly which span was taken as one
 * expression. The cases pin the scanning rules: left to right, nesting, quoted delimiters skipped,
 * unclosed or lone delimiters kept as text, results never scanned again, and the replacements made
 * before a thrown callback kept.
 */
#include "core/exception.h"
#include "report/bracket_expansion.h"

#include <gtest/gtest.h>

namespace {

// text is taken by value because ExpandText edits its argument in place; the edited copy is
// returned and the caller's string stays as it was.
QString expand(QString text, const QString& open = QStringLiteral("["), const QString& close = QStringLiteral("]"))
{
    ExpandText(text, open, close, [](const QString& e) { return QStringLiteral("<") + e + QStringLiteral(">"); });
    return text;
}

TEST(ExpandText, ReplacesEveryBracketOnce)
{
    struct Case {
        QString text;
        QString open, close;
        QString result;
        const char* why;
    };
    // In the nesting case the inner "]" does not close the outer bracket, so "a[b]c" reaches the
    // callback whole rather than as "a[b".
    const Case cases[] = {
        {"[HeaderTop]", "[", "]", "<HeaderTop>", "a whole text"},
        {"a [x] b [y]", "[", "]", "a <x> b <y>", "left to right"},
        {"[a[b]c]", "[", "]", "<a[b]c>", "brackets nest"},
        {"[IIF(x, ']', '[')]", "[", "]", "<IIF(x, ']', '[')>", "delimiters in single quotes do not count"},
        {"[Table.\"]\"] z", "[", "]", "<Table.\"]\"> z", "nor in double quotes"},
        {"[x] [y", "[", "]", "<x> [y", "an unclosed bracket leaves the rest as it stands"},
        {"total [", "[", "]", "total [", "an opener at the very end"},
        {"no brackets", "[", "]", "no brackets", "nothing to do"},
        {"x ] y", "[", "]", "x ] y", "a lone closer is text"},
        {"<<a>> b", "<<", ">>", "<a> b", "delimiters of two characters"},
        {"%a% %b%", "%", "%", "<a> <b>", "the same character for both"},
        {"Итого: [Сумма]", "[", "]", "Итого: <Сумма>", "Cyrillic text"},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE ties a failure to its case's why text, since every case runs through the
        // same EXPECT_EQ.
        SCOPED_TRACE(c.why);
        EXPECT_EQ(expand(c.text, c.open, c.close), c.result);
    }
}

TEST(ExpandText, ResultsAreNotScannedAgain)
{
    // "[a]" becomes "[b]"; if results were scanned again that new bracket would turn into "B" and
    // the text would read "B B" instead of "[b] B".
    QString text = QStringLiteral("[a] [b]");
    ExpandText(text, QStringLiteral("["), QStringLiteral("]"), [](const QString& e) {
        return e == QLatin1String("a") ? QStringLiteral("[b]") : QStringLiteral("B");
    });
    EXPECT_EQ(text, QStringLiteral("[b] B"));
}

// A report file may hold a text of millions of brackets; replacing them one
// by one in place moved the rest of the text each time and ran for minutes.
TEST(ExpandText, ALongTextOfBracketsExpandsInOnePass)
{
    // Worked numbers: each three-character "[x]" becomes the two-character "ab", so one million
    // brackets plus " end" give 2 * 1000000 + 4 characters, with exactly n callback calls.
    const int n = 1000000;
    QString text = QStringLiteral("[x]").repeated(n) + QStringLiteral(" end");
    int calls = 0;
    ExpandText(text, QStringLiteral("["), QStringLiteral("]"), [&calls](const QString&) {
        ++calls;
        return QStringLiteral("ab");
    });
    EXPECT_EQ(calls, n);
    EXPECT_EQ(text.size(), 2 * n + 4);
    EXPECT_TRUE(text.startsWith(QStringLiteral("abab")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("ab end")));
}

TEST(ExpandText, AFailureKeepsWhatWasExpanded)
{
    struct Case {
        QString text;
        QString kept;
        const char* why;
    };
    // The "A" in the first case comes from toUpper on "a". The text is inspected after
    // EXPECT_THROW catches the exception, so ExpandText must have written its partial result back
    // before the exception left it.
    const Case cases[] = {
        {"[a] [bad] [c]", "A [bad] [c]", "the brackets before the failing one are replaced"},
        {"x [bad] [c]", "x [bad] [c]", "a failure at the first bracket leaves the text as it was"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        QString text = c.text;
        EXPECT_THROW(ExpandText(text, QStringLiteral("["), QStringLiteral("]"),
                                [](const QString& e) -> QString {
                                    if (e == QLatin1String("bad"))
                                        throw Exception(QStringLiteral("bad"));
                                    return e.toUpper();
                                }),
                     Exception);
        EXPECT_EQ(text, c.kept);
    }
}

TEST(FindBracket, PositionsOfTheBracket)
{
    // In "ab[cd]e" the zero-based index of '[' is 2 and of ']' is 5; the expected Start 3 and End
    // 6 are each one higher.
    const TfrxBracket b = FindBracket(QStringLiteral("ab[cd]e"), QStringLiteral("["), QStringLiteral("]"), 3);
    EXPECT_EQ(b.Expression, QStringLiteral("cd"));
    EXPECT_EQ(b.Start, 3);
    EXPECT_EQ(b.End, 6);
    EXPECT_FALSE(FindBracket(QStringLiteral("ab"), QStringLiteral("["), QStringLiteral("]"), 5).Found())
        << "a start beyond the text finds nothing";
    // The pair "<%,%>" is split at its comma into the opening and closing strings.
    const TfrxDelimiters d = SplitDelimiters(QStringLiteral("<%,%>"));
    EXPECT_EQ(d.Open, QStringLiteral("<%"));
    EXPECT_EQ(d.Close, QStringLiteral("%>"));
}

} // namespace
