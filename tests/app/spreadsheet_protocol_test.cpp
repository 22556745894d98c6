// The protocol of the sample data file as the two workbooks: the XML workbook
// is well-formed for xmllint and read by the office suite with every value a
// string as printed, the table's headings merged over the template's columns
// and the sheet named after the template's page; the native workbook read by
// openpyxl holds the same texts, merges and page set-up.
#include "app/protocol_template.h"
#include "app/protocol_values.h"
#include "engine/engine_services.h"
#include "export/xls/xls_export.h"
#include "export/xml/xml_export.h"
#include "report/report.h"
#include "support/office_reader.h"
#include "support/workbook_reader.h"

#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString DataFile = QStringLiteral(VANTOR_SOURCE_DIR "/examples/VantorProtocol.ini");

struct SpreadsheetProtocol : ::testing::Test {
    TfrxReport report;
    ProtocolValues values{DataFile};
    QTemporaryDir dir;

    void SetUp() override
    {
        RegisterEngineServices();
        report.EngineOptions().NewSilentMode = simSilent;
        LoadProtocolTemplate(report);
        ConnectProtocolValues(report, values);
        ASSERT_TRUE(report.PrepareReport()) << report.Errors.Items().join(QLatin1Char('\n')).toStdString();
    }

    QString exportTo(TfrxCustomExportFilter& filter, const char* name)
    {
        filter.ShowDialog = false;
        filter.ShowProgress = false;
        filter.FileName = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(report.Export(&filter)) << report.Errors.Items().join(QLatin1Char('\n')).toStdString();
        return filter.FileName;
    }

    // The values of the data file the protocol prints, as it prints them.
    QStringList printedValues() const
    {
        QStringList texts;
        for (int i = 1; i <= 8; ++i)
            for (const char* key : {"Counter%1", "K%1max", "K%1mid", "K%1min"})
                texts += values.Value(QString::fromLatin1(key).arg(i)).toString();
        for (const char* key : {"Surname", "RepDate", "Temper"})
            texts += values.Value(QString::fromLatin1(key)).toString();
        texts.removeAll(QString());
        return texts;
    }
};

} // namespace

TEST_F(SpreadsheetProtocol, XmlWorkbookReadByTheOfficeSuite)
{
    if (!office::Available())
        GTEST_SKIP() << "no office suite";
    TfrxXMLExport filter(nullptr, true);
    const QString path = exportTo(filter, "protocol.xls");
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    ASSERT_TRUE(lint.waitForFinished(60000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();

    const auto converted = office::Convert(path, QStringLiteral("fods"), dir.path());
    ASSERT_FALSE(converted.output.isEmpty()) << converted.log.toStdString();
    QFile file(converted.output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString fods = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(fods.contains(QStringLiteral("table:name=\"MainReport\""))) << "the sheet of the template's page";
    EXPECT_FALSE(fods.contains(QStringLiteral("office:value-type=\"float\"")))
        << "the protocol has no numeric display format: every value is the text it prints";
    for (const QString& value : printedValues()) {
        SCOPED_TRACE(value.toStdString());
        EXPECT_TRUE(fods.contains(QStringLiteral("<text:p>%1</text:p>").arg(value.toHtmlEscaped())));
    }
    // The flow rates stand under the heads of their columns, which have no
    // fill: on paper they show through, and here they follow the head in its cell.
    for (const char* rate : {"Qmax", "Qmid", "Qmin"}) {
        const QString text = values.Value(QString::fromLatin1(rate)).toString();
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(fods.count(text.toHtmlEscaped()), 1);
    }
    // "Коррекция, %" stands over the three flow-rate columns of the table.
    const auto heading = QRegularExpression(QStringLiteral("<table:table-cell[^>]*table:number-columns-spanned=\"(\\d+)\""
                                                           "[^>]*>\\s*<text:p>Коррекция, %</text:p>"))
                             .match(fods);
    ASSERT_TRUE(heading.hasMatch()) << fods.toStdString();
    EXPECT_GE(heading.captured(1).toInt(), 3);
}

TEST_F(SpreadsheetProtocol, NativeWorkbookReadByOpenpyxl)
{
    TfrxXLSExport filter(nullptr, true);
    const workbook::Reading reading = workbook::Read(exportTo(filter, "protocol.xlsx"));
    ASSERT_FALSE(reading.book.isEmpty()) << reading.errors.toStdString();
    const QJsonObject cells = reading.book[QStringLiteral("cells")].toObject();
    QStringList texts;
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        const QJsonObject cell = it.value().toObject();
        if (cell[QStringLiteral("value")].isNull())
            continue; // a cell with only a look: a frame, a fill
        if (cell[QStringLiteral("type")].toString() == QLatin1String("n"))
            ADD_FAILURE() << "a number in " << it.key().toStdString();
        texts += cell[QStringLiteral("value")].toString();
    }
    for (const QString& value : printedValues())
        EXPECT_TRUE(texts.contains(value)) << value.toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Коррекция, %")));
    // The flow rates show through the heads of their columns, which have no
    // fill: each follows its head in the head's cell.
    for (const char* rate : {"Qmax", "Qmid", "Qmin"}) {
        const QString text = values.Value(QString::fromLatin1(rate)).toString();
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(texts.filter(text).size(), 1);
    }
    EXPECT_GT(reading.book[QStringLiteral("merged")].toArray().size(), 0);
    EXPECT_EQ(reading.book[QStringLiteral("orientation")].toString(), QStringLiteral("portrait"));
    EXPECT_TRUE(reading.book[QStringLiteral("rowBreaks")].toArray().isEmpty()) << "one page, no break";
}
