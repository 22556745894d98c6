// The XML workbook export: cells, merges, numbers read strictly, escaping,
// row breaks and worksheets in the text written, xmllint for well-formedness
// and the office suite as the reader of record.
#include "spreadsheet_fixture.h"
#include "support/office_reader.h"

#include "core/format_settings.h"
#include "export/xml/xml_export.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A no-break space, used as the thousand separator of the desktop-style settings.
const QString Nbsp(QChar(0x00A0));
// Forty characters, longer than the 31 a sheet name keeps.
const QString LongName = QStringLiteral("VerificationProtocolOfWaterMetersBatch12");

// The global format settings are copied when the fixture is built and put back in TearDown,
// because tests change them for the whole program.
struct XmlExportTest : ::testing::Test {
    SpreadsheetReport r;
    QTemporaryDir dir;
    TfrxXMLExport filter{nullptr, true};
    FormatSettings saved = formatSettings();

    void SetUp() override
    {
        filter.ShowDialog = false;
        filter.ShowProgress = false;
        filter.FileName = dir.filePath(QStringLiteral("book.xls"));
    }
    void TearDown() override { formatSettings() = saved; }

    // Returns the whole file as UTF-8 text, or an empty string when it cannot be opened.
    QString exported()
    {
        EXPECT_TRUE(r.report.Export(&filter)) << r.report.Errors.Items().join(QLatin1Char('\n')).toStdString();
        QFile file(filter.FileName);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Collects the first capture group of every match in document order; no match gives an empty
    // list.
    static QStringList matches(const QString& xml, const QString& pattern)
    {
        QStringList found;
        for (const auto& m : QRegularExpression(pattern).globalMatch(xml))
            found += m.captured(1);
        return found;
    }
};

// Runs xmllint with --noout so that only errors are printed, waits up to a minute, and returns its
// exit code, or -1 when it did not exit normally. Its standard error goes into errors.
int xmllint(const QString& path, QString* errors)
{
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    lint.waitForFinished(60000);
    *errors = QString::fromUtf8(lint.readAllStandardError());
    return lint.exitStatus() == QProcess::NormalExit ? lint.exitCode() : -1;
}

} // namespace

TEST_F(XmlExportTest, CellsKeepTheirTextsAndOnlyPlainNumbersBecomeNumbers)
{
    // The program's settings as a Russian desktop has them; the display
    // formats below bring their own separators or take these.
    formatSettings().DecimalSeparator = QLatin1Char(',');
    formatSettings().ThousandSeparator = QChar(0x00A0);
    formatSettings().CurrencyString = QStringLiteral("р.");
    r.report.ReportOptions().Name = QStringLiteral("Поверка & <ремонт>");
    // Nine texts stacked in one column, one row each; only the first three are expected to become
    // numbers.
    r.addPage({
        {0, 0, 200, 20, QStringLiteral("1") + Nbsp + QStringLiteral("234,50 р."), fkNumeric, QStringLiteral("%2.2n")},
        {0, 20, 200, 20, QStringLiteral("1.234,5"), fkNumeric, QStringLiteral("%2.1f"), QStringLiteral(","), QStringLiteral(".")},
        {0, 40, 200, 20, QStringLiteral("-0,67"), fkNumeric, QStringLiteral("%g")},
        {0, 60, 200, 20, QStringLiteral("1 234.50"), fkNumeric, QStringLiteral("%2.2f"), QStringLiteral("."), QStringLiteral(",")},
        {0, 80, 200, 20, QStringLiteral("1.234.50"), fkNumeric, QStringLiteral("%2.2f"), QStringLiteral("."), QStringLiteral(",")},
        {0, 100, 200, 20, QString(), fkNumeric, QStringLiteral("%2.2f")},
        {0, 120, 200, 20, QStringLiteral("1") + Nbsp + QStringLiteral("234,50")},
        {0, 140, 200, 20, QStringLiteral("Температура 21 ºС")},
        {0, 160, 200, 40, QStringLiteral("строка\r\nвторая\tтаб\x01\x1b конец")},
    });
    const QString xml = exported();
    QString errors;
    ASSERT_EQ(xmllint(filter.FileName, &errors), 0) << errors.toStdString();

    // Types appear in row order: the three numbers first, then six strings.
    EXPECT_EQ(matches(xml, QStringLiteral("<Data ss:Type=\"([^\"]*)\">")),
              (QStringList{"Number", "Number", "Number", "String", "String", "String", "String", "String", "String"}))
        << xml.toStdString();
    // "1 234,50 р." with the desktop's no-break space and currency becomes 1234.50. "1.234,5" with
    // its own comma and dot becomes 1234.5. "-0,67" under "%g" becomes -0.67.
    EXPECT_EQ(matches(xml, QStringLiteral("<Data ss:Type=\"Number\">([^<]*)<")),
              (QStringList{"1234.50", "1234.5", "-0.67"}))
        << "the digits the text shows, the decimals shown included";
    const QStringList strings = matches(xml, QStringLiteral("<Data ss:Type=\"String\">([^<]*)<"));
    ASSERT_EQ(strings.size(), 6);
    EXPECT_EQ(strings[0], QStringLiteral("1 234.50")) << "a blank is no grouping where the format groups with commas";
    EXPECT_EQ(strings[1], QStringLiteral("1.234.50")) << "two decimal points";
    EXPECT_EQ(strings[2], QString()) << "an empty numeric cell is an empty text, not a number";
    EXPECT_EQ(strings[3], QStringLiteral("1") + Nbsp + QStringLiteral("234,50")) << "a text-format cell stays text";
    EXPECT_EQ(strings[4], QStringLiteral("Температура 21 ºС")) << "Unicode end to end";
    EXPECT_EQ(strings[5], QStringLiteral("строка&#10;вторая&#9;таб конец"))
        << "line feed and tab as references, CR and other control characters dropped";
    // The report name becomes the title, with its ampersand and angle brackets escaped.
    EXPECT_TRUE(xml.contains(QStringLiteral("<Title>Поверка &amp; &lt;ремонт&gt;</Title>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<NumberFormat ss:Format=\"0.0\"/>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<NumberFormat ss:Format=\"0.##\"/>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<NumberFormat ss:Format=\"0.00\"/>")));
    EXPECT_FALSE(xml.contains(QStringLiteral("<NumberFormat ss:Format=\"#,##0.00\"/>"))) << "%2.2n has none";
}

TEST_F(XmlExportTest, AnObjectOverSeveralCellsIsOneMergedCell)
{
    r.addPage({
        {0, 0, 300, 40, QStringLiteral("объединённая"), fkText, {}, {}, {}, true, ftLeft | ftBottom},
        {300, 0, 50, 20, QStringLiteral("a")},
        {300, 20, 50, 20, QStringLiteral("b")},
        {0, 40, 100, 20, QStringLiteral("c")},
        {100, 40, 100, 20, QStringLiteral("d")},
        {200, 40, 100, 20, QStringLiteral("e")},
    });
    const QString xml = exported();
    // MergeAcross and MergeDown count the extra cells. The 300 by 40 title over columns at 0, 100,
    // 200 and 300 pixels and rows at 0, 20 and 40 spans three columns and two rows, which gives 2
    // and 1. The pattern also requires CRLF between the Cell and Data elements.
    const QRegularExpression merged(QStringLiteral("<Cell ss:Index=\"(\\d+)\" ss:MergeAcross=\"2\" ss:MergeDown=\"1\" "
                                                   "ss:StyleID=\"(s\\d+)\">\r\n<Data ss:Type=\"String\">объединённая<"));
    const auto match = merged.match(xml);
    ASSERT_TRUE(match.hasMatch()) << xml.toStdString();
    const QString style = match.captured(2);
    // The style block runs from its Style element to the next closing tag, so only that style's
    // attributes are searched.
    const qsizetype at = xml.indexOf(QStringLiteral("<Style ss:ID=\"%1\">").arg(style));
    ASSERT_GE(at, 0);
    const QString styleXml = xml.mid(at, xml.indexOf(QStringLiteral("</Style>"), at) - at);
    EXPECT_TRUE(styleXml.contains(QStringLiteral("ss:Bold=\"1\"")));
    EXPECT_TRUE(styleXml.contains(QStringLiteral("<Border ss:Position=\"Left\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\" ss:Color=\"#000000\"/>")));
    EXPECT_TRUE(styleXml.contains(QStringLiteral("ss:Position=\"Bottom\"")));
    // The frame has only left and bottom sides, so there is no Top border.
    EXPECT_FALSE(styleXml.contains(QStringLiteral("ss:Position=\"Top\"")));
    // The row under the merged cell writes its "b" and nothing for the
    // merged block: the five covered cells give no elements.
    EXPECT_EQ(xml.count(QStringLiteral("объединённая")), 1);
}

// Builds its own report, folder and filter for each case instead of using the fixture.
TEST(XmlExport, TextUnderAClearObjectShowsThroughIt)
{
    struct Case {
        TColor coverFill;
        bool shows;
        const char* why;
    };
    const Case cases[] = {
        {clNone, true, "on paper the rate shows through the heading: it follows the heading in the heading's cell"},
        {clYellow, false, "a filled heading hides it on paper too"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SpreadsheetReport r;
        r.addRateUnderHeading(c.coverFill);
        QTemporaryDir dir;
        TfrxXMLExport filter(nullptr, true);
        filter.ShowDialog = false;
        filter.ShowProgress = false;
        filter.FileName = dir.filePath(QStringLiteral("rate.xls"));
        ASSERT_TRUE(r.report.Export(&filter));
        QFile file(filter.FileName);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString xml = QString::fromUtf8(file.readAll());
        // With a clear heading, the rate follows the heading after a line-feed reference in the
        // same cell.
        EXPECT_EQ(xml.contains(QStringLiteral("<Data ss:Type=\"String\">Расход Qmax&#10;3,0 м3/ч</Data>")), c.shows)
            << xml.toStdString();
        EXPECT_EQ(xml.count(QStringLiteral("3,0 м3/ч")), c.shows ? 1 : 0) << "once at most";
    }
}

// Pages ending, design pages changing, and the rows count: which sheets
// there are and where their row breaks are.
TEST_F(XmlExportTest, PagesGoToSheetsAndBreaksOnlyAtPageEnds)
{
    struct Case {
        TfrxSplitToSheet split;
        int rowsCount;
        QStringList sheets;
        QStringList breaks; // per sheet, the RowBreak values joined by ","
        const char* why;
    };
    // Each case lists one breaks entry per sheet, with an empty entry for a sheet that has no
    // breaks.
    const Case cases[] = {
        {ssNotSplit, 0, {"First"}, {"4,8"},
         "one sheet; a break before the first row of each next page (the first page has no gap row above it)"},
        {ssRPages, 0, {"First", "Second"}, {"4", ""},
         "the third page comes from another design page: its rows open a sheet of that name"},
        {ssRowsCount, 4, {"First", "UnnamedPage_1", "UnnamedPage_2"}, {"4", "4", ""},
         "four rows a sheet: the page break counter is not the rows counter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SpreadsheetReport report;
        // Two rows a page: a text and a thin gap below it.
        report.addPage({{0, 0, 100, 20, QStringLiteral("p1")}, {0, 30, 100, 10, QStringLiteral("q1")}},
                       QStringLiteral("First"));
        report.addPage({{0, 0, 100, 20, QStringLiteral("p2")}, {0, 30, 100, 10, QStringLiteral("q2")}},
                       QStringLiteral("First"));
        report.addPage({{0, 0, 100, 20, QStringLiteral("p3")}, {0, 30, 100, 10, QStringLiteral("q3")}},
                       QStringLiteral("Second"));
        TfrxXMLExport xmlFilter(nullptr, true);
        xmlFilter.ShowDialog = false;
        xmlFilter.ShowProgress = false;
        xmlFilter.FileName = dir.filePath(QStringLiteral("split.xls"));
        // The rows count and the split mode are both set before the export starts.
        xmlFilter.SetRowsCount(c.rowsCount);
        xmlFilter.Split = c.split;
        ASSERT_TRUE(report.report.Export(&xmlFilter));
        QFile file(xmlFilter.FileName);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString xml = QString::fromUtf8(file.readAll());
        EXPECT_EQ(matches(xml, QStringLiteral("<Worksheet ss:Name=\"([^\"]*)\">")), c.sheets);
        QStringList breaks;
        // Splitting on the Worksheet opening tag and dropping the part before the first one gives
        // one piece per sheet. A sheet with no Row values adds an empty string.
        for (const QString& sheet : xml.split(QStringLiteral("<Worksheet ")).mid(1))
            breaks += matches(sheet, QStringLiteral("<Row>(\\d+)</Row>")).join(QLatin1Char(','));
        EXPECT_EQ(breaks, c.breaks) << xml.toStdString();
        // Whatever the split, each page's first text must appear exactly once.
        for (int p = 1; p <= 3; ++p)
            EXPECT_EQ(xml.count(QStringLiteral(">p%1<").arg(p)), 1) << "every row written once";
    }
}

TEST_F(XmlExportTest, TheOfficeSuiteReadsNumbersStringsMergesAndSheetNames)
{
    // Skipped where no office suite is found, since the remaining checks read the suite's
    // conversion.
    if (!office::Available())
        GTEST_SKIP() << "no office suite";
    r.report.ReportOptions().Name = QStringLiteral("A & B");
    r.addPage({
        {0, 0, 300, 40, QStringLiteral("Протокол № 5"), fkText, {}, {}, {}, true},
        {300, 0, 100, 20, QStringLiteral("0,06"), fkNumeric, QStringLiteral("%2.2f"), QStringLiteral(","), QString()},
        {300, 20, 100, 20, QStringLiteral("-1 234,125"), fkNumeric, QStringLiteral("%2.3n"), QStringLiteral(","), QStringLiteral(" ")},
        {0, 40, 100, 20, QStringLiteral("12,5")},
        {100, 40, 100, 20, QStringLiteral("1.234.50"), fkNumeric, QStringLiteral("%2.2f"), QStringLiteral(","), QStringLiteral(".")},
    }, LongName);
    exported();
    // The suite converts the file to flat OpenDocument in the folder. An empty output path means
    // the conversion failed, and its log is shown.
    const auto converted = office::Convert(filter.FileName, QStringLiteral("fods"), dir.path());
    ASSERT_FALSE(converted.output.isEmpty()) << converted.log.toStdString();
    QFile file(converted.output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString fods = QString::fromUtf8(file.readAll());
    // The page name comes back cut to its first 31 characters.
    EXPECT_TRUE(fods.contains(QStringLiteral("table:name=\"%1\"").arg(LongName.left(31)))) << "sheet names fit in 31";
    EXPECT_TRUE(fods.contains(QStringLiteral("office:value-type=\"float\" office:value=\"0.06\"")));
    EXPECT_TRUE(fods.contains(QStringLiteral("office:value-type=\"float\" office:value=\"-1234.125\"")));
    // The lookaheads accept the value type and both spans in any order within the tag, before the
    // cell's text.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("<table:table-cell(?=[^>]*office:value-type=\"string\")"
                                                  "(?=[^>]*table:number-columns-spanned=\"3\")"
                                                  "(?=[^>]*table:number-rows-spanned=\"2\")[^>]*>\\s*<text:p>Протокол № 5<"))
                    .match(fods)
                    .hasMatch())
        << fods.toStdString();
    EXPECT_TRUE(fods.contains(QStringLiteral("<text:p>12,5</text:p>")));
    // "12,5" is a text-format cell, so it keeps its comma and gets no float value.
    EXPECT_FALSE(fods.contains(QStringLiteral("office:value=\"12.5\""))) << "a text-format cell is no number";
    EXPECT_TRUE(fods.contains(QStringLiteral("<text:p>1.234.50</text:p>"))) << "kept as the text it is";
    EXPECT_FALSE(fods.contains(QStringLiteral("office:value=\"1.234\"")));
}

TEST_F(XmlExportTest, AMergedBlockEndsWithItsSheet)
{
    r.addPage({{0, 0, 100, 40, QStringLiteral("tall")}, {100, 0, 50, 20, QStringLiteral("a")},
               {100, 20, 50, 20, QStringLiteral("b")}});
    // With one row a sheet, the two 20-pixel rows that the 40-pixel text covers fall into two
    // sheets.
    filter.SetRowsCount(1);
    const QString xml = exported();
    EXPECT_EQ(xml.count(QStringLiteral("<Worksheet ")), 2);
    EXPECT_FALSE(xml.contains(QStringLiteral("MergeDown"))) << "one row a sheet: the block cannot go down";
    QString errors;
    // xmllint confirms that the file split into sheets is still well-formed.
    EXPECT_EQ(xmllint(filter.FileName, &errors), 0) << errors.toStdString();
}
