// Stage 1 of compilation in all four languages: which programs are accepted,
// the exact error message and position of those that are not, and the shape
// of the intermediate program.
#include "core/exception.h"
#include "script/il_parser.h"
#include "script/language_registry.h"
#include "script/script.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Holds what one BuildIntermediate call leaves in the script's error fields. il is filled only
// when ok is true. The error fields are copied either way, and the rows that compile expect all of
// them to be empty.
struct Compiled {
    bool ok = false;
    QString message;
    // Compared as line:column text with columns counted from 1. In "begin a: = 1; end." the
    // detached '=' stands at column 10, giving "1:10".
    QString position;
    // Copied from ErrorUnit. The unit tests expect the included unit's name here when the error
    // lies inside that unit's text.
    QString unit;
    QString il;
};

// Compiles the text as the script's lines, as a report hands them over.
Compiled compile(const QString& language, const QString& text, TfsScript* script = nullptr)
{
    // own is used only when the caller passes no script. Callers pass their own to set IncludePath
    // or OnGetUnit beforehand, and that script's SyntaxType and Lines are overwritten here.
    TfsScript own;
    TfsScript& s = script ? *script : own;
    s.SyntaxType = language;
    // Splits on '\n' only, so any '\r' stays inside a line. An empty text still gives one empty
    // line.
    s.Lines = text.split(u'\n');
    TfsILParser parser(&s);
    // The result of LoadGrammar is not checked. Any failure, such as an unknown #language name, is
    // seen only through the error fields read after BuildIntermediate.
    parser.LoadGrammar(language);
    Compiled c;
    c.ok = parser.BuildIntermediate(s.Text());
    c.message = s.ErrorMsg;
    c.position = s.ErrorPos;
    c.unit = s.ErrorUnit;
    // The expected fragments in the tests are matched as substrings of this text, with tags
    // written back to back.
    if (c.ok)
        c.il = parser.ILDocument().SaveToText(false);
    return c;
}

// EXPECT_TRUE, not ASSERT_TRUE, so a missing file is recorded and the empty result of readAll is
// compiled anyway.
QString readFile(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(f.readAll());
}

// One row of the error table. Rows are compiled independently, each with a fresh script from
// compile().
struct ErrorCase {
    const char* language;
    const char* text;
    const char* message; // empty: compiles
    const char* position;
    // Used only in the trace text, to tell failing rows apart.
    const char* why;
};

} // namespace

// An error found at the end of the text is reported one line past the last line, at column 1.
// "begin a := 1 end" has one line, so its missing final point is at "2:1". The two-line
// unterminated comment case likewise ends at "3:1".
TEST(GrammarWalker, ReportsTheFirstErrorWithItsPosition)
{
    const ErrorCase cases[] = {
        {"PascalScript", "begin a := 1; end.", "", "", "the smallest program"},
        {"PascalScript", "begin a: = 1; end.", "'=' expected", "1:10", ":= is two tokens, the = read without blanks"},
        {"PascalScript", "begin a := ; end.", "Expression expected", "1:12", "assignment without a value"},
        {"PascalScript", "begin a := 1 end", "'.' expected", "2:1", "the final point"},
        {"PascalScript", "begin a := 1 b := 2 end.", "'END' expected", "1:14", "statements need separators"},
        {"PascalScript", "var a: Integer;\nbegin end.", "", "", "the declaration loop discards its identifier error"},
        {"PascalScript", "var begin end.", "Identifier expected", "1:5", "an empty var section keeps it"},
        {"PascalScript", "var a Integer; begin end.", "':' expected", "1:7", "missing colon"},
        {"PascalScript", "begin if a b := 1; end.", "'THEN' expected", "1:12", "if without then"},
        {"PascalScript", "begin while a b; end.", "'DO' expected", "1:15", "while without do"},
        {"PascalScript", "begin for i := 1 on 5 do; end.", "'TO' or 'DOWNTO' expected", "1:18", "for without to"},
        {"PascalScript", "begin repeat a := 1; end.", "'UNTIL' expected", "1:22", "repeat without until"},
        {"PascalScript", "begin try a := 1; end; end.", "'FINALLY' or 'EXCEPT' expected", "1:19", "try without handler"},
        {"PascalScript", "begin case a 1: ; end; end.", "'OF' expected", "1:14", "case without of"},
        {"PascalScript", "begin f(1, ); end.", "Expression expected", "1:12", "a dangling comma in arguments"},
        {"PascalScript", "begin x := a[1; end.", "']' expected", "1:15", "an unclosed index"},
        {"PascalScript", "begin x := (1; end.", "')' expected", "1:14", "an unclosed parenthesis"},
        {"PascalScript", "var a: array[5] of Integer; begin end.", "'..' expected", "1:15", "array bounds are ranges"},
        {"PascalScript", "a := 1;", "'BEGIN' expected", "1:1", "no main block"},
        {"PascalScript", "begin end. trailing words", "", "", "text after the final point is not examined"},
        {"D++Ivoror", "{ x = 1; y = 2 }", "';' expected", "1:16", "the last statement needs its semicolon"},
        {"D++Ivoror", "", "'{' expected", "2:1", "the main block is required"},
        {"D++Ivoror", "// only a comment", "'{' expected", "2:1", "comments are no main block"},
        {"D++Ivoror", "{ IF (a) b; }", "';' expected", "1:10", "IF is an identifier: a call, then b"},
        {"D++Ivoror", "{ if a) b; }", "'(' expected", "1:6", "if needs parentheses"},
        {"D++Ivoror", "{ switch (a) case 1: ; }", "'{' expected", "1:14", "switch needs a block"},
        {"D++Ivoror", "{ switch (a) { case 1 b; } }", "':' expected", "1:23", "case label without colon"},
        {"D++Ivoror", "{ do x++; (a); }", "'WHILE' expected", "1:11", "do without while"},
        {"D++Ivoror", "{ try { } }", "'FINALLY' or 'EXCEPT' expected", "1:11", "try without handler"},
        {"D++Ivoror", "#define { }", "Identifier expected", "1:9", "a define without a name"},
        {"D++Ivoror", "# x { }", "'DEFINE' expected", "1:3", "an unknown directive"},
        {"D++Ivoror", "{ x = <a; }", "'>' expected", "2:1", "an unclosed bracket text runs to the end"},
        {"D++Ivoror", "{ } x = 1;", "Statement expected", "1:5", "text after the main block would never run"},
        {"D++Ivoror", "{ x = \"abc; }", "Expression expected", "1:7", "an unterminated string"},
        {"D++Ivoror", "{ x = \"\\x12345\"; }", "Expression expected", "1:7", "an overflowing \\x code"},
        {"D++Ivoror", "/* never closed\n{ }", "'{' expected", "3:1", "an unterminated comment takes the rest"},
        {"JScript", "", "", "", "an empty program"},
        {"JScript", "x = 1; if (x) y = 2; else { y = 3; }", "", "", "statements at the top level"},
        {"JScript", "x = 1 y = 2;", "';' expected", "1:7", "statements end with semicolons"},
        {"JScript", "function f(a, ) { }", "Identifier expected", "1:15", "a dangling parameter comma"},
        {"JScript", "x = 1; ) y = 2;", "Statement expected", "1:8", "an unrecognised statement is not silently dropped"},
        {"DaderOzovoz", "", "", "", "an empty program"},
        {"DaderOzovoz", "' only a comment\nrem and another", "", "", "comments only"},
        {"DaderOzovoz", "x = 1 y = 2", "End of line expected", "1:7", "one statement per line without ':'"},
        {"DaderOzovoz", "x = 1\n)y", "End of line expected", "2:1", "an unrecognised line is reported"},
        {"DaderOzovoz", "remCount = 5\nx = remCount", "", "", "remCount is a name, not a comment"},
        {"DaderOzovoz", "REM upper case", "End of line expected", "1:1", "only the lower-case word starts a comment"},
        {"DaderOzovoz", "x = 1 + _\n 2", "", "", "_ at the line end continues the line"},
        {"DaderOzovoz", "if a then\nx = 1", "'END' expected", "3:1", "if block without end if"},
        {"DaderOzovoz", "if a then\nx = 1\nend while", "'IF' expected", "3:5", "end of the wrong block"},
        {"DaderOzovoz", "while a\nx = 1", "'WEND' expected", "3:1", "while without wend"},
        {"DaderOzovoz", "for i = 1 5\nnext", "'TO' expected", "1:11", "for without to"},
        {"DaderOzovoz", "for i = 1 to 5", "'NEXT' expected", "2:1", "for without next"},
        {"DaderOzovoz", "select x\nend select", "'CASE' expected", "1:8", "select without case"},
        {"DaderOzovoz", "try\nx = 1\nend try", "'FINALLY' or 'CATCH' expected", "3:1", "try without handler"},
        {"DaderOzovoz", "sub S\nend function", "'SUB' expected", "2:5", "sub closed as function"},
        // The one-function programs the report wraps its expressions into.
        {"PascalScript", "function fr3f0: Variant; begin Result := IIF(<Value> > 0, 1, 2) end; begin end.", "", "",
         "the Pascal expression wrapper"},
        {"D++Ivoror", "Variant fr3f1() { return SUM(<Data.\"Amount\">, MasterData1) + 1; } {}", "", "",
         "the D++ expression wrapper"},
        {"DaderOzovoz", "function fr3f2\nreturn FormatFloat(\"0.00\", <Value>) & \"x\"\nend function", "", "",
         "the DaderOzovoz expression wrapper"},
        {"JScript", "function fr3f3() { return a[1] * 2; }", "", "", "the JScript expression wrapper"},
    };
    // EXPECT_EQ lets every row run even after an earlier row fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1: %2 (%3)").arg(QLatin1String(c.language), QString::fromUtf8(c.text), QLatin1String(c.why)).toStdString());
        const Compiled r = compile(QString::fromLatin1(c.language), QString::fromUtf8(c.text));
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        EXPECT_EQ(r.position, QString::fromLatin1(c.position));
        // ok must be true exactly when the expected message is empty. *c.message == 0 tests the
        // string's first character.
        EXPECT_EQ(r.ok, *c.message == 0);
    }
}

// Each row's il is a substring that must appear in the output, so a row can give a whole program
// or one fragment. Names sit one column past their start. In "begin a := -b; end." a starts at
// column 7, so dsgn has pos 1:7 but node has 1:8, and the expression's pos1 is 1:14, just after b.
TEST(GrammarWalker, WritesTheIntermediateProgram)
{
    const struct {
        const char* language;
        const char* text;
        const char* il;
        const char* why;
    } cases[] = {
        {"PascalScript", "begin a := -b; end.",
         "<program><compoundstmt pos=\"1:1\"><assignstmt pos=\"1:7\"><dsgn pos=\"1:7\"><node text=\"a\" pos=\"1:8\"/></dsgn>"
         "<expr pos=\"1:12\" pos1=\"1:14\"><op text=\"unminus\" pos=\"1:13\"/><dsgn pos=\"1:13\"><node text=\"b\" pos=\"1:14\"/>"
         "</dsgn></expr></assignstmt><empty pos=\"1:16\"/></compoundstmt><types/></program>",
         "positions, the unary minus, the end of the expression, the empty statement before end"},
        {"D++Ivoror", "{ x = <A>; }",
         "<program><compoundstmt pos=\"1:1\"><assignstmt pos=\"1:3\"><dsgn pos=\"1:3\"><node text=\"x\" pos=\"1:4\"/></dsgn>"
         "<expr pos=\"1:7\" pos1=\"1:10\"><dsgn pos=\"1:9\"><node text=\"Get\" pos=\"1:9\"/><expr pos=\"1:9\">"
         "<string text=\"'A'\" pos=\"1:9\"/></expr></dsgn></expr></assignstmt></compoundstmt>",
         "a bracket text becomes a call of Get"},
        {"D++Ivoror", "{ x = a != b; }",
         "<op text=\"&#60;&#62;\" pos=\"1:11\"/>", "!= is written as <>"},
        {"D++Ivoror", "{ do x++; while (x < 3); }",
         "<inverse text=\"\" pos=\"1:23\"/></repeatstmt>", "do-while inverts its condition"},
        {"D++Ivoror", "{ x = \"a & b &quot;\"; }",
         "<string text=\"'a &#38; b &#38;quot;'\"", "an ampersand in a string survives unchanged"},
        {"PascalScript", "begin for i := 3 downto 1 do ; end.",
         "<forstmt pos=\"1:7\"><ident text=\"i\" pos=\"1:12\"/><expr pos=\"1:16\" pos1=\"1:17\"><number text=\"3\" pos=\"1:17\"/>"
         "</expr><downto text=\"downto\" pos=\"1:24\"/><expr pos=\"1:25\" pos1=\"1:26\"><number text=\"1\" pos=\"1:26\"/></expr>"
         "<empty pos=\"1:30\"/></forstmt>", "downto is marked; an empty body is still the last child"},
        {"DaderOzovoz", "x = a & \"b\"",
         "<op text=\"strcat\" pos=\"1:8\"/>", "& joins texts"},
        {"DaderOzovoz", "if a then b = 1 else b = 2",
         "<ifstmt pos=\"1:1\"><expr pos=\"1:4\" pos1=\"1:5\"><dsgn pos=\"1:4\"><node text=\"a\" pos=\"1:5\"/></dsgn></expr>"
         "<thenstmt pos=\"1:11\"><assignstmt", "a one-line if"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const Compiled r = compile(QString::fromLatin1(c.language), QString::fromUtf8(c.text));
        // ASSERT_TRUE ends the test at the first row that does not compile, since its il would be
        // empty.
        ASSERT_TRUE(r.ok) << r.message.toStdString() << " at " << r.position.toStdString();
        // On a mismatch the whole intermediate text is printed, so the differing fragment can be
        // found.
        EXPECT_TRUE(r.il.contains(QString::fromUtf8(c.il))) << r.il.toStdString();
    }
}

TEST(GrammarWalker, LanguageLineSwitchesTheGrammar)
{
    const Compiled r = compile(QStringLiteral("D++Ivoror"), QStringLiteral("#language PascalScript\nbegin a := 1; end."));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_TRUE(r.il.contains(QStringLiteral("<compoundstmt pos=\"2:1\">")));
    // Pascal output ends with a types element, while the D++Ivoror fragments above close at
    // </compoundstmt>. So this ending shows which grammar actually walked the text.
    EXPECT_TRUE(r.il.endsWith(QStringLiteral("<types/></program>"))) << "the Pascal types, not D++'s";

    const Compiled unknown = compile(QStringLiteral("D++Ivoror"), QStringLiteral("#language Klingon\n{ }"));
    EXPECT_EQ(unknown.message, QStringLiteral("Language 'Klingon' not found"));
    EXPECT_EQ(unknown.position, QStringLiteral("1:1"));
}

// Goes through CompileProgram instead of compile(), reusing one script so only SyntaxType and
// Lines change between steps. The steps must stay in this order, because the last one relies on
// BrokenRef already being registered.
TEST(GrammarWalker, UnknownLanguageAndBrokenGrammarEndInTheErrorFields)
{
    TfsScript script;
    script.SyntaxType = QStringLiteral("NoSuchLanguage");
    script.Lines = QStringList{QStringLiteral("begin end.")};
    // A name that no registered language matches fails before any text is read.
    EXPECT_FALSE(script.CompileProgram());
    EXPECT_EQ(script.ErrorMsg, QStringLiteral("Language 'NoSuchLanguage' not found"));

    RegisterLanguage(QStringLiteral("BrokenRef"),
                     QStringLiteral("<?xml version=\"1.0\"?><language><program><nosuchrule/></program></language>"));
    // Lower case still finds the definition registered as "BrokenRef", so the lookup here ignores
    // case.
    script.SyntaxType = QStringLiteral("brokenref");
    EXPECT_FALSE(script.CompileProgram());
    // A well-formed XML definition that the loader rejects gives this message. Unparsable XML
    // gives the different message checked below.
    EXPECT_EQ(script.ErrorMsg, QStringLiteral("Invalid language definition"));

    RegisterLanguage(QStringLiteral("BrokenXml"), QStringLiteral("<language><program>"));
    script.SyntaxType = QStringLiteral("BrokenXml");
    EXPECT_FALSE(script.CompileProgram());
    EXPECT_EQ(script.ErrorMsg, QStringLiteral("Invalid file format"));

    // Registers the same name a second time. Lines must change as well, because this grammar's
    // program is a single identifier, not "begin end.".
    RegisterLanguage(QStringLiteral("BrokenRef"),
                     QStringLiteral("<?xml version=\"1.0\"?><language><program><ident/></program></language>"));
    script.SyntaxType = QStringLiteral("BrokenRef");
    script.Lines = QStringList{QStringLiteral("name")};
    EXPECT_TRUE(script.CompileProgram()) << "registering again replaces the grammar";
}

TEST(GrammarWalker, SamplesOfEveryFormCompileInAllLanguages)
{
    // VANTOR_TEST_DATA is pasted in at build time, and the trailing '/' lets file names be
    // appended directly.
    const QString dir = QStringLiteral(VANTOR_TEST_DATA "/script/samples/");
    const struct {
        const char* language;
        const char* file;
        QStringList elements;
    } cases[] = {
        {"D++Ivoror", "all_forms.dpp",
         {"uses", "const", "var", "array", "dim", "init", "function", "parameters", "varparam", "return", "assignstmt",
          "modificator", "callstmt", "ifstmt", "thenstmt", "elsestmt", "casestmt", "caseselector", "set", "range",
          "whilestmt", "repeatstmt", "inverse", "cppforstmt", "empty", "trystmt", "exceptstmt", "finallystmt",
          "break", "continue", "exit", "delete", "new", "addr", "op", "number", "string", "dsgn", "expr"}},
        {"PascalScript", "all_forms.pas",
         {"uses", "const", "var", "array", "dim", "init", "procedure", "function", "parameters", "varparams",
          "assignstmt", "callstmt", "ifstmt", "thenstmt", "elsestmt", "casestmt", "caseselector", "set", "range",
          "repeatstmt", "whilestmt", "forstmt", "downto", "trystmt", "finallystmt", "exceptstmt", "with", "break",
          "continue", "exit", "addr"}},
        {"DaderOzovoz", "all_forms.vb",
         {"uses", "var", "array", "init", "procedure", "function", "parameters", "varparams", "return", "assignstmt",
          "modificator", "callstmt", "ifstmt", "thenstmt", "elsestmt", "casestmt", "caseselector", "repeatstmt",
          "inverse", "whilestmt", "vbforstmt", "trystmt", "finallystmt", "exceptstmt", "with", "break", "exit",
          "delete", "new", "addr"}},
        {"JScript", "all_forms.js",
         {"uses", "var", "array", "init", "function", "parameters", "varparam", "return", "assignstmt",
          "modificator", "callstmt", "ifstmt", "casestmt", "caseselector", "repeatstmt", "whilestmt", "cppforstmt",
          "trystmt", "finallystmt", "exceptstmt", "with", "break", "continue", "delete", "new", "addr", "empty"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TfsScript script;
        // Points the include path at the samples folder, so units named inside the sample files
        // are found there.
        script.IncludePath = QStringList{dir};
        const Compiled r = compile(QString::fromLatin1(c.language), readFile(dir + QLatin1String(c.file)), &script);
        ASSERT_TRUE(r.ok) << r.message.toStdString() << " at " << r.position.toStdString();
        // Accepting only "<name " or "<name>" keeps a short name such as var from matching inside
        // varparam or varparams.
        for (const QString& element : c.elements)
            EXPECT_TRUE(r.il.contains(u'<' + element + u' ') || r.il.contains(u'<' + element + u'>'))
                << element.toStdString();
    }
}

// The handler is asked for units from the last one listed to the first. A unit already included is
// not asked for again, and its name leaves only an empty uses element where it recurs. Here "a",
// "c", "b" are asked as b, c, a, and b, which a also includes, is asked only once.
TEST(GrammarWalker, IncludedUnitsComeFromTheHandlerInReverseOrder)
{
    TfsScript script;
    QStringList asked;
    // The handler gets the compiling script as sender, checked here by address.
    script.OnGetUnit = [&](TfsScript& sender, const QString& unit, QString& text) {
        EXPECT_EQ(&sender, &script);
        asked << unit;
        if (unit == u"a")
            text = QStringLiteral("#include \"b\"\r\nint InA;\r\n{ }\r\n");
        else
            text = QStringLiteral("int In%1;\r\n{ }\r\n").arg(unit.toUpper());
    };
    const Compiled r = compile(QStringLiteral("D++Ivoror"), QStringLiteral("#include \"a\", \"c\", \"b\"\n{ }"), &script);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(asked, (QStringList{"b", "c", "a"})) << "last mentioned first; b is not asked for twice";
    const qsizetype b = r.il.indexOf(QStringLiteral("<uses unit=\"b\"><program>"));
    const qsizetype c = r.il.indexOf(QStringLiteral("<uses unit=\"c\">"));
    const qsizetype a = r.il.indexOf(QStringLiteral("<uses unit=\"a\">"));
    // Each unit's uses element appears in the order the units were fetched: b before c before a.
    EXPECT_TRUE(b >= 0 && b < c && c < a) << r.il.toStdString();
    EXPECT_TRUE(r.il.contains(QStringLiteral("<uses unit=\"a\"><program><uses unit=\"b\"/>")))
        << "a unit already included leaves an empty uses element";
}

TEST(GrammarWalker, UnitTextsFromTheHandlerEndTheirLinesWhateverTheirLineBreaks)
{
    // DaderOzovoz sees the end of a line only at a carriage return; a unit
    // text with bare line feeds or bare carriage returns ends its lines too.
    for (const char* unit : {"x = 1\ny = 2\n", "x = 1\ry = 2", "x = 1\r\ny = 2\r\n"}) {
        // CR and LF are shown as R and N, so each line-break style prints readably on one trace
        // line.
        SCOPED_TRACE(QString::fromLatin1(unit).replace(u'\r', u'R').replace(u'\n', u'N').toStdString());
        TfsScript script;
        // The handler ignores the unit name and returns the same text for any unit.
        script.OnGetUnit = [unit](TfsScript&, const QString&, QString& text) { text = QString::fromLatin1(unit); };
        const Compiled r = compile(QStringLiteral("DaderOzovoz"), QStringLiteral("imports \"u\"\nz = x + y"), &script);
        EXPECT_TRUE(r.ok) << r.message.toStdString() << " at " << r.position.toStdString();
        // Three assignments: x and y from the unit, and z from the main text. A unit whose line
        // breaks were not seen would fail or merge its two statements.
        EXPECT_EQ(r.il.count(QStringLiteral("<assignstmt ")), 3);
    }
}

// Positions inside a unit are counted within the unit's own text. "int x\r\n{ }" lacks its ';',
// which is reported at "2:1" of unit "bad", where the '{' stands.
TEST(GrammarWalker, UnitErrorsNameTheUnit)
{
    TfsScript script;
    script.OnGetUnit = [](TfsScript&, const QString&, QString& text) { text = QStringLiteral("int x\r\n{ }\r\n"); };
    const Compiled r = compile(QStringLiteral("D++Ivoror"), QStringLiteral("#include \"bad\"\n{ }"), &script);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("';' expected"));
    EXPECT_EQ(r.position, QStringLiteral("2:1"));
    EXPECT_EQ(r.unit, QStringLiteral("bad"));
}

TEST(GrammarWalker, UnitsAreFoundOnTheIncludePath)
{
    // Only the second directory holds lib.pas, so the search must go past a directory without it.
    QTemporaryDir first, second;
    QFile unit(second.filePath(QStringLiteral("lib.pas")));
    ASSERT_TRUE(unit.open(QIODevice::WriteOnly));
    unit.write("var FromLib: Integer;\nbegin end.\n");
    unit.close();

    TfsScript script;
    // The first path has no trailing '/' and the second has one, so both spellings are tested as
    // search entries.
    script.IncludePath = QStringList{first.path(), second.path() + u'/'};
    const Compiled r = compile(QStringLiteral("PascalScript"), QStringLiteral("uses 'lib.pas';\nbegin end."), &script);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    // Position 1:12 is counted in lib.pas's own text. "FromLib" starts at column 5, and its seven
    // letters put the position at column 12.
    EXPECT_TRUE(r.il.contains(QStringLiteral("<ident text=\"FromLib\" pos=\"1:12\"/>")));

    TfsScript missing;
    missing.IncludePath = QStringList{first.path()};
    const Compiled m = compile(QStringLiteral("PascalScript"), QStringLiteral("uses 'lib.pas';\nbegin end."), &missing);
    EXPECT_FALSE(m.ok);
    EXPECT_EQ(m.message, QStringLiteral("Unit 'lib.pas' not found"));
    // The position is just after the closing quote. In "uses 'lib.pas';" the quote is at column
    // 14, so the error is at "1:15".
    EXPECT_EQ(m.position, QStringLiteral("1:15"));
    EXPECT_EQ(m.unit, QStringLiteral("lib.pas"));
}

// Every row must fail with its given message and a non-empty position. Deep nesting must end in
// the nesting message, and oversized text in the size message.
TEST(GrammarWalker, HostileInputEndsInAnErrorNotACrash)
{
    const auto repeat = [](const char* s, int n) { return QString::fromLatin1(s).repeated(n); };
    QString binary;
    // The values vary and are fixed from run to run. They include zero at i = 0, and all stay
    // below 0x3000, so no surrogate code units occur.
    for (int i = 0; i < 4096; ++i)
        binary += QChar(char16_t((i * 7919) % 0x3000));
    const struct {
        const char* language;
        QString text;
        const char* message;
        const char* why;
    } cases[] = {
        {"D++Ivoror", QStringLiteral("{ x = ") + repeat("(", 10000) + QStringLiteral("1") + repeat(")", 10000) + QStringLiteral("; }"), "Program nested too deeply",
         "10 000 nested parentheses"},
        {"D++Ivoror", repeat("{", 10000) + repeat("}", 10000), "Program nested too deeply", "10 000 nested blocks"},
        {"PascalScript", QStringLiteral("begin ") + repeat("begin ", 10000) + repeat("end; ", 10000) + QStringLiteral("end."),
         "Program nested too deeply", "10 000 nested Pascal blocks"},
        {"DaderOzovoz", repeat("if a then\n", 5000), "Program nested too deeply", "5 000 open if blocks"},
        {"D++Ivoror", binary, "'{' expected", "binary bytes"},
        {"JScript", QStringLiteral("x = \"") + repeat("a", 1 << 20), "Expression expected", "a 1 MB unterminated string"},
        {"JScript", repeat(" ", 16 * 1024 * 1024 + 1), "Program text too large", "a text beyond the size limit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const Compiled r = compile(QString::fromLatin1(c.language), c.text);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, QString::fromLatin1(c.message));
        // Even these failures must carry a position, so the error can still be located.
        EXPECT_FALSE(r.position.isEmpty());
    }
}

TEST(GrammarWalker, ManyStatementsCompile)
{
    // Five thousand lines go through the walker in one piece; the program
    // tree is built in place rather than by inserting into a list of lines.
    QString text = QStringLiteral("{\n");
    // Each line reads and writes its own variable, for example "x7 = x7 + 7;". That gives 5000
    // separate assignment statements inside one block.
    for (int i = 0; i < 5000; ++i)
        text += QStringLiteral("  x%1 = x%1 + %1;\n").arg(i);
    text += u'}';
    const Compiled r = compile(QStringLiteral("D++Ivoror"), text);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    // Exactly one assignstmt per generated line must appear; none may be dropped or duplicated.
    EXPECT_EQ(r.il.count(QStringLiteral("<assignstmt ")), 5000);
}
