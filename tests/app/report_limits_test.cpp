// A report file that asks for more work than a machine has (scripts that
// never end, texts that never stop growing, a text object of millions of
// characters): a headless run of it ends, either done within bounded memory
// or with exit status 1, a message naming the limit and no output file.
#include "support/program_run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A one-memo report whose script text is `script` (PascalScript) and whose
// memo runs `memoEvent` before it is printed and shows `memoText`, with
// `memoAttributes` added.
QByteArray hostileReport(const QString& script, const QString& memoEvent, const QString& memoText = "x",
                         const QString& memoAttributes = QString())
{
    // Escapes text for a double-quoted XML attribute; '&' goes first so the entities added
    // afterwards are not escaped again, and each newline becomes a CR LF character reference.
    // memoEvent and memoAttributes are inserted unescaped.
    const auto attribute = [](QString text) {
        return text.replace(u'&', QStringLiteral("&amp;"))
            .replace(u'"', QStringLiteral("&quot;"))
            .replace(u'<', QStringLiteral("&lt;"))
            .replace(QStringLiteral("\n"), QStringLiteral("&#13;&#10;"));
    };
    // The four values are filled in by one multi-argument arg call, so a %n inside the script or
    // memo text is not replaced by a later argument.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<TfrxReport Version=\"4.15\" ScriptLanguage=\"PascalScript\" ScriptText.Text=\"%1\">\n"
               "  <TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\">\n"
               "    <TfrxReportTitle Name=\"ReportTitle1\" Height=\"40\" Left=\"0\" Top=\"0\" Width=\"700\">\n"
               "      <TfrxMemoView Name=\"Memo1\" Left=\"0\" Top=\"0\" Width=\"200\" Height=\"20\" OnBeforePrint=\"%2\" "
               "Text=\"%3\" %4/>\n"
               "    </TfrxReportTitle>\n"
               "  </TfrxReportPage>\n"
               "</TfrxReport>\n")
        .arg(attribute(script), memoEvent, attribute(memoText), memoAttributes)
        .toUtf8();
}

TEST(ScriptLimits, HostileScriptsEndHeadlessWithAClearError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        QByteArray report;
        QStringList options;
        const char* message;
        const char* why;
    };
    // Each case names the limit it should trip; the first two pass the time limit as two arguments
    // and as one with '=', so both forms are exercised.
    const Case cases[] = {
        {hostileReport("begin\nwhile True do ;\nend.", ""), {"--script-time-limit", "1"},
         "ran longer than the time limit of 1 s", "the main block spins"},
        {hostileReport("procedure Spin(Sender: TfrxComponent);\nbegin\n  while True do ;\nend;\n\nbegin\nend.", "Spin"),
         {"--script-time-limit=1"}, "ran longer than the time limit of 1 s", "a report event spins"},
        {hostileReport("function F(n: Integer): Integer;\nbegin\n  if n = 0 then Result := 1 else Result := F(n - 1) + "
                       "F(n - 1)\nend;\n\nbegin\nend.",
                       "", "[F(62)]"),
         {"--script-time-limit", "1"}, "ran longer than the time limit of 1 s",
         "an expression that recurses exponentially, without a loop"},
        {hostileReport("var s: String; i: Integer;\nbegin\n  s := 'x';\n  for i := 1 to 40 do s := s + s\nend.", ""), {},
         "Out of memory: a text of 134217728 characters", "a text doubled forty times"},
    };
    // F(62) makes 2^63 - 1 calls, since each level calls F twice, so only the time limit can stop
    // it; the doubling case's message names 134217728 = 2^27, the length of 'x' after 27 of the 40
    // doublings, and it runs with no time limit option.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const QString report = dir.filePath(QStringLiteral("hostile%1.fr3").arg(++n));
        QFile file(report);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.report);
        file.close();
        const QString output = dir.filePath(QStringLiteral("out%1.pdf").arg(n));
        // The report runs headless through the program itself, with the child given 60 s; each
        // case must end with status 1 and its message on stderr.
        const program::Outcome result =
            program::Run(QStringList{"--template", report, "--export", "pdf", "--output", output} + c.options,
                         program::Headless(), 60000);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.err.contains(QString::fromLatin1(c.message))) << result.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(output)) << "nothing is written";
    }
    // Only the n report files written above may remain: no output and no partial file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), n) << "no partial files either";
}

TEST(ReportLimits, ATextObjectOfMillionsOfCharactersIsDrawnInPartOrRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 17 characters repeated 300000 times make 5,100,000 characters.
    const QString words = QStringLiteral("Протокол поверки ").repeated(300000); // 5.1 million characters
    struct Case {
        QString attributes;
        int exitCode;
        const char* message;
        const char* why;
    };
    // Fixed in its box, the text prints and the run exits 0; with smActualHeight the object must
    // be laid out whole, and the run is refused above 1048576 characters. The first case's empty
    // message is contained in any stderr.
    const Case cases[] = {
        {QString(), 0, "", "a box of fixed size shows its first lines; the page draws no more than it can show"},
        {QStringLiteral("StretchMode=\"smActualHeight\""), 1,
         "Memo1: a text of 5100002 characters is longer than the 1048576 a text object lays out",
         "a text the engine would have to lay out whole, over thousands of pages, is refused"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const QString report = dir.filePath(QStringLiteral("long%1.fr3").arg(++n));
        QFile file(report);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(hostileReport(QStringLiteral("begin\nend."), QString(), words, c.attributes));
        file.close();
        const QString output = dir.filePath(QStringLiteral("long%1.pdf").arg(n));
        const program::Outcome result =
            program::Run({"--template", report, "--export", "pdf", "--output", output}, program::Headless(), 120000);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(QString::fromUtf8(c.message))) << result.err.toStdString();
        // An output file exists exactly when the run succeeded.
        EXPECT_EQ(QFileInfo::exists(output), c.exitCode == 0);
    }
}

TEST(ScriptLimits, TheTimeLimitOptionIsCheckedAsUsage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString saved = dir.filePath("x.fp3");
    struct Case {
        QStringList arguments;
        const char* message;
    };
    // Usage errors: a word, a negative number, the option given twice, and the option with no
    // save, export or print to act on.
    const Case cases[] = {
        {{program::kExample, "--script-time-limit", "soon", "--save", saved}, "needs a whole number of seconds"},
        {{program::kExample, "--script-time-limit", "-1", "--save", saved}, "needs a whole number of seconds"},
        {{program::kExample, "--script-time-limit", "5", "--script-time-limit", "6", "--save", saved},
         "more than once"},
        {{program::kExample, "--script-time-limit", "5"}, "needs \"--save\", \"--export\" or \"--print\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const program::Outcome result = program::Run(c.arguments);
        // Usage errors end with status 2, unlike the limit failures above, which end with 1.
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.err.contains(QString::fromLatin1(c.message))) << result.err.toStdString();
    }
    // None of the rejected runs may create the file named by --save.
    EXPECT_FALSE(QFileInfo::exists(saved));
}

} // namespace
