// Picture exports as the real readers see them: TIFF directories by
// tiffdump and tiffinfo, sizes, types and JPEG quality by identify, pixels
// by compare; file naming, cropping, the tall picture, resolutions that
// cannot work, failures that must leave earlier files alone.
#include "export_fixture.h"

#include "export/export_filters.h"
#include "export/export_formats.h"
#include "export/image/bmp_writer.h"
#include "export/image/gif_writer.h"
#include "export/image/image_formats.h"
#include "export/image/jpeg_writer.h"
#include "export/image/png_writer.h"
#include "export/image/tiff_writer.h"
#include "report/registries.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// code stays -1 when the program did not finish, so a failed run never passes a check for exit
// code 0.
struct ProgramRun {
    int code = -1;
    QString out;
};

// Starts the program with the given arguments and waits at most 60 seconds. If it does not start
// or does not finish in time, the result is the default: code -1 and no output. Standard output
// and error are joined, so messages from either stream can be searched.
ProgramRun run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())};
}

std::string identify(const QString& format, const QString& file)
{
    // ImageMagick's identify with a format string, for example "%m %w %h" giving "BMP3 794 1123";
    // surrounding whitespace and the last newline are trimmed.
    return run(QStringLiteral("identify"), {QStringLiteral("-format"), format, file}).out.trimmed().toStdString();
}

// The absolute-error count of compare: pixels that differ at all.
std::string differingPixels(const QString& a, const QString& b)
{
    // compare writes the metric to the error stream, which run joins to the output, and null:
    // throws the difference picture away; "0" means the two pictures are identical.
    return run(QStringLiteral("compare"), {QStringLiteral("-metric"), QStringLiteral("AE"), a, b, QStringLiteral("null:")})
        .out.trimmed()
        .toStdString();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty bytes, which no expected content matches.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A failed ASSERT here returns from writeFile only; the test goes on, and its later checks
    // then fail.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Maps a short name to its filter, each made with the (nullptr, true) arguments the tests use; any
// name not listed gives PNG.
std::unique_ptr<TfrxCustomImageExport> makeFilter(const QString& format)
{
    if (format == QStringLiteral("bmp"))
        return std::make_unique<TfrxBMPExport>(nullptr, true);
    if (format == QStringLiteral("jpg"))
        return std::make_unique<TfrxJPEGExport>(nullptr, true);
    if (format == QStringLiteral("tif"))
        return std::make_unique<TfrxTIFFExport>(nullptr, true);
    if (format == QStringLiteral("gif"))
        return std::make_unique<TfrxGIFExport>(nullptr, true);
    return std::make_unique<TfrxPNGExport>(nullptr, true);
}

// Each test gets a fresh fixture report and a temporary folder of its own, removed when the test
// ends.
struct ImageTest : ::testing::Test {
    ExportFixture f;
    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }

    // Exports with the filter's options as set; the file name is in `dir`.
    bool exportWith(TfrxCustomImageExport& filter, const QString& fileName)
    {
        filter.ShowDialog = false;
        filter.ShowProgress = false;
        // An empty name leaves FileName empty, for exports that write to OutputStream or choose
        // their own file.
        filter.FileName = fileName.isEmpty() ? QString() : path(fileName);
        // Errors are cleared first, so errors() shows only what this export reported.
        f.report.Errors.Clear();
        return f.report.Export(&filter);
    }
    QString errors() const { return f.report.Errors.Items().join(QLatin1Char('\n')); }
};

} // namespace

TEST_F(ImageTest, SeparateFilesAreNumberedAfterTheNameGiven)
{
    f.addPages(3);
    // A folder whose name has a dot, for the last naming case.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("v1.2")));
    struct NameCase {
        const char* given;
        QStringList written;
        const char* why;
    };
    const NameCase cases[] = {
        {"a.bmp", {"a.1.bmp", "a.2.bmp", "a.3.bmp"}, "the page number goes before the extension"},
        {"report", {"report.1.bmp", "report.2.bmp", "report.3.bmp"}, "a name without extension gets the format's"},
        {"p.png", {"p.1.bmp", "p.2.bmp", "p.3.bmp"}, "another extension is replaced by the format's"},
        {"v1.2/out", {"v1.2/out.1.bmp", "v1.2/out.2.bmp", "v1.2/out.3.bmp"}, "a dot in the folder is no extension"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.why);
        TfrxBMPExport bmp(nullptr, true);
        ASSERT_TRUE(exportWith(bmp, QString::fromLatin1(c.given))) << errors().toStdString();
        QStringList expected;
        for (const QString& name : c.written)
            expected += path(name);
        EXPECT_EQ(bmp.OutputFiles, expected);
        for (const QString& file : expected)
            EXPECT_EQ(identify(QStringLiteral("%m %w %h"), file), "BMP3 794 1123") << file.toStdString();
    }
    // No file with a temporary name pattern may remain in the folder after the exports.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("XXXXXX")).size(), 0);

    // A link stays a link: the file it names gets the picture.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("real.bmp")), path(QStringLiteral("l.1.bmp"))));
    TfrxBMPExport bmp(nullptr, true);
    // Only page 1 is exported, so the only file written is l.1.bmp.
    bmp.PageRange = QStringLiteral("1");
    ASSERT_TRUE(exportWith(bmp, QStringLiteral("l.bmp"))) << errors().toStdString();
    // The link is still a link and real.bmp now holds a BMP: the picture went through the link
    // instead of replacing it.
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("l.1.bmp"))).isSymLink());
    EXPECT_EQ(identify(QStringLiteral("%m"), path(QStringLiteral("real.bmp"))), "BMP3");
}

TEST_F(ImageTest, TiffDirectoryHasExactlyTheEntriesWritten)
{
    f.addPages(1);
    struct TiffCase {
        bool monochrome;
        int entries;
        const char* photometric;
        const char* why;
    };
    const TiffCase cases[] = {
        {false, 15, "Photometric (262) SHORT (3) 1<2>", "RGB: PlanarConfiguration, no colour map"},
        {true, 14, "Photometric (262) SHORT (3) 1<1>", "bilevel: neither PlanarConfiguration nor colour map"},
    };
    for (const TiffCase& c : cases) {
        SCOPED_TRACE(c.why);
        TfrxTIFFExport tiff(nullptr, true);
        TfrxBMPExport bmp(nullptr, true);
        // The BMP of the same page, with the same colour setting, is the measure for the TIFF's
        // pixels.
        tiff.Monochrome = bmp.Monochrome = c.monochrome;
        ASSERT_TRUE(exportWith(tiff, QStringLiteral("t.tif"))) << errors().toStdString();
        ASSERT_TRUE(exportWith(bmp, QStringLiteral("t.bmp"))) << errors().toStdString();
        const QString file = path(QStringLiteral("t.1.tif"));

        // tiffdump prints each directory entry and each offset as stored in the file.
        const ProgramRun dump = run(QStringLiteral("tiffdump"), {file});
        ASSERT_EQ(dump.code, 0) << dump.out.toStdString();
        // Every entry tiffdump lists is a line "Name (tag) TYPE (n) count<value>".
        const qsizetype listed = dump.out.count(QRegularExpression(QStringLiteral("\\(\\d+\\) [A-Z]+ \\(\\d+\\) \\d+<")));
        EXPECT_EQ(listed, c.entries) << dump.out.toStdString();
        EXPECT_TRUE(dump.out.contains(QString::fromLatin1(c.photometric))) << dump.out.toStdString();
        EXPECT_TRUE(dump.out.contains(QStringLiteral("Software (305) ASCII (2) 15<Reduduz Report\\0>")))
            << dump.out.toStdString();
        // The horizontal resolution is stored as the rational 96.
        EXPECT_TRUE(dump.out.contains(QStringLiteral("XResolution (282) RATIONAL (5) 1<96>")));
        // "next 0" means the file's single directory links to no further one.
        EXPECT_TRUE(dump.out.contains(QStringLiteral("next 0 (0)")));
        // Directory and value offsets are even, as TIFF requires of them.
        for (const QRegularExpressionMatch& m :
             QRegularExpression(QStringLiteral("offset (\\d+)")).globalMatch(dump.out)) {
            EXPECT_EQ(m.captured(1).toLongLong() % 2, 0) << m.captured(0).toStdString();
        }

        // -D decodes every strip: a wrong byte count or offset shows here.
        const ProgramRun info = run(QStringLiteral("tiffinfo"), {QStringLiteral("-D"), file});
        EXPECT_EQ(info.code, 0);
        EXPECT_FALSE(info.out.contains(QStringLiteral("Warning"), Qt::CaseInsensitive)) << info.out.toStdString();
        EXPECT_FALSE(info.out.contains(QStringLiteral("Error"), Qt::CaseInsensitive)) << info.out.toStdString();

        // The TIFF must match the BMP of the same page pixel for pixel.
        EXPECT_EQ(differingPixels(path(QStringLiteral("t.1.bmp")), file), "0");
        if (c.monochrome) {
            // In the bilevel case identify must also see the TIFF as two-colour.
            EXPECT_EQ(identify(QStringLiteral("%[type]"), file), "Bilevel");
        }
    }
}

TEST_F(ImageTest, MultiImageCutsTheTallPictureAtItsPages)
{
    f.addPages(3);
    struct SliceCase {
        int dpi;
        bool crop;
        QStringList sizes;
        const char* why;
    };
    const SliceCase cases[] = {
        {96, false, {"794x1123", "794x1123", "794x1123"}, "one image per page"},
        {192, false, {"1587x2245", "1587x2245", "1587x2245"}, "pieces grow with the resolution: still one per page"},
        {96, true, {"301x1123", "301x1123", "301x141"}, "cropped: the last piece takes what is left"},
    };
    for (const SliceCase& c : cases) {
        SCOPED_TRACE(c.why);
        TfrxTIFFExport tiff(nullptr, true);
        // MultiImage with SeparateFiles off puts every page's image into the one file m.tif, as
        // several images.
        tiff.MultiImage = true;
        tiff.SeparateFiles = false;
        tiff.Resolution = c.dpi;
        tiff.CropImages = c.crop;
        ASSERT_TRUE(exportWith(tiff, QStringLiteral("m.tif"))) << errors().toStdString();
        const QString file = path(QStringLiteral("m.tif"));
        // identify prints one line per image; its trailing newline is trimmed off, so the split
        // gives exactly one size per image.
        const QStringList sizes = QString::fromStdString(identify(QStringLiteral("%wx%h\\n"), file)).split(u'\n');
        EXPECT_EQ(sizes, c.sizes);
        const ProgramRun info = run(QStringLiteral("tiffinfo"), {QStringLiteral("-D"), file});
        EXPECT_FALSE(info.out.contains(QStringLiteral("Error"), Qt::CaseInsensitive)) << info.out.toStdString();
    }
}

TEST_F(ImageTest, CropKeepsWhatWasDrawnAndNeverLessThanNothing)
{
    struct CropCase {
        std::function<void(ExportFixture&)> arrange;
        const char* size;
        const char* why;
    };
    // Text objects at (10, 5) in bands at 0, 60 and 120, all 300 × 20, on a
    // page whose margins are 10 mm (37.8 report pixels) at left and top.
    const CropCase cases[] = {
        {[](ExportFixture&) {}, "301x141", "from the header's top left to the footer's bottom right, +1"},
        {[](ExportFixture& f) {
             // With all three memos unprintable nothing is drawn, and the page keeps its full
             // size.
             for (TfrxMemoView* memo : {f.headerMemo, f.dataMemo, f.footerMemo})
                 memo->Printable = false;
         },
         "794x1123", "nothing drawn: the page is not cropped to nothing"},
        {[](ExportFixture& f) { f.footerMemo->SetBounds(10, 5, 2000, 20); }, "746x141",
         "an object past the page's right edge: the crop stops at the picture's edge"},
    };
    // Worked through: the memos reach from x 10 to 310 and from y 5 in the header to 120 + 5 + 20
    // = 145 in the footer, 300 by 140; one pixel added each way gives 301 by 141, and the margins
    // shift both ends alike.
    for (const CropCase& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case has a fixture of its own, because arrange changes the memos before addPages
        // prepares pages from them.
        ExportFixture fixture;
        c.arrange(fixture);
        fixture.addPages(1);
        TfrxPNGExport png(nullptr, true);
        png.CropImages = true;
        png.ShowDialog = false;
        png.ShowProgress = false;
        png.FileName = path(QStringLiteral("c.png"));
        ASSERT_TRUE(fixture.report.Export(&png)) << fixture.report.Errors.Items().join(u'\n').toStdString();
        EXPECT_EQ(identify(QStringLiteral("%wx%h"), path(QStringLiteral("c.1.png"))), c.size);
    }
}

TEST_F(ImageTest, ImpossibleResolutionsAreRefusedAndEarlierFilesKept)
{
    f.addPages(2);
    // An earlier file with the name the first page would get; every refused export must leave it
    // as it is.
    writeFile(path(QStringLiteral("r.1.bmp")), "earlier");
    struct DpiCase {
        int dpi;
        const char* message;
        const char* why;
    };
    const DpiCase cases[] = {
        {0, "resolution must be a positive number", "no resolution"},
        {-96, "resolution must be a positive number", "a negative one"},
        {6000, "choose a lower resolution", "an A4 page would need 2.3 GiB"},
        {2000000, "choose a lower resolution", "the pixel count would not fit an int"},
    };
    // Each bad resolution is refused both for separate files and for one picture, with a message
    // saying why and no output file recorded.
    for (const DpiCase& c : cases) {
        SCOPED_TRACE(c.why);
        for (bool separate : {true, false}) {
            TfrxBMPExport bmp(nullptr, true);
            bmp.Resolution = c.dpi;
            bmp.SeparateFiles = separate;
            EXPECT_FALSE(exportWith(bmp, QStringLiteral("r.bmp")));
            EXPECT_TRUE(errors().contains(QString::fromLatin1(c.message))) << errors().toStdString();
            EXPECT_TRUE(bmp.OutputFiles.isEmpty());
        }
    }
    // The earlier bytes are untouched, and the folder holds nothing else.
    EXPECT_EQ(readFile(path(QStringLiteral("r.1.bmp"))), "earlier");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("r.1.bmp")})
        << "no picture and no temporary file is left";
}

TEST_F(ImageTest, AFailedOrCancelledPassLeavesEveryEarlierFileAsItWas)
{
    f.addPages(3);
    // Earlier files for pages 1 and 3; page 2 has none, so any file for it could only come from
    // this export.
    writeFile(path(QStringLiteral("c.1.tif")), "first");
    writeFile(path(QStringLiteral("c.3.tif")), "third");

    // The operator cancels while the second page is drawn: the first page's
    // picture is finished by then, yet it must not replace the earlier file.
    TfrxTIFFExport tiff(nullptr, true);
    tiff.ShowDialog = false;
    tiff.FileName = path(QStringLiteral("c.tif"));
    // The progress callback marks the report terminated when page 2 is reported, which cancels the
    // export midway.
    f.report.OnProgress = [](TfrxReport* report, TfrxProgressType, int page) {
        if (page == 2)
            report->SetTerminated(true);
    };
    // The result of Export is not checked; the files show what happened.
    f.report.Export(&tiff);
    // The callback is removed so the JPEG export below is not cancelled as well.
    f.report.OnProgress = nullptr;
    EXPECT_EQ(readFile(path(QStringLiteral("c.1.tif"))), "first");
    EXPECT_EQ(readFile(path(QStringLiteral("c.3.tif"))), "third");
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("c.2.tif"))));
    EXPECT_TRUE(tiff.OutputFiles.isEmpty());

    // A folder that does not exist: a clear error, nothing written.
    TfrxJPEGExport jpeg(nullptr, true);
    // The folder "missing" does not exist in the temporary folder, so creating the first page's
    // file fails, and the error names that file.
    EXPECT_FALSE(exportWith(jpeg, QStringLiteral("missing/c.jpg")));
    EXPECT_TRUE(errors().contains(QStringLiteral("Cannot create file"))) << errors().toStdString();
    EXPECT_TRUE(errors().contains(QStringLiteral("c.1.jpg"))) << errors().toStdString();
    // Only the two earlier TIFF files remain in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(ImageTest, EveryWriterReportsADeviceThatRefusesTheBytes)
{
    f.addPages(1);
    for (const char* format : {"bmp", "jpg", "tif", "gif", "png"}) {
        SCOPED_TRACE(format);
        // /dev/full opens for writing but fails every write with "No space left on device", the
        // text the error list must carry.
        QFile full(QStringLiteral("/dev/full"));
        // Unbuffered: each write reaches the device and fails there.
        ASSERT_TRUE(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        auto filter = makeFilter(QString::fromLatin1(format));
        // With OutputStream set and an empty file name, the writer writes straight to the device.
        filter->OutputStream = &full;
        EXPECT_FALSE(exportWith(*filter, QString()));
        EXPECT_TRUE(errors().contains(QStringLiteral("No space left on device"))) << errors().toStdString();
    }
}

TEST_F(ImageTest, MailModeWritesOneFileAndPutsSeparateFilesBack)
{
    f.addPages(2);
    TfrxGIFExport gif(nullptr, true);
    // Subordinate asks for a single file, as when the export is mailed; no file name is given, and
    // the filter chooses one.
    gif.Subordinate = true;
    ASSERT_TRUE(exportWith(gif, QString())) << errors().toStdString();
    ASSERT_EQ(gif.OutputFiles.size(), 1);
    const QString file = gif.OutputFiles.first();
    EXPECT_TRUE(file.endsWith(QStringLiteral(".gif")));
    // Two A4 pages one below the other: 2 times 1123 is 2246 rows.
    EXPECT_EQ(identify(QStringLiteral("%m %w %h"), file), "GIF 794 2246") << "both pages in one picture";
    QFile::remove(file);
    EXPECT_TRUE(gif.SeparateFiles) << "the operator's own choice is back for the next export";
}

TEST_F(ImageTest, TallPictureHoldsEveryPreparedPage)
{
    struct TallCase {
        int pages;
        QString range;
        int height;
        const char* why;
        // A default QSizeF is not valid, which the loop takes as keeping the fixture's A4 page,
        // and 794 is A4's width at 96 dpi.
        QSizeF paper = QSizeF(); // millimetres; A4 when empty
        int width = 794;
    };
    const TallCase cases[] = {
        {3, QString(), 3 * 1123, "the pages one below the other"},
        {3, QStringLiteral("2"), 3 * 1123, "pages left out keep their share, white, at the bottom"},
        {30, QString(), 30000, "a long report stops at 30000 pixels"},
        {2, QString(), 2 * 38, "so does a wide one: 8000 mm would be 30236 pixels", QSizeF(8000, 10), 30000},
    };
    // Worked through: three pages are 3 times 1123 = 3369 rows; thirty would be 33690, over the
    // limit of 30000; 8000 mm is 8000 / 25.4 times 96, about 30236 across, also cut to 30000,
    // while 10 mm is 37.8, so 38 rows per page.
    for (const TallCase& c : cases) {
        SCOPED_TRACE(c.why);
        ExportFixture fixture;
        // For custom paper the page's size and top and bottom margins change, and the store is
        // cleared, initialised and given the page again, all before addPages.
        if (c.paper.isValid()) {
            fixture.page->SetPaperWidth(c.paper.width());
            fixture.page->SetPaperHeight(c.paper.height());
            fixture.page->TopMargin = fixture.page->BottomMargin = 0;
            fixture.store().Clear();
            fixture.store().Initialize();
            fixture.store().AddSourcePage(fixture.page);
        }
        fixture.addPages(c.pages);
        TfrxBMPExport bmp(nullptr, true);
        bmp.SeparateFiles = false;
        bmp.ShowDialog = false;
        bmp.ShowProgress = false;
        // An empty range exports every page; "2" exports only the second, yet the picture still
        // keeps room for all three.
        bmp.PageRange = c.range;
        bmp.FileName = path(QStringLiteral("tall.bmp"));
        ASSERT_TRUE(fixture.report.Export(&bmp)) << fixture.report.Errors.Items().join(u'\n').toStdString();
        EXPECT_EQ(bmp.OutputFiles, QStringList{path(QStringLiteral("tall.bmp"))});
        QImage picture(path(QStringLiteral("tall.bmp")));
        ASSERT_EQ(picture.height(), c.height);
        EXPECT_EQ(picture.width(), c.width);
        if (!c.range.isEmpty()) {
            // The exported page is drawn at the top; below it nothing.
            auto inked = [&](int from, int to) {
                for (int y = from; y < to; ++y)
                    for (int x = 0; x < picture.width(); ++x)
                        if (qGray(picture.pixel(x, y)) < 128)
                            return true;
                return false;
            };
            // The one exported page lies in the first 1123 rows; every row below stays white.
            EXPECT_TRUE(inked(0, 1123));
            EXPECT_FALSE(inked(1123, picture.height()));
        }
    }
}

TEST_F(ImageTest, MonochromeIsBilevelAndJpegKeepsItsQuality)
{
    f.addPages(1);
    for (const char* format : {"bmp", "tif", "png", "gif"}) {
        SCOPED_TRACE(format);
        auto filter = makeFilter(QString::fromLatin1(format));
        // Monochrome output must read back as two-colour in each of these formats; JPEG is left
        // out of this loop.
        filter->Monochrome = true;
        ASSERT_TRUE(exportWith(*filter, QStringLiteral("m.") + QString::fromLatin1(format))) << errors().toStdString();
        EXPECT_EQ(identify(QStringLiteral("%[type]"), filter->OutputFiles.value(0)), "Bilevel");
    }
    // The quality set must be the one identify estimates from the file, for a low, a usual and the
    // highest value.
    for (int quality : {35, 90, 100}) {
        TfrxJPEGExport jpeg(nullptr, true);
        jpeg.JPEGQuality = quality;
        ASSERT_TRUE(exportWith(jpeg, QStringLiteral("q.jpg"))) << errors().toStdString();
        EXPECT_EQ(identify(QStringLiteral("%Q"), jpeg.OutputFiles.value(0)), std::to_string(quality));
    }
    TfrxJPEGExport jpeg(nullptr, true);
    // 101 is just above the range and must be refused with the range in the message.
    jpeg.JPEGQuality = 101;
    EXPECT_FALSE(exportWith(jpeg, QStringLiteral("q.jpg")));
    EXPECT_TRUE(errors().contains(QStringLiteral("JPEG quality must be from 0 to 100"))) << errors().toStdString();
}

TEST_F(ImageTest, PagesIntoOneStreamMakeOneTiffOfSeveralImages)
{
    f.addPages(2);
    // A memory buffer as OutputStream: both pages go into one stream and no file is recorded.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TfrxTIFFExport tiff(nullptr, true);
    tiff.OutputStream = &buffer;
    ASSERT_TRUE(exportWith(tiff, QString())) << errors().toStdString();
    EXPECT_TRUE(tiff.OutputFiles.isEmpty());
    // The buffer is written to a file for tiffinfo, which must find two directories, one per page,
    // and no error.
    writeFile(path(QStringLiteral("s.tif")), buffer.data());
    const ProgramRun info = run(QStringLiteral("tiffinfo"), {QStringLiteral("-D"), path(QStringLiteral("s.tif"))});
    EXPECT_EQ(info.out.count(QStringLiteral("TIFF Directory at offset")), 2) << info.out.toStdString();
    EXPECT_FALSE(info.out.contains(QStringLiteral("Error"), Qt::CaseInsensitive)) << info.out.toStdString();
}

// The writers on their own: a small picture of many colours, written from an area that starts off the bitmap's origin (as a crop or a
// piece does), must read back as exactly that area.
TEST(PictureWriters, WriteExactlyTheAreaGiven)
{
    QTemporaryDir dir;
    // 256 colours at most, so that GIF keeps them exactly.
    QImage bitmap(41, 17, QImage::Format_RGB32);
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            bitmap.setPixel(x, y, qRgb(x % 8 * 32, y % 8 * 32, (x + y) % 4 * 64));
    QImage mono(41, 17, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < mono.height(); ++y)
        for (int x = 0; x < mono.width(); ++x)
            mono.setPixel(x, y, (x * 7 + y * 3) % 5 < 2 ? 0 : 1);
    // 3 off a byte edge, 30 wide: a 1-bit row then takes bits from two bytes.
    const QRect area(3, 2, 30, 13);

    struct WriterCase {
        const char* extension;
        // Each case writes a PictureArea to an open device; TIFF needs Add and then Finish, and
        // JPEG is given a quality of 100.
        std::function<void(QIODevice&, const PictureArea&)> write;
        bool lossless;
    };
    const WriterCase cases[] = {
        {"bmp", WriteBmp, true},
        {"tif",
         [](QIODevice& out, const PictureArea& p) {
             TiffWriter tiff(out);
             tiff.Add(p);
             tiff.Finish();
         },
         true},
        {"png", WritePng, true},
        {"gif", WriteGif, true},
        {"jpg", [](QIODevice& out, const PictureArea& p) { WriteJpeg(out, p, 100); }, false},
    };
    for (const WriterCase& c : cases) {
        for (const QImage* source : {&bitmap, &mono}) {
            SCOPED_TRACE(std::string(c.extension) + (source == &mono ? " 1-bit" : " RGB"));
            const QString file = dir.filePath(QStringLiteral("w.%1").arg(QString::fromLatin1(c.extension)));
            const QString expected = dir.filePath(QStringLiteral("expected.png"));
            // The area, copied and saved as PNG, is what the written file is measured against.
            ASSERT_TRUE(source->copy(area).convertToFormat(QImage::Format_RGB32).save(expected));
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            // The picture, the area to write, and 150 as the resolution to record.
            c.write(out, {*source, area, 150});
            out.close();
            // Every format must write exactly the area's 30 by 13, not the whole 41 by 17.
            EXPECT_EQ(identify(QStringLiteral("%w %h"), file), "30 13");
            if (c.lossless) {
                EXPECT_EQ(differingPixels(expected, file), "0");
            } else {
                // JPEG loses detail even at quality 100 (colour is sampled at
                // half resolution): the same area through ImageMagick's
                // libjpeg with the same settings is the measure.
                const QString reference = dir.filePath(QStringLiteral("reference.jpg"));
                ASSERT_EQ(run(QStringLiteral("convert"), {expected, QStringLiteral("-sampling-factor"), QStringLiteral("2x2"),
                                                          QStringLiteral("-quality"), QStringLiteral("100"), reference})
                              .code,
                          0);
                const ProgramRun error = run(QStringLiteral("compare"), {QStringLiteral("-metric"), QStringLiteral("PSNR"),
                                                                         reference, file, QStringLiteral("null:")});
                // compare prints "inf" for identical pictures; otherwise the PSNR must be above
                // 40.
                EXPECT_TRUE(error.out == QStringLiteral("inf") || error.out.toDouble() > 40) << error.out.toStdString();
            }
            // GIF stores no resolution, so it is not checked there.
            if (QLatin1String(c.extension) != QLatin1String("gif")) {
                const ProgramRun dpi = run(QStringLiteral("identify"), {QStringLiteral("-units"), QStringLiteral("PixelsPerInch"),
                                                                        QStringLiteral("-format"), QStringLiteral("%x"), file});
                EXPECT_NEAR(dpi.out.toDouble(), 150, 0.1) << "the resolution is recorded";
            }
        }
    }
}

TEST(PictureWriters, GifOfManyColoursTakesTheFixedTable)
{
    QTemporaryDir dir;
    QImage bitmap(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            bitmap.setPixel(x, y, qRgb(x * 4, y * 4, 128));
    const QString file = dir.filePath(QStringLiteral("many.gif"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    WriteGif(out, {bitmap, bitmap.rect(), 96});
    out.close();
    const QImage read(file);
    ASSERT_EQ(read.size(), bitmap.size());
    // Every pixel within half a step of the 6-7-6 levels.
    int worst = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const QRgb a = bitmap.pixel(x, y), b = read.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
        }
    // In the 6-7-6 levels the six-level channels step by 255 / 5 = 51 and the seven-level one by
    // 255 / 6 = 42.5; half the larger step is 25.5, so no channel may be off by more than 26.
    EXPECT_LE(worst, 26);
}

TEST(ExportFilters, MenuOrderAndTheFormatsOfTheCommandLine)
{
    frxExportFilters();
    RegisterExportFilters();
    QStringList menu;
    // The menu is the registry in its order of registration, read by class name.
    for (int i = 0; i < frxExportFilters().Count(); ++i)
        menu += frxExportFilters().Items(i)->ClassName();
    EXPECT_EQ(menu, (QStringList{"TfrxPDFExport", "TfrxXLSExport", "TfrxXMLExport", "TfrxRTFExport", "TfrxBMPExport",
                                 "TfrxJPEGExport", "TfrxTIFFExport", "TfrxSimpleTextExport", "TfrxODTExport",
                                 "TfrxODSExport", "TfrxTXTExport"}))
        << "GIF and PNG stay out of the menu";

    struct FormatCase {
        const char* name;
        const char* filterClass;
    };
    const FormatCase cases[] = {
        {"pdf", "TfrxPDFExport"},   {"rtf", "TfrxRTFExport"}, {"BMP", "TfrxBMPExport"}, {"jpeg", "TfrxJPEGExport"},
        {"tiff", "TfrxTIFFExport"}, {"gif", "TfrxGIFExport"}, {"png", "TfrxPNGExport"},
        {"xml", "TfrxXMLExport"},   {"XLSX", "TfrxXLSExport"}, {"xls", nullptr},
        {"ods", "TfrxODSExport"},   {"ODT", "TfrxODTExport"},
        {"prn", "TfrxTXTExport"},   {"jpg", nullptr},         {"docx", nullptr},
    };
    // Names are matched without regard to case ("BMP", "XLSX", "ODT"); "jpeg" finds the JPEG
    // filter but "jpg" finds none, "xlsx" finds the XLS filter but "xls" finds none, "docx" finds
    // none, and "prn" is the TXT filter.
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        TfrxCustomExportFilter* filter = FindExportFilter(QString::fromLatin1(c.name));
        EXPECT_EQ(filter ? filter->ClassName() : QString(), c.filterClass ? QString::fromLatin1(c.filterClass) : QString());
    }
    // The command line's format names include GIF and PNG, although neither is in the menu.
    EXPECT_EQ(ExportFormatNames(), (QStringList{"pdf", "txt", "rtf", "xml", "xlsx", "ods", "odt", "bmp", "jpeg", "tiff",
                                                "gif", "png", "prn"}));
}
