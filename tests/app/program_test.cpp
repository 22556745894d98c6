// Runs the built vantor-protocol and checks what a caller sees: exit status,
// standard output and standard error.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kProgram = QStringLiteral(VANTOR_BINARY_DIR "/app/vantor-protocol");
const QString kExample = QStringLiteral(VANTOR_SOURCE_DIR "/examples/VantorProtocol.ini");

struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

enum class Setting { Offscreen, NoDisplay, FullOutput };

Outcome run(const QStringList& arguments, Setting setting = Setting::Offscreen, const QString& workingDir = QString())
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    if (setting == Setting::NoDisplay) {
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QString::fromLatin1(name));
    }
    process.setProcessEnvironment(environment);
    if (setting == Setting::FullOutput)
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
    if (!workingDir.isEmpty())
        process.setWorkingDirectory(workingDir);
    process.start(kProgram, arguments);
    Outcome result;
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

struct ProgramCase {
    QStringList arguments;
    Setting setting;
    int exitCode;
    QString out; // a pattern the whole of standard output matches
    QString err; // a text standard error contains
    const char* why;
};

TEST(ProgramTest, ExitCodesAndOutput)
{
    ASSERT_TRUE(QFile::exists(kProgram)) << kProgram.toStdString();
    const QString usage = QStringLiteral("Usage: vantor-protocol \\[DATAFILE\\]\n(.|\n)*");
    const ProgramCase cases[] = {
        {{"--help"}, Setting::Offscreen, 0, usage, "", "help goes to standard output"},
        {{"-h", "--bogus"}, Setting::Offscreen, 0, usage, "", "the short form, which wins over what follows"},
        {{"--version"}, Setting::Offscreen, 0, "vantor-protocol \\d+\\.\\d+\\.\\d+\n", "", "the project's version"},
        {{"--bogus"}, Setting::Offscreen, 2, "", "unknown option \"--bogus\"", "an unknown option is bad usage"},
        {{kExample, "--frobnicate"}, Setting::Offscreen, 2, "", "Usage: vantor-protocol",
         "options are checked wherever they stand, and the usage follows the message"},
        {{"-platform", "offscreen"}, Setting::Offscreen, 2, "", "unknown option \"-platform\"",
         "Qt's own options are not the program's"},
        {{kExample}, Setting::Offscreen, 0, QRegularExpression::escape(kExample) + "\n", "",
         "an existing data file is used"},
        {{VANTOR_SOURCE_DIR "/examples"}, Setting::Offscreen, 0,
         QRegularExpression::escape(VANTOR_BINARY_DIR "/app/VantorProtocol.ini") + "\n", "",
         "a directory falls back to the file beside the program"},
        {{}, Setting::NoDisplay, 1, "", "no display", "no window system is a failure with a message"},
        {{kExample}, Setting::FullOutput, 1, "", "cannot write to standard output",
         "output that cannot be written is a failure"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const Outcome result = run(c.arguments, c.setting);
        EXPECT_EQ(result.exitCode, c.exitCode);
        if (c.setting != Setting::FullOutput) {
            EXPECT_TRUE(QRegularExpression("^(" + c.out + ")$").match(result.out).hasMatch())
                << result.out.toStdString();
        }
        EXPECT_TRUE(result.err.contains(c.err)) << result.err.toStdString();
    }
}

TEST(ProgramTest, DoubleDashLetsADataFileStartWithADash)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("-run.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const Outcome result = run({"--", "-run.ini"}, Setting::Offscreen, dir.path());
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, "-run.ini\n");
}

} // namespace
