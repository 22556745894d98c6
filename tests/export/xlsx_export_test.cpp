// The native workbook export read back by openpyxl: values and their types,
// merges, row heights, column widths, fonts, borders, page set-up, breaks,
// grid lines, pictures; a sheet wider than 255 columns; failures that leave
// no file.
#include "spreadsheet_fixture.h"
#include "support/workbook_reader.h"

#include "core/class_info.h"
#include "core/format_settings.h"
#include "export/xls/xls_export.h"
#include "report/picture_view.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each test gets a fresh report, a temporary folder and a filter aimed at book.xlsx inside that
// folder. Cases that need other options build their own filter with quiet() and exportedBy() over
// the same folder. Members are built in declaration order, so the folder exists before SetUp names
// the file. The filter is destroyed before the folder removes itself and its contents.
struct XlsxExportTest : ::testing::Test {
    SpreadsheetReport r;
    QTemporaryDir dir;
    TfrxXLSExport filter{nullptr, true};

    void SetUp() override
    {
        // Dialog and progress are switched off exactly as quiet() does, so the fixture's filter
        // and the per-case filters export under the same settings.
        filter.ShowDialog = false;
        filter.ShowProgress = false;
        filter.FileName = dir.filePath(QStringLiteral("book.xlsx"));
    }

    // EXPECT macros are used here because ASSERT macros only work in functions returning void. On
    // a failed export or an unreadable file, the caller gets an empty object and stops on its own
    // ASSERT_FALSE(book.isEmpty()). The messages carry the report's errors and then the reader's
    // errors.
    QJsonObject exported()
    {
        EXPECT_TRUE(r.report.Export(&filter)) << r.report.Errors.Items().join(QLatin1Char('\n')).toStdString();
        const workbook::Reading reading = workbook::Read(filter.FileName);
        EXPECT_FALSE(reading.book.isEmpty()) << reading.errors.toStdString();
        return reading.book;
    }

    // The three pages used by several tests: a bold framed block over three
    // columns and two rows, numbers, a text, on each page.
    void addPages(int count)
    {
        // On each page, column edges at 0, 100, 300, 400 and 500 pixels give columns A to D, and
        // row edges at 0, 20, 40 and 106 give three rows; the 300 by 40 title covers A1:B2.
        // "1.234.50" keeps two dots even with "." given as its thousand separator. The literal
        // "\x01" "d" is split so the hex escape ends after 01 and the d stays a letter.
        for (int p = 0; p < count; ++p)
            r.addPage({
                {0, 0, 300, 40, QStringLiteral("Протокол %1 ºС").arg(p + 1), fkText, {}, {}, {}, true,
                 ftLeft | ftRight | ftTop | ftBottom},
                {300, 0, 100, 20, QStringLiteral("-0,67"), fkNumeric, QStringLiteral("%2.2f"), QStringLiteral(",")},
                {300, 20, 100, 20, QStringLiteral("1 234,5"), fkNumeric, QStringLiteral("%2.1n"), QStringLiteral(","),
                 QStringLiteral(" ")},
                {0, 40, 100, 66, QStringLiteral("1.234.50"), fkNumeric, QStringLiteral("%2.2f"), QStringLiteral(","),
                 QStringLiteral(".")},
                {100, 40, 300, 66, QStringLiteral("0,06")},
                {400, 0, 100, 20, QStringLiteral("a\r\nb\tc\x01" "d\r\n")},
            });
    }
};

// A missing address gives an empty object whose fields read as empty strings, false or zero, which
// is why an absent border is compared with QString().
QJsonObject cell(const QJsonObject& book, const char* address)
{
    return book[QStringLiteral("cells")].toObject()[QString::fromLatin1(address)].toObject();
}

// A filter of one table case: no dialog, no progress, writing NAME.xlsx.
void quiet(TfrxXLSExport& options, const QTemporaryDir& dir, const char* name)
{
    options.ShowDialog = false;
    options.ShowProgress = false;
    // Every case in a loop writes the same NAME.xlsx in the shared folder, so each export replaces
    // the previous case's file before it is read back.
    options.FileName = dir.filePath(QString::fromLatin1(name) + QStringLiteral(".xlsx"));
}

// The workbook the filter writes for the report, as the reader sees it.
QJsonObject exportedBy(SpreadsheetReport& report, TfrxXLSExport& options)
{
    // The same checks as exported(), for a report and a filter that the case builds itself; a
    // failure gives an empty object.
    EXPECT_TRUE(report.report.Export(&options)) << report.report.Errors.Items().join(u'\n').toStdString();
    const workbook::Reading reading = workbook::Read(options.FileName);
    EXPECT_FALSE(reading.book.isEmpty()) << reading.errors.toStdString();
    return reading.book;
}

} // namespace

TEST_F(XlsxExportTest, BatchedWriterGivesTheWorkbookItsLooks)
{
    // Two pages, so the sheet has a gap row between them and a row break to check.
    addPages(2);
    const QJsonObject book = exported();
    ASSERT_FALSE(book.isEmpty());

    // Columns at 0, 100, 300 and 400 pixels; rows of 20, 20 and 66 pixels a
    // page, and the half-pixel gap that starts the next page.
    EXPECT_EQ(book[QStringLiteral("merged")].toArray().first().toString(), QStringLiteral("A1:B2"));
    // The merged title's text and look are read from its top-left cell.
    const QJsonObject title = cell(book, "A1");
    EXPECT_EQ(title[QStringLiteral("value")].toString(), QStringLiteral("Протокол 1 ºС"));
    EXPECT_TRUE(title[QStringLiteral("bold")].toBool());
    EXPECT_TRUE(title[QStringLiteral("wrap")].toBool());
    for (const char* side : {"left", "right", "top", "bottom"})
        EXPECT_EQ(title[QString::fromLatin1(side)].toString(), QStringLiteral("thin")) << side;
    // "-0,67" under "%2.2f" with the decimal comma becomes the number -0.67 with two fixed
    // decimals.
    EXPECT_EQ(cell(book, "C1")[QStringLiteral("type")].toString(), QStringLiteral("n"));
    EXPECT_DOUBLE_EQ(cell(book, "C1")[QStringLiteral("value")].toDouble(), -0.67);
    EXPECT_EQ(cell(book, "C1")[QStringLiteral("format")].toString(), QStringLiteral("0.00"));
    // "1 234,5" under "%2.1n" with a blank as thousand separator becomes 1234.5 with a grouped
    // format of one decimal.
    EXPECT_DOUBLE_EQ(cell(book, "C2")[QStringLiteral("value")].toDouble(), 1234.5);
    EXPECT_EQ(cell(book, "C2")[QStringLiteral("format")].toString(), QStringLiteral("#,##0.0"));
    EXPECT_EQ(cell(book, "A3")[QStringLiteral("type")].toString(), QStringLiteral("s")) << "not a number: a text";
    EXPECT_EQ(cell(book, "A3")[QStringLiteral("value")].toString(), QStringLiteral("1.234.50"));
    EXPECT_EQ(cell(book, "B3")[QStringLiteral("value")].toString(), QStringLiteral("0,06"))
        << "a text-format cell is a string, without an apostrophe";
    EXPECT_EQ(cell(book, "D1")[QStringLiteral("value")].toString(), QStringLiteral("a\nb\tcd"))
        << "line breaks as line feeds, no trailing one, no other control characters";

    // Row heights are keyed by the row number as text and given in points.
    const QJsonObject rows = book[QStringLiteral("rows")].toObject();
    EXPECT_DOUBLE_EQ(rows[QStringLiteral("1")].toDouble(), 15.25) << "20 / 1.315 = 15.21 in quarter points";
    EXPECT_DOUBLE_EQ(rows[QStringLiteral("3")].toDouble(), 50.25) << "66 / 1.315 = 50.19";
    EXPECT_DOUBLE_EQ(rows[QStringLiteral("4")].toDouble(), 0.5) << "the half-pixel gap before the second page";
    // Four rows of 15.25 outnumber the others: the sheet's dominant height
    // also reaches the row below the grid (row 8 after seven grid rows).
    EXPECT_DOUBLE_EQ(rows[QStringLiteral("8")].toDouble(), 15.25);
    // Row 9 has no stored height: the dominant height stops at the first row below the grid.
    EXPECT_FALSE(rows.contains(QStringLiteral("9")));
    const QJsonObject columns = book[QStringLiteral("columns")].toObject();
    // 100 pixels are 12.5 characters; the file keeps whole pixels at 7 a
    // character plus a cell padding of 5, in 256ths.
    const auto stored = [](double characters) { return std::floor((std::floor(characters * 7 + 0.5) + 5) / 7 * 256) / 256; };
    EXPECT_DOUBLE_EQ(columns[QStringLiteral("A")].toDouble(), stored(12.5));
    EXPECT_DOUBLE_EQ(columns[QStringLiteral("B")].toDouble(), stored(25));
    EXPECT_EQ(book[QStringLiteral("orientation")].toString(), QStringLiteral("portrait"));
    // The reader gives margins in inches, so 26 points are 26 / 72 = 0.361.
    EXPECT_NEAR(book[QStringLiteral("margins")].toObject()[QStringLiteral("left")].toDouble(), 10 * 2.6 / 72, 1e-6)
        << "10 mm are 26 points";
    EXPECT_TRUE(book[QStringLiteral("gridLines")].toBool());
    // The first page's three rows and the gap row before the second page
    // stay above the break.
    EXPECT_EQ(book[QStringLiteral("rowBreaks")].toArray(), QJsonArray({4}));
}

TEST_F(XlsxExportTest, PerObjectWriterAsTextAndOptionsWithoutLooks)
{
    // One set of writer options per case, with the reason shown in the trace.
    struct Case {
        bool fast, asText, styles, merge, grid, breaks;
        const char* why;
    };
    const Case cases[] = {
        {false, false, true, true, true, true, "per-object writer: exact heights, numbers still numbers"},
        {true, true, true, true, false, false, "as text: every value a string; no grid lines, no breaks"},
        {true, false, false, false, true, true, "no styles, no merges: plain cells"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Column edges from both pages are 0, 100, 300 and 400 pixels, so the number lands in C1
        // and the 300 by 40 title spans A1:B2. The orientation is given to the first page only,
        // and every case expects landscape.
        SpreadsheetReport report;
        report.addPage({{0, 0, 300, 40, QStringLiteral("Протокол"), fkText, {}, {}, {}, true, ftLeft},
                        {300, 0, 100, 20, QStringLiteral("-0,67"), fkNumeric, QStringLiteral("%2.2f"),
                         QStringLiteral(",")},
                        {300, 20, 100, 20, QStringLiteral("x")}},
                       QStringLiteral("Page1"), poLandscape);
        report.addPage({{0, 0, 100, 20, QStringLiteral("y")}});
        TfrxXLSExport options(nullptr, true);
        quiet(options, dir, "options");
        options.FastExport = c.fast;
        options.AsText = c.asText;
        options.ExportStyles = c.styles;
        options.MergeCells = c.merge;
        options.GridLines = c.grid;
        options.PageBreaks = c.breaks;
        const QJsonObject book = exportedBy(report, options);
        ASSERT_FALSE(book.isEmpty());
        EXPECT_EQ(book[QStringLiteral("orientation")].toString(), QStringLiteral("landscape"));
        // The title is the only object over several cells, so there is one merge or none.
        EXPECT_EQ(book[QStringLiteral("merged")].toArray().size(), c.merge ? 1 : 0);
        EXPECT_EQ(cell(book, "A1")[QStringLiteral("bold")].toBool(), c.styles);
        // With styles off the title has no left border, and the absent key reads back as an empty
        // string.
        EXPECT_EQ(cell(book, "A1")[QStringLiteral("left")].toString(), c.styles ? QStringLiteral("thin") : QString());
        EXPECT_EQ(cell(book, "C1")[QStringLiteral("type")].toString(), c.asText ? QStringLiteral("s") : QStringLiteral("n"));
        EXPECT_EQ(book[QStringLiteral("gridLines")].toBool(), c.grid);
        // Two pages give one break between them, or none when breaks are off.
        EXPECT_EQ(book[QStringLiteral("rowBreaks")].toArray().size(), c.breaks ? 1 : 0);
        const QJsonObject rows = book[QStringLiteral("rows")].toObject();
        const double height = rows[QStringLiteral("1")].toDouble();
        // The batched writer keeps the 20-pixel row as 15.25 in quarter points, while the
        // per-object writer keeps 20 / 1.315 = 15.21.
        if (c.fast)
            EXPECT_DOUBLE_EQ(height, 15.25);
        else
            EXPECT_NEAR(height, 20 / 1.315, 0.01);
        // Rows 1, 2 and 4 of 20 pixels, the gap row 3; row 5 lies below the
        // grid and only the batched writer's dominant height reaches it.
        EXPECT_EQ(rows.contains(QStringLiteral("5")), c.fast);
    }
}

TEST_F(XlsxExportTest, PageBreaksStandAboveTheNextPagesFirstRow)
{
    // Pages of two 20-pixel rows; each page after the first starts with the
    // half-pixel gap row that the merge tolerance leaves.
    struct Case {
        int pages;
        bool fast, emptyLines, breaks;
        QJsonArray rowBreaks;
        const char* why;
    };
    // A break value names the last row above it. Two pages give rows 1 and 2, gap row 3, and rows
    // 4 and 5, so the break is 3. Three pages add gap row 6 and a second break; without empty
    // lines the rows are 1 to 4 and the break is 2.
    const Case cases[] = {
        {2, true, true, true, {3}, "rows 1-2, the gap row 3, then the break above the second page's first row"},
        {2, false, true, true, {3}, "the per-object writer breaks at the same row"},
        {3, true, true, true, {3, 6}, "one break per page end, none after the last page"},
        {2, true, false, true, {2}, "without empty rows the gap row is gone: the break follows row 2"},
        {2, true, true, false, {}, "no breaks asked for"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SpreadsheetReport report;
        for (int p = 0; p < c.pages; ++p)
            report.addPage({{0, 0, 100, 20, QStringLiteral("a")}, {0, 20, 100, 20, QStringLiteral("b")}});
        TfrxXLSExport options(nullptr, true);
        quiet(options, dir, "breaks");
        options.FastExport = c.fast;
        options.EmptyLines = c.emptyLines;
        options.PageBreaks = c.breaks;
        const QJsonObject book = exportedBy(report, options);
        ASSERT_FALSE(book.isEmpty());
        EXPECT_EQ(book[QStringLiteral("rowBreaks")].toArray(), c.rowBreaks);
    }
}

TEST_F(XlsxExportTest, AnUnmergedObjectIsFramedRoundItsOutlineOnly)
{
    // A framed object over three columns and two rows; the texts beside and
    // below it only make the grid.
    r.addPage({{0, 0, 300, 40, QStringLiteral("Рамка"), fkText, {}, {}, {}, false, ftLeft | ftRight | ftTop | ftBottom},
               {300, 0, 50, 20, QStringLiteral("x")},
               {300, 20, 50, 20, QStringLiteral("y")},
               {0, 40, 100, 20, QStringLiteral("a")},
               {100, 40, 100, 20, QStringLiteral("b")},
               {200, 40, 100, 20, QStringLiteral("c")}});
    // Without merging, the object's look spreads over the six cells it covers instead of one
    // merged cell.
    filter.MergeCells = false;
    const QJsonObject book = exported();
    ASSERT_FALSE(book.isEmpty());
    EXPECT_TRUE(book[QStringLiteral("merged")].toArray().isEmpty());
    struct Case {
        const char* cell;
        const char* sides;  // left, right, top, bottom: "x" framed, "-" not
    };
    // Columns at 0, 100, 200, 300 and 350 pixels and rows at 0, 20, 40 and 60 put the object over
    // A1:C2. Each cell keeps only the sides on the object's outline: B1 has just its top, and C2
    // its right and bottom.
    const Case cases[] = {
        {"A1", "x-x-"}, {"B1", "--x-"}, {"C1", "-xx-"},
        {"A2", "x--x"}, {"B2", "---x"}, {"C2", "-x-x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        const QJsonObject framed = cell(book, c.cell);
        EXPECT_FALSE(framed.isEmpty()) << "every covered cell takes the object's look";
        const char* names[] = {"left", "right", "top", "bottom"};
        // A side that is not framed is absent from the cell and reads back as an empty string.
        for (int side = 0; side < 4; ++side)
            EXPECT_EQ(framed[QString::fromLatin1(names[side])].toString(),
                      c.sides[side] == 'x' ? QStringLiteral("thin") : QString())
                << names[side];
    }
}

TEST_F(XlsxExportTest, APicturesCellsCarryItsFrameInTheBatchedWriter)
{
    // The picture is drawn without its frame: the batched writer frames and
    // merges the cells under it, the per-object writer only places it.
    struct Case {
        bool fast;
        const char* merged;
        const char* border;
    };
    // Each case is copied per iteration. merged and border are null where the per-object writer is
    // expected to write neither.
    for (const Case c : {Case{true, "A1:B2", "thin"}, Case{false, nullptr, nullptr}}) {
        SCOPED_TRACE(c.fast ? "batched" : "per object");
        SpreadsheetReport report;
        // The texts 40 pixels down and at 200 pixels across make row edges at 20 and 40 and column
        // edges at 100 and 200, so the 200 by 40 picture covers A1:B2.
        report.addPage({{0, 40, 100, 20, QStringLiteral("a")}, {100, 40, 100, 20, QStringLiteral("b")},
                        {200, 0, 50, 20, QStringLiteral("x")}},
                       QStringLiteral("Page1"), poPortrait, [](TfrxComponent* band) {
                           // The picture is a 20 by 20 image, encoded as PNG into a byte array in
                           // memory and loaded from those bytes.
                           QImage image(20, 20, QImage::Format_RGB32);
                           image.fill(Qt::blue);
                           QByteArray png;
                           QBuffer buffer(&png);
                           buffer.open(QIODevice::WriteOnly);
                           image.save(&buffer, "PNG");
                           auto* picture = new TfrxPictureView(band);
                           picture->SetName(QStringLiteral("Picture1"));
                           picture->SetBounds(0, 0, 200, 40);
                           picture->Frame().Typ = ftLeft | ftRight | ftTop | ftBottom;
                           picture->Picture().LoadFromData(png);
                       });
        TfrxXLSExport options(nullptr, true);
        quiet(options, dir, "picture");
        options.FastExport = c.fast;
        const QJsonObject book = exportedBy(report, options);
        ASSERT_FALSE(book.isEmpty());
        // Both writers place the one picture.
        EXPECT_EQ(book[QStringLiteral("images")].toInt(), 1);
        const QJsonArray merged = book[QStringLiteral("merged")].toArray();
        // Only the batched writer merges the cells under the picture.
        EXPECT_EQ(merged, c.merged ? QJsonArray({QString::fromLatin1(c.merged)}) : QJsonArray());
        const QJsonObject first = cell(book, "A1");
        for (const char* side : {"left", "right", "top", "bottom"})
            EXPECT_EQ(first[QString::fromLatin1(side)].toString(), c.border ? QString::fromLatin1(c.border) : QString())
                << side;
    }
}

TEST_F(XlsxExportTest, StylesCarryAlignmentRotationAndFill)
{
    struct Case {
        TfrxHAlign hAlign;
        TfrxVAlign vAlign;
        int rotation;
        TColor fill;
        const char* horizontal;
        const char* vertical;
        int fastRotation;  // as the file keeps it: 91 to 180 stand for -1 to -90
        const char* fastFill;
        const char* slowFill;
        const char* why;
    };
    // Rotations 90 and 270 are kept as 90 and 180 in the file, and 180 is kept as 0; no case
    // expects a rotation from the per-object writer.
    const Case cases[] = {
        {haLeft, vaTop, 0, clNone, "left", "top", 0, nullptr, "FFFFFFFF",
         "no fill: the per-object writer fills white all the same"},
        {haRight, vaBottom, 90, clYellow, "right", "", 90, "FFFFFF00", "FFFFFF00",
         "turned up; bottom is the workbook's default and is not written"},
        {haCenter, vaCenter, 270, clWhite, "center", "center", 180, nullptr, "FFFFFFFF",
         "turned down: -90; white is left to the sheet by the batched writer"},
        {haBlock, vaTop, 180, clNone, "justify", "top", 0, nullptr, "FFFFFFFF", "upside down is not turned"},
    };
    for (const bool fast : {true, false}) {
        SpreadsheetReport report;
        // The memos are built directly on the band so that alignment, rotation and fill can be
        // set. Memo i sits at i * 100 pixels and so lands in column A + i of row 1.
        report.addPage({}, QStringLiteral("Page1"), poPortrait, [&](TfrxComponent* band) {
            for (int i = 0; i < int(std::size(cases)); ++i) {
                auto* memo = new TfrxMemoView(band);
                memo->SetName(QStringLiteral("Styled%1").arg(i));
                memo->SetBounds(i * 100, 0, 100, 20);
                memo->SetText(QStringLiteral("x"));
                memo->HAlign = cases[i].hAlign;
                memo->VAlign = cases[i].vAlign;
                memo->SetRotation(cases[i].rotation);
                memo->Color = cases[i].fill;
            }
        });
        TfrxXLSExport options(nullptr, true);
        quiet(options, dir, "styles");
        options.FastExport = fast;
        const QJsonObject book = exportedBy(report, options);
        ASSERT_FALSE(book.isEmpty());
        for (int i = 0; i < int(std::size(cases)); ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(std::string(fast ? "batched: " : "per object: ") + c.why);
            // The address is one letter plus "1", which holds while the cases fit in columns A to
            // Z.
            const QJsonObject styled = cell(book, QByteArray(1, char('A' + i)).append('1').constData());
            EXPECT_EQ(styled[QStringLiteral("horizontal")].toString(), QString::fromLatin1(c.horizontal));
            EXPECT_EQ(styled[QStringLiteral("vertical")].toString(), QString::fromLatin1(c.vertical));
            EXPECT_EQ(styled[QStringLiteral("rotation")].toInt(), fast ? c.fastRotation : 0);
            const char* fill = fast ? c.fastFill : c.slowFill;
            // A null expected fill means the cell has no fill entry at all.
            EXPECT_EQ(styled[QStringLiteral("fill")].toString(), fill ? QString::fromLatin1(fill) : QString());
        }
    }
}

TEST_F(XlsxExportTest, NumberFormatsFollowTheDisplayFormatsPattern)
{
    struct Case {
        const char* pattern;
        const char* text;
        const char* format;
        double value;
        const char* why;
    };
    // Each case gives the pattern, the text shown, the cell format expected and the value. Every
    // text uses the comma as decimal and the blank as thousand separator passed below.
    const Case cases[] = {
        {"%d", "12", "#", 12, "whole numbers"},
        {"%2.2d", "12", "#.##", 12, "d: optional digits after the point"},
        {"%2.3f", "-1,5", "0.000", -1.5, "f: fixed digits"},
        {"%2.0n", "1 234", "#,##0", 1234, "n: grouped, no decimals"},
        {"%2.2m", "1 234,50", "#,##0.00", 1234.5, "m: grouped like n"},
        {"%g", "0,25", "General", 0.25, "any other letter: no format of its own"},
    };
    std::vector<SheetText> texts;
    for (int i = 0; i < int(std::size(cases)); ++i)
        texts.push_back({i * 100.0, 0, 100, 20, QString::fromUtf8(cases[i].text), fkNumeric,
                         QString::fromLatin1(cases[i].pattern), QStringLiteral(","), QStringLiteral(" ")});
    // Six texts 100 pixels wide, side by side, fill A1 to F1 in case order.
    r.addPage(texts);
    const QJsonObject book = exported();
    ASSERT_FALSE(book.isEmpty());
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.why);
        const QJsonObject number = cell(book, QByteArray(1, char('A' + i)).append('1').constData());
        EXPECT_EQ(number[QStringLiteral("format")].toString(), QString::fromLatin1(c.format));
        EXPECT_EQ(number[QStringLiteral("type")].toString(), QStringLiteral("n"));
        EXPECT_DOUBLE_EQ(number[QStringLiteral("value")].toDouble(), c.value);
    }
}

TEST(XlsxExportOptions, DefaultsAreTheFiltersOwnAndFilesOmitThem)
{
    // A default that moved would change every export that never set the
    // option, and one declared apart from the value would put it into files.
    const std::pair<const char*, bool> defaults[] = {
        {"ExportEMF", true},          {"ExportStyles", true}, {"ExportPictures", true},
        {"MergeCells", true},         {"OpenExcelAfterExport", false},
        {"Wysiwyg", true},            {"AsText", false},      {"Background", true},
        {"FastExport", true},         {"PageBreaks", true},   {"EmptyLines", true},
        {"SuppressPageHeadersFooters", false}, {"OverwritePrompt", false},
        {"TruncateLongTexts", true},  {"GridLines", true},
    };
    const TfrxXLSExport filter(nullptr, true);
    for (const auto& [name, value] : defaults) {
        SCOPED_TRACE(name);
        // Each option is looked up by its property name in the filter's class info. The ASSERT
        // ends the whole test at the first missing property or getter.
        const PropertyInfo* info = filter.classInfo().findProperty(QString::fromLatin1(name));
        ASSERT_TRUE(info && info->get);
        EXPECT_EQ(info->get(filter).toBool(), value);
        // The declared default ordinal must be 1 for true and 0 for false and agree with the value
        // the constructor sets.
        EXPECT_EQ(info->defaultOrdinal, std::optional<int64_t>(value ? 1 : 0));
    }
    EXPECT_EQ(filter.ExportDescription(), QStringLiteral("Документ Excel (OLE)"));
}

TEST_F(XlsxExportTest, LongTextsAreCutOnlyWhenAsked)
{
    const QString longText(1000, u'ж');
    struct Case {
        bool fast, truncate;
        int length;
    };
    // The batched writer with truncation, and the per-object writer with truncation off, are both
    // expected to cut the 1000 characters to 900. Only the batched writer with truncation off
    // keeps all of them.
    for (const Case c : {Case{true, true, 900}, Case{true, false, 1000}, Case{false, false, 900}}) {
        // The expected length labels the trace.
        SCOPED_TRACE(c.length);
        SpreadsheetReport report;
        report.addPage({{0, 0, 100, 20, longText}});
        TfrxXLSExport options(nullptr, true);
        quiet(options, dir, "long");
        options.FastExport = c.fast;
        options.TruncateLongTexts = c.truncate;
        ASSERT_TRUE(report.report.Export(&options));
        const workbook::Reading reading = workbook::Read(options.FileName);
        EXPECT_EQ(cell(reading.book, "A1")[QStringLiteral("value")].toString().size(), c.length);
    }
}

TEST_F(XlsxExportTest, ThreeHundredColumnsAndAPicture)
{
    std::vector<SheetText> texts;
    // Three hundred 20-pixel texts side by side make 300 columns, past column 255.
    for (int c = 0; c < 300; ++c)
        texts.push_back({c * 20.0, 0, 20, 20, QString::number(c + 1)});
    // A picture under the texts.
    r.addPage(texts, QStringLiteral("Page1"), poPortrait, [](TfrxComponent* band) {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        auto* picture = new TfrxPictureView(band);
        picture->SetName(QStringLiteral("Picture1"));
        // The 40 by 30 picture starts 40 pixels down, below the row of texts.
        picture->SetBounds(0, 40, 40, 30);
        picture->Picture().LoadFromData(png);
    });
    const QJsonObject book = exported();
    ASSERT_FALSE(book.isEmpty());
    EXPECT_EQ(book[QStringLiteral("images")].toInt(), 1);
    EXPECT_EQ(book[QStringLiteral("maxColumn")].toInt(), 300);
    // KN is column 300: K is 11 and N is 14, and 11 * 26 + 14 = 300.
    EXPECT_EQ(cell(book, "KN1")[QStringLiteral("value")].toString(), QStringLiteral("300"));
    EXPECT_EQ(book[QStringLiteral("columns")].toObject().size(), 300) << "widths beyond column 255 too";
}

TEST_F(XlsxExportTest, AFailedWriteIsReportedAndLeavesNoFile)
{
    addPages(1);
    // A temporary folder that is no folder: the workbook cannot be made.
    QFile blocker(dir.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    r.report.EngineOptions().TempDir = blocker.fileName();
    // The export must report failure, record an error, and leave neither the workbook nor any
    // temporary file in the folder.
    EXPECT_FALSE(r.report.Export(&filter));
    EXPECT_FALSE(r.report.Errors.Items().isEmpty());
    EXPECT_FALSE(QFile::exists(filter.FileName));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("not-a-folder")})
        << "nothing half-written is left behind";

    // A device that refuses the bytes.
    r.report.EngineOptions().TempDir.clear();
    r.report.Errors.Clear();
    // A buffer opened read-only refuses every write, and the filter writes to it as its output
    // stream instead of to the file.
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    filter.OutputStream = &readOnly;
    EXPECT_FALSE(r.report.Export(&filter));
    EXPECT_TRUE(r.report.Errors.Items().join(u'\n').contains(QStringLiteral("Cannot write the workbook")))
        << r.report.Errors.Items().join(u'\n').toStdString();
}

TEST_F(XlsxExportTest, ColumnsNarrowerThan256CharactersGetTheirWidth)
{
    // Eight pixels a character: 2040 pixels are 255 characters, 2048 are 256,
    // the widest the workbook is not told.
    r.addPage({{0, 0, 2040, 20, QStringLiteral("a")}, {2040, 0, 2048, 20, QStringLiteral("b")},
               {4088, 0, 80, 20, QStringLiteral("c")}});
    const QJsonObject book = exported();
    ASSERT_FALSE(book.isEmpty());
    const QJsonObject columns = book[QStringLiteral("columns")].toObject();
    // At eight pixels a character, 2040 pixels are 255 characters, written to within one. 2048
    // pixels are 256 characters and get no width entry. The last 80 pixels are 10 characters.
    EXPECT_NEAR(columns[QStringLiteral("A")].toDouble(), 255, 1);
    EXPECT_FALSE(columns.contains(QStringLiteral("B")));
    EXPECT_NEAR(columns[QStringLiteral("C")].toDouble(), 10, 1);
}

TEST_F(XlsxExportTest, WysiwygKeepsEdgesApartThatTheCoarseGridJoins)
{
    struct Case {
        bool wysiwyg;
        int columns;
        double gapRow;  // the row that starts the second page
        const char* why;
    };
    const Case cases[] = {
        {true, 3, 0.5, "edges 4 pixels apart stay apart; the gap row is half a pixel (0.38 points)"},
        {false, 2, 7.5, "within 10 pixels edges join; the gap row is 10 pixels (7.6 points)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SpreadsheetReport report;
        for (int p = 0; p < 2; ++p)
            report.addPage({{0, 0, 100, 20, QStringLiteral("a")}, {104, 0, 96, 20, QStringLiteral("b")}});
        TfrxXLSExport options(nullptr, true);
        quiet(options, dir, "wysiwyg");
        options.Wysiwyg = c.wysiwyg;
        const QJsonObject book = exportedBy(report, options);
        ASSERT_FALSE(book.isEmpty());
        // Edges at 0, 100, 104 and 200 pixels make three columns when kept apart, and two when 100
        // and 104 join.
        EXPECT_EQ(book[QStringLiteral("columns")].toObject().size(), c.columns);
        // Each page is one 20-pixel row, so row 2 is the gap row before the second page.
        EXPECT_DOUBLE_EQ(book[QStringLiteral("rows")].toObject()[QStringLiteral("2")].toDouble(), c.gapRow);
    }
}

TEST_F(XlsxExportTest, PicturesAndUnprintableObjectsOnlyWhenAsked)
{
    struct Case {
        bool pictures, notPrintable;
        int images;
        bool hiddenText;
    };
    // Turning pictures off drops the image. The unprintable text appears only when asked for, and
    // the picture is still written in that case.
    for (const Case c : {Case{true, false, 1, false}, Case{false, false, 0, false}, Case{true, true, 1, true}}) {
        SCOPED_TRACE(testing::Message() << "pictures " << c.pictures << ", not printable " << c.notPrintable);
        SpreadsheetReport report;
        report.addPage({{0, 0, 100, 20, QStringLiteral("a")}}, QStringLiteral("Page1"), poPortrait,
                       [](TfrxComponent* band) {
                           QImage image(10, 10, QImage::Format_RGB32);
                           image.fill(Qt::green);
                           QByteArray png;
                           QBuffer buffer(&png);
                           buffer.open(QIODevice::WriteOnly);
                           image.save(&buffer, "PNG");
                           auto* picture = new TfrxPictureView(band);
                           picture->SetName(QStringLiteral("Picture1"));
                           picture->SetBounds(0, 20, 40, 40);
                           picture->Picture().LoadFromData(png);
                           auto* hidden = new TfrxMemoView(band);
                           hidden->SetName(QStringLiteral("Hidden"));
                           hidden->SetBounds(100, 0, 100, 20);
                           hidden->SetText(QStringLiteral("служебное"));
                           hidden->Printable = false;
                       });
        TfrxXLSExport options(nullptr, true);
        quiet(options, dir, "objects");
        options.ExportPictures = c.pictures;
        options.ExportNotPrintable = c.notPrintable;
        const QJsonObject book = exportedBy(report, options);
        ASSERT_FALSE(book.isEmpty());
        EXPECT_EQ(book[QStringLiteral("images")].toInt(), c.images);
        // Columns at 0, 40, 100 and 200 pixels: the unprintable text is C1.
        EXPECT_EQ(cell(book, "C1")[QStringLiteral("value")].toString() == QStringLiteral("служебное"),
                  c.hiddenText);
    }
}

TEST_F(XlsxExportTest, WithoutAFileNameNothingIsExported)
{
    addPages(1);
    filter.FileName.clear();
    // Called directly, StartExport declines an empty file name.
    EXPECT_FALSE(filter.StartExport());
    EXPECT_TRUE(r.report.Export(&filter)) << "a pass the filter declines ends quietly";
    EXPECT_TRUE(r.report.Errors.Items().isEmpty());
    // No file of any kind is left in the folder.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(XlsxExportTest, TextUnderAClearObjectShowsThroughIt)
{
    struct Case {
        TColor coverFill;
        const char* value;
        const char* why;
    };
    const Case cases[] = {
        {clNone, "Расход Qmax\n3,0 м3/ч", "on paper the rate shows through the heading: it follows the heading"},
        {clYellow, "Расход Qmax", "a filled heading hides it on paper too"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SpreadsheetReport report;
        report.addRateUnderHeading(c.coverFill);
        // Both cases write the fixture's book.xlsx, the second over the first, and each file is
        // read back right after its export.
        ASSERT_TRUE(report.report.Export(&filter));
        const workbook::Reading reading = workbook::Read(filter.FileName);
        // With a clear heading, A1 holds the heading, a line feed and the rate; with a filled
        // heading it holds the heading alone.
        EXPECT_EQ(cell(reading.book, "A1")[QStringLiteral("value")].toString(), QString::fromUtf8(c.value))
            << reading.errors.toStdString();
    }
}
