// The OpenDocument exports of a small three-page report: the package as zip
// and XML readers see it, the parts that decide how the office suite reads
// it (page breaks, float cells, escaped markup, transparent pictures), and
// the documents as the office suite itself converts them.
#include "export_fixture.h"

#include "support/office_reader.h"
#include "export/odf/odf_export.h"
#include "report/shape_view.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Result of one external tool run: its exit code, or -1 when the process did not exit normally,
// and its stdout and stderr as a single text.
struct Outcome {
    int code = -1;
    QString out;
};

// Runs a command-line tool synchronously, waiting up to two minutes, and returns its code and
// merged output.
Outcome run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    // Merging the channels puts a failing tool's diagnostics into out, so the assertion messages
    // can print them.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.waitForFinished(120000);
    Outcome result;
    // An exit code only means something after a normal exit, so any other ending reads as -1 and
    // fails every check against 0.
    result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAll());
    return result;
}

// Input with tags, an ampersand and a bare less-than sign. MarkupPlain is the same text with the
// tags removed, which is what the converted PDF must show once per page.
const QString MarkupText = QStringLiteral("A & B <b>bold < x</b> <i>end</i>");
const QString MarkupPlain = QStringLiteral("A & B bold < x end");

// The fixture's three pages with, on every page, a marked-up text, a number
// under a numeric format, a plain text with a comma, and an ellipse that
// becomes a picture whose corners are not drawn.
struct OdfReport : ExportFixture {
    QTemporaryDir dir;
    // Saved before the constructor pins the variable, so the destructor can restore it, including
    // the case where it was not set at all.
    QByteArray oldEpoch = qgetenv("SOURCE_DATE_EPOCH");
    bool hadEpoch = qEnvironmentVariableIsSet("SOURCE_DATE_EPOCH");

    OdfReport()
    {
        qputenv("SOURCE_DATE_EPOCH", "1765650000");  // 2025-12-13 18:20:00 UTC
        // The memos go on the fixture's data band, so each prepared page carries one of each.
        auto* markup = new TfrxMemoView(data);
        markup->SetName(QStringLiteral("MarkupMemo"));
        markup->SetBounds(320, 5, 200, 20);
        markup->AllowHTMLTags = true;
        markup->SetText(MarkupText);
        auto* number = new TfrxMemoView(data);
        number->SetName(QStringLiteral("NumberMemo"));
        number->SetBounds(530, 5, 70, 20);
        // A numeric format with a comma decimal and a blank thousands separator. The shown text "1
        // 234,50" must therefore be read back as a number for the float cell.
        number->DisplayFormat().Kind = fkNumeric;
        number->DisplayFormat().FormatStr = QStringLiteral("%2.2f");
        number->DisplayFormat().DecimalSeparator = QStringLiteral(",");
        number->DisplayFormat().ThousandSeparator = QStringLiteral(" ");
        number->SetText(QStringLiteral("1 234,50"));
        auto* unit = new TfrxMemoView(data);
        unit->SetName(QStringLiteral("UnitMemo"));
        unit->SetBounds(600, 5, 70, 20);
        // Same numeric kind, but the text carries a unit and is not a number, so it must fall back
        // to a string cell.
        unit->DisplayFormat().Kind = fkNumeric;
        unit->SetText(QStringLiteral("3,0 м3/ч"));
        // A 36×36 red ellipse in the header; each page's copy is exported as one PNG picture.
        auto* ellipse = new TfrxShapeView(header);
        ellipse->SetName(QStringLiteral("Ellipse1"));
        ellipse->Shape = skEllipse;
        ellipse->SetBounds(400, 2, 36, 36);
        ellipse->Color = clRed;
        // A link with an ampersand, to check that the href attribute is escaped.
        headerMemo->URL = QStringLiteral("https://example.org/?a=1&b=2");
        // Called last, so the three prepared pages include every object set up above.
        addPages(3);
    }
    // Restores the environment so later tests in the same process see SOURCE_DATE_EPOCH as it was.
    ~OdfReport()
    {
        if (hadEpoch)
            qputenv("SOURCE_DATE_EPOCH", oldEpoch);
        else
            qunsetenv("SOURCE_DATE_EPOCH");
    }

    // Exports into the temporary folder with no dialog or progress window and returns the package
    // path.
    QString exported(TfrxODFExport& filter, const QString& name)
    {
        filter.ShowDialog = false;
        filter.ShowProgress = false;
        filter.FileName = dir.filePath(name);
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        // On failure, the caller then fails when it reads the missing package.
        EXPECT_TRUE(report.Export(&filter)) << report.Errors.Items().join(u'\n').toStdString();
        return filter.FileName;
    }
};

// Reads one zip entry and decodes it as UTF-8 text.
QString member(const QString& package, const char* name)
{
    return QString::fromUtf8(office::ZipMember(package, QString::fromLatin1(name)));
}

} // namespace

TEST(OdfExport, PackagesPassTheZipAndXmlReaders)
{
    OdfReport r;
    TfrxODSExport ods(nullptr, true);
    TfrxODTExport odt(nullptr, true);
    struct Case {
        QString file;
        const char* mediaType;
    };
    // Both packages come from the same fixture, exported one after the other into different files.
    const Case cases[] = {{r.exported(ods, QStringLiteral("report.ods")), "application/vnd.oasis.opendocument.spreadsheet"},
                          {r.exported(odt, QStringLiteral("report.odt")), "application/vnd.oasis.opendocument.text"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // `unzip -tq` checks every entry's CRC; exit code 0 means the archive is intact.
        EXPECT_EQ(run(QStringLiteral("unzip"), {QStringLiteral("-tq"), c.file}).code, 0);
        // `zipinfo -1` lists entry names in stored order. The comparison is exact, so the order
        // counts: mimetype first, then one picture per page.
        const QStringList names = run(QStringLiteral("zipinfo"), {QStringLiteral("-1"), c.file}).out.split(u'\n', Qt::SkipEmptyParts);
        EXPECT_EQ(names, (QStringList{"mimetype", "META-INF/manifest.xml", "Pictures/Pic1.png", "Pictures/Pic2.png",
                                      "Pictures/Pic3.png", "Thumbnails/thumbnail.jpg", "content.xml", "meta.xml",
                                      "styles.xml"}))
            << "entry names relative to the package, never the temporary folder";
        // The long listing shows the compression method; "stor" means the mimetype entry is stored
        // uncompressed, as ODF readers expect.
        EXPECT_TRUE(run(QStringLiteral("zipinfo"), {c.file, QStringLiteral("mimetype")}).out.contains(QStringLiteral(" stor ")));
        // The entry holds exactly the media type, with no trailing newline.
        EXPECT_EQ(member(c.file, "mimetype"), QString::fromLatin1(c.mediaType));

        // The parts are extracted to disk because xmllint checks files.
        QTemporaryDir parts;
        ASSERT_EQ(run(QStringLiteral("unzip"), {QStringLiteral("-q"), c.file, QStringLiteral("-d"), parts.path()}).code, 0);
        for (const char* part : {"content.xml", "styles.xml", "meta.xml", "META-INF/manifest.xml"}) {
            // `xmllint --noout` prints nothing for well-formed XML; any parse error goes into the
            // failure message.
            const Outcome lint = run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QDir(parts.path()).filePath(QString::fromLatin1(part))});
            EXPECT_EQ(lint.code, 0) << part << ": " << lint.out.toStdString();
        }

        const QString manifest = member(c.file, "META-INF/manifest.xml");
        // The manifest lists each picture with its media type and its package-relative path.
        EXPECT_TRUE(manifest.contains(QStringLiteral("manifest:media-type=\"image/png\" manifest:full-path=\"Pictures/Pic1.png\"")));
        const QString meta = member(c.file, "meta.xml");
        EXPECT_TRUE(meta.contains(QStringLiteral("<meta:creation-date>2025-12-13T18:20:00</meta:creation-date>")))
            << "the pinned build time, so that a package can be made again byte for byte";
        EXPECT_TRUE(meta.contains(QStringLiteral("<meta:initial-creator>Reduduz Report</meta:initial-creator>")));

        // The ellipse keeps the parts it does not draw transparent: no
        // coloured box around it in the reader.
        const QImage picture = QImage::fromData(office::ZipMember(c.file, QStringLiteral("Pictures/Pic1.png")), "PNG");
        ASSERT_FALSE(picture.isNull());
        EXPECT_TRUE(picture.hasAlphaChannel());
        EXPECT_EQ(picture.size(), QSize(36, 36)) << "the picture of the ellipse's rectangle, no pixel more";
        // Pixel (0,0) lies outside an ellipse inscribed in the 36×36 square, so its alpha must be
        // 0.
        EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0) << "corner outside the ellipse";
        // The centre (18,18) lies inside the ellipse, and clRed must come out as exactly 255,0,0.
        EXPECT_EQ(picture.pixel(picture.width() / 2, picture.height() / 2), qRgb(255, 0, 0)) << "its red inside";
    }
}

// Checks that both document kinds encode cells the same way, then checks the layout parts in which
// they differ.
TEST(OdfExport, ContentOfTheTwoKinds)
{
    OdfReport r;
    TfrxODSExport ods(nullptr, true);
    TfrxODTExport odt(nullptr, true);
    const QString spreadsheet = member(r.exported(ods, QStringLiteral("c.ods")), "content.xml");
    const QString text = member(r.exported(odt, QStringLiteral("c.odt")), "content.xml");

    for (const QString& content : {spreadsheet, text}) {
        // One table per prepared page, named with its page number.
        for (int page = 1; page <= 3; ++page)
            EXPECT_TRUE(content.contains(QStringLiteral("table:name=\"Страница %1\"").arg(page)));
        // "1 234,50" loses its blank group separator and turns its comma into a point, giving
        // 1234.50 with the two shown decimals.
        EXPECT_TRUE(content.contains(QStringLiteral("office:value-type=\"float\" office:value=\"1234.50\"")))
            << "the number without its group blank and with a point, its decimals as shown";
        EXPECT_TRUE(content.contains(QStringLiteral("office:value-type=\"string\"><text:p")))
            << "3,0 м3/ч under a numeric format is a string cell";
        // No value attribute starts with 3, so the unit text was not partly parsed as the number
        // 3.
        EXPECT_FALSE(content.contains(QStringLiteral("office:value=\"3")));
        // The tags become text spans, while the literal & and < inside them are escaped as
        // entities.
        EXPECT_TRUE(content.contains(QStringLiteral(">A &amp; B </text:span>")));
        EXPECT_TRUE(content.contains(QStringLiteral(">bold &lt; x</text:span>")));
        EXPECT_TRUE(content.contains(QStringLiteral("<style:style style:name=\"ss-2\" style:family=\"text\"><style:text-properties fo:color=\"#000000\" fo:font-weight=\"bold\"")));
    }
    // The page break is a named paragraph style, and paragraphs between
    // tables exist only in a text document.
    EXPECT_TRUE(text.contains(QStringLiteral("<style:style style:name=\"pagebreak\" style:family=\"paragraph\"")));
    // Three tables need two breaks: one before page 2 and one before page 3.
    EXPECT_EQ(text.count(QStringLiteral("<text:p text:style-name=\"pagebreak\"/>")), 2);
    EXPECT_EQ(spreadsheet.count(QStringLiteral("text:style-name=\"pagebreak\"")), 0);
    EXPECT_TRUE(text.contains(QStringLiteral("<text:p text:style-name=\"p")));
    // In the spreadsheet, the header memo's link keeps its & escaped as &amp; inside the href.
    EXPECT_TRUE(spreadsheet.contains(
        QStringLiteral("<text:p><text:a xlink:type=\"simple\" xlink:href=\"https://example.org/?a=1&amp;b=2\">Протокол</text:a></text:p>")));
}

// Each picture type option must change the file extension, the manifest media type and the content
// reference together. EMF falls back to PNG.
TEST(OdfExport, PictureTypes)
{
    struct Case {
        TfrxPictureType type;
        const char* path;
        const char* mediaType;
        const char* imageFormat;
        const char* why;
    };
    const Case cases[] = {
        {gpJPG, "Pictures/Pic1.jpg", "image/jpeg", "JPEG", "JPEG as chosen"},
        {gpBMP, "Pictures/Pic1.bmp", "image/bmp", "BMP", "bitmap as chosen"},
        {gpEMF, "Pictures/Pic1.png", "image/png", "PNG", "metafiles cannot be written here: PNG instead"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A fresh fixture and temporary folder for each case, since every case writes p.odt.
        OdfReport r;
        TfrxODTExport odt(nullptr, true);
        odt.PictureType = c.type;
        const QString file = r.exported(odt, QStringLiteral("p.odt"));
        EXPECT_TRUE(member(file, "META-INF/manifest.xml")
                        .contains(QStringLiteral("manifest:media-type=\"%1\" manifest:full-path=\"%2\"")
                                      .arg(QString::fromLatin1(c.mediaType), QString::fromLatin1(c.path))));
        EXPECT_TRUE(member(file, "content.xml").contains(QStringLiteral("xlink:href=\"%1\"").arg(QString::fromLatin1(c.path))));
        // Decoding with the expected format shows that the stored bytes really are of the declared
        // type.
        EXPECT_FALSE(QImage::fromData(office::ZipMember(file, QString::fromLatin1(c.path)), c.imageFormat).isNull());
    }
}

// With SingleSheet, all pages share one table. The first row of each later page gets a row style
// whose name ends in "b".
TEST(OdfExport, ContinuousTableBreaksItsRows)
{
    OdfReport r;
    TfrxODSExport ods(nullptr, true);
    ods.SingleSheet = true;
    const QString content = member(r.exported(ods, QStringLiteral("one.ods")), "content.xml");
    // The trailing blank keeps table:table-row and other longer tags out of the count.
    EXPECT_EQ(content.count(QStringLiteral("<table:table ")), 1);
    // Two rows match, for pages 2 and 3; page 1 begins the document and needs no break.
    EXPECT_EQ(content.count(QRegularExpression(QStringLiteral("<table:table-row table:style-name=\"ro[0-9.]+b\""))), 2)
        << "the first row of pages 2 and 3 starts a page";
}

TEST(OdfExport, CancelEndsTheDocumentAfterTheCurrentTable)
{
    OdfReport r;
    bool pagesDone = false;
    std::vector<int> tables;
    // OnProgressStop marks the end of page preparation. Progress events before it belong to
    // building the pages and must not trigger the cancel.
    r.report.OnProgressStop = [&](TfrxReport*, TfrxProgressType, int) { pagesDone = true; };
    r.report.OnProgress = [&](TfrxReport* sender, TfrxProgressType type, int value) {
        // Only exporting progress after preparation counts.
        if (!pagesDone || type != ptExporting)
            return;
        // The operator cancels while the first table is written.
        tables.push_back(value);
        // Cancels on the first exporting event. The exporter then finishes the table it is writing
        // and closes the document.
        sender->SetTerminated(true);
    };
    TfrxODSExport ods(nullptr, true);
    ods.ShowDialog = false;
    ods.FileName = r.dir.filePath(QStringLiteral("cut.ods"));
    ASSERT_TRUE(r.report.Export(&ods)) << "the package is still written";
    // A single recorded event with value 1 shows the flag was seen before the second table was
    // reported.
    EXPECT_EQ(tables, std::vector<int>{1});
    const QString content = member(ods.FileName, "content.xml");
    EXPECT_EQ(content.count(QStringLiteral("<table:table ")), 1);
    // The closing tags show the document was ended properly and not cut off mid-table.
    EXPECT_TRUE(content.endsWith(QStringLiteral("</table:table></office:spreadsheet></office:body></office:document-content>")));
}

TEST(OdfExport, ThePageFillStaysOutOfTablesWithoutEmptyRows)
{
    struct Case {
        bool emptyLines;
        bool background;
        bool filled;
        int rows;
        const char* why;
    };
    // Seven rows with empty lines and fill. Dropping the fill removes the two empty rows above and
    // below the bands, leaving 5. Dropping empty lines also removes the two rows between the
    // bands, leaving 3.
    const Case cases[] = {
        {true, true, true, 7, "the fill under the whole page, the rows between the bands kept"},
        {true, false, false, 5, "no fill: the empty rows above and below the bands are not part of the table"},
        {false, true, false, 3, "without empty rows the fill goes too: it would cover the gaps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ExportFixture f;
        // The yellow page colour would appear as background-color #ffff00.
        f.page->Color = clYellow;
        // Moving the data band down to 300 leaves a gap between the bands. The store is reset and
        // the source page added again before addPages, so the single page is built from this
        // layout.
        f.data->SetTop(300);
        f.store().Initialize();
        f.store().AddSourcePage(f.page);
        f.addPages(1);
        QTemporaryDir dir;
        TfrxODSExport ods(nullptr, true);
        ods.ShowDialog = false;
        ods.ShowProgress = false;
        ods.EmptyLines = c.emptyLines;
        ods.Background = c.background;
        ods.FileName = dir.filePath(QStringLiteral("fill.ods"));
        ASSERT_TRUE(f.report.Export(&ods));
        const QString content = member(ods.FileName, "content.xml");
        EXPECT_EQ(content.contains(QStringLiteral("fo:background-color=\"#ffff00\"")), c.filled);
        EXPECT_EQ(content.count(QStringLiteral("<table:table-row ")), c.rows);
    }
}

TEST(OdfExport, TextUnderAClearObjectShowsThroughIt)
{
    struct Case {
        TColor coverFill;
        bool spreadsheet;
        bool shows;
        const char* why;
    };
    const Case cases[] = {
        {clNone, true, true, "on paper the rate shows through the heading: a paragraph after the heading's"},
        {clNone, false, true, "the same in a text document"},
        {clYellow, true, false, "a filled heading hides it on paper too"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ExportFixture f;
        // The protocol's column heading lies over the flow rate it names.
        auto* heading = new TfrxMemoView(f.data);
        heading->SetName(QStringLiteral("Heading"));
        heading->SetBounds(0, 0, 400, 40);
        // clNone leaves the heading transparent; clYellow makes it opaque.
        heading->Color = c.coverFill;
        heading->SetText(QStringLiteral("Расход Qmax"));
        f.addPages(1);
        QTemporaryDir dir;
        // Both filters derive from TfrxODFExport, so a single pointer serves both cases.
        std::unique_ptr<TfrxODFExport> filter;
        if (c.spreadsheet)
            filter = std::make_unique<TfrxODSExport>(nullptr, true);
        else
            filter = std::make_unique<TfrxODTExport>(nullptr, true);
        filter->ShowDialog = false;
        filter->ShowProgress = false;
        // Both cases use the same file name; the chosen filter, not the extension, decides the
        // format.
        filter->FileName = dir.filePath(QStringLiteral("rate.odf"));
        ASSERT_TRUE(f.report.Export(filter.get()));
        const QString content = member(filter->FileName, "content.xml");
        // Text that shows through must follow the heading as a second paragraph in the same cell.
        EXPECT_EQ(content.contains(QRegularExpression(QStringLiteral("Расход Qmax</text:p><text:p[^>]*>Строка 1</text:p>"))),
                  c.shows)
            << content.toStdString();
        // It must appear at most once: it is not written again in a cell of its own, and it is
        // absent when covered.
        EXPECT_EQ(content.count(QStringLiteral("Строка 1")), c.shows ? 1 : 0) << "once at most";
    }
}

TEST(OdfExport, OfficeSuiteReadsBothDocuments)
{
    // The test is skipped, not failed, when the office suite is absent.
    if (!office::Available())
        GTEST_SKIP() << "soffice is not installed (scripts/setup.sh test installs it)";
    OdfReport r;
    TfrxODSExport ods(nullptr, true);
    TfrxODTExport odt(nullptr, true);
    const QString spreadsheet = r.exported(ods, QStringLiteral("sheet.ods"));
    const QString text = r.exported(odt, QStringLiteral("text.odt"));
    QTemporaryDir out;

    const office::Conversion pdf = office::Convert(text, QStringLiteral("pdf"), out.path());
    ASSERT_FALSE(pdf.output.isEmpty()) << pdf.log.toStdString();
    // pdfinfo reports the page count; three pages prove each break started a new page.
    EXPECT_TRUE(run(QStringLiteral("pdfinfo"), {pdf.output}).out.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))))
        << "three tables, each on its page";
    const QString pdfText = run(QStringLiteral("pdftotext"), {pdf.output, QStringLiteral("-")}).out;
    // Once per page, the PDF text shows the markup without its tags, with the entities decoded.
    EXPECT_EQ(pdfText.count(MarkupPlain), 3) << pdfText.toStdString();
    EXPECT_TRUE(pdfText.contains(QStringLiteral("Строка 3")));

    const office::Conversion flat = office::Convert(spreadsheet, QStringLiteral("fods"), out.path());
    ASSERT_FALSE(flat.output.isEmpty()) << flat.log.toStdString();
    QFile file(flat.output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString fods = QString::fromUtf8(file.readAll());
    // The suite rewrites the value without its trailing zero, as 1234.5, once on each of the three
    // sheets.
    EXPECT_EQ(fods.count(QStringLiteral("office:value-type=\"float\" office:value=\"1234.5\"")), 3) << "one a sheet";
    EXPECT_EQ(fods.count(QStringLiteral("<table:table table:name=\"Страница")), 3);
    // The unit text survives as a string cell after the round trip.
    EXPECT_TRUE(fods.contains(QStringLiteral("3,0 м3/ч")));
    EXPECT_TRUE(fods.contains(QStringLiteral("&amp; B")));
    EXPECT_TRUE(fods.contains(QStringLiteral("bold &lt; x")));
}
