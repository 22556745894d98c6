// The sample programs of the four languages print what their .out files
// hold, run by the scriptrun tool as a user would run them.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Looks for the tool at ../script/scriptrun relative to the test executable's folder. It gives an
// empty text when the tool is not there, which the tests take as the reason to skip.
QString scriptrun()
{
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/../script/scriptrun");
    return QFile::exists(path) ? path : QString();
}

// Returns empty bytes when the file cannot be opened, so a missing .out file compares as if it
// expected no output.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Each sample is run with --lang and its file path. Its standard output must equal the bytes of
// the file of the same name plus ".out".
TEST(ScriptrunSamples, EveryLanguageRunsItsSample)
{
    const QString tool = scriptrun();
    if (tool.isEmpty())
        GTEST_SKIP() << "scriptrun is not built next to the tests";
    struct Sample {
        const char* file;
        const char* language;
    };
    const Sample samples[] = {
        {"sample.pas", "PascalScript"},
        {"sample.dpp", "D++Ivoror"},
        {"sample.js", "JScript"},
        {"sample.vb", "DaderOzovoz"},
    };
    // The folder is built from VANTOR_TEST_DATA, a text fixed when the tests are compiled, not at
    // run time.
    const QString folder = QStringLiteral(VANTOR_TEST_DATA "/script/run/");
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.file);
        QProcess run;
        run.start(tool, {QStringLiteral("--lang"), QString::fromUtf8(s.language), folder + QString::fromUtf8(s.file)});
        // Waits up to 30000 ms for the tool; a tool still running after that fails this sample.
        ASSERT_TRUE(run.waitForFinished(30000));
        // Standard error is printed with a nonzero exit code, so the failing run shows its
        // message.
        EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
        EXPECT_EQ(run.readAllStandardOutput().toStdString(),
                  readAll(folder + QString::fromUtf8(s.file) + QStringLiteral(".out")).toStdString());
    }
}

// Programs given inline with --code are reported as "<code>". Any error must set exit code 1 and
// write exactly one line to standard error.
TEST(ScriptrunSamples, ErrorsGoToStandardErrorWithExitCodeOne)
{
    const QString tool = scriptrun();
    if (tool.isEmpty())
        GTEST_SKIP() << "scriptrun is not built next to the tests";
    struct Case {
        const char* code;
        const char* stderrText;
        const char* why;
    };
    const Case cases[] = {
        {"begin x := 1 end.", "<code>:1:7: Undeclared identifier: 'x'\n", "a compile error with its position"},
        {"begin Print(1); Print(1 div 0) end.", "<code>: Division by zero\n", "a run-time error after the output so far"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        QProcess run;
        run.start(tool, {QStringLiteral("--lang"), QStringLiteral("PascalScript"), QStringLiteral("--code"),
                         QString::fromUtf8(c.code)});
        ASSERT_TRUE(run.waitForFinished(30000));
        EXPECT_EQ(run.exitCode(), 1);
        EXPECT_EQ(run.readAllStandardError().toStdString(), std::string(c.stderrText));
    }
}
