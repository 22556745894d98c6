// The tokenizer under each language's settings: what a token reads as, where
// reading stops, and what comments and continuations swallow.
#include "script/grammar.h"
#include "script/language_registry.h"
#include "script/tokenizer.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each case gets a new parser through this helper, so no position or state carries over from one
// case to the next; the grammar of the named language sets the parser up before the text is
// loaded.
TfsParser parserFor(const QString& language, const QString& text)
{
    TfsParser p;
    CompiledGrammar(language)->Configure(p, false);
    p.SetSourceText(text);
    return p;
}

// One table row: the language whose grammar configures the parser, the source text, the reader to
// call, the token it should return, where the parser should stand afterwards, and the reason that
// SCOPED_TRACE prints when the row fails.
struct TokenCase {
    const char* language;
    const char16_t* text;
    std::function<QString(TfsParser&)> read;
    // An empty token means the reader found nothing. Strings come back in single quotes with
    // escapes resolved, so "'it''s'" reads as 'it's', and hex numbers come back with a $ prefix.
    const char16_t* token;
    // Positions count from 1, so 1 means nothing was consumed. "'it''s'" is 7 characters, so the
    // position after it is 8. Blanks and comments can be consumed even when no token follows, as
    // with "{ never closed", which leaves the parser at 15.
    int positionAfter;
    const char* why;
};

// These wrappers let a row name its reader as a std::function. Only punct skips blanks itself;
// word expects "  Begin" to end at 8, so the word reader is expected to skip leading blanks on its
// own.
QString word(TfsParser& p) { return p.ReadWord(); }
QString ident(TfsParser& p) { return p.ReadIdentifier(); }
QString number(TfsParser& p) { return p.ReadNumber(); }
QString string(TfsParser& p) { return p.ReadString(); }
// In DaderOzovoz, "rem note\r\n" through this reader yields no punctuation but stops at 9, the
// carriage return. The comment is skipped and the line end stays unread.
QString punct(TfsParser& p)
{
    p.SkipBlanks();
    return p.ReadPunctuation();
}

} // namespace

TEST(Tokenizer, ReadsTokensAsEachLanguageDefinesThem)
{
    // Rows in the same language also pin down the boundaries between tokens. "1..5" reads only 1
    // and stops at 2, which leaves the range for the next token. "'a'#65536" stops at 4, before
    // the oversized code.
    const TokenCase cases[] = {
        {"PascalScript", u"'it''s'", string, u"'it's'", 8, "a doubled quote stands for one"},
        {"D++Ivoror", u"\"a\\\"b\\x41\\n\"", string, u"'a\"bA\n'", 13, "escapes: quote, hex code and line feed"},
        {"JScript", u"\"\\r\\q\"", string, u"'\rq'", 7, "an unknown escape gives the character itself"},
        {"D++Ivoror", u"\"\\x\"", string, u"''", 5, "\\x without digits adds nothing"},
        {"PascalScript", u"'ab'#13#10'cd'", string, u"'ab\r\ncd'", 15, "quoted and #-code parts join into one token"},
        {"PascalScript", u"#$41#66", string, u"'AB'", 8, "character codes in hexadecimal and decimal"},
        {"DaderOzovoz", u"\"say \"\"hi\"\"\"", string, u"'say \"hi\"'", 13, "the language's own quote doubles too"},
        {"D++Ivoror", u"\"open\r\n\"", string, u"", 1, "a string cannot span lines"},
        {"PascalScript", u"'never closed", string, u"", 1, "an unterminated string reads as nothing"},
        {"D++Ivoror", u"\"\\x10000\"", string, u"", 1, "a \\x code above the last character is no string"},
        {"PascalScript", u"'a'#65536", string, u"'a'", 4, "a #-code too large ends the literal before it"},
        {"PascalScript", u"#99999999999999999999", string, u"", 1, "an overflowing #-code is not a string"},
        {"D++Ivoror", u"0x1F", number, u"$1F", 5, "the language's hex prefix becomes $"},
        {"PascalScript", u"$ff", number, u"$ff", 4, "$ numbers stay as written"},
        {"PascalScript", u"1.", number, u"1", 2, "a point without digits is left for the next token"},
        {"PascalScript", u"1..5", number, u"1", 2, "a range after a number is not a real"},
        {"PascalScript", u"1e", number, u"1", 2, "a malformed exponent is left unread"},
        {"PascalScript", u"2.5E-3x", number, u"2.5E-3", 7, "a full real with signed exponent"},
        {"PascalScript", u"  Begin", word, u"Begin", 8, "words include keywords"},
        {"PascalScript", u"Begin", ident, u"", 1, "keywords are never identifiers"},
        {"D++Ivoror", u"IF", ident, u"IF", 3, "case-sensitive: IF is not the keyword if"},
        {"D++Ivoror", u"if", ident, u"", 1, "the keyword itself in its own case"},
        {"PascalScript", u"9abc", word, u"", 1, "a word cannot start with a digit"},
        {"PascalScript", u"{ note } (* more *) x", word, u"x", 22, "both block comments are blanks"},
        {"PascalScript", u"// to the end\nx", word, u"x", 16, "a line comment ends at the line feed"},
        {"PascalScript", u"{ never closed", word, u"", 15, "an unterminated block comment takes the rest"},
        {"DaderOzovoz", u"remCount", word, u"remCount", 9, "rem starts a comment only as a whole word"},
        {"DaderOzovoz", u"rem note\r\n", punct, u"", 9, "rem as a word is a comment up to the line end"},
        {"DaderOzovoz", u"_count", word, u"_count", 7, "_ inside a line is an identifier character"},
        {"DaderOzovoz", u"_ \r\n  next", word, u"next", 11, "_ before the line end joins the next line"},
        {"DaderOzovoz", u"/\\ block /\\x", word, u"x", 13, "the /\\ ... /\\ block comment"},
        {"D++Ivoror", u"  ;", punct, u";", 4, "punctuation after blanks"},
        {"D++Ivoror", u"\x0416", punct, u"", 1, "a letter outside ASCII is no punctuation"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TfsParser p = parserFor(QString::fromLatin1(c.language), QString::fromUtf16(c.text));
        EXPECT_EQ(c.read(p), QString::fromUtf16(c.token));
        // Checking the position as well as the token catches a reader that returns the right text
        // but consumes too much or too little.
        EXPECT_EQ(p.Position(), c.positionAfter);
    }
}

TEST(Tokenizer, LineEndsStayVisibleWhenTheLanguageCountsThem)
{
    // DaderOzovoz keeps carriage returns: a trailing comment leaves the line
    // end for the grammar, a whole comment line disappears with its end.
    TfsParser p = parserFor(QStringLiteral("DaderOzovoz"), QStringLiteral("x ' note\r\n' whole line\r\ny"));
    // Blanks skip the trailing comment but stop at the carriage return, which MatchLineEnd then
    // consumes. The next line is all comment and goes away together with its own line end, so y
    // comes next.
    EXPECT_EQ(p.ReadWord(), QStringLiteral("x"));
    EXPECT_TRUE(p.MatchLineEnd());
    EXPECT_EQ(p.ReadWord(), QStringLiteral("y"));

    TfsParser pascal = parserFor(QStringLiteral("PascalScript"), QStringLiteral("x\r\ny"));
    // In Pascal, reading past x has already treated the CR LF as blanks, so no line end is left to
    // match.
    pascal.ReadWord();
    EXPECT_FALSE(pascal.MatchLineEnd()) << "line ends are ordinary blanks in Pascal";
}

TEST(Tokenizer, BracketTextFollowsNestingOutsideQuotes)
{
    // ReadBracketText counts <...> and [...] nesting, and it ignores '>' and ']' inside either
    // kind of quote. It stops before the first '>' that closes nothing, and leaves that character
    // at Position().
    TfsParser p = parserFor(QStringLiteral("D++Ivoror"), QStringLiteral("a<b>[c] \"x>\" 'y]'>rest"));
    EXPECT_EQ(p.ReadBracketText(), QStringLiteral("a<b>[c] \"x>\" 'y]'"));
    EXPECT_EQ(p.CharAt(p.Position()), u'>');
}

TEST(Tokenizer, PositionsAreLineAndColumnFromOne)
{
    // No language is configured here; loading text alone is enough for position arithmetic.
    TfsParser p;
    // Positions: a=1, b=2, CR=3, LF=4, c=5, d=6, LF=7, e=8, f=9, end=10. Both CR LF and a lone LF
    // end a line.
    p.SetSourceText(QStringLiteral("ab\r\ncd\nef"));
    const struct {
        int position;
        const char* text;
        const char* why;
    } cases[] = {
        {1, "1:1", "the first character"},
        {4, "1:4", "the line feed belongs to its line"},
        {5, "2:1", "the character after a line feed starts a line"},
        {9, "3:2", "the last line"},
        {10, "3:3", "the end of the text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(p.PositionText(c.position), QString::fromLatin1(c.text));
    }
    EXPECT_EQ(p.PositionFromText(2, 1), 5);
    EXPECT_EQ(p.PositionFromText(4, 1), -1);
}
