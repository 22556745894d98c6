// The protocol of the sample data file exported by the program as an
// OpenDocument spreadsheet and text: read back by the office suite as CSV,
// the table holds the heads and the eight meter rows as the protocol prints
// them; with the build time pinned, a file and standard output get the same
// bytes.
#include "support/office_reader.h"
#include "support/program_run.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kExample = QStringLiteral(VANTOR_SOURCE_DIR "/examples/VantorProtocol.ini");

// Runs the program headless with the build time pinned; its standard output.
QByteArray runProgram(const QStringList& arguments, int* exitCode)
{
    const program::Outcome outcome =
        program::Run(arguments, program::Headless({{QStringLiteral("SOURCE_DATE_EPOCH"), QStringLiteral("1765650000")}}),
                     60000);
    *exitCode = outcome.exitCode;
    return outcome.out;
}

// The CSV text's records, each with the empty fields (the matrix's narrow
// columns) left out. A quoted field may hold line breaks: a cell of several
// paragraphs.
std::vector<QStringList> filledRecords(const QString& text)
{
    std::vector<QStringList> records(1);
    QString field;
    bool quoted = false;
    auto endField = [&] {
        if (!field.isEmpty())
            records.back() += field;
        field.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"') {
            if (quoted && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == u',' && !quoted) {
            endField();
        } else if (c == u'\n' && !quoted) {
            endField();
            records.emplace_back();
        } else if (c != u'\r' || quoted) {
            field += c;
        }
    }
    endField();
    return records;
}

} // namespace

TEST(OdfProtocol, SpreadsheetHoldsTheProtocolTable)
{
    QTemporaryDir dir;
    const QString ods = dir.filePath(QStringLiteral("protocol.ods"));
    int code = -1;
    runProgram({kExample, QStringLiteral("--export"), QStringLiteral("ods"), QStringLiteral("--output"), ods}, &code);
    ASSERT_EQ(code, 0);
    const QByteArray piped =
        runProgram({kExample, QStringLiteral("--export"), QStringLiteral("ods"), QStringLiteral("--output"), QStringLiteral("-")}, &code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(piped, program::FileBytes(ods)) << "the same package into a pipe, byte for byte";

    const QString odt = dir.filePath(QStringLiteral("protocol.odt"));
    runProgram({kExample, QStringLiteral("--export"), QStringLiteral("ODT"), QStringLiteral("--output"), odt}, &code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(office::ZipMember(odt, QStringLiteral("mimetype")), QByteArray("application/vnd.oasis.opendocument.text"));

    if (!office::Available())
        GTEST_SKIP() << "soffice is not installed (scripts/setup.sh test installs it)";
    QTemporaryDir out;
    const office::Conversion csv = office::Convert(ods, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), out.path());
    ASSERT_FALSE(csv.output.isEmpty()) << csv.log.toStdString();
    const std::vector<QStringList> rows = filledRecords(QString::fromUtf8(program::FileBytes(csv.output)));

    // The flow rates stand under the heads of their columns, which have no
    // fill: on paper they show through, and here they follow the head in its cell.
    const QStringList heads{QStringLiteral("№пп"), QStringLiteral("№ счётчика"), QStringLiteral("Расход Qmax\n3,0 м3/ч"),
                            QStringLiteral("Расход 0,2 Qmax\n0,6 м3/ч"), QStringLiteral("Расход Qmin\n0,06 м3/ч")};
    std::size_t head = 0;
    while (head < rows.size() && rows[head] != heads)
        ++head;
    ASSERT_LT(head, rows.size()) << "the three flow rates head one row with the numbers";
    const QStringList meters[] = {
        {"1.", "26041217", "-0,67", "-1,33", "1,36"},  {"2.", "26041234", "-1,62", "0,14", "-1,21"},
        {"3.", "26041251", "-1,68", "0,03", "-4,16"},  {"4.", "26041268", "-0,25", "-1,63", "-3,68"},
        {"5.", "26041285", "-0,29", "1,24", "-3,39"},  {"6.", "26041302", "-1,05", "0,48", "4,03"},
        {"7.", "26041319", "0,29", "-0,39", "4,29"},   {"8.", "26041336", "-1,72", "1,36", "-1,89"},
    };
    std::size_t row = head + 1;
    for (const QStringList& meter : meters) {
        while (row < rows.size() && rows[row].isEmpty())
            ++row;
        ASSERT_LT(row, rows.size());
        EXPECT_EQ(rows[row], meter) << "the meters in order, each on its row with its values";
        ++row;
    }
}
