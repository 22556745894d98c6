// The report template options: parsing, and what the built program does
// with them (files written, files refused, exit codes).
#include "app/command_line.h"
#include "support/program_run.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writing a template needs no display: run without one.
program::Outcome run(const QStringList& arguments)
{
    // The display variables are removed so that saving or loading a template is shown to work
    // without any display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    return program::Run(arguments, environment, 30000);
}

TEST(TemplateOption, Parsing)
{
    using Action = CommandLine::Action;
    // Each case gives the parsed fields expected for a Run, and why names the case in the trace.
    struct Case {
        QStringList arguments;
        Action action;
        QString templateFile, saveTemplateFile;
        QStringList rest;
        const char* why;
    };
    const Case cases[] = {
        {{"--template", "a.fr3", "data.ini"}, Action::Run, "a.fr3", "", {"data.ini"}, "the next argument is the file"},
        {{"data.ini", "--template=a.fr3"}, Action::Run, "a.fr3", "", {"data.ini"}, "or the text after ="},
        {{"--save-template", "b.fr3", "--template", "a.fr3"}, Action::Run, "a.fr3", "b.fr3", {}, "both together"},
        {{"--template", "-odd.fr3"}, Action::Run, "-odd.fr3", "", {}, "a file name may start with a dash"},
        {{"--", "--template"}, Action::Run, "", "", {"--template"}, "after -- it is a data file"},
        {{"--template"}, Action::UsageError, "", "", {}, "a missing file name"},
        {{"--save-template="}, Action::UsageError, "", "", {}, "an empty file name"},
        {{"--template", "a", "--template=b"}, Action::UsageError, "", "", {}, "the option twice"},
        {{"--templates", "a"}, Action::UsageError, "", "", {}, "only the exact option name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const CommandLine line = ParseCommandLine(c.arguments);
        EXPECT_EQ(line.action, c.action);
        // Fields are compared only for Run; a usage error only has to carry a message.
        if (c.action == Action::Run) {
            EXPECT_EQ(line.templateFile, c.templateFile);
            EXPECT_EQ(line.saveTemplateFile, c.saveTemplateFile);
            EXPECT_EQ(line.arguments, c.rest);
        } else {
            EXPECT_FALSE(line.error.isEmpty());
        }
    }
}

TEST(TemplateOption, SavedTemplateIsAValidReportThatSavesTheSameAgain)
{
    ASSERT_TRUE(QFile::exists(program::kPath)) << program::kPath.toStdString();
    QTemporaryDir dir;
    const QString first = dir.filePath("p.fr3"), second = dir.filePath("q.fr3");

    const program::Outcome saved = run({"--save-template", first});
    ASSERT_EQ(saved.exitCode, 0) << saved.err.toStdString();
    // The saved built-in template begins with an XML declaration ending in CRLF, holds 69 memo
    // views, and puts the Data page before MainReport.
    const QByteArray bytes = program::FileBytes(first);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TfrxReport "));
    EXPECT_EQ(bytes.count("<TfrxMemoView "), 69);
    const qsizetype dataPage = bytes.indexOf("<TfrxDataPage Name=\"Data\"");
    ASSERT_GE(dataPage, 0);
    EXPECT_LT(dataPage, bytes.indexOf("<TfrxReportPage Name=\"MainReport\""));

    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"), {"--noout", first});
    // If xmllint cannot be run, waitForFinished fails and the well-formedness check is skipped
    // rather than failed.
    if (xmllint.waitForFinished(30000)) {
        EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().toStdString();
    }

    // Loading the saved file and saving it again must give identical bytes, so nothing is lost or
    // reordered on the way through.
    const program::Outcome again = run({"--template", first, "--save-template", second});
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(program::FileBytes(second), bytes);
}

TEST(TemplateOption, BadFilesFailNamingTheFile)
{
    QTemporaryDir dir;
    const QString truncated = dir.filePath("cut.fr3");
    {
        QFile file(truncated);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is cut off in the middle of a tag, so the XML cannot be parsed.
        file.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TfrxReport Version=\"4.15\">\r\n  <TfrxReportPage Na");
    }
    const QString unknownClass = dir.filePath("unknown.fr3");
    {
        QFile file(unknownClass);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TfrxReport>\r\n  <TfrxNoSuchView Name=\"X\"/>\r\n"
                   "</TfrxReport>\r\n");
    }
    const QString output = dir.filePath("out.fr3");
    struct Case {
        QStringList arguments;
        QString named;
        const char* why;
    };
    const Case cases[] = {
        {{"--template", dir.filePath("missing.fr3"), "--save-template", output}, "missing.fr3", "a file that is not there"},
        {{"--template", truncated, "--save-template", output}, "cut.fr3", "a truncated file"},
        {{"--template", unknownClass, "--save-template", output}, "unknown.fr3", "a file with an unknown class"},
        {{"--template", dir.path(), "--save-template", output}, dir.path(), "a folder"},
        {{"--save-template", dir.filePath("no/such/folder/out.fr3")}, "out.fr3", "a place that cannot be written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const program::Outcome outcome = run(c.arguments);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_TRUE(outcome.err.contains(c.named)) << outcome.err.toStdString();
        // Every case but the last targets the same output path, so this shows that a failed load
        // writes nothing; the last case writes elsewhere and is judged by its exit code and
        // message.
        EXPECT_FALSE(QFile::exists(output)) << "nothing is written from a bad template";
    }
}

} // namespace
