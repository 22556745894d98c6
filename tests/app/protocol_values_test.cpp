/*
 * Tests ProtocolValues, which answers names from a data file with a [DATA] section, and
 * ConnectProtocolValues, which puts it ahead of a report's own lookup. Every answer is a
 * varOleStr, empty for unknown names or when there is no data file. The file is read again on each
 * request, values are cut at 2047 bytes, and binary content raises an exception. The report tests
 * show how ValueScope narrows which names the provider answers and what is left for the report to
 * compute.
 */
#include "app/protocol_values.h"

#include "core/exception.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kExample = QStringLiteral(VANTOR_SOURCE_DIR "/examples/VantorProtocol.ini");

// One lookup: the name as passed, the text expected back, and the reason SCOPED_TRACE shows on
// failure.
struct ValueCase {
    QString name;
    QString expected;
    const char* why;
};

TEST(ProtocolValuesTest, ValuesOfTheExampleDataFile)
{
    const ProtocolValues values(kExample);
    const ValueCase cases[] = {
        {"Surname", QStringLiteral("Кузнецова Н.П."), "Windows-1251 text arrives as Cyrillic"},
        {"Qmax", QStringLiteral("3,0 м3/ч"), "the decimal comma is plain text"},
        {"K8min", "-1,89", "the last meter's values are there"},
        {"temper", "21,4", "names match without case"},
        {"K9max", "", "a name the file lacks is empty, not an error"},
        {" Temper", "", "the name is taken exactly as received, blanks included"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const Variant value = values.Value(c.name);
        // The type is checked on every answer, missing names included: they come back as empty
        // strings, not as empty variants.
        EXPECT_EQ(value.type(), varOleStr);
        EXPECT_EQ(value.toString(), c.expected);
    }
}

TEST(ProtocolValuesTest, NoDataFileGivesEmptyStrings)
{
    QTemporaryDir dir;
    // A file that does not exist, a directory and an empty path each give an empty string for any
    // name.
    for (const QString& path : {dir.filePath("missing.ini"), dir.path(), QString()}) {
        SCOPED_TRACE(path.toStdString());
        const Variant value = ProtocolValues(path).Value("HeaderTop");
        EXPECT_EQ(value.type(), varOleStr);
        EXPECT_EQ(value.toString(), "");
    }
}

TEST(ProtocolValuesTest, FileIsReadAfreshOnEveryRequest)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("data.ini");
    // Each write truncates, and the QFile is destroyed at the end of the lambda, which closes it,
    // so the next Value call reads the whole new content.
    const auto write = [&](const QByteArray& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    };
    // One provider is kept across the writes and its answer follows the file, so nothing is cached
    // between calls; before the first write the file does not exist and the answer is empty.
    const ProtocolValues values(path);
    EXPECT_EQ(values.Value("Rampa").toString(), "");
    write("[DATA]\r\nRampa=3\r\n");
    EXPECT_EQ(values.Value("Rampa").toString(), "3");
    write("[DATA]\r\nRampa=4\r\n");
    EXPECT_EQ(values.Value("Rampa").toString(), "4");
}

TEST(ProtocolValuesTest, LongValueIsCutTo2047Bytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("data.ini");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 3000 bytes of 'W' follow the key; the answer keeps the first 2047.
    file.write("[DATA]\r\nHeaderTop=" + QByteArray(3000, 'W') + "\r\n");
    file.close();
    EXPECT_EQ(ProtocolValues(path).Value("HeaderTop").toString(), QString(2047, u'W'));
}

TEST(ProtocolValuesTest, BinaryDataFileIsAnError)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("data.ini");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The length 9 is given because the literal holds three NUL bytes after [DATA], and the
    // constructor without a length would stop at the first one.
    file.write(QByteArray("[DATA]\0\0\0", 9));
    file.close();
    // Construction and lookup are both inside EXPECT_THROW, so an Exception from either passes.
    EXPECT_THROW(ProtocolValues(path).Value("HeaderTop"), Exception);
}

} // namespace

#include "report/report.h"

namespace {

// The provider answers before the report's own variables: a name that the
// template also lists as a variable still reads from the data file, and a
// name missing from the file reads as empty text, not as an error.
TEST(ProtocolValuesTest, ReportLooksNamesUpInTheDataFile)
{
    const ProtocolValues values(kExample);
    TfrxReport report;
    // The report's own variable holds different text, so an answer of 3 shows the provider was
    // asked first.
    report.Variables().Set(QStringLiteral("Rampa"), Variant(QStringLiteral("'from the report'")));
    ConnectProtocolValues(report, values);
    EXPECT_EQ(report.LookupValue(QStringLiteral("Rampa")).value_or(Variant()).toString(), QStringLiteral("3"));
    EXPECT_EQ(report.LookupValue(QStringLiteral("Surname")).value_or(Variant()).toString(),
              QStringLiteral("Кузнецова Н.П."));
    // An unknown name still gets a value, an empty varOleStr, instead of nullopt.
    const std::optional<Variant> missing = report.LookupValue(QStringLiteral("NoSuchKey"));
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->type(), varOleStr);
    EXPECT_TRUE(missing->toString().isEmpty());
}

// A report file of the operator's own keeps what the report itself answers:
// only keys of the data file and declared variables come from the data file.
TEST(ProtocolValuesTest, ReportFilesOfTheirOwnKeepTheirExpressions)
{
    const ProtocolValues values(kExample);
    TfrxReport report;
    report.Variables().Set(QStringLiteral("Batch"), Variant(QStringLiteral("'from the report'")));
    // In this scope only data file keys and declared variables are answered; any other name comes
    // back as nullopt.
    ConnectProtocolValues(report, values, ValueScope::DataKeysAndVariables);
    struct Case {
        QString name;
        std::optional<QString> expected;
        const char* why;
    };
    const Case cases[] = {
        {QStringLiteral("Surname"), QStringLiteral("Кузнецова Н.П."), "a key of the data file"},
        {QStringLiteral("Batch"), QStringLiteral(""), "a declared variable the data file lacks is empty"},
        {QStringLiteral("1+2"), std::nullopt, "an expression goes on to the compiler"},
        {QStringLiteral("NoSuchKey"), std::nullopt, "nor is an unknown name answered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::optional<Variant> value = report.LookupValue(c.name);
        // has_value must match exactly: an answer where none is expected fails as much as a
        // missing one.
        ASSERT_EQ(value.has_value(), c.expected.has_value());
        if (c.expected) {
            EXPECT_EQ(value->toString(), *c.expected);
        }
    }
    // Calc then evaluates the expression the provider passed over.
    EXPECT_EQ(report.Calc(QStringLiteral("1+2")).toString(), QStringLiteral("3")) << "the expression is computed";
}

} // namespace
