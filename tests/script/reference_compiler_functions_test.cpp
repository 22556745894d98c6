// The function library against the reference Pascal compiler: the table in
// tests/data/script/reference_functions.cases holds calls of the functions both
// have, with the result scriptrun --cases prints in the locale profile
// de_DE. The reference compiler, with its default format settings set to the same
// profile, must print the same, except for the rows that give its result
// and the reason the system decides otherwise. scriptrun --cases itself
// names the rows that differ and refuses unknown languages and profiles.
#include "core/format_settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include "reference_compiler.h"

#include <gtest/gtest.h>

namespace {

// The one profile behind both outputs: scriptrun gets it as --locale, and the reference program's
// format settings are built from QLocale of the same name, so the printed texts can be compared
// line by line.
const QString kProfile = QStringLiteral("de_DE");

// One data row of the tab-separated table; line is the 1-based line in the file, for traces, and
// fields the row leaves out come back as empty strings.
struct CaseRow {
    int line;
    QString expression;
    QString expected;
    QString referenceResult; // empty unless decided otherwise
    QString reason;
};

// Returns an empty vector when the file cannot be opened, which SetUp turns into a failed
// assertion rather than a silent pass.
std::vector<CaseRow> readTable(const QString& path)
{
    QFile f(path);
    std::vector<CaseRow> rows;
    if (!f.open(QIODevice::ReadOnly))
        return rows;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString& line = lines[n];
        // Only a '#' in the first column marks a comment; an indented '#' line is read as a row.
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        // Because the split is on tabs, an expression cannot contain a tab; a two-field row gets
        // empty referenceResult and reason, which means it is not decided otherwise.
        const QStringList fields = line.split(u'\t');
        CaseRow row{int(n + 1), fields.value(0), fields.value(1), fields.value(2), fields.value(3)};
        rows.push_back(row);
    }
    return rows;
}

// Turns "2\r\n3\r\n" into {"2", "3"}: CRLF becomes LF, and the one empty entry left by the final
// newline is dropped, so the count equals the number of printed rows.
QStringList outputLines(QByteArray bytes)
{
    QString text = QString::fromUtf8(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

QString scriptrun()
{
    // scriptrun is looked for in the script folder that sits next to the test binary's folder; an
    // empty result makes the callers skip.
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/../script/scriptrun");
    return QFile::exists(path) ? path : QString();
}

QByteArray pascalString(const QString& text)
{
    // Pascal doubles a quote inside a literal, so it's becomes 'it''s'.
    return "'" + text.toUtf8().replace("'", "''") + "'";
}

// The reference compiler's separators are single bytes; every one of the profile's is ASCII.
QByteArray pascalChar(QChar c)
{
    // A non-ASCII character gives an empty value; the comparison test asserts that all four
    // separators are ASCII before it builds the program.
    return c.unicode() < 128 ? pascalString(QString(c)) : QByteArray();
}

// The program prints each row's value the way scriptrun --cases does: the
// Variant's text with line breaks, tabs and backslashes escaped, or the error.
QByteArray pascalProgram(const std::vector<CaseRow>& rows, const FormatSettings& s)
{
    // Print escapes #10, #13, #9 and backslash as \n, \r, \t and \\, so every value fits on one
    // output line, as it does in scriptrun's output.
    QByteArray p = "program functions;\n{$H+}\nuses SysUtils, DateUtils, StrUtils, MaskUtils, Variants, Math;\n"
                   "procedure Print(const V: Variant); var t, r: String; i: Integer;\n"
                   "begin t := VarToStr(V); r := '';\n"
                   "  for i := 1 to Length(t) do case t[i] of #10: r := r + '\\n'; #13: r := r + '\\r';\n"
                   "    #9: r := r + '\\t'; '\\': r := r + '\\\\'; else r := r + t[i] end;\n"
                   "  WriteLn(r) end;\n"
                   "begin\n";
    // For example, set("CurrencyDecimals", "2") appends the line "
    // DefaultFormatSettings.CurrencyDecimals := 2;" to the program text.
    const auto set = [&p](const char* field, const QByteArray& value) {
        p += "  DefaultFormatSettings." + QByteArray(field) + " := " + value + ";\n";
    };
    set("DecimalSeparator", pascalChar(s.DecimalSeparator));
    set("ThousandSeparator", pascalChar(s.ThousandSeparator));
    set("DateSeparator", pascalChar(s.DateSeparator));
    set("TimeSeparator", pascalChar(s.TimeSeparator));
    set("ShortDateFormat", pascalString(s.ShortDateFormat));
    set("LongDateFormat", pascalString(s.LongDateFormat));
    set("ShortTimeFormat", pascalString(s.ShortTimeFormat));
    set("LongTimeFormat", pascalString(s.LongTimeFormat));
    set("TimeAMString", pascalString(s.TimeAMString));
    set("TimePMString", pascalString(s.TimePMString));
    set("CurrencyString", pascalString(s.CurrencyString));
    set("CurrencyFormat", QByteArray::number(s.CurrencyFormat));
    set("NegCurrFormat", QByteArray::number(s.NegCurrFormat));
    set("CurrencyDecimals", QByteArray::number(s.CurrencyDecimals));
    // The Pascal name arrays start at 1 while the QStringLists start at 0, hence i + 1; a name the
    // profile lacks becomes ''.
    for (int i = 0; i < 12; ++i) {
        set(QByteArray("ShortMonthNames[" + QByteArray::number(i + 1) + "]").constData(), pascalString(s.ShortMonthNames.value(i)));
        set(QByteArray("LongMonthNames[" + QByteArray::number(i + 1) + "]").constData(), pascalString(s.LongMonthNames.value(i)));
    }
    for (int i = 0; i < 7; ++i) {
        set(QByteArray("ShortDayNames[" + QByteArray::number(i + 1) + "]").constData(), pascalString(s.ShortDayNames.value(i)));
        set(QByteArray("LongDayNames[" + QByteArray::number(i + 1) + "]").constData(), pascalString(s.LongDayNames.value(i)));
    }
    // Each expression is pasted in unchanged, and each call gets its own try block, so a raised
    // exception prints one "error: ..." line and the later rows still run, keeping one line per
    // row.
    for (const CaseRow& row : rows)
        p += "  try Print(" + row.expression.toUtf8() +
             ") except on E: Exception do WriteLn('error: ', E.Message) end;\n";
    p += "end.\n";
    return p;
}

class ReferenceCompilerFunctions : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An assertion failure in SetUp ends the test before its body runs, so a missing or empty
        // table cannot pass.
        rows = readTable(QStringLiteral(VANTOR_TEST_DATA "/script/reference_functions.cases"));
        ASSERT_GT(rows.size(), 0u) << "the table is missing";
    }
    std::vector<CaseRow> rows;
};

TEST_F(ReferenceCompilerFunctions, ScriptrunPrintsTheTablesResults)
{
    const QString tool = scriptrun();
    if (tool.isEmpty())
        GTEST_SKIP() << "scriptrun is not built next to the tests";
    QProcess run;
    run.start(tool, {QStringLiteral("--lang"), QStringLiteral("PascalScript"), QStringLiteral("--locale"), kProfile,
                     QStringLiteral("--cases"), QStringLiteral(VANTOR_TEST_DATA "/script/reference_functions.cases")});
    // The table is run in a single process, so one longer time limit covers every row.
    ASSERT_TRUE(run.waitForFinished(120000));
    const QStringList printed = outputLines(run.readAllStandardOutput());
    // An exit code of 0 means scriptrun found no mismatch; the next test shows it exits with 1
    // when a row differs.
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    // The sizes must match before indexing, so that printed[i] stays in range.
    ASSERT_EQ(printed.size(), qsizetype(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(QStringLiteral("line %1: %2").arg(rows[i].line).arg(rows[i].expression).toStdString());
        EXPECT_EQ(printed[qsizetype(i)].toStdString(), rows[i].expected.toStdString());
    }
}

TEST(ScriptrunCases, MismatchesAndBadUsageAreReported)
{
    const QString tool = scriptrun();
    if (tool.isEmpty())
        GTEST_SKIP() << "scriptrun is not built next to the tests";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString table = dir.filePath(QStringLiteral("t.cases"));
    QFile f(table);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("# comment\n1 + 1\t2\nChr(13) + Chr(10)\t\\r\\n\n'a' + 'b'\tabc\n");
    f.close();

    struct Case {
        QStringList arguments;
        int exitCode;
        const char* output;
        const char* error; // a part of standard error
        const char* why;
    };
    // Bad usage, meaning an unknown language or profile, exits with 2 and prints nothing; an
    // unreadable table exits with 1.
    const Case cases[] = {
        {{"--lang", "PascalScript", "--cases", table}, 1, "2\n\\r\\n\nab\n", "t.cases:4: 'a' + 'b'",
         "every row prints; the mismatch is named by its line"},
        {{"--lang", "PascalScript", "--locale", "xx_nowhere", "--cases", table}, 2, "", "unknown locale profile",
         "a profile that is no locale"},
        {{"--lang", "Cobol", "--cases", table}, 2, "", "unknown language", ""},
        {{"--lang", "PascalScript", "--cases", dir.filePath(QStringLiteral("missing"))}, 1, "", "cannot read", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        QProcess run;
        run.start(tool, c.arguments);
        ASSERT_TRUE(run.waitForFinished(60000));
        EXPECT_EQ(run.exitCode(), c.exitCode);
        EXPECT_EQ(run.readAllStandardOutput().toStdString(), c.output);
        // Only a part of standard error is required, so the rest of the message may change.
        EXPECT_TRUE(QString::fromUtf8(run.readAllStandardError()).contains(QString::fromUtf8(c.error)));
    }
}

TEST_F(ReferenceCompilerFunctions, TheReferenceCompilerPrintsTheSameApartFromTheRowsDecidedOtherwise)
{
    const QString compiler = FindReferenceCompiler();
    if (compiler.isEmpty())
        GTEST_SKIP() << "no reference Pascal compiler is installed; the comparison needs it";
    const FormatSettings profile = FormatSettings::fromLocale(QLocale(kProfile));
    // pascalChar can only write single-byte characters, so a non-ASCII separator stops the test
    // here.
    for (QChar c : {profile.DecimalSeparator, profile.ThousandSeparator, profile.DateSeparator, profile.TimeSeparator})
        ASSERT_LT(c.unicode(), 128) << "the reference compiler's separators are single bytes";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const CompilerResult compiled = CompileWithReferenceCompiler(
        compiler, dir, QStringLiteral("functions"), pascalProgram(rows, profile), {QStringLiteral("-v0")}, 300000);
    ASSERT_TRUE(compiled.finished);
    ASSERT_TRUE(compiled.accepted) << compiled.output.toStdString();
    QProcess run;
    run.start(dir.filePath(QStringLiteral("functions")), {});
    ASSERT_TRUE(run.waitForFinished(60000));
    const QStringList printed = outputLines(run.readAllStandardOutput());
    ASSERT_EQ(printed.size(), qsizetype(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const CaseRow& row = rows[i];
        SCOPED_TRACE(QStringLiteral("line %1: %2").arg(row.line).arg(row.expression).toStdString());
        // A row with both fields empty must match the table's expected text.
        if (row.referenceResult.isEmpty() && row.reason.isEmpty()) {
            EXPECT_EQ(printed[qsizetype(i)].toStdString(), row.expected.toStdString());
        } else {
            // The table's claim about the reference compiler stays true, and the row really differs.
            EXPECT_FALSE(row.reason.isEmpty()) << "a row decided otherwise says why";
            // The row must still differ: the reference output has to equal referenceResult, and
            // that result must not equal expected, so a row that both sides agree on cannot stay
            // marked as different.
            EXPECT_EQ(printed[qsizetype(i)].toStdString(), row.referenceResult.toStdString());
            EXPECT_NE(row.referenceResult, row.expected);
        }
    }
}

} // namespace
