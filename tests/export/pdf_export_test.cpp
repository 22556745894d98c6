// PDF files as the real readers see them: structure (qpdf), version and
// pages (pdfinfo), fonts (pdffonts), text and its positions (pdftotext),
// the rendered page against the preview's drawing (pdftoppm), protection;
// and the exact content-stream text where readers depend on it.
#include "export_fixture.h"

#include "core/rounding.h"
#include "engine/engine_services.h"
#include "export/pdf/pdf_export.h"
#include "platform/painter_canvas.h"
#include "report/custom_outline.h"
#include "report/line_view.h"
#include "report/picture_view.h"
#include "report/shape_view.h"
#include "support/ink_comparison.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A code of -1 and no output stand for a program that did not finish in time or did not start, so
// a check of code == 0 fails for it.
struct ProgramRun {
    int code = -1;
    QString out;
};

ProgramRun run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return {};
    // Standard output and error in one text, so warnings are found on either stream.
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())};
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct PdfTest : ::testing::Test {
    ExportFixture f;
    QTemporaryDir dir;
    TfrxPDFExport pdf{nullptr, true};

    void SetUp() override
    {
        pdf.ShowDialog = false;
        pdf.ShowProgress = false;
        pdf.FileName = dir.filePath(QStringLiteral("out.pdf"));
    }
    // Adds the pages to the fixture and exports them; with 0 only pages already added are
    // exported. The report's errors are printed if the export fails, and the target file's name is
    // returned.
    QString exportPages(int pages = 1)
    {
        f.addPages(pages);
        EXPECT_TRUE(f.report.Export(&pdf)) << f.report.Errors.Items().join(QLatin1Char('\n')).toStdString();
        return pdf.FileName;
    }
};

} // namespace

TEST_F(PdfTest, ReadersAcceptTheFileAndFindItsTextAndFonts)
{
    // The data text bold and the other texts plain give two fonts, the two rows expected below.
    f.dataMemo->Font().SetStyle(fsBold);
    const QString file = exportPages(2);

    const ProgramRun check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), file});
    EXPECT_EQ(check.code, 0) << check.out.toStdString();
    EXPECT_FALSE(check.out.contains(QStringLiteral("WARNING"))) << check.out.toStdString();

    const ProgramRun info = run(QStringLiteral("pdfinfo"), {file});
    EXPECT_TRUE(info.out.contains(QRegularExpression(QStringLiteral("PDF version:\\s+1.5")))) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains(QRegularExpression(QStringLiteral("Pages:\\s+2"))));

    // "Arial" is another family on this system: its file goes into the document.
    const ProgramRun fonts = run(QStringLiteral("pdffonts"), {file});
    // The first two lines of the listing are its column headings; only rows of CID TrueType fonts
    // are kept.
    const QStringList rows = fonts.out.split(QLatin1Char('\n')).mid(2).filter(QStringLiteral("CID TrueType"));
    EXPECT_EQ(rows.size(), 2) << fonts.out.toStdString();
    for (const QString& row : rows) {
        EXPECT_TRUE(row.contains(QStringLiteral("Identity-H")));
        // The three columns after the encoding: embedded, subset and with a character map.
        EXPECT_TRUE(row.contains(QRegularExpression(QStringLiteral("Identity-H\\s+yes\\s+yes\\s+yes"))))
            << "embedded, subset, with a character map: " << row.toStdString();
        EXPECT_FALSE(row.contains(QStringLiteral("Arial"))) << "the file must not claim a face it does not carry";
    }

    const ProgramRun text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    for (const char* expected : {"Протокол", "Строка 1", "Строка 2", "Страница 2"})
        EXPECT_TRUE(text.out.contains(QString::fromUtf8(expected))) << expected << "\n" << text.out.toStdString();
}

// A face with CFF outlines goes in as a CIDFontType0 font with its CFF
// program; declared as TrueType, readers find the file does not match.
TEST_F(PdfTest, FacesWithCffOutlinesAreEmbeddedAsCffPrograms)
{
    // A family whose face has CFF outlines; the fonts are embedded explicitly.
    f.dataMemo->Font().SetName(QStringLiteral("Nimbus Sans"));
    pdf.EmbeddedFonts = true;
    const QString file = exportPages(1);

    const ProgramRun fonts = run(QStringLiteral("pdffonts"), {file});
    // The name follows a subset tag ending in "+"; "CID Type 0C" is how the lister names a CID
    // font with a CFF program.
    EXPECT_TRUE(fonts.out.contains(
        QRegularExpression(QStringLiteral(R"(\+Nimbus Sans\s+CID Type 0C\s+Identity-H\s+yes\s+yes\s+yes)"))))
        << fonts.out.toStdString();
    const ProgramRun check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), file});
    EXPECT_EQ(check.code, 0) << check.out.toStdString();
    // Rendering at a low resolution makes the reader load the embedded program; a mismatch between
    // declared type and program shows up in its messages.
    const ProgramRun drawn = run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("30"), file,
                                                             dir.filePath(QStringLiteral("page"))});
    EXPECT_EQ(drawn.code, 0);
    EXPECT_FALSE(drawn.out.contains(QStringLiteral("Mismatch"))) << drawn.out.toStdString();
    const ProgramRun text = run(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    EXPECT_TRUE(text.out.contains(QStringLiteral("Строка 1"))) << text.out.toStdString();
}

TEST_F(PdfTest, WordsLandInsideTheirTextObjects)
{
    // A right-aligned text in a box 200 wide, so where the word lands shows the alignment.
    f.dataMemo->SetBounds(40, 5, 200, 20);
    f.dataMemo->HAlign = haRight;
    const QString file = exportPages(1);
    const ProgramRun bbox = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    const QRegularExpression word(
        QStringLiteral("xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">Строка<"));
    const QRegularExpressionMatch m = word.match(bbox.out);
    ASSERT_TRUE(m.hasMatch()) << bbox.out.toStdString();
    // The text object in points: page margin 10 mm, band at 60, object at (40, 5), 200 × 20.
    const double left = (10 * 3.77953 + 40) * 0.75, top = (10 * 3.77953 + 65) * 0.75;
    // Pixels times 0.75 give points (72 per 96), so the box is 150 × 15 points.
    const double right = left + 200 * 0.75, bottom = top + 20 * 0.75;
    // The word's box must sit inside the text object's box, with one point of slack on the right,
    // top and bottom.
    EXPECT_GE(m.captured(1).toDouble(), left);
    EXPECT_LE(m.captured(3).toDouble(), right + 1);
    EXPECT_GE(m.captured(2).toDouble(), top - 1);
    EXPECT_LE(m.captured(4).toDouble(), bottom + 1);
    // Right-aligned: the word ends near the right edge, not at the left.
    EXPECT_GT(m.captured(1).toDouble(), left + 100);
}

TEST_F(PdfTest, RenderedPageMatchesThePreviewDrawing)
{
    f.headerMemo->Font().SetSize(16);
    f.headerMemo->Frame().Typ = ftLeft | ftRight | ftTop | ftBottom;
    f.dataMemo->SetText(QStringLiteral("Расход 0,2 Qmax — Коррекция, %"));
    auto* line = new TfrxLineView(f.data);
    line->SetBounds(10, 30, 400, 0);
    auto* shape = new TfrxShapeView(f.data);
    shape->SetBounds(450, 2, 100, 30);
    // Turned, underlined and struck-out text lands where the preview puts it too.
    struct Turned {
        int rotation;
        TFontStyles style;
        double left;
    };
    // Three turned texts spread along the footer; turned by 180 the text runs across, so it gets a
    // box 120 × 20 instead of 40 × 40.
    for (const Turned& t : {Turned{90, fsUnderline, 570}, Turned{45, fsBold, 600}, Turned{180, fsStrikeOut, 420}}) {
        auto* memo = new TfrxMemoView(f.footer);
        memo->SetBounds(t.left, 0, t.rotation == 180 ? 120 : 40, t.rotation == 180 ? 20 : 40);
        memo->SetRotation(t.rotation);
        memo->Font().SetStyle(t.style);
        memo->SetText(QStringLiteral("Поворот"));
    }
    // After the page is changed the store is cleared, set up again and given the page once more,
    // so the exported pages are drawn from the changed page.
    f.store().Clear();
    f.store().Initialize();
    f.store().AddSourcePage(f.page);
    const QString file = exportPages(1);

    const QString prefix = dir.filePath(QStringLiteral("page"));
    // Rendered at 96 dpi, as the preview below is drawn, so the two compare pixel by pixel;
    // -singlefile names the image prefix.png with no page number.
    ASSERT_EQ(run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                                               QStringLiteral("-singlefile"), file, prefix})
                  .code,
              0);
    const QImage rendered = QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(rendered.isNull());

    // The preview is drawn on a white image the size of the first page.
    const QSizeF size = f.store().PageSize(0);
    QImage preview(int(size.width()), int(size.height()), QImage::Format_RGB32);
    preview.fill(Qt::white);
    {
        QPainter painter(&preview);
        PainterCanvas canvas(painter, 96, 96);
        f.store().DrawPage(0, canvas, 1, 1, 0, 0);
    }
    const QImage drawn = preview.convertToFormat(QImage::Format_Grayscale8);
    // The two sizes may differ by a pixel from rounding the page size.
    ASSERT_LE(std::abs(rendered.width() - drawn.width()), 1);
    ASSERT_LE(std::abs(rendered.height() - drawn.height()), 1);

    // Ink of one image must have ink of the other within a pixel.
    int inkPdf = 0, inkPreview = 0;
    const int missingInPreview = InkMissingFrom(rendered, drawn, inkPdf);
    const int missingInPdf = InkMissingFrom(drawn, rendered, inkPreview);
    // Over 500 ink pixels in the rendered file show the page is not blank.
    ASSERT_GT(inkPdf, 500);
    // Fewer than one in fifty ink pixels may lack a match in the other image: with 10000 ink
    // pixels, under 200.
    EXPECT_LT(missingInPreview, inkPdf / 50) << "of " << inkPdf;
    EXPECT_LT(missingInPdf, inkPreview / 50) << "of " << inkPreview;
}

TEST_F(PdfTest, PinnedSourceDateGivesTheSameBytes)
{
    // With the date pinned, two exports of the same pages must give identical bytes.
    qputenv("SOURCE_DATE_EPOCH", "1700000000");
    // Several pages: each page's content is deflated while the next is drawn.
    const QString first = exportPages(6);
    const QByteArray a = readFile(first);
    pdf.FileName = dir.filePath(QStringLiteral("again.pdf"));
    ASSERT_TRUE(f.report.Export(&pdf));
    const QByteArray b = readFile(pdf.FileName);
    qunsetenv("SOURCE_DATE_EPOCH");
    EXPECT_EQ(a, b);
    // The creation date is written from the pinned value.
    EXPECT_TRUE(a.contains("/CreationDate (D:20231114221320Z)"));
}

TEST_F(PdfTest, ContentStreamNumbersAndColours)
{
    // Uncompressed streams, so the content-stream text can be searched in the file.
    pdf.Compressed = false;
    // Red is the low byte: red 13, green 128, blue 255. The page colour rounds c × 100 / 256: 13
    // gives 5.08, so 0.05; 128 gives 50, so 0.50; 255 gives 99.6, so 100, written bare as 1.
    f.page->Color = TColor(13 | 128 << 8 | 255 << 16);
    f.headerMemo->Color = clWhite;
    f.store().Clear();
    f.store().Initialize();
    f.store().AddSourcePage(f.page);
    const QByteArray bytes = readFile(exportPages(1));
    EXPECT_TRUE(bytes.contains("0.05 0.50 1 rg\r\n")) << "the page colour keeps its own rounding";
    EXPECT_TRUE(bytes.contains("1 1 1 rg\r\n"));
    // Two decimals with a point: the header text box's clip in points.
    const double x = (10 * 3.77953 + 10 - 1) * 0.75 + 10 * 0.05;
    // Formatted with two decimals the way the content stream writes numbers, right after the q
    // that opens the clip.
    char expected[64];
    std::snprintf(expected, sizeof expected, "q\r\n%.2f ", x);
    EXPECT_TRUE(bytes.contains(expected)) << expected;
    // No digit is followed by a comma and another digit: numbers never take a decimal comma.
    EXPECT_FALSE(QString::fromLatin1(bytes).contains(QRegularExpression(QStringLiteral("\\d,\\d"))));
}

TEST_F(PdfTest, LigaturesCopyAsAllTheirCharacters)
{
    // DejaVu Sans joins "ffi" and "fl" into single glyphs.
    auto* memo = new TfrxMemoView(f.data);
    // A separate text in a family that joins letters into single glyphs.
    memo->SetName(QStringLiteral("Ligatures"));
    memo->SetBounds(320, 5, 300, 20);
    memo->Font().SetName(QStringLiteral("DejaVu Sans"));
    memo->SetText(QStringLiteral("office fluff"));
    f.store().Clear();
    f.store().Initialize();
    f.store().AddSourcePage(f.page);
    pdf.Compressed = false;
    const QString file = exportPages(1);
    const ProgramRun text = run(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    EXPECT_TRUE(text.out.contains(QStringLiteral("office fluff"))) << text.out.toStdString();
    const QByteArray bytes = readFile(file);
    // The character map gives one glyph the three UTF-16 codes of f, f and i, so copying it yields
    // all three letters.
    EXPECT_TRUE(bytes.contains("> <006600660069>\r\n")) << "one glyph stands for f, f and i";
}

TEST_F(PdfTest, RightToLeftTextKeepsItsShapedAdvances)
{
    // In a right-to-left paragraph the glyphs keep their shaped advances: a
    // reader moves on by each glyph's width, so where kerning narrows it
    // (DejaVu Sans sets "A" 620 before "V" and 606 before "T", against its
    // width of 684 thousandths of an em) the difference is written.
    auto* memo = new TfrxMemoView(f.data);
    memo->SetName(QStringLiteral("RightToLeft"));
    memo->SetBounds(320, 5, 300, 20);
    memo->Font().SetName(QStringLiteral("DejaVu Sans"));
    // Right-to-left reading, with Hebrew letters followed by Latin ones.
    memo->RTLReading = true;
    memo->SetText(QString::fromUtf16(u"\u05E9\u05DC\u05D5\u05DD AVAT"));
    f.store().Clear();
    f.store().Initialize();
    f.store().AddSourcePage(f.page);
    pdf.Compressed = false;
    const QString file = exportPages(1);
    const QByteArray bytes = readFile(file);
    // The kerning differences in thousandths of an em: 684 − 620 = 64 after each A before V, 684 −
    // 606 = 78 after the A before T.
    EXPECT_TRUE(bytes.contains("0024> 64.00 <0039> 64.00 <0024> 78.00 <0037")) << "A, V, A kerned; T at its width";
    const ProgramRun text = run(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    EXPECT_TRUE(text.out.contains(QStringLiteral("AVAT"))) << text.out.toStdString();
}

TEST_F(PdfTest, IdenticalPicturesShareOneObjectPerPage)
{
    // A picture loaded from a PNG file, and a twin at another place given the same picture by
    // Assign.
    auto* picture = new TfrxPictureView(f.data);
    picture->SetName(QStringLiteral("Picture1"));
    picture->SetBounds(350, 0, 30, 30);
    QFile png(QStringLiteral(VANTOR_TEST_DATA "/pictures/green.png"));
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    QBuffer buffer;
    buffer.setData(png.readAll());
    buffer.open(QIODevice::ReadOnly);
    picture->LoadPictureFromStream(buffer, true);
    auto* twin = new TfrxPictureView(f.data);
    twin->SetName(QStringLiteral("Picture2"));
    twin->SetBounds(400, 0, 30, 30);
    twin->Picture().Assign(picture->Picture());
    f.store().Clear();
    f.store().Initialize();
    f.store().AddSourcePage(f.page);
    const QByteArray bytes = readFile(exportPages(2));
    // Two pages, each with both pictures: one image object per page, two in the file.
    EXPECT_EQ(bytes.count("/Subtype /Image"), 2) << "one per page, shared by the two pictures of a page";
    EXPECT_EQ(run(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf.FileName}).code, 0);
}

TEST_F(PdfTest, OutlineWithoutItemsWritesOnlyThePageMode)
{
    // An outline is asked for, but the store has no items.
    pdf.Outline = true;
    const QByteArray bytes = readFile(exportPages(1));
    EXPECT_TRUE(bytes.contains("/PageMode /UseOutlines"));
    EXPECT_FALSE(bytes.contains("/Outlines "));
}

TEST_F(PdfTest, OutlineAndLinksPointAtExportedPages)
{
    // A link to page 3, which the page range below leaves out.
    f.dataMemo->URL = QStringLiteral("@3");
    f.footerMemo->URL = QStringLiteral("https://example.org/a(b)");
    f.store().Clear();
    f.store().Initialize();
    f.store().AddSourcePage(f.page);
    f.addPages(3);
    TfrxCustomOutline& outline = f.store().Outline();
    // Two top-level items, on the first and on the third page; CurPage picks the page an item
    // points to.
    for (const auto& [page, text] : {std::pair{0, "Первая"}, std::pair{2, "Третья"}}) {
        outline.LevelRoot();
        f.store().CurPage = page;
        outline.AddItem(QString::fromUtf8(text), 10);
    }

    pdf.Outline = true;
    pdf.Compressed = false;
    // Only pages 1 and 2 are exported.
    pdf.PageRange = QStringLiteral("1-2");
    ASSERT_TRUE(f.report.Export(&pdf));
    const QByteArray bytes = readFile(pdf.FileName);
    EXPECT_EQ(run(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf.FileName}).code, 0);
    // The item on page 3 is dropped with its page; the links to page 3 lead nowhere.
    EXPECT_EQ(bytes.count("/Title <FEFF"), 2) << "the document title and one outline item";
    EXPECT_EQ(bytes.count("/URI (https://example.org/a(b))"), 2);
    EXPECT_EQ(bytes.count("/Dest ["), 1);
}

TEST_F(PdfTest, ProtectedFileOpensWithItsPasswordsAndReportsTheRights)
{
    pdf.UserPassword = "user";
    pdf.OwnerPassword = "owner";
    // Printing and copying allowed, everything else not.
    pdf.ProtectionFlags = ePrint | eCopy;
    pdf.Title = QStringLiteral("Протокол");
    const QString file = exportPages(1);

    EXPECT_EQ(run(QStringLiteral("qpdf"), {QStringLiteral("--password=user"), QStringLiteral("--check"), file}).code,
              0);
    EXPECT_NE(run(QStringLiteral("qpdf"), {QStringLiteral("--password=wrong"), QStringLiteral("--check"), file}).code,
              0);
    const ProgramRun text =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-upw"), QStringLiteral("user"), file, QStringLiteral("-")});
    EXPECT_TRUE(text.out.contains(QStringLiteral("Строка 1"))) << text.out.toStdString();
    const ProgramRun info =
        run(QStringLiteral("pdfinfo"), {QStringLiteral("-upw"), QStringLiteral("user"), file});
    EXPECT_TRUE(info.out.contains(QStringLiteral("Протокол"))) << "the title decrypts: " << info.out.toStdString();

    const ProgramRun rights = run(QStringLiteral("qpdf"), {QStringLiteral("--show-encryption"), QStringLiteral("--password=user"), file});
    // The security handler's revision and its permission value, as qpdf reports them.
    EXPECT_TRUE(rights.out.contains(QStringLiteral("R = 3"))) << rights.out.toStdString();
    EXPECT_TRUE(rights.out.contains(QStringLiteral("P = -44")));
    EXPECT_TRUE(rights.out.contains(QStringLiteral("extract for any purpose: allowed")));
    EXPECT_TRUE(rights.out.contains(QStringLiteral("modify anything: not allowed")));
    EXPECT_TRUE(rights.out.contains(QStringLiteral("print high resolution: allowed")));
    // Protection embeds the fonts even when not asked to.
    EXPECT_FALSE(run(QStringLiteral("pdffonts"), {QStringLiteral("-upw"), QStringLiteral("user"), file})
                     .out.contains(QStringLiteral(" no ")));

    // Decrypted, every string reads as written, the fonts' character
    // collection too (its registry is also named in the character map).
    const QString decrypted = dir.filePath(QStringLiteral("decrypted.pdf"));
    // Decrypted into a file with no compressed objects and no object streams, so strings and
    // dictionaries can be counted as bytes.
    ASSERT_EQ(run(QStringLiteral("qpdf"), {QStringLiteral("--password=user"), QStringLiteral("--qdf"),
                                           QStringLiteral("--object-streams=disable"), file, decrypted})
                  .code,
              0);
    const QByteArray plain = readFile(decrypted);
    // One character collection for the font, and its registry named twice, in the font and in the
    // character map.
    EXPECT_EQ(plain.count("/Ordering (Identity)"), 1);
    EXPECT_EQ(plain.count("/Registry (Adobe)"), 2);
}

TEST_F(PdfTest, UnwritableTargetFailsWithAMessage)
{
    // The folder does not exist, so the file cannot be created; the error must name the file.
    pdf.FileName = dir.filePath(QStringLiteral("missing/folder/out.pdf"));
    f.addPages(1);
    EXPECT_FALSE(f.report.Export(&pdf));
    ASSERT_FALSE(f.report.Errors.IsEmpty());
    EXPECT_TRUE(f.report.Errors.Items().join(QString()).contains(QStringLiteral("out.pdf")));
}

TEST_F(PdfTest, RangeThatSelectsNoPageWritesNoFile)
{
    // Readers refuse a document without pages: an empty selection leaves
    // the target as it was instead of replacing it with such a file.
    QFile old(pdf.FileName);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // A range from 3 back to 1 selects no page at all.
    pdf.PageRange = QStringLiteral("3-1");
    exportPages(2);
    EXPECT_EQ(readFile(pdf.FileName), "old");
    // Nothing is listed as written either.
    EXPECT_TRUE(pdf.OutputFiles.isEmpty());
}

TEST_F(PdfTest, StreamTargetGetsTheWholeDocumentAndStaysOpen)
{
    // Opened before the export; with no file name the export writes to this stream.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    pdf.FileName.clear();
    pdf.OutputStream = &buffer;
    f.addPages(1);
    ASSERT_TRUE(f.report.Export(&pdf));
    EXPECT_TRUE(buffer.isOpen());
    EXPECT_TRUE(buffer.data().startsWith("%PDF-1.5\r\n"));
    EXPECT_TRUE(buffer.data().endsWith("%%EOF\r\n"));
    // The cross-reference offsets count from the start of what was written.
    const QByteArray& data = buffer.data();
    // 11 is the length of "startxref\r\n"; the next line holds the offset of the cross-reference
    // table, and the four bytes there must read "xref".
    const qsizetype at = data.lastIndexOf("startxref\r\n") + 11;
    EXPECT_EQ(data.mid(data.mid(at).split('\r').front().toLongLong(), 4), "xref");
    EXPECT_TRUE(pdf.OutputFiles.isEmpty());
}

TEST_F(PdfTest, FramesAndRepeatedLooksAreWrittenOnce)
{
    // The content stream of one page with three text objects in one font;
    // only the data text is framed, as each row says.
    struct FrameCase {
        // sides and style are the data text's frame; rectangles and lines are how many stroked "
        // re" and " l" are expected.
        TfrxFrameTypes sides;
        TfrxFrameStyle style;
        TColor rightColor;
        int rectangles;
        int lines;
        const char* why;
    };
    const FrameCase cases[] = {
        {ftLeft | ftRight | ftTop | ftBottom, fsSolid, clBlack, 1, 0, "four alike sides are one rectangle"},
        {ftLeft | ftRight | ftTop | ftBottom, fsSolid, clRed, 0, 4, "a side of its own colour keeps every side apart"},
        {ftLeft | ftRight | ftTop | ftBottom, fsDash, clBlack, 0, 4, "each dashed side starts its own pattern"},
        {ftTop | ftBottom, fsSolid, clBlack, 0, 2, "a frame open at the sides draws only its sides"},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.why);
        ExportFixture fixture;
        fixture.dataMemo->Frame().Typ = c.sides;
        fixture.dataMemo->Frame().SetStyle(c.style);
        // Only the right side gets this colour, so with red it differs from the other three.
        fixture.dataMemo->Frame().RightLine().Color = c.rightColor;
        fixture.store().Clear();
        fixture.store().Initialize();
        fixture.store().AddSourcePage(fixture.page);
        fixture.addPages(1);
        pdf.Compressed = false;
        ASSERT_TRUE(fixture.report.Export(&pdf));
        const QByteArray bytes = readFile(pdf.FileName);
        // A stroked rectangle and a stroked line each end with S on the next line.
        EXPECT_EQ(bytes.count(" re\r\nS\r\n"), c.rectangles);
        EXPECT_EQ(bytes.count(" l\r\nS\r\n"), c.lines);
        // The font is set once for the three texts and their common colour once.
        EXPECT_EQ(bytes.count(" Tf\r\n"), 1) << "the three texts share one font and size";
        EXPECT_EQ(bytes.count("0 0 0 rg\r\n"), 1) << "and one colour";
        // Red is set for stroking only when the right side is red.
        EXPECT_EQ(bytes.count("1.00 0.00 0.00 RG\r\n"), c.rightColor == clRed ? 1 : 0);
        EXPECT_EQ(run(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf.FileName}).code, 0);
    }
}

TEST_F(PdfTest, RuledLinesStayOnThePaper)
{
    // A text object of a damaged file may be a million pixels tall: only
    // the rows on the page are ruled, and an ordinary object keeps all its rows.
    struct Case {
        // The height of the data text, and how many ruled lines may come from it.
        double height;
        int minLines, maxLines;
        const char* why;
    };
    const Case cases[] = {
        {60, 3, 4, "an ordinary object: a row every 13 pixels of its height"},
        {1e6, 50, 90, "a giant: as many rows as an A4 page holds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ExportFixture fixture;
        // With Underlines each row of the text is ruled, a row being 13 pixels tall: 60 / 13 gives
        // 4 whole rows, and 3 to 4 lines are allowed.
        fixture.dataMemo->Underlines = true;
        fixture.dataMemo->SetHeight(c.height);
        fixture.store().Clear();
        fixture.store().Initialize();
        fixture.store().AddSourcePage(fixture.page);
        fixture.addPages(1);
        pdf.Compressed = false;
        ASSERT_TRUE(fixture.report.Export(&pdf)) << fixture.report.Errors.Items().join(u'\n').toStdString();
        const int lines = int(readFile(pdf.FileName).count(" l\r\nS\r\n"));
        EXPECT_GE(lines, c.minLines);
        EXPECT_LE(lines, c.maxLines);
    }
}

TEST_F(PdfTest, AnActiveHighlightFillsTheTextAndSetsItsFont)
{
    // Prepared by the engine from a report file: the condition holds, so the
    // text prints red and bold on yellow, in the PDF and in the preview alike.
    const QByteArray xml = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.15">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" LeftMargin="0" RightMargin="0" TopMargin="0" BottomMargin="0">
    <TfrxReportTitle Name="ReportTitle1" Left="0" Top="0" Width="794" Height="60">
      <TfrxMemoView Name="Memo1" Left="10" Top="10" Width="200" Height="40" Text="[12]"
        Highlight.Condition="Value &#62; 10" Highlight.Color="65535" Highlight.Font.Name="Arial"
        Highlight.Font.Height="-16" Highlight.Font.Color="255" Highlight.Font.Style="1"/>
    </TfrxReportTitle>
  </TfrxReportPage>
</TfrxReport>
)";
    RegisterEngineServices();
    TfrxReport report;
    report.EngineOptions().NewSilentMode = simSilent;
    QBuffer source;
    source.setData(xml);
    source.open(QIODevice::ReadOnly);
    report.LoadFromStream(source);
    // The text [12] gives 12, so Value > 10 holds. Colours in the file keep red in the low byte:
    // 65535 is full red and green, yellow, and 255 is red.
    ASSERT_TRUE(report.PrepareReport()) << report.Errors.Items().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(report.Export(&pdf)) << report.Errors.Items().join(QLatin1Char('\n')).toStdString();

    const ProgramRun fonts = run(QStringLiteral("pdffonts"), {pdf.FileName});
    // A subset font with Bold in its name: the highlight's font is used.
    EXPECT_TRUE(fonts.out.contains(QRegularExpression(QStringLiteral("\\+[^\\n]*Bold")))) << fonts.out.toStdString();

    const QString prefix = dir.filePath(QStringLiteral("page"));
    ASSERT_EQ(run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                                               QStringLiteral("-singlefile"), pdf.FileName, prefix})
                  .code,
              0);
    // An A4 page at 96 dpi: 210 mm × 3.7795 is about 794 pixels, 297 mm about 1123.
    QImage preview(794, 1123, QImage::Format_RGB32);
    preview.fill(Qt::white);
    {
        QPainter painter(&preview);
        PainterCanvas canvas(painter, 96, 96);
        report.PreviewPages()->DrawPage(0, canvas, 1, 1, 0, 0);
    }
    const std::pair<const char*, QImage> images[] = {
        {"the PDF as rendered", QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32)},
        {"the preview", preview},
    };
    for (const auto& [what, image] : images) {
        SCOPED_TRACE(what);
        ASSERT_FALSE(image.isNull());
        // (190, 40) lies inside the text's box, 10..210 across and 10..50 down, but right of the
        // short text.
        EXPECT_EQ(image.pixelColor(190, 40), QColor(Qt::yellow)) << "the fill, right of the text";
        int red = 0;
        // Counts pixels of pure red inside the text's box; over 20 means the text is drawn in red.
        for (int y = 10; y < 50; ++y)
            for (int x = 10; x < 210; ++x)
                red += image.pixelColor(x, y) == QColor(Qt::red);
        EXPECT_GT(red, 20) << "the text in the highlight's font colour";
    }
}

TEST_F(PdfTest, PasswordsAreAnsiBytes)
{
    // The dialog and report files give passwords as text; the file is
    // protected with their ANSI bytes, so a Cyrillic password opens it and
    // another of the same length does not.
    const PropertyInfo* user = pdf.classInfo().findProperty(QStringLiteral("UserPassword"));
    // The password is set through the property the dialog and report files use.
    ASSERT_TRUE(user && user->set && user->get);
    user->set(pdf, Variant(QStringLiteral("пароль")));
    // What the property stores is the password's ANSI bytes.
    EXPECT_EQ(pdf.UserPassword.toHex(), "efe0f0eeebfc");
    // Read back through the property, the bytes give the same text again.
    EXPECT_EQ(user->get(pdf).toString(), QStringLiteral("пароль"));
    const QString file = exportPages(1);

    struct Attempt {
        const char* hexBytes;
        bool opens;
        const char* why;
    };
    const Attempt attempts[] = {
        {"efe0f0eeebfc", true, "the password's ANSI bytes"},
        {"f1e5eaf0e5f2", false, "another Cyrillic password of the same length"},
        {"3f3f3f3f3f3f", false, "question marks in place of the letters"},
    };
    for (const Attempt& a : attempts) {
        SCOPED_TRACE(a.why);
        // hex-bytes mode makes qpdf use exactly these bytes as the password.
        const ProgramRun check = run(QStringLiteral("qpdf"), {QStringLiteral("--password-mode=hex-bytes"),
                                                              QStringLiteral("--password=") + QLatin1String(a.hexBytes),
                                                              QStringLiteral("--check"), file});
        EXPECT_EQ(check.code == 0, a.opens) << check.out.toStdString();
    }
}

TEST_F(PdfTest, TextIsWrittenInItsFontColourAndInBlackWithoutOne)
{
    // The font colour given to all three texts, and the fill that should appear once for them.
    struct ColourCase {
        TColor font;
        const char* fill;
        const char* why;
    };
    const ColourCase cases[] = {
        {clNone, "0 0 0 rg\r\n", "a text without a font colour is black"},
        {clRed, "1.00 0.00 0.00 rg\r\n", "a coloured text keeps its colour"},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.why);
        ExportFixture fixture;
        fixture.headerMemo->Font().SetColor(c.font);
        fixture.dataMemo->Font().SetColor(c.font);
        fixture.footerMemo->Font().SetColor(c.font);
        fixture.store().Clear();
        fixture.store().Initialize();
        fixture.store().AddSourcePage(fixture.page);
        fixture.addPages(1);
        pdf.Compressed = false;
        ASSERT_TRUE(fixture.report.Export(&pdf));
        const QByteArray bytes = readFile(pdf.FileName);
        EXPECT_EQ(bytes.count(c.fill), 1) << "the three texts share one colour";
        // Each of the three texts is shown by one Tj or one TJ.
        EXPECT_EQ(bytes.count(" Tj\r\n") + bytes.count(" TJ\r\n"), 3);
        const ProgramRun text = run(QStringLiteral("pdftotext"), {pdf.FileName, QStringLiteral("-")});
        EXPECT_TRUE(text.out.contains(QStringLiteral("Строка 1"))) << text.out.toStdString();
    }
}

TEST_F(PdfTest, LinkAddressesReachReadersWhole)
{
    // Each text object links to one address; a reader lists the address it
    // would open, in a plain and in a protected file.
    struct Link {
        // url is the address set on a text, written how the plain file carries it, read how
        // pdfinfo lists it.
        const char16_t* url;
        const char* written; // in the plain file
        const char* read;
        const char* why;
    };
    const Link links[] = {
        {u"https://example.org/a(b)", "/URI (https://example.org/a(b))", "https://example.org/a(b)",
         "printable with balanced parentheses: a literal string"},
        {u"https://example.org/a)b", "/URI <68747470733A2F2F6578616D706C652E6F72672F612962>", "https://example.org/a)b",
         "an unbalanced parenthesis: the bytes in hexadecimal"},
        {u"https://example.org/путь", "/URI <68747470733A2F2F6578616D706C652E6F72672F254430254246254431253833254431253832254431253843>",
         "https://example.org/%D0%BF%D1%83%D1%82%D1%8C", "letters outside ASCII: percent-encoded UTF-8"},
    };
    // Each of the three texts links to one of the addresses.
    f.headerMemo->URL = QString::fromUtf16(links[0].url);
    f.dataMemo->URL = QString::fromUtf16(links[1].url);
    f.footerMemo->URL = QString::fromUtf16(links[2].url);
    f.store().Clear();
    f.store().Initialize();
    f.store().AddSourcePage(f.page);
    pdf.Compressed = false;
    const QString plain = exportPages(1);
    const QByteArray bytes = readFile(plain);
    const QString listed = run(QStringLiteral("pdfinfo"), {QStringLiteral("-url"), plain}).out;
    // The same pages again, protected with a user password, into another file.
    pdf.UserPassword = "user";
    pdf.FileName = dir.filePath(QStringLiteral("protected.pdf"));
    ASSERT_TRUE(f.report.Export(&pdf));
    const QString listedProtected =
        run(QStringLiteral("pdfinfo"), {QStringLiteral("-upw"), QStringLiteral("user"), QStringLiteral("-url"), pdf.FileName})
            .out;
    for (const Link& link : links) {
        SCOPED_TRACE(link.why);
        EXPECT_TRUE(bytes.contains(link.written)) << link.written;
        // The listing line for an annotation, with the address escaped so its parentheses match
        // literally.
        const QRegularExpression row(QStringLiteral("Annotation\\s+") + QRegularExpression::escape(QLatin1String(link.read)) +
                                     QStringLiteral("\\n"));
        EXPECT_TRUE(listed.contains(row)) << listed.toStdString();
        EXPECT_TRUE(listedProtected.contains(row)) << listedProtected.toStdString();
    }
}

TEST_F(PdfTest, FamiliesWithoutStyledFacesShareOneFontAndSimulateTheStyle)
{
    // The page's header and footer texts are plain, the data text takes the
    // style of the row, all three in the row's family.
    struct FamilyCase {
        // The expected count of Type0 fonts, of simulated bold texts and whether a slant is
        // written.
        const char* family;
        TFontStyles style;
        int fonts;
        int simulatedBold;
        bool slanted;
        const char* why;
    };
    const FamilyCase cases[] = {
        {"Arial", fsBold, 2, 0, false, "a family with a bold face: a font of its own"},
        {"MS UI Gothic", fsBold, 1, 1, false, "no bold face: one font, the bold drawn from the plain glyphs"},
        {"MS UI Gothic", fsItalic, 1, 0, true, "no italic face: one font, slanted"},
        {"ms ui gothic", fsBold | fsItalic, 1, 1, true, "the name in any case"},
    };
    for (const FamilyCase& c : cases) {
        SCOPED_TRACE(c.why);
        ExportFixture fixture;
        for (TfrxMemoView* memo : {fixture.headerMemo, fixture.dataMemo, fixture.footerMemo})
            memo->Font().SetName(QString::fromLatin1(c.family));
        // Only the data text takes the style; header and footer stay plain in the same family.
        fixture.dataMemo->Font().SetStyle(c.style);
        fixture.store().Clear();
        fixture.store().Initialize();
        fixture.store().AddSourcePage(fixture.page);
        fixture.addPages(1);
        pdf.Compressed = false;
        ASSERT_TRUE(fixture.report.Export(&pdf));
        const QByteArray bytes = readFile(pdf.FileName);
        EXPECT_EQ(bytes.count("/Subtype /Type0"), c.fonts);
        // Render mode 2 fills and strokes the glyphs, drawing bold from the plain ones.
        EXPECT_EQ(bytes.count("2 Tr\r\n"), c.simulatedBold);
        EXPECT_EQ(bytes.contains(" Tm\r\n"), c.slanted);
        // ",Bold" or ",Italic" appears only when the styled text got a font of its own.
        EXPECT_EQ(bytes.contains(",Bold") || bytes.contains(",Italic"), c.fonts > 1) << "style suffixes only on fonts of their own";
        const ProgramRun text = run(QStringLiteral("pdftotext"), {pdf.FileName, QStringLiteral("-")});
        EXPECT_TRUE(text.out.contains(QStringLiteral("Строка 1"))) << text.out.toStdString();
    }
}

TEST_F(PdfTest, PageLinksAreMeasuredOnThePageTheyLeadTo)
{
    // Both pages link to the top of each; the second page has a wider top
    // margin, which moves its top down by 50 × 0.05 points.
    f.dataMemo->URL = QStringLiteral("@1");
    f.footerMemo->URL = QStringLiteral("@2");
    f.store().Clear();
    f.store().Initialize();
    f.store().AddSourcePage(f.page);
    f.addPages(1);
    // The second page comes from the same source page with a top margin of 50.
    f.page->TopMargin = 50;
    f.store().AddSourcePage(f.page);
    f.addPages(1);
    pdf.Compressed = false;
    // All pages are already in the store, so none are added before the export.
    const QByteArray bytes = readFile(exportPages(0));
    // Page height in points, from pixels times 0.75.
    const double height = f.page->Height() * 0.75;
    const struct {
        int top;
        const char* why;
    } targets[] = {
        {RoundHalfEvenToInt(height - 10 * 0.05), "to the first page, from either page"},
        {RoundHalfEvenToInt(height - 50 * 0.05), "to the second page, from either page"},
    };
    for (const auto& t : targets) {
        SCOPED_TRACE(t.why);
        // Each target appears twice, once from the link on each page.
        EXPECT_EQ(bytes.count(" 0 R /XYZ null " + QByteArray::number(t.top) + " null]"), 2);
    }
}
