// The protocol of the sample data file exported from the command line as a
// rich-text document and opened by the office suite: every fixed text and
// data value in its cell, the meter rows in order, and the cells that span
// two grid rows merged.
#include "app/protocol_values.h"
#include "support/office_reader.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <vector>

namespace {

const QString kProgram = QStringLiteral(VANTOR_BINARY_DIR "/app/vantor-protocol");
const QString kExample = QStringLiteral(VANTOR_SOURCE_DIR "/examples/VantorProtocol.ini");

struct Cell {
    QString text;
    int rowsSpanned = 1;

    QStringList lines() const
    {
        QStringList result;
        for (const QString& line : text.split(u'\n'))
            result += line.trimmed();
        return result;
    }
};

// The cells of the document's table rows, row by row, as the office suite
// read them; a covered cell (under a merge) has no text.
std::vector<std::vector<Cell>> tableRows(const QByteArray& content)
{
    std::vector<std::vector<Cell>> rows;
    QXmlStreamReader xml(content);
    int depthInCell = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.qualifiedName() == QLatin1String("table:table-row")) {
                rows.emplace_back();
            } else if (xml.qualifiedName() == QLatin1String("table:table-cell") && !rows.empty()) {
                Cell cell;
                const auto spanned = xml.attributes().value(QLatin1String("table:number-rows-spanned"));
                if (!spanned.isEmpty())
                    cell.rowsSpanned = spanned.toInt();
                rows.back().push_back(cell);
                depthInCell = 1;
            } else if (depthInCell > 0) {
                const bool newLine = xml.qualifiedName() == QLatin1String("text:line-break") ||
                                     (xml.qualifiedName() == QLatin1String("text:p") && !rows.back().back().text.isEmpty());
                if (newLine)
                    rows.back().back().text += u'\n';
                ++depthInCell;
            }
        } else if (xml.isEndElement() && depthInCell > 0) {
            --depthInCell;
        } else if (xml.isCharacters() && depthInCell > 0) {
            rows.back().back().text += xml.text();
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return rows;
}

} // namespace

TEST(RtfProtocol, OfficeSuiteFindsEveryTextInItsCell)
{
    if (!office::Available())
        GTEST_SKIP() << "the office suite is not installed (scripts/setup.sh test installs it)";
    QTemporaryDir dir;
    const QString rtf = dir.filePath(QStringLiteral("protocol.rtf"));
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    program.setProcessEnvironment(environment);
    program.start(kProgram, {kExample, QStringLiteral("--export"), QStringLiteral("rtf"), QStringLiteral("--output"), rtf});
    ASSERT_TRUE(program.waitForFinished(60000));
    ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    QFile file(rtf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray document = file.readAll();
    ASSERT_TRUE(document.startsWith("{\\rtf1\\ansi\r\n"));

    const office::Conversion odt = office::Convert(rtf, QStringLiteral("odt"), dir.path());
    ASSERT_FALSE(odt.output.isEmpty()) << odt.log.toStdString();
    const QByteArray content = office::ZipMember(odt.output, QStringLiteral("content.xml"));
    const std::vector<std::vector<Cell>> rows = tableRows(content);
    EXPECT_EQ(qsizetype(rows.size()), document.count("\\row}")) << "every row of the document is a row of its table";

    // Each text once, as a line of a cell.
    const ProtocolValues values(kExample);
    auto value = [&](const char* key) { return values.Value(QString::fromLatin1(key)).toString(); };
    QStringList texts{QStringLiteral("Протокол"), QStringLiteral("Дата"), QStringLiteral("Рампа"),
                      QStringLiteral("Оператор"), QStringLiteral("№ счётчика"), QStringLiteral("№пп"),
                      QStringLiteral("Расход Qmax"), QStringLiteral("Расход 0,2 Qmax"), QStringLiteral("Расход Qmin"),
                      QStringLiteral("Коррекция, %"), QStringLiteral("подпись оператора"),
                      QStringLiteral("Особые отметки"), QStringLiteral("ºС"), QStringLiteral("окр")};
    for (const char* key : {"HeaderTop", "HeaderBottom", "Type", "RepDate", "Rampa", "Surname", "Temper", "Qmax", "Qmid",
                            "Qmin"})
        texts += value(key);
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        ASSERT_FALSE(text.isEmpty());
        int found = 0;
        for (const auto& row : rows)
            for (const Cell& cell : row)
                found += cell.lines().contains(text.trimmed());
        EXPECT_EQ(found, 1);
    }

    // The flow rates stand under the heads of their columns, which have no
    // fill: on paper they show through, and here they follow the head in its cell.
    for (const auto& [head, rate] : {std::pair{"Расход Qmax", "Qmax"}, std::pair{"Расход 0,2 Qmax", "Qmid"},
                                     std::pair{"Расход Qmin", "Qmin"}}) {
        SCOPED_TRACE(head);
        bool seen = false;
        for (const auto& row : rows)
            for (const Cell& cell : row)
                seen = seen || cell.lines() == QStringList{QString::fromUtf8(head), value(rate)};
        EXPECT_TRUE(seen);
    }

    // A meter's number, serial number and corrections in one row, in order.
    for (int i = 1; i <= 8; ++i) {
        SCOPED_TRACE(i);
        QStringList expected{QStringLiteral("%1.").arg(i)};
        for (const char* key : {"Counter%1", "K%1max", "K%1mid", "K%1min"})
            expected += values.Value(QString::fromLatin1(key).arg(i)).toString();
        bool seen = false;
        for (const auto& row : rows) {
            QStringList filled;
            for (const Cell& cell : row)
                if (!cell.text.trimmed().isEmpty())
                    filled += cell.text.trimmed();
            if (filled == expected)
                seen = true;
        }
        EXPECT_TRUE(seen) << expected.join(u' ').toStdString();
    }

    // The column heads are cut by the row of the flow rates below "Расход":
    // the heads beside them span both rows.
    for (const char* head : {"№ счётчика", "№пп"}) {
        SCOPED_TRACE(head);
        int spanned = 0;
        for (const auto& row : rows)
            for (const Cell& cell : row)
                if (cell.text.trimmed() == QString::fromUtf8(head))
                    spanned = cell.rowsSpanned;
        EXPECT_EQ(spanned, 2);
    }
}
