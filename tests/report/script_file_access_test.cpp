// The files report scripts may use: those of the report file's own folder and
// of the temporary folder, and of the folders the operator allows besides;
// every script function that opens a file is held to them.
#include "core/exception.h"
#include "report/data_band.h"
#include "report/picture_view.h"
#include "report/report.h"
#include "report/report_page.h"
#include "report/report_script_module.h"
#include "report/script_file_access.h"
#include "script/script.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A folder tree standing in for the user's files: "report" holds the report
// file, "tmp" is made the temporary folder for the test, "home" is neither.
class ScriptFiles : public ::testing::Test {
protected:
    // Builds the tree. "reportX" shares a prefix with "report", and home/.bashrc has known content
    // to check for tampering. TMPDIR points the temporary folder at tmp. The report file r.fr3 is
    // never written; only its folder matters.
    void SetUp() override
    {
        ASSERT_TRUE(base.isValid());
        for (const char* folder : {"report/sub", "tmp", "home", "reportX"})
            ASSERT_TRUE(QDir(base.path()).mkpath(QString::fromLatin1(folder)));
        write(QStringLiteral("home/.bashrc"), "PATH=/usr/bin\n");
        // A null result means TMPDIR was unset, so TearDown unsets it rather than setting it to an
        // empty value.
        savedTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", path(QStringLiteral("tmp")).toLocal8Bit());
        report.FileName = path(QStringLiteral("report/r.fr3"));
    }
    void TearDown() override
    {
        if (savedTemp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", savedTemp);
    }

    QString path(const QString& relative) const { return QDir(base.path()).filePath(relative); }
    void write(const QString& relative, const QByteArray& bytes) const
    {
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray read(const QString& relative) const
    {
        QFile file(path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Turns CheckScriptFileAccess's Exception into false and a silent return into true.
    bool allowed(const QString& relative) const
    {
        try {
            CheckScriptFileAccess(report, path(relative));
            return true;
        } catch (const Exception&) {
            return false;
        }
    }

    QTemporaryDir base;
    QByteArray savedTemp;
    TfrxReport report;
};

TEST_F(ScriptFiles, TheReportFolderAndTheTemporaryFolderOnly)
{
    // tmp/link points at the existing home/.bashrc. tmp/dangling points at home/new.txt, which
    // does not exist, so writing through it would create a file in home.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("home/.bashrc")), path(QStringLiteral("tmp/link"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("home/new.txt")), path(QStringLiteral("tmp/dangling"))));
    struct Case {
        const char* file;
        bool allowed;
        const char* why;
    };
    const Case cases[] = {
        {"report/data.txt", true, "the report file's own folder, a new file"},
        {"report/sub/data.txt", true, "and the folders in it"},
        {"tmp/data.txt", true, "the temporary folder"},
        {"home/.bashrc", false, "any other file"},
        {"report/../home/.bashrc", false, "no way out through .."},
        {"tmp/link", false, "nor through a link to a file outside"},
        {"tmp/dangling", false, "nor through a link that would create one there"},
        {"reportX/data.txt", false, "a folder whose name only begins like an allowed one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(allowed(QString::fromLatin1(c.file)), c.allowed) << c.file;
    }

    try {
        CheckScriptFileAccess(report, path(QStringLiteral("home/.bashrc")));
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        // The refusal names the file by its canonical path and the allowed temporary folder by its
        // quoted canonical path.
        EXPECT_TRUE(e.message().contains(QFileInfo(path(QStringLiteral("home/.bashrc"))).canonicalFilePath())
                    && e.message().contains(u"refused")
                    && e.message().contains(u'"' + QDir(path(QStringLiteral("tmp"))).canonicalPath() + u'"'))
            << "the message names the file and the folders allowed: " << e.message().toStdString();
    }
}

TEST_F(ScriptFiles, ABuiltInReportHasTheTemporaryFolderOnly)
{
    // An empty FileName gives no report folder, so report/data.txt is refused while tmp stays
    // allowed.
    report.FileName.clear();
    EXPECT_FALSE(allowed(QStringLiteral("report/data.txt")));
    EXPECT_TRUE(allowed(QStringLiteral("tmp/data.txt")));
}

TEST_F(ScriptFiles, TheOperatorAllowsMore)
{
    // Adding home allows its files but not the unrelated reportX; "/" then allows everything.
    report.AllowedScriptFolders = QStringList{path(QStringLiteral("home"))};
    EXPECT_TRUE(allowed(QStringLiteral("home/.bashrc")));
    EXPECT_FALSE(allowed(QStringLiteral("reportX/data.txt")));
    report.AllowedScriptFolders = QStringList{QStringLiteral("/")};
    EXPECT_TRUE(allowed(QStringLiteral("reportX/data.txt"))) << "the root folder allows every file";
}

// Each script function that opens a file, on a file outside the folders.
TEST_F(ScriptFiles, EveryScriptFunctionThatOpensAFileIsHeldToTheFolders)
{
    RegisterReportScriptModule();
    auto* page = new TfrxReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    auto* band = new TfrxMasterData(page);
    band->SetName(QStringLiteral("MasterData1"));
    (new TfrxPictureView(band))->SetName(QStringLiteral("Picture1"));
    // A unit file outside the folders, for the uses case.
    write(QStringLiteral("home/unit.pas"), "procedure FromUnit; begin end;\nbegin end.\n");
    const auto run = [this](const QString& code) -> QString {
        report.ScriptText = code.split(u'\n');
        if (!report.PrepareReportScript())
            return report.Errors.Items().join(u'\n');
        try {
            report.Script().RunProgram();
        } catch (const Exception& e) {
            return e.message();
        }
        return QString();
    };
    // Messages name files where they really are.
    const QString home = QDir(path(QStringLiteral("home"))).canonicalPath();
    struct Case {
        QString code;
        const char* why;
    };
    const Case cases[] = {
        {QStringLiteral("var l: TStringList; begin l := TStringList.Create; l.Add('x'); l.SaveToFile('%1/.bashrc') end."),
         "a string list does not overwrite a file outside"},
        {QStringLiteral("var l: TStringList; begin l := TStringList.Create; l.LoadFromFile('%1/.bashrc') end."),
         "nor read one"},
        {QStringLiteral("begin Report.Styles.SaveToFile('%1/.bashrc') end."), "a style sheet neither"},
        {QStringLiteral("begin Report.Styles.LoadFromFile('%1/.bashrc') end."), "nor read one"},
        {QStringLiteral("begin Picture1.LoadFromFile('%1/.bashrc') end."), "nor a picture"},
        {QStringLiteral("begin Report.SaveToFile('%1/.bashrc') end."), "nor the report itself"},
        {QStringLiteral("begin Report.LoadFromFile('%1/.bashrc') end."), "nor read another report"},
        {QStringLiteral("uses '%1/unit.pas';\nbegin end."), "a unit is a file a script reads too"},
        {QStringLiteral("begin Report.IniFile := '%1/.bashrc' end."),
         "the settings file, which the preview's dialogs write, is such a file"},
        {QStringLiteral("begin Report.ParentReport := '../home/.bashrc' end."), "a base report is read at once"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // %1 becomes the home path. Each refusal must name home, and .bashrc must keep its content
        // after every case.
        const QString error = run(c.code.arg(home));
        EXPECT_TRUE(error.contains(QStringLiteral("Access to the file")) && error.contains(home))
            << c.code.toStdString() << " gave: " << error.toStdString();
        EXPECT_EQ(read(QStringLiteral("home/.bashrc")), QByteArray("PATH=/usr/bin\n")) << "the file is untouched";
    }
    // A registry-style key path maps to Other.conf in the configuration folder and is refused.
    // IniFile keeps its default afterwards, and assigning its current value again is allowed.
    const QString keyPath = run(QStringLiteral("begin Report.IniFile := '\\Software\\Other' end."));
    EXPECT_TRUE(keyPath.contains(QStringLiteral("Access to the file")) && keyPath.contains(QStringLiteral("Other.conf")))
        << "a key path stands for its file in the user's configuration folder: " << keyPath.toStdString();
    EXPECT_EQ(report.IniFile, QStringLiteral("\\Software\\Dudu Reduduz"));
    EXPECT_EQ(run(QStringLiteral("begin Report.IniFile := Report.IniFile end.")), QString())
        << "the store in use stays allowed";

    // A save into tmp succeeds and writes a report file whose text contains "<TfrxReport".
    EXPECT_EQ(run(QStringLiteral("begin Report.SaveToFile('%1/saved.fr3') end.").arg(path(QStringLiteral("tmp")))),
              QString());
    EXPECT_TRUE(read(QStringLiteral("tmp/saved.fr3")).contains("<TfrxReport")) << "inside the folders it writes";
}

} // namespace
