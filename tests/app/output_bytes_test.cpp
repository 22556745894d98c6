// The bytes the program writes for a prepared report (.fp3) and a PDF are
// pinned: work on speed and memory must not change a single one. The runs
// have a fixed SOURCE_DATE_EPOCH, so the dates and the document identity in
// the files are the same from run to run.
//
// When a change to the output is intended, the failing case prints the new
// digest; check the new files with the readers before taking it over.
#include "support/program_run.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kExample = QStringLiteral(VANTOR_SOURCE_DIR "/examples/VantorProtocol.ini");
const QString kRows = QStringLiteral(VANTOR_SOURCE_DIR "/tests/data/reports/rows.fr3");

struct PinnedOutput {
    const char* what;
    QStringList arguments; // the output file follows
    const char* file;
    const char* sha256;
};

// The digest of what one run wrote to `output`, or empty with the run's
// standard error in `log`.
QByteArray digestOfRun(const QStringList& arguments, const QString& output, QString& log)
{
    const program::Outcome run = program::Run(
        QStringList(arguments) << output, program::Headless({{QStringLiteral("SOURCE_DATE_EPOCH"), QStringLiteral("1700000000")}}));
    if (run.exitCode != 0) {
        log = run.err;
        return {};
    }
    QFile file(output);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

TEST(OutputBytesTest, PreparedReportAndPdfStayTheSame)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The banded rows again with 8000 rows: 200 pages, about 0.7 MiB of prepared pages.
    QFile rows(kRows);
    ASSERT_TRUE(rows.open(QIODevice::ReadOnly));
    const QString longRows = dir.filePath("long_rows.fr3");
    QFile longFile(longRows);
    ASSERT_TRUE(longFile.open(QIODevice::WriteOnly));
    longFile.write(rows.readAll().replace("RowCount=\"100\"", "RowCount=\"8000\""));
    longFile.close();

    const PinnedOutput cases[] = {
        {"protocol, prepared", {kExample, "--save"}, "protocol.fp3",
         "a955ceb0a2f96647589d2a1f89dfa41266cf36b40a6f79ac7e9eb83219f6a5b5"},
        {"protocol, PDF", {kExample, "--export", "pdf", "--output"}, "protocol.pdf",
         "995889bf4c169dd26c1951dc3b8e423fcc85c9b548ed46b206621ec527805b2a"},
        {"three pages of banded rows, prepared", {"--template", kRows, "--save"}, "rows.fp3",
         "0c40057053b09882dd80d1a3886434efc261cf11dcee2a11cd322163733d0f63"},
        {"three pages of banded rows, PDF", {"--template", kRows, "--export", "pdf", "--output"}, "rows.pdf",
         "6c799b52aefd9c829cb62c4b705a75c9e1630cb50791cb561091e1e4bb123670"},
        {"200 pages of banded rows, prepared", {"--template", longRows, "--save"}, "long_rows.fp3",
         "61b5aa559b85f609b04fe2633139bc0081b0342e054b626845058883e15bebc6"},
        {"200 pages of banded rows, PDF", {"--template", longRows, "--export", "pdf", "--output"}, "long_rows.pdf",
         "276060894eb78584e5c46252231829980f45a308bcd45653d4298d3c2c6729f2"},
        // A budget the pages pass several times over: finished pages go to the
        // temporary file and come back from it for the output.
        {"200 pages through the file cache, prepared", {"--template", longRows, "--max-memory", "1", "--save"},
         "cached_rows.fp3", "61b5aa559b85f609b04fe2633139bc0081b0342e054b626845058883e15bebc6"},
        {"200 pages through the file cache, PDF",
         {"--template", longRows, "--max-memory", "1", "--export", "pdf", "--output"}, "cached_rows.pdf",
         "276060894eb78584e5c46252231829980f45a308bcd45653d4298d3c2c6729f2"},
    };
    for (const PinnedOutput& c : cases) {
        QString log;
        const QByteArray digest = digestOfRun(c.arguments, dir.filePath(QString::fromLatin1(c.file)), log);
        ASSERT_FALSE(digest.isEmpty()) << c.what << ": the run failed: " << log.toStdString();
        EXPECT_EQ(digest, QByteArray(c.sha256)) << c.what;
    }
}

} // namespace
