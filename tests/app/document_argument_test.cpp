// A file the desktop hands over is told apart by its XML root, not its name.
#include "app/command_line.h"
#include "app/document_kind.h"
#include "support/program_run.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using program::FileBytes;
using program::kExample;
// These fixtures come from the test-data folder set at build time. kPrepared's bytes are also
// copied under an .ini name, to show that the content decides the kind and the extension does not.
const QString kPrepared = QStringLiteral(VANTOR_TEST_DATA "/prepared_pages/small.fp3");
const QString kReport = QStringLiteral(VANTOR_TEST_DATA "/reports/small.fr3");

// Writes the bytes and returns the file's full path, so it can be called inside the case table.
// The QFile closes as it goes out of scope, so the bytes are on disk before DocumentKindOf reads
// them. A failed open is only recorded, and the path is still returned.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
}

TEST(DocumentArgumentTest, KindComesFromTheRootElement)
{
    QTemporaryDir dir;
    // Only a prepared-report root or a report root gives another kind. Every other entry in the
    // table, readable or not, must come out as DataFile.
    struct Case {
        QString path;
        DocumentKind kind;
        const char* why;
    } const cases[] = {
        {kPrepared, DocumentKind::PreparedReport, "a prepared report"},
        {kReport, DocumentKind::ReportFile, "a report file"},
        {kExample, DocumentKind::DataFile, "an INI data file"},
        {writeFile(dir, "protocol.ini", FileBytes(kPrepared)), DocumentKind::PreparedReport,
         "the content counts, not the extension"},
        {writeFile(dir, "data.fp3", "[DATA]\r\nN1=1\r\n"), DocumentKind::DataFile, "nor the other way round"},
        {writeFile(dir, "commented.xml",
                   "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<!-- saved by hand -->\r\n<TfrxReport/>"),
         DocumentKind::ReportFile, "a byte-order mark and a comment before the root"},
        {writeFile(dir, "other.xml", "<?xml version=\"1.0\"?><preparedreports/>"), DocumentKind::DataFile,
         "another root element"},
        {writeFile(dir, "nested.xml", "<root><preparedreport/></root>"), DocumentKind::DataFile,
         "only the root element counts"},
        {writeFile(dir, "empty.ini", ""), DocumentKind::DataFile, "an empty file"},
        {dir.path(), DocumentKind::DataFile, "a folder"},
        {dir.filePath("missing.fp3"), DocumentKind::DataFile, "a file that is not there"},
        {QStringLiteral("/dev/zero"), DocumentKind::DataFile, "a device is not read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(DocumentKindOf(c.path), c.kind);
    }
}

// TakeDocumentArgument moves the first argument into openFile for a prepared report, or into
// templateFile for a report file. A data file stays in arguments.
TEST(DocumentArgumentTest, FirstArgumentBecomesOpenOrTemplate)
{
    CommandLine prepared = ParseCommandLine({kPrepared});
    TakeDocumentArgument(prepared);
    EXPECT_EQ(prepared.openFile, kPrepared);
    EXPECT_TRUE(prepared.arguments.isEmpty());

    CommandLine report = ParseCommandLine({kReport, "--export", "pdf", "--output", "x.pdf"});
    TakeDocumentArgument(report);
    EXPECT_EQ(report.templateFile, kReport);
    EXPECT_TRUE(report.arguments.isEmpty()) << "the default data file is used";

    CommandLine data = ParseCommandLine({kExample});
    TakeDocumentArgument(data);
    EXPECT_EQ(data.arguments, QStringList{kExample});
    EXPECT_TRUE(data.openFile.isEmpty() && data.templateFile.isEmpty());

    // Given --template, the first argument stays the data file, whatever it holds.
    CommandLine explicitTemplate = ParseCommandLine({kPrepared, "--template", kReport});
    TakeDocumentArgument(explicitTemplate);
    EXPECT_EQ(explicitTemplate.templateFile, kReport);
    EXPECT_EQ(explicitTemplate.arguments, QStringList{kPrepared});
}

// The program itself: a prepared report given as the first argument is
// exported as it stands, a report file is laid out.
TEST(DocumentArgumentTest, ProgramOpensWhatItIsGiven)
{
    // The test starts the built program, so it stops at once if the binary is missing.
    ASSERT_TRUE(QFile::exists(program::kPath));
    QTemporaryDir dir;
    // Every run must exit with 0, and its stderr is printed when it does not.
    auto run = [](const QStringList& arguments) {
        const program::Outcome outcome = program::Run(arguments);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    };
    const QString resaved = dir.filePath("resaved.fp3");
    run({kPrepared, "--save", resaved});
    // Counts the "<page0" markers in both files. Equal counts show the prepared pages were saved
    // again rather than laid out anew.
    EXPECT_EQ(FileBytes(resaved).count("<page0"), FileBytes(kPrepared).count("<page0"))
        << "the prepared pages, not a new protocol";

    // "Расход" heads columns of the built-in protocol only.
    const QString laidOut = dir.filePath("report.fp3");
    const QString protocol = dir.filePath("protocol.fp3");
    // Both runs save a prepared report, so the same "Расход" check tells the laid-out report file
    // apart from the built-in protocol.
    run({kReport, "--save", laidOut});
    run({kExample, "--save", protocol});
    EXPECT_TRUE(FileBytes(laidOut).contains("<preparedreport"));
    EXPECT_FALSE(FileBytes(laidOut).contains("Расход")) << "the report file, not the built-in protocol";
    EXPECT_TRUE(FileBytes(protocol).contains("Расход")) << "a data file still gives the protocol";
}

}  // namespace
