// Many data files in one run: names, failures, worker processes, and the
// progress line that only a terminal gets.
#include "app/batch_export.h"
#include "support/program_run.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using program::kExample;

// Copies the shared example data file under the given name, creating the folder first; a failed
// copy is recorded as a test failure but the path is still returned.
QString copyExample(const QString& folder, const QString& name)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    EXPECT_TRUE(QFile::copy(kExample, path));
    return path;
}

TEST(BatchExportTest, TargetsNeverShareAName)
{
    // A target takes the base name with its last suffix replaced, so "other.data.ini" becomes
    // "other.data.pdf" and "plain" just gets ".pdf". A repeated name gets "-2", "-3" in the order
    // given, and "meters.INI" counts as the same name as "meters.ini".
    const QList<BatchItem> items =
        PlanBatch({"/a/meters.ini", "/b/meters.ini", "/a/other.data.ini", "/c/meters.INI", "plain"}, "/out", ".pdf");
    const QStringList expected{"/out/meters.pdf", "/out/meters-2.pdf", "/out/other.data.pdf", "/out/meters-3.pdf",
                               "/out/plain.pdf"};
    ASSERT_EQ(items.size(), expected.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].target, expected[i]);
        // Only the two targets that got a number are marked as renamed.
        EXPECT_EQ(items[i].renamed, i == 1 || i == 3);
    }
}

// The same batch with one job and with worker processes: every good file is
// exported, the one missing and the one broken are listed, the exit status
// says that not all succeeded.
TEST(BatchExportTest, ExportsEachDataFileAndListsTheFailures)
{
    for (const char* jobs : {"1", "2"}) {
        SCOPED_TRACE(jobs);
        QTemporaryDir dir;
        const QString out = dir.filePath("out");
        QDir().mkpath(out);
        const QString first = copyExample(dir.filePath("monday"), "meters.ini");
        const QString second = copyExample(dir.filePath("tuesday"), "meters.ini");
        // A third file from another folder whose name already ends in a number; it keeps
        // "bench-3.pdf" as its target.
        const QString third = copyExample(dir.path(), "bench-3.ini");
        // Never created; placed third of four names, so a failure falls between successful files.
        const QString missing = dir.filePath("missing.ini");
        const program::Outcome outcome =
            program::Run({"--export", "pdf", "--output-dir", out, "--jobs", jobs, first, second, missing, third});
        // Exit status 1 when any file failed; the error output is printed when this check fails.
        EXPECT_EQ(outcome.exitCode, 1) << outcome.err.toStdString();
        for (const char* name : {"meters.pdf", "meters-2.pdf", "bench-3.pdf"}) {
            QFile pdf(QDir(out).filePath(name));
            ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << name;
            // Only the PDF signature in the first five bytes is checked.
            EXPECT_TRUE(pdf.read(5) == "%PDF-") << name;
        }
        EXPECT_FALSE(QFile::exists(QDir(out).filePath("missing.pdf")));
        EXPECT_TRUE(outcome.err.contains("meters-2.pdf")) << "the rename is said: " << outcome.err.toStdString();
        // The summary counts the failures against all files given and names the failed path.
        EXPECT_TRUE(outcome.err.contains("1 of 4 data files failed: " + missing)) << outcome.err.toStdString();
        // The progress line ends in an escape sequence; the run's error output goes into a pipe,
        // so none may appear.
        EXPECT_FALSE(outcome.err.contains("exported\x1b")) << "no progress line into a pipe";
    }
}

TEST(BatchExportTest, BadBatchesAreRefused)
{
    QTemporaryDir dir;
    // Exit status 1 here for batches whose values fail a check (a missing folder, an unknown
    // format), 2 for arguments that cannot be combined or are missing.
    struct Case {
        QStringList arguments;
        int exitCode;
        const char* message;
    } const cases[] = {
        {{"--export", "pdf", "--output-dir", dir.filePath("none"), kExample}, 1, "does not exist"},
        {{"--export", "docx", "--output-dir", dir.path(), kExample}, 1, "unknown export format"},
        {{"--export", "pdf", "--output-dir", dir.path()}, 2, "needs the data files"},
        {{"--export", "pdf", "--output-dir", dir.path(), "--print", kExample}, 2, "does not go with"},
        {{"--export", "pdf", "--output", dir.filePath("x.pdf"), "--jobs", "2", kExample}, 2, "needs \"--output-dir\""},
        {{"--export", "pdf", "--output-dir", dir.path(), "--jobs", "0", kExample}, 2, "from 1 to 256"},
    };
    // Each case is a separate run, and the message is checked only as a part of the error output.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const program::Outcome outcome = program::Run(c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_TRUE(outcome.err.contains(c.message)) << outcome.err.toStdString();
    }
}

// On a terminal (a pseudo-terminal made by script(1)) the run shows where it
// is, and clears the line at the end.
TEST(BatchExportTest, ProgressLineOnATerminal)
{
    QTemporaryDir dir;
    const QString data = copyExample(dir.path(), "meters.ini");
    // A single-file export; each path is quoted for the shell, and the offscreen platform lets the
    // program run with no display.
    const QString command = QStringLiteral("QT_QPA_PLATFORM=offscreen '%1' --export pdf --output '%2' '%3'")
                                .arg(program::kPath, dir.filePath("one.pdf"), data);
    // The same data file twice with one job, so the batch counts two files and the second target
    // gets a number.
    const QString batch = QStringLiteral("QT_QPA_PLATFORM=offscreen '%1' --export pdf --output-dir '%2' --jobs 1 '%3' '%3'")
                              .arg(program::kPath, dir.path(), data);
    for (const auto& [line, expected] : {std::pair{command, "exporting page 1 of 1"},
                                         std::pair{batch, "2 of 2 data files exported"}}) {
        QProcess script;
        // script(1) runs the line on a pseudo-terminal: -q suppresses its own messages, -e returns
        // the command's exit status, -c gives the command, and the typescript goes to /dev/null,
        // so only the copy on standard output is read.
        script.start("script", {"-qec", line, "/dev/null"});
        ASSERT_TRUE(script.waitForFinished(120000));
        const QString shown = QString::fromLocal8Bit(script.readAllStandardOutput());
        EXPECT_EQ(script.exitCode(), 0) << shown.toStdString();
        EXPECT_TRUE(shown.contains(expected)) << shown.toStdString();
        // A carriage return and ESC [K erase the progress line, so the output must end in exactly
        // these.
        EXPECT_TRUE(shown.endsWith("\r\x1b[K")) << "the line is cleared at the end: " << shown.toStdString();
    }
}

}  // namespace
