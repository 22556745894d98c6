// The rich-text export: text as the format escapes and encodes it, the
// metafile around bitmaps, the rows, cells, merges, tables and sections of
// small hand-made pages, and whole documents opened by the office suite.
#include "export_fixture.h"

#include "export/image/bmp_writer.h"
#include "export/matrix/ie_matrix.h"
#include "export/rtf/rtf_document.h"
#include "export/rtf/rtf_export.h"
#include "export/rtf/rtf_picture.h"
#include "export/rtf/rtf_text.h"
#include "support/office_reader.h"
#include "report/line_view.h"
#include "report/shape_view.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Passes text through the cell preparation and then the RTF escaping. The expected fragments of
// the documents below are built with it, so they stay comparable with what the writer emits for
// the same text.
QByteArray encodedCell(const QString& text)
{
    return RtfEncode(RtfCellText(text));
}

// Views standing on no band, laid into a matrix set up as the export sets it
// up, page by page.
struct Pages {
    // Owns every memo made by memo(). The matrix gets only raw pointers in endPage and reads them
    // again in Build inside rtf(), so the views must stay alive until the document is written.
    std::vector<std::unique_ptr<TfrxView>> views;
    // Index of the first view not yet placed. endPage moves it to the end, so each view lands on
    // exactly one page: the page being closed when it was made.
    std::size_t placed = 0;
    TfrxIEMatrix matrix;

    Pages()
    {
        matrix.ShowProgress = false;
        matrix.MergeTolerance = 0.5;
        matrix.PaperFill = true;
        matrix.PaperFillCropped = true;
        matrix.RotatedAsPicture = true;
        matrix.VectorPictures = true;
    }

    // The memo has no parent and stays owned by views. The returned reference stays valid after
    // later push_backs, because the object lives on the heap behind its unique_ptr and only the
    // pointer moves when the vector grows.
    TfrxMemoView& memo(double left, double top, double width, double height, const QString& text)
    {
        auto view = std::make_unique<TfrxMemoView>(nullptr);
        view->SetBounds(left, top, width, height);
        view->SetText(text);
        auto& result = *view;
        views.push_back(std::move(view));
        return result;
    }

    // Places the views made since the last page as an A4 page with 10 mm margins.
    void endPage(int index)
    {
        // Objects must be placed before the page is appended. When no memo was made since the last
        // call, the loop does nothing and the page is empty, as the empty-page case below relies
        // on.
        for (; placed < views.size(); ++placed)
            matrix.PlaceObject(views[placed].get());
        // 1123 and 794 are the page's pixel size. The section lines checked further down turn them
        // into twips: 794 * 15.02 gives \pgwsxn11926.
        matrix.AppendPage(poPortrait, false, index, 10, 10, 10, 10, 1123, 794);
    }

    QByteArray rtf(const RtfDocumentOptions& options = {})
    {
        // Build runs once, after the last endPage. Each Pages object below is written only once.
        matrix.Build();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The document is written into the in-memory array returned below, so no file is involved.
        WriteRtfDocument(matrix, options, buffer);
        return bytes;
    }
};

// Splits on LF and drops one CR at a line's end. CRLF lines then compare without the CR, and a
// document ending in CRLF yields an empty last element.
QList<QByteArray> linesOf(const QByteArray& document)
{
    QList<QByteArray> lines = document.split('\n');
    for (QByteArray& line : lines)
        line.chop(line.endsWith('\r') ? 1 : 0);
    return lines;
}

// The table rows of a document: the "\trowd" line that opens each.
QList<QByteArray> rowsOf(const QByteArray& document)
{
    QList<QByteArray> rows;
    for (const QByteArray& line : linesOf(document)) {
        // Only lines that begin with the row opening are counted. A row definition must therefore
        // start its own line to be seen here.
        if (line.startsWith("\\trowd"))
            rows += line;
    }
    return rows;
}

// Waits up to 60 seconds and returns only standard output. A program that cannot start or does not
// finish leaves little or nothing, which the callers' pattern checks then reject.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

TEST(RtfText, ControlCharactersAndUnicode)
{
    struct Case {
        QString text;
        QByteArray encoded;
        const char* why;
    };
    const Case cases[] = {
        {QStringLiteral("a{b}\\c"), "a\\{b\\}\\\\c", "braces get a backslash, a backslash is doubled"},
        {QStringLiteral("Ток"), "\\u1058\\'3f\\u1086\\'3f\\u1082\\'3f", "Cyrillic as \\u with a question mark for old readers"},
        {QStringLiteral("a\r\nb\r\n"), "a\\line\r\nb", "inner line ends break the line, one trailing line end goes"},
        {QStringLiteral("a\r\n\r\n"), "a\\line\r\n", "only one trailing line end goes"},
        {QStringLiteral("\u00B0C"), "\\u176\\'3fC", "everything from 128 on is a code, not a byte of a code page"},
        {QStringLiteral("\uFB01"), "\\u-1279\\'3f", "above 32767 the parameter is signed: 64257 - 65536"},
        {QStringLiteral("x\U0001F600"), "x\\u-10179\\'3f\\u-8704\\'3f",
         "beyond the basic plane: the two surrogates D83D and DE00, each signed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The bytes must match exactly, including the CRLF that follows each \line.
        EXPECT_EQ(encodedCell(c.text), c.encoded);
    }
}

TEST(RtfText, MarkupBecomesSwitchesOfStyleAndColour)
{
    std::vector<TColor> asked;
    // Answers the colour-table position: 7 for red and 1 for any other colour. So \cf7 in an
    // expected string marks the markup's red, and \cf1 the text's own black.
    auto index = [&](TColor color) {
        asked.push_back(color);
        return color == clRed ? 7 : 1;
    };
    struct Case {
        QString text;
        int fontStyle;
        QByteArray written;
        const char* why;
    };
    const Case cases[] = {
        {QStringLiteral("a<b>b</b>c"), 0, "\\cf1 a\\b b\\b0 c\\plain",
         "bold on and off around its letters; the colour is set at the first letter, differing from the white cell"},
        {QStringLiteral("<i><u>x</u></i>"), fsBold, "\\i \\ul \\cf1 x\\plain",
         "a bold font stays bold; italic and underline in that order"},
        {QStringLiteral("a<font color=red>b</font>"), 0, "\\cf1 a\\cf7 b\\plain", "a colour of the markup by its table index"},
        {QStringLiteral("\\{<b>\u0416</b>"), 0, "\\cf1 \\\\\\{\\b \\u1046\\'3f\\plain",
         "escapes stay whole, the letters after the markup are encoded; the style ends with the text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Black text on a white fill with the case's font style. The expected strings show that
        // the colour switch comes before the first letter and \plain closes the run.
        EXPECT_EQ(RtfMarkupText(RtfCellText(c.text), clBlack, 10, c.fontStyle, clWhite, index), c.written);
    }
}

TEST(RtfPicture, BitmapInAMetafile)
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    WriteBmp(buffer, {image, image.rect()});
    // Each row holds 3 pixels of 3 bytes, padded from 9 to 12 bytes. So 14 + 40 + 24 = 78 bytes.
    ASSERT_EQ(bmp.size(), 14 + 40 + 2 * 12) << "rows of 9 bytes padded to 12";

    const QByteArray wmf = WmfWrappedBitmap(bmp);
    const auto* p = reinterpret_cast<const uchar*>(wmf.constData());
    auto word = [&](int at) { return qFromLittleEndian<quint16>(p + at); };
    auto dword = [&](int at) { return qFromLittleEndian<quint32>(p + at); };
    // Size of the bitmap record in words. The record has 14 words before the bitmap (bytes 66 to
    // 94) plus the 64 bytes after the file header, which are 32 words, giving 46. bmp.size()/2 + 7
    // gives the same 46, because the 14-byte file header the record leaves out is 7 words.
    const quint32 s = quint32(bmp.size() / 2 + 7);
    EXPECT_EQ(word(0), 1) << "a metafile in memory";
    EXPECT_EQ(word(2), 9) << "of nine header words";
    EXPECT_EQ(word(4), 0x0300);
    // 9 header words + 5 + 5 + 5 + 5 + 4 words of small records + 3 words of end record = 36, plus
    // the bitmap record's s.
    EXPECT_EQ(dword(6), s + 36) << "file size in words: header, records, bitmap record, end record";
    EXPECT_EQ(dword(12), s) << "the largest record is the bitmap's";
    // The records: size in words and function.
    struct Record {
        int at;
        quint32 size;
        quint16 function;
    };
    // Each offset is the previous one plus twice the previous size. The four 5-word records take
    // 10 bytes each from 18, the 4-word one takes 8 bytes from 58, and the bitmap record starts at
    // 66.
    for (const Record& r : {Record{18, 5, 0x020B}, Record{28, 5, 0x020C}, Record{38, 5, 0x0209}, Record{48, 5, 0x0201},
                            Record{58, 4, 0x0107}, Record{66, s, 0x0F43}}) {
        EXPECT_EQ(dword(r.at), r.size) << std::hex << r.function;
        EXPECT_EQ(word(r.at + 4), r.function);
    }
    // Words 34 and 36 are the two parameters of the record at 28, after its 6-byte size and
    // function.
    EXPECT_EQ(word(34), 2) << "window extent: height first";
    EXPECT_EQ(word(36), 3);
    // The first parameter of the bitmap record, at 66 + 6.
    EXPECT_EQ(dword(72), 0x00CC0020u) << "copied as it is";
    // 94 = 66 + 6 bytes of record header + 22 bytes of parameters. From there the bitmap follows,
    // starting with its 40-byte info header.
    EXPECT_EQ(wmf.mid(94), bmp.mid(14)) << "the bitmap without its file header";
    // The returned bytes stop at the end of the bitmap, 94 + 64 = 158. Adding the 6-byte end
    // record gives 164 bytes = 82 words = 46 + 36, the size the header declares.
    EXPECT_EQ(wmf.size() + 6, int(s + 36) * 2) << "the end record is written after the picture's bytes";

    // A bitmap whose size the records' 16-bit fields cannot carry yields an empty array, not a cut
    // picture.
    QImage wide(40000, 1, QImage::Format_RGB32);
    wide.fill(Qt::white);
    QByteArray wideBmp;
    QBuffer wideBuffer(&wideBmp);
    wideBuffer.open(QIODevice::WriteOnly);
    WriteBmp(wideBuffer, {wide, wide.rect()});
    EXPECT_TRUE(WmfWrappedBitmap(wideBmp).isEmpty()) << "wider than the 16-bit sizes of the records";
}

TEST(RtfDocument, RowsCellsAndMerges)
{
    Pages single;
    // The tall memo spans the three 20-pixel bands that the right-hand memos cut. Hence three
    // rows, with this cell merged vertically across them.
    TfrxMemoView& tall = single.memo(0, 0, 100, 60, QStringLiteral("Счётчик"));
    tall.Frame().Typ = ftLeft | ftTop;
    tall.Frame().SetWidth(2);
    tall.Color = clYellow;
    single.memo(100, 0, 50, 20, QStringLiteral("a"));
    single.memo(100, 20, 50, 20, QStringLiteral("b"));
    single.memo(100, 40, 50, 20, QStringLiteral("c"));
    single.endPage(0);
    const QByteArray document = single.rtf();
    const QList<QByteArray> rows = rowsOf(document);
    // Row heights are 20 pixels at 14.5 twips, which is 290. The negative \trrh asks for exactly
    // that height. Cell edges use 15.05 twips a pixel: (100 - 38) * 15.05 = 933 and (150 - 38) *
    // 15.05 = 1686.
    ASSERT_EQ(rows.size(), 3) << document.toStdString();
    // x0 is the left margin in pixels, round(10 * 56.48 / 15.05) = 38; the
    // objects stand at 0 of a matrix without margins, so their edges come out
    // 38 pixels left of it.
    EXPECT_EQ(rows[0], "\\trowd\\trrh-290\\trgaph15"
                       "\\clvmgf\\clcbpat3\\clvertalt\\clbrdrt\\brdrs\\brdrw40\\brdrcf2\\clbrdrl\\brdrs\\brdrw40\\brdrcf2"
                       "\\cltxlrtb\\cellx933"
                       "\\clvertalt\\cltxlrtb\\cellx1686\\pard\\intbl")
        << "one page: 20 pixels at 14.5 twips; the tall cell opens a vertical merge with its fill and two sides; "
           "it stands in the grid's first column and is written like any other";
    EXPECT_EQ(rows[1], "\\trowd\\trrh-290\\trgaph15"
                       "\\clvmrg\\clbrdrt\\brdrs\\brdrw40\\brdrcf2\\clbrdrl\\brdrs\\brdrw40\\brdrcf2\\cltxlrtb\\cellx933"
                       "\\clvertalt\\cltxlrtb\\cellx1686\\pard\\intbl")
        << "the rows below continue the merge";
    EXPECT_TRUE(document.contains("\\pard\\intbl\r\n{\\fs19\\cell}\\ql{"))
        << "a continued cell holds a paragraph no larger than the row: 290 div 15";
    EXPECT_TRUE(document.contains("\\ql{\\f0\\fs20\\cf2\\sb29\\li15\\fi0\\expnd0\\expndtw0\\sl-218\\slmult0 " +
                                  encodedCell(QStringLiteral("Счётчик")) + "\\cell}"))
        << "font, colour, space before (gap 1 + spacing 2 - 1 = 2 pixels), indent of half the gap, exact line "
           "spacing of 10 points plus 2 pixels";
    // Each of the three rows is closed by its own "\row}".
    EXPECT_EQ(document.count("\\row}"), 3);

    // The title's braces must come out escaped as in a cell. The creation time is a day number
    // plus a fraction of a day: .5 is noon and 7/1440 of a day is seven minutes, giving
    // \hr12\min07.
    RtfDocumentOptions info;
    info.Title = QStringLiteral("Протокол {1}");
    info.Creator = QStringLiteral("Лаборатория");
    info.CreationTime = 46000.5 + 7.0 / 1440; // 9 December 2025, 12:07
    Pages titled;
    titled.memo(0, 0, 100, 20, QStringLiteral("a"));
    titled.endPage(0);
    EXPECT_TRUE(titled.rtf(info).contains("\r\n{\\info{\\title " + encodedCell(info.Title) + "}{\\author " +
                                          encodedCell(info.Creator) +
                                          "}{\\creatim\\yr2025\\mo12\\dy09\\hr12\\min07}}\r\n"));

    // The second page's text sits 30 pixels down. Each page still yields one row, and only the
    // heights differ: 20 * 15 = 300 before the last page's section, 20 * 14.5 = 290 within it.
    Pages two;
    two.memo(0, 0, 100, 20, QStringLiteral("a"));
    two.endPage(0);
    two.memo(0, 30, 100, 20, QStringLiteral("b"));
    two.endPage(1);
    const QList<QByteArray> twoRows = rowsOf(two.rtf());
    ASSERT_EQ(twoRows.size(), 2);
    EXPECT_TRUE(twoRows[0].startsWith("\\trowd\\trrh-300\\")) << "15 twips a pixel before the last page";
    EXPECT_TRUE(twoRows[1].startsWith("\\trowd\\trrh-290\\")) << "14.5 from the section of the last page on";

    RtfDocumentOptions autoSize;
    autoSize.AutoSize = true;
    Pages grows;
    grows.memo(0, 0, 100, 20, QStringLiteral("a"));
    grows.endPage(0);
    // A positive \trrh is a minimum height, so the row may grow with its text.
    EXPECT_TRUE(rowsOf(grows.rtf(autoSize)).value(0).startsWith("\\trowd\\trrh290\\")) << "a minimum height";
}

TEST(RtfDocument, FontsAreDeclaredWithTheCharacterSetsOfTheirTexts)
{
    struct Case {
        const char* font;
        int charset;
        QByteArray table;
        const char* why;
    };
    const Case cases[] = {
        {"Arial", RUSSIAN_CHARSET, "{\\fonttbl{\\f0\\fcharset204 Arial}}",
         "the paper's font is the texts' face: the texts' set is declared, not the paper's none"},
        {"Courier New", RUSSIAN_CHARSET, "{\\fonttbl{\\f0\\fcharset204 Courier New}{\\f1\\fcharset0 Arial}}",
         "a face only the paper uses still has its entry, after the texts' faces"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Pages page;
        // The gap between the two texts is a cell of the paper.
        for (TfrxMemoView* memo : {&page.memo(0, 0, 100, 20, QStringLiteral("Расход")),
                                   &page.memo(0, 40, 100, 20, QStringLiteral("Qmax"))}) {
            memo->Font().SetName(QString::fromLatin1(c.font));
            memo->Font().SetCharset(c.charset);
        }
        page.endPage(0);
        const QList<QByteArray> lines = linesOf(page.rtf());
        ASSERT_GT(lines.size(), 1);
        // The font table is the document's second line, right after the "{\rtf1\ansi" line.
        EXPECT_EQ(lines[1].toStdString(), c.table.toStdString());
    }
}

TEST(RtfDocument, PageBoundaryRowIsKeptWhenItHoldsContent)
{
    struct Case {
        double topOfSecondPage;
        int rows;
        const char* why;
    };
    const Case cases[] = {
        {30, 2, "a top margin: the gap before the second page's text is no row of the document"},
        {0, 2, "no top margin: the second page's first row is its text, and it stays"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Pages pages;
        pages.memo(0, 0, 100, 20, QStringLiteral("Первая"));
        pages.endPage(0);
        pages.memo(0, c.topOfSecondPage, 100, 20, QStringLiteral("Вторая"));
        pages.endPage(1);
        const QByteArray document = pages.rtf();
        EXPECT_EQ(rowsOf(document).size(), c.rows);
        // 794 * 15.02 = 11926 and 1123 * 15.02 = 16867. The texts of the two pages must fall on
        // either side of this break.
        const qsizetype section = document.indexOf("\\pard\\sect\r\n\\pgwsxn11926\\pghsxn16867\\marglsxn565");
        ASSERT_GT(section, 0) << "a section of the page's size, 794 x 1123 pixels at 15.02 twips";
        EXPECT_GT(document.indexOf(encodedCell(QStringLiteral("Вторая"))), section);
        EXPECT_LT(document.indexOf(encodedCell(QStringLiteral("Первая"))), section);
        // \pagebb forces the section's first row onto a new page, even where the table could
        // otherwise continue from the page before.
        EXPECT_TRUE(document.contains("\\pard\\intbl\\pagebb\r\n"))
            << "the section's first row starts a page also where the table would run on";
    }

    // A page without objects ends where the page before it ends; it still
    // gets its section, and the next page's text stays on the next page.
    Pages empty;
    empty.memo(0, 0, 100, 20, QStringLiteral("Первая"));
    empty.endPage(0);
    // Nothing was made since the last endPage, so this call appends page 1 with no objects.
    empty.endPage(1);
    empty.memo(0, 0, 100, 20, QStringLiteral("Третья"));
    empty.endPage(2);
    const QByteArray withEmpty = empty.rtf();
    // Three pages give two section breaks, one before each page after the first.
    EXPECT_EQ(withEmpty.count("\\pard\\sect\r\n"), 2);
    EXPECT_GT(withEmpty.indexOf(encodedCell(QStringLiteral("Третья"))), withEmpty.lastIndexOf("\\pard\\sect"));

    // Without page breaks every row follows in one section.
    Pages flowing;
    flowing.memo(0, 0, 100, 20, QStringLiteral("a"));
    flowing.endPage(0);
    flowing.memo(0, 30, 100, 20, QStringLiteral("b"));
    flowing.endPage(1);
    RtfDocumentOptions noBreaks;
    noBreaks.ExportPageBreaks = false;
    // ExportPageBreaks off: no \sect at all, and the space between the two pages' texts becomes a
    // row of its own.
    const QByteArray document = flowing.rtf(noBreaks);
    EXPECT_FALSE(document.contains("\\sect"));
    EXPECT_EQ(rowsOf(document).size(), 3) << "the gap between the pages is a row of paper";
}

TEST(RtfDocument, TablesBreakBetweenEntriesOnly)
{
    Pages pages;
    // Forty distinct font names and forty grey levels (0x010101 * i, black at i = 0) make both the
    // font table and the colour table long enough to need several lines.
    for (int i = 0; i < 40; ++i) {
        TfrxMemoView& memo = pages.memo(0, i * 20, 100, 20, QString::number(i));
        memo.Font().SetName(QStringLiteral("Font number %1 of the test").arg(i));
        memo.Font().SetColor(TColor(0x010101 * i));
    }
    pages.endPage(0);
    const QList<QByteArray> lines = linesOf(pages.rtf());
    for (const char* opening : {"{\\fonttbl", "{\\colortbl;"}) {
        SCOPED_TRACE(opening);
        qsizetype first = -1;
        // first stays -1 until a line begins with the table's opening. The loop stops at the first
        // such line.
        for (qsizetype i = 0; i < lines.size() && first < 0; ++i)
            first = lines[i].startsWith(opening) ? i : -1;
        ASSERT_GE(first, 0);
        // The table's lines: entries only, each line at most 254 characters.
        const QRegularExpression entries(QString::fromLatin1(opening).startsWith(QLatin1String("{\\font"))
                                             ? QStringLiteral("^(\\{\\\\fonttbl)?(\\{\\\\f\\d+\\\\fcharset\\d+ [^{}]+\\})+\\}?$")
                                             : QStringLiteral("^(\\{\\\\colortbl;)?(\\\\red\\d+\\\\green\\d+\\\\blue\\d+;)+\\}?$"));
        int count = 0;
        for (qsizetype i = first;; ++i) {
            ASSERT_LT(i, lines.size());
            const QString line = QString::fromLatin1(lines[i]);
            EXPECT_LE(line.size(), 254 + 1) << "the closing brace is the only thing beyond";
            EXPECT_TRUE(entries.match(line).hasMatch()) << line.toStdString();
            ++count;
            // A table's last line ends with its entry's closing and the table's brace ("}}" for
            // fonts, ";}" for colours). Middle lines end after a single entry.
            if (line.endsWith(QLatin1String("}}")) || line.endsWith(QLatin1String(";}")))
                break;
        }
        EXPECT_GT(count, 2) << "forty entries take several lines";
    }
}

namespace {

struct RtfFixture : ExportFixture {
    // The export filter under test. Its settings are changed between exports in the tests below.
    TfrxRTFExport filter{nullptr, true};

    RtfFixture()
    {
        filter.ShowDialog = false;
        filter.ShowProgress = false;
    }

    // Exports into an in-memory buffer. OutputStream is cleared afterwards because the buffer is
    // local and is gone once this returns. On failure, the report's errors are shown one per line.
    QByteArray exported()
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        filter.OutputStream = &buffer;
        EXPECT_TRUE(report.Export(&filter)) << report.Errors.Items().join(u'\n').toStdString();
        filter.OutputStream = nullptr;
        return bytes;
    }
};

} // namespace

TEST(RtfExport, HeadersAndFootersByMode)
{
    const QByteArray header = encodedCell(QStringLiteral("Протокол"));
    const QByteArray footer = encodedCell(QStringLiteral("Страница 3"));
    struct Case {
        TfrxHeaderFooterMode mode;
        int headersInBody;
        bool documentHeader;
        const char* why;
    };
    const Case cases[] = {
        {hfText, 3, false, "headers and footers are table rows of every page"},
        {hfPrint, 0, true, "once in the document's header and footer, none in the table"},
        {hfNone, 0, false, "left out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        RtfFixture f;
        // Three pages, each with the header "Протокол", a row "Строка n" and the footer "Страница
        // n".
        f.addPages(3);
        f.report.ReportOptions().Name = QStringLiteral("Поверка");
        f.filter.HeaderFooterMode = c.mode;
        const QByteArray document = f.exported();
        ASSERT_TRUE(document.startsWith("{\\rtf1\\ansi\r\n{\\fonttbl{\\f0\\fcharset"));
        ASSERT_TRUE(document.endsWith("}\r\n"));
        EXPECT_TRUE(document.contains("\\cltxlrtb\\cellx4662\\"))
            << "the texts end 10 + 300 pixels into the printable area: cells count from the left margin, "
               "round((347.8 - 38) * 15.05), also where the grid's first column starts at the texts";
        EXPECT_TRUE(document.contains("\r\n{\\info{\\title " + encodedCell(QStringLiteral("Поверка")) +
                                      "}{\\author Reduduz Report}{\\creatim\\yr"))
            << "the report's name and the filter's creator";
        // The second export runs with a fixed seconds count, which must yield exactly the \creatim
        // fields below. The variable is unset again so that later cases read the clock.
        qputenv("SOURCE_DATE_EPOCH", "1700000000");
        EXPECT_TRUE(f.exported().contains("{\\creatim\\yr2023\\mo11\\dy14\\hr22\\min13}"))
            << "a build's fixed time, in UTC";
        qunsetenv("SOURCE_DATE_EPOCH");
        const qsizetype footerAt = document.indexOf("{\\footer ");
        // The body starts at the first row after the footer group's closing "\r\n}\r\n". Without a
        // footer group it starts at the first row of the document, so header text inside {\header}
        // is not counted as body.
        const qsizetype bodyStart = document.indexOf("\\trowd", footerAt < 0 ? 0 : document.indexOf("\r\n}\r\n", footerAt));
        const QByteArray body = document.mid(bodyStart);
        EXPECT_EQ(body.count(header), c.headersInBody);
        EXPECT_EQ(document.contains("{\\header "), c.documentHeader);
        // The filter sets this flag itself during export, true only in hfPrint mode.
        EXPECT_EQ(f.filter.SuppressPageHeadersFooters, c.mode == hfPrint) << "the document's header implies one of them";
        if (c.documentHeader) {
            // The header group comes before the footer group. The header text is counted between
            // the two, and the footer text between the footer group and the body.
            const qsizetype h = document.indexOf("{\\header \r\n"), fo = document.indexOf("}\r\n{\\footer \r\n");
            ASSERT_TRUE(h > 0 && fo > h);
            EXPECT_EQ(document.mid(h, fo - h).count(header), 1);
            EXPECT_EQ(document.mid(fo, bodyStart - fo).count(footer), 1);
            // Three pages, yet the page-number text appears once: only in the document's footer.
            EXPECT_EQ(document.count(encodedCell(QStringLiteral("Страница"))), 1);
        }
    }
}

TEST(RtfExport, PicturesLinesAndShapesGoTogether)
{
    RtfFixture f;
    // The line and the ellipse are made before addPages, so they appear on the exported page with
    // the band's text.
    auto* line = new TfrxLineView(f.data);
    line->SetBounds(10, 30, 200, 0);
    auto* ellipse = new TfrxShapeView(f.data);
    ellipse->Shape = skEllipse;
    ellipse->Color = clBlue;
    ellipse->SetBounds(400, 0, 40, 30);
    f.addPages(1);

    const QByteArray with = f.exported();
    // 40 * 25.3 = 1012 and 30 * 25.3 = 759.
    EXPECT_EQ(with.count("{\\pict\\picw1012\\pich759\\picscalex98"), 1) << "the ellipse, 40 x 30 pixels at 25.3";
    EXPECT_TRUE(with.contains("\\pngblip\r\n89504E47")) << "PNG by default";
    EXPECT_TRUE(with.contains("\\clbrdrt\\brdrs\\brdrw20")) << "the line as the top side of its cell";

    // Turning pictures off also drops the line's cell border, while the text cells stay.
    f.filter.ExportPictures = false;
    const QByteArray without = f.exported();
    EXPECT_FALSE(without.contains("\\pict"));
    EXPECT_FALSE(without.contains("\\clbrdr")) << "the line is left out with the pictures";
    EXPECT_TRUE(without.contains(encodedCell(QStringLiteral("Строка 1"))));

    f.filter.ExportPictures = true;
    struct Case {
        TfrxPictureType type;
        QByteArray start;
        const char* why;
    };
    // "010009000003" is the metafile header checked in BitmapInAMetafile as hex: words 1, 9 and
    // 0x0300, stored little-endian. The PNG and JPEG cases check those formats' file signatures.
    const Case cases[] = {
        {gpBMP, "{\\pict\\wmetafile8\\picw1012\\pich759\\picbmp\\picbpp4\r\n010009000003", "a bitmap in a metafile"},
        {gpJPG, "\\jpegblip\r\nFFD8FF", "JPEG"},
        {gpGIF, "\\pngblip\r\n89504E47", "the format has no GIF pictures: PNG"},
        {gpEMF, "\\pngblip\r\n89504E47", "nor metafiles of our own: PNG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        f.filter.PictureType = c.type;
        EXPECT_TRUE(f.exported().contains(c.start));
    }
}

// The office suite opens the documents: three pages of A4 with their texts
// in order, the first row of each page at the page's very top, and the
// pictures of both kinds.
TEST(RtfExport, OfficeSuiteReadsTheDocuments)
{
    if (!office::Available())
        GTEST_SKIP() << "the office suite is not installed (scripts/setup.sh test installs it)";
    QTemporaryDir dir;

    RtfFixture pages;
    // Top margin and header at 0 put each page's first row at the page's top edge, which the PDF
    // text order below checks.
    pages.page->TopMargin = 0;
    pages.header->SetTop(0);
    pages.headerMemo->SetTop(0);
    pages.addPages(3);
    pages.filter.FileName = dir.filePath(QStringLiteral("pages.rtf"));
    ASSERT_TRUE(pages.report.Export(&pages.filter));

    RtfFixture pictures;
    auto* ellipse = new TfrxShapeView(pictures.data);
    ellipse->Shape = skEllipse;
    ellipse->Color = clBlue;
    ellipse->SetBounds(400, 0, 40, 30);
    pictures.addPages(1);
    // The same fixture is exported twice, once as a metafile bitmap and once as PNG, each into its
    // own file.
    pictures.filter.PictureType = gpBMP;
    pictures.filter.FileName = dir.filePath(QStringLiteral("bitmap.rtf"));
    ASSERT_TRUE(pictures.report.Export(&pictures.filter));
    pictures.filter.PictureType = gpPNG;
    pictures.filter.FileName = dir.filePath(QStringLiteral("png.rtf"));
    ASSERT_TRUE(pictures.report.Export(&pictures.filter));

    // The conversion to PDF must produce a file. pdfinfo then reports the page count and size.
    const office::Conversion pdf = office::Convert(pages.filter.FileName, QStringLiteral("pdf"), dir.path());
    ASSERT_FALSE(pdf.output.isEmpty()) << pdf.log.toStdString();
    const QString info = run(QStringLiteral("pdfinfo"), {pdf.output});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << info.toStdString();
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
    ASSERT_TRUE(size.hasMatch()) << info.toStdString();
    EXPECT_NEAR(size.captured(1).toDouble(), 595.28, 2) << "A4";
    EXPECT_NEAR(size.captured(2).toDouble(), 841.89, 2);
    // simplified() folds all line and page breaks into single spaces, so only the order of the
    // words is compared.
    const QString text = run(QStringLiteral("pdftotext"), {pdf.output, QStringLiteral("-")}).simplified();
    EXPECT_EQ(text, QStringLiteral("Протокол Строка 1 Страница 1 Протокол Строка 2 Страница 2 Протокол Строка 3 Страница 3"))
        << "every page starts with its header, which stands at the page's top edge";

    for (const char* name : {"bitmap", "png"}) {
        SCOPED_TRACE(name);
        const office::Conversion odt =
            office::Convert(dir.filePath(QString::fromLatin1(name) + QStringLiteral(".rtf")), QStringLiteral("odt"), dir.path());
        ASSERT_FALSE(odt.output.isEmpty()) << odt.log.toStdString();
        // In the ODT's content, exactly one frame is expected: the ellipse.
        const QString content = QString::fromUtf8(office::ZipMember(odt.output, QStringLiteral("content.xml")));
        EXPECT_EQ(content.count(QStringLiteral("<draw:frame")), 1);
        EXPECT_TRUE(content.contains(QStringLiteral("Строка 1")));
        const QRegularExpressionMatch frame =
            QRegularExpression(QStringLiteral("<draw:frame[^>]*svg:width=\"([\\d.]+)in\"[^>]*svg:height=\"([\\d.]+)in\""))
                .match(content);
        ASSERT_TRUE(frame.hasMatch()) << "no picture frame measured in inches";
        // 40 x 30 pixels are 0.42 x 0.31 inch; the picture groups ask for a
        // little less (25.3 hundredths of a millimetre a pixel, 98 per cent).
        EXPECT_NEAR(frame.captured(1).toDouble(), 0.41, 0.03);
        EXPECT_NEAR(frame.captured(2).toDouble(), 0.31, 0.03);
    }
}

TEST(RtfExport, TextUnderAClearObjectShowsThroughIt)
{
    struct Case {
        TColor coverFill;
        bool shows;
        const char* why;
    };
    const Case cases[] = {
        {clNone, true, "on paper the text shows through the cover: it follows the cover's text in the cover's cell"},
        {clYellow, false, "a filled cover hides it on paper too"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        RtfFixture f;
        auto* cover = new TfrxMemoView(f.data);
        cover->SetBounds(0, 0, 400, 40);
        cover->Color = c.coverFill;
        cover->SetText(QStringLiteral("Расход"));
        f.addPages(1);
        const QByteArray document = f.exported();
        // A clear cover takes the text beneath it into its own cell, after its own text. The CRLF
        // between the two becomes \line, as in encodedCell.
        EXPECT_EQ(document.contains(encodedCell(QStringLiteral("Расход\r\nСтрока 1"))), c.shows);
        // Under a filled cover the text is not written at all. Under a clear one it is written
        // only inside the cover's cell.
        EXPECT_EQ(document.count(encodedCell(QStringLiteral("Строка 1"))), c.shows ? 1 : 0) << "once at most";
    }
}
