// The plain-text export: the character grid of small hand-made pages (cell
// size, alignment, frames, squeezed columns, rows that end where they end),
// the bytes of the code pages, and whole files read back by iconv.
#include "export_fixture.h"

#include "export/matrix/ie_matrix.h"
#include "export/text/simple_text_export.h"
#include "export/text/simple_text_page.h"
#include "report/line_view.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// One memo of a test page. Left alignment, no frame and no fill are the defaults.
struct Text {
    double left, top, width, height;
    QString text;
    TfrxHAlign align = haLeft;
    TfrxFrameTypes frame = 0;
    int fontHeight = -13; // 10 points
    TColor fill = clNone;
};

struct Page {
    std::vector<Text> texts;
    bool line = false; // a horizontal line under the texts
    // Page size in pixels, the same A4 size the RTF tests use.
    double width = 794;
    double height = 1123;
};

// The page's lines as the export writes them, decoded from the code page.
QStringList textOf(const Page& page, const TextPageOptions& options)
{
    // Owns the memos until TextPage has read the matrix.
    std::vector<std::unique_ptr<TfrxView>> views;
    TfrxIEMatrix matrix;
    SetUpTextMatrix(matrix);
    for (const Text& t : page.texts) {
        auto memo = std::make_unique<TfrxMemoView>(nullptr);
        memo->SetBounds(t.left, t.top, t.width, t.height);
        memo->SetText(t.text);
        memo->HAlign = t.align;
        memo->Frame().Typ = t.frame;
        memo->Font().SetHeight(t.fontHeight);
        memo->Color = t.fill;
        matrix.PlaceObject(memo.get());
        views.push_back(std::move(memo));
    }
    TfrxLineView line(nullptr);
    // Lies 200 pixels down across 400 pixels. It is placed only for pages that ask for it.
    line.SetBounds(0, 200, 400, 0);
    if (page.line)
        matrix.PlaceObject(&line);
    matrix.Build();
    const QByteArray bytes = TextPage(matrix, page.width, page.height, options);
    // Every line ends with CRLF, so the split leaves an empty last element, which is removed. An
    // empty page gives [""], which becomes no lines.
    QStringList lines = ToUnicode(bytes, options.CodePage).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.takeLast(), QString()) << "every line ends with CR LF";
    return lines;
}

QString decoded(const QString& program, const QStringList& arguments, int* code)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    *code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

TEST(SimpleTextPage, TextsLandOnTheGridOfTheirFonts)
{
    // keep writes every column. squeeze uses the defaults. frames draws frames. empty writes blank
    // lines and keeps columns.
    TextPageOptions keep;
    keep.DeleteEmptyColumns = false;
    TextPageOptions squeeze;
    TextPageOptions frames;
    frames.Frames = true;
    TextPageOptions empty;
    empty.EmptyLines = true;
    empty.DeleteEmptyColumns = false;
    const QString digits = QStringLiteral("0123456789");

    struct Case {
        Page page;
        TextPageOptions options;
        QStringList lines;
        const char* why;
    };
    // Each page reads {texts, line, width, height} and each text reads {left, top, width, height,
    // text, align, frame, fontHeight, fill}. Omitted trailing fields keep their defaults, so {...,
    // false, 794, 50} is a page 50 pixels high without the line.
    const Case cases[] = {
        {{{{0, 0, 100, 20, digits}, {120, 0, 100, 20, digits}}}, keep,
         {digits + QString(10, u' ') + digits},
         "10 points, 100 pixels for 10 characters: cells 6 pixels wide, so 120 pixels is column 20"},
        {{{{0, 0, 100, 20, digits}, {0, 20, 60, 20, QStringLiteral("42"), haRight}}}, keep,
         {digits, QStringLiteral("      42")}, "right-aligned in a field of 10 cells less 2"},
        {{{{0, 0, 100, 20, digits}, {0, 20, 60, 20, QStringLiteral("42"), haCenter}}}, keep,
         {digits, QStringLiteral("   42")}, "centred: half of the missing blanks before"},
        {{{{0, 0, 60, 20, QStringLiteral("ab")}, {300, 0, 60, 20, QStringLiteral("cd")}}, true}, squeeze,
         {QStringLiteral("ab  cd")},
         "a line has no text and makes cells of one pixel; the squeezing leaves two blanks between texts"},
        {{{{0, 0, 100, 20, digits}, {0, 40, 100, 20, digits}}}, squeeze, {digits, digits},
         "lines holding only blanks are dropped"},
        {{{{0, 0, 100, 20, digits}, {0, 40, 100, 20, digits}}, false, 794, 50}, empty,
         {digits, QString(), QString(), QString(), digits}, "unless asked for: rows of 10 pixels to the page's end"},
        {{{{0, 0, 60, 20, QStringLiteral("ab")}, {0, 40, 60, 20, QStringLiteral("cd"), haLeft, 0, 0}}}, squeeze,
         {QStringLiteral("ab"), QStringLiteral("cd")}, "a font of no size is written, it only gives no measure"},
        {{{{0, 0, 60, 20, QStringLiteral("ab"), haLeft, 0, 13}}}, squeeze, {QStringLiteral("ab")},
         "a font given by its cell height measures by its size in points"},
        {{{{60, 0, 100, 20, digits}, {0, 40, 60, 20, QStringLiteral("x")}}, false, 90, 50}, empty,
         {QString(10, u' ') + QStringLiteral("01234"), QString(), QString(), QString(), QStringLiteral("x")},
         "text running past the page's right edge is cut there, not carried into the next row"},
        {{{{0, 0, 100, 40, digits, haLeft, ftLeft | ftTop}}}, frames, {digits},
         "a side left or above the page's first cell is not drawn, nor at the end of another row"},
        {{{{0, 0, 100, 20, digits}, {60, 40, 60, 40, QStringLiteral("x"), haLeft, 15}}, false, 794, 80}, frames,
         {digits, QString(9, u' ') + QString(10, u'-'), QString(9, u' ') + QStringLiteral("|x       |"),
          QString(9, u' ') + QStringLiteral("|        |"), QString(9, u' ') + QStringLiteral("|        |"),
          QString(9, u' ') + QString(10, u'-')},
         "a frame of \"|\" and \"-\" around the cells of the object, the bottom over its last row"},
        {{{{0, 20, 100, 20, QStringLiteral("hidden")}, {0, 0, 100, 40, QStringLiteral("head")}}}, squeeze,
         {QStringLiteral("head"), QStringLiteral("hidden")},
         "a text covered by a transparent one shows through it on paper, and so in the file"},
        {{{{0, 20, 100, 20, QStringLiteral("hidden")}, {0, 0, 100, 40, QStringLiteral("head"), haLeft, 0, -13, clYellow}}},
         squeeze, {QStringLiteral("head")}, "under a filled one it is hidden"},
        {{{{0, 0, 100, 20, digits},
           {0, 20, 20, 40, QStringLiteral("iiii"), haLeft, 0, -7},
           {20, 20, 60, 20, QStringLiteral("c")},
           {20, 40, 60, 20, QStringLiteral("b")}}},
         keep, {digits, QStringLiteral("iiii"), QStringLiteral("   b")},
         "four narrow letters of 5 points fit their box of 20 pixels but run past its 3 cells; the box stands in two rows of the table and is written "
         "again after its neighbour in the first row, so its last letter lies over that neighbour's padding"},
        {{{}}, squeeze, {}, "a page without text has no lines"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The whole page's line list must match, so a missing or extra line fails the case as
        // well.
        EXPECT_EQ(textOf(c.page, c.options), c.lines);
    }
}

TEST(SimpleTextPage, CharactersTheCodePageLacks)
{
    struct Case {
        int codePage;
        QString text;
        QByteArray bytes;
        const char* why;
    };
    const Case cases[] = {
        {AnsiCodePage, QStringLiteral(" \u00BA\u0421"), QByteArray("\xB0\xD1"), "the ordinal º of \" ºС\" is the degree sign"},
        {OemCodePage, QStringLiteral(" \u00BA\u0421"), QByteArray("\xF8\x91"), "also in the OEM page"},
        {AnsiCodePage, QStringLiteral("a\u2605b"), QByteArray("a?b"), "anything else the page lacks is one \"?\""},
        {AnsiCodePage, QStringLiteral("a\U0001F600b"), QByteArray("a?b"), "also a character of two UTF-16 units"},
        {AnsiCodePage, QStringLiteral("\u0438\u0306"), QByteArray("\xE9"), "и with a combining breve is й"},
        {OemCodePage, QStringLiteral("\u2551\u00AB"), QByteArray("\xBA?"), "box lines the OEM page has; « it lacks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<std::unique_ptr<TfrxView>> views;
        TfrxIEMatrix matrix;
        SetUpTextMatrix(matrix);
        TfrxMemoView memo(nullptr);
        memo.SetBounds(0, 0, 100, 20);
        memo.SetText(c.text);
        matrix.PlaceObject(&memo);
        matrix.Build();
        TextPageOptions options;
        options.CodePage = c.codePage;
        // Both sides are trimmed, which drops the text's leading blank and the line's CRLF, so
        // only the bytes of the characters are compared.
        EXPECT_EQ(TextPage(matrix, 794, 1123, options).trimmed(), c.bytes.trimmed());
    }
}

namespace {

// The output file goes into a temporary directory, which is removed with its contents when the
// test ends.
struct TextExportTest : ::testing::Test {
    ExportFixture f;
    QTemporaryDir dir;
    TfrxSimpleTextExport filter{nullptr, true};

    void SetUp() override
    {
        filter.ShowDialog = false;
        filter.ShowProgress = false;
        filter.FileName = dir.filePath(QStringLiteral("out.txt"));
    }
    // Returns an empty array when the file cannot be opened, so a missing file fails the checks
    // that follow.
    QByteArray exported(int pages)
    {
        f.addPages(pages);
        EXPECT_TRUE(f.report.Export(&filter)) << f.report.Errors.Items().join(QLatin1Char('\n')).toStdString();
        QFile file(filter.FileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(TextExportTest, PagesFollowEachOtherWithAFormFeedAndIconvReadsTheFile)
{
    const QByteArray bytes = exported(3);
    // Three pages give three form feeds, the last one at the very end. Splitting on them therefore
    // yields four parts, the last one empty.
    EXPECT_EQ(bytes.count('\f'), 3) << "one form feed after every page";
    EXPECT_TRUE(bytes.endsWith('\f'));
    int code = -1;
    // An exit code of 0 means iconv accepted every byte as CP1251.
    const QString text = decoded(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP1251"),
                                                           QStringLiteral("-t"), QStringLiteral("UTF-8"), filter.FileName},
                                 &code);
    ASSERT_EQ(code, 0) << "iconv refuses the file";
    const QStringList pages = text.split(QLatin1Char('\f'));
    ASSERT_EQ(pages.size(), 4);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        QStringList lines = pages[i].split(QStringLiteral("\r\n"));
        EXPECT_EQ(lines.takeLast(), QString());
        // simplified() removes the blanks the character grid pads with.
        for (QString& line : lines)
            line = line.simplified();
        EXPECT_EQ(lines, (QStringList{QStringLiteral("Протокол"), QStringLiteral("Строка %1").arg(i + 1),
                                      QStringLiteral("Страница %1").arg(i + 1)}));
    }
}

TEST_F(TextExportTest, OemCodePageIsReadByIconvAsCp866)
{
    // The OEM code page is to be read as CP866, and with page breaks off there are no form feeds.
    filter.OEMCodepage = true;
    filter.PageBreaks = false;
    const QByteArray bytes = exported(2);
    EXPECT_EQ(bytes.count('\f'), 0);
    int code = -1;
    const QString text = decoded(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP866"),
                                                           QStringLiteral("-t"), QStringLiteral("UTF-8"), filter.FileName},
                                 &code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(text.count(QStringLiteral("Протокол")), 2) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Строка 2")));
}

TEST_F(TextExportTest, AStreamGetsTheTextAndNoFileIsMade)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // With an output stream set, the text goes into the buffer in the ANSI code page, and the file
    // name is not used.
    filter.OutputStream = &buffer;
    f.addPages(1);
    ASSERT_TRUE(f.report.Export(&filter));
    EXPECT_TRUE(buffer.data().contains(FromUnicode(u"Строка 1", AnsiCodePage)));
    EXPECT_FALSE(QFile::exists(filter.FileName));
}
