// The folders report scripts may use besides the report's own and the
// temporary folder: --script-folders, the Folders key of the program's
// settings, and what the built program does with a script that writes
// outside them.
#include "app/command_line.h"
#include "app/script_folders.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kProgram = QStringLiteral(VANTOR_BINARY_DIR "/app/vantor-protocol");

// A fresh configuration folder for the program's settings, and folders that
// stand for the report's, the temporary one and the user's other files.
class ScriptFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(base.isValid());
        for (const char* folder : {"config", "report", "tmp", "home"})
            ASSERT_TRUE(QDir(base.path()).mkpath(QString::fromLatin1(folder)));
        // qgetenv gives an empty array both when the variable is unset and when it is set to
        // nothing, so hadConfig is kept apart and lets TearDown tell the two cases apart when it
        // puts the variable back.
        savedConfig = qgetenv("XDG_CONFIG_HOME");
        hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        // The in-process AllowedScriptFolders calls in the first test read the settings file that
        // writeSettings puts under this folder, so the variable must point here before either
        // runs.
        qputenv("XDG_CONFIG_HOME", path(QStringLiteral("config")).toLocal8Bit());
    }
    void TearDown() override
    {
        // This restores the caller's environment, so one test's config folder does not leak into
        // later tests in the same process.
        if (hadConfig)
            qputenv("XDG_CONFIG_HOME", savedConfig);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

    QString path(const QString& relative) const { return QDir(base.path()).filePath(relative); }
    // This writes the whole settings file each time, replacing any earlier Folders value, with a
    // colon-separated list as in the --script-folders option.
    void writeSettings(const QString& folders) const
    {
        QFile file(path(QStringLiteral("config/Dudu Reduduz.conf")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Scripts]\nFolders=" + folders.toUtf8() + "\n");
    }

    // A report whose script writes a line into home/written.txt; the exit
    // code and standard error of a PDF export of it.
    std::pair<int, QString> exportReport(const QStringList& extraArguments) const
    {
        const QString report = path(QStringLiteral("report/r.fr3"));
        QFile file(report);
        if (!file.open(QIODevice::WriteOnly))
            return {-1, QStringLiteral("cannot write the report file")};
        // The PascalScript creates a string list, adds one line and saves it to home/written.txt;
        // home lies outside both the report's folder and the temporary folder.
        file.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"4.15\" ScriptLanguage=\"PascalScript\" "
                   "ScriptText.Text=\"var l: TStringList;&#13;&#10;begin l := TStringList.Create; l.Add('x'); "
                   "l.SaveToFile('" + path(QStringLiteral("home/written.txt")).toUtf8() + "') end.\">\n"
                   "<TfrxReportPage Name=\"Page1\"/>\n</TfrxReport>\n");
        file.close();
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the export run without a display, and TMPDIR moves the
        // program's temporary folder under base/tmp, away from home.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("TMPDIR"), path(QStringLiteral("tmp")));
        // The child is given the same config folder as the test, so it reads what writeSettings
        // wrote.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        process.setProcessEnvironment(environment);
        process.start(kProgram, QStringList{QStringLiteral("--template"), report, QStringLiteral("--export"),
                                            QStringLiteral("pdf"), QStringLiteral("--output"),
                                            path(QStringLiteral("report/out.pdf"))}
                                    + extraArguments);
        // A timeout or crash returns -1, which fails the exit-code checks instead of reading a
        // code that means nothing.
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
            return {-1, QStringLiteral("the program did not finish")};
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
    }

    QTemporaryDir base;
    QByteArray savedConfig;
    bool hadConfig = false;
};

TEST_F(ScriptFolders, TheOptionAndTheSettingBothCount)
{
    // The option value is kept unsplit, and both the option and its value are taken out of the
    // data-file arguments.
    const CommandLine line = ParseCommandLine({"data.ini", "--script-folders", "/srv/b:/srv/c"});
    ASSERT_EQ(line.action, CommandLine::Action::Run) << line.error.toStdString();
    EXPECT_EQ(line.scriptFolders, "/srv/b:/srv/c");
    EXPECT_EQ(line.arguments, QStringList{"data.ini"});
    EXPECT_EQ(ParseCommandLine({"--script-folders"}).action, CommandLine::Action::UsageError);

    // The config folder is fresh, so with no option and no settings file the list is empty.
    EXPECT_TRUE(AllowedScriptFolders(QString()).isEmpty()) << "nothing allowed unless the operator says so";
    writeSettings(QStringLiteral("/srv/a:/srv/b"));
    // The settings' folders come first, then the option's, and a folder named in both appears
    // once: a:b plus b:c gives a, b, c.
    EXPECT_EQ(AllowedScriptFolders(line.scriptFolders), (QStringList{"/srv/a", "/srv/b", "/srv/c"}));
}

TEST_F(ScriptFolders, AScriptWritesOutsideOnlyWhereTheOperatorAllows)
{
    ASSERT_TRUE(QFile::exists(kProgram)) << kProgram.toStdString();
    const QString written = path(QStringLiteral("home/written.txt"));

    auto [exitCode, err] = exportReport({});
    EXPECT_EQ(exitCode, 1);
    // The refusal message names the canonical path, with symlinks resolved, so the expected text
    // is built the same way.
    const QString real = QDir(path(QStringLiteral("home"))).canonicalPath() + QStringLiteral("/written.txt");
    EXPECT_TRUE(err.contains(QStringLiteral("Access to the file \"%1\" refused").arg(real))) << err.toStdString();
    EXPECT_FALSE(QFile::exists(written));

    std::tie(exitCode, err) = exportReport({QStringLiteral("--script-folders"), path(QStringLiteral("home"))});
    EXPECT_EQ(exitCode, 0) << err.toStdString();
    // Removing the file here means the next check proves that the settings alone allowed the
    // write.
    EXPECT_TRUE(QFile::remove(written)) << "allowed on the command line";

    writeSettings(path(QStringLiteral("home")));
    std::tie(exitCode, err) = exportReport({});
    EXPECT_EQ(exitCode, 0) << err.toStdString();
    EXPECT_TRUE(QFile::exists(written)) << "allowed in the settings";
}

} // namespace
