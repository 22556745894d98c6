// The protocol of the sample data file exported to PDF and read back by the
// real readers: a clean structure, one A4 page of PDF 1.5, embedded CID
// fonts, every fixed text and data value in place, and a rendering that
// matches the preview's drawing of the same page.
#include "app/protocol_template.h"
#include "app/protocol_values.h"
#include "engine/engine_services.h"
#include "engine/preview_pages.h"
#include "export/pdf/pdf_export.h"
#include "platform/painter_canvas.h"
#include "report/memo_view.h"
#include "report/report.h"
#include "report/report_page.h"
#include "support/ink_comparison.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

const QString DataFile = QStringLiteral(VANTOR_SOURCE_DIR "/examples/VantorProtocol.ini");

// Runs a tool, waits up to 60 s and returns what it printed, standard output followed by standard
// error, as one string. When asked, the exit code is stored, or -1 if the tool crashed.
QString output(const QString& program, const QStringList& arguments, int* exitCode = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

// The values of section DATA that the protocol shows (the template names
// them in brackets), read as the program reads them.
std::map<QString, QString> dataValues()
{
    // The raw file is read only to find the keys; each value comes from ProtocolValues, so its
    // decoding matches the program's. A key counts only when the template holds it as "[key]". An
    // unreadable file gives an empty map, which the size checks in the tests then reject.
    std::map<QString, QString> values;
    QFile file(DataFile);
    if (!file.open(QIODevice::ReadOnly))
        return values;
    const ProtocolValues reader(DataFile);
    const QByteArray protocol = ProtocolTemplateFile();
    // Keys are plain ASCII, whatever the code page of the values.
    for (const QByteArray& line : file.readAll().split('\n')) {
        // With no '=', indexOf gives -1 and left(-1) returns the whole line, so the next line also
        // checks indexOf before the key is used.
        const QByteArray key = line.left(line.indexOf('=')).trimmed();
        if (key.isEmpty() || line.indexOf('=') < 0 || !protocol.contains("[" + key + "]"))
            continue;
        values[QString::fromLatin1(key)] = reader.Value(QString::fromLatin1(key)).toString();
    }
    return values;
}

// Trims the ends and turns every run of whitespace into one space, so the column padding of
// pdftotext -layout does not break the matches.
QString collapsed(const QString& text)
{
    return text.simplified();
}

// Each test prepares the protocol afresh and exports it as protocol.pdf into its own temporary
// folder; pdf holds that path. The order matters: services are registered before the template is
// loaded, and the values are connected before PrepareReport reads them.
struct Protocol : ::testing::Test {
    TfrxReport report;
    ProtocolValues values{DataFile};
    QTemporaryDir dir;
    QString pdf;

    void SetUp() override
    {
        RegisterEngineServices();
        report.EngineOptions().NewSilentMode = simSilent;
        LoadProtocolTemplate(report);
        ConnectProtocolValues(report, values);
        ASSERT_TRUE(report.PrepareReport()) << report.Errors.Items().join(QLatin1Char('\n')).toStdString();
        // No dialog or progress window is shown, because the export runs without a user.
        TfrxPDFExport filter(nullptr, true);
        filter.ShowDialog = false;
        filter.ShowProgress = false;
        filter.FileName = pdf = dir.filePath(QStringLiteral("protocol.pdf"));
        ASSERT_TRUE(report.Export(&filter)) << report.Errors.Items().join(QLatin1Char('\n')).toStdString();
    }
};

} // namespace

TEST_F(Protocol, ReadersFindOneCleanA4PageWithEmbeddedFonts)
{
    int code = -1;
    // The file passes only when qpdf --check exits with 0 and prints no WARNING line.
    const QString check = output(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}, &code);
    EXPECT_EQ(code, 0) << check.toStdString();
    EXPECT_FALSE(check.contains(QStringLiteral("WARNING"))) << check.toStdString();

    const QString info = output(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("PDF version:\\s+1.5")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
    // A4 is 210 x 297 mm, which is 595.28 x 841.89 pt at 72 pt per inch, so the height may print
    // as 841 or 842.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595.\\d+ x 84[12].\\d+ pts"))))
        << info.toStdString();

    // The first two lines of pdffonts output are the header and its rule. Every row after them
    // must name an embedded CID TrueType font with Identity-H encoding.
    const QStringList fonts = output(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n')).mid(2);
    int rows = 0;
    for (const QString& row : fonts) {
        if (row.trimmed().isEmpty())
            continue;
        ++rows;
        EXPECT_TRUE(row.contains(QRegularExpression(QStringLiteral("CID TrueType\\s+Identity-H\\s+yes"))))
            << row.toStdString();
    }
    EXPECT_GT(rows, 0);
}

TEST_F(Protocol, TextHoldsEveryFixedTextAndDataValue)
{
    const QString text = collapsed(output(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}));
    // collapsed() also trims the leading space of " ºС", so the text is searched for "ºС".
    for (const char* fixed : {"Протокол", "Коррекция, %", "Расход 0,2 Qmax", "№ счётчика", " ºС"})
        EXPECT_TRUE(text.contains(collapsed(QString::fromUtf8(fixed)))) << fixed;
    const std::map<QString, QString> data = dataValues();
    // More than 30 values guards against a parse that finds almost nothing and so passes
    // trivially.
    ASSERT_GT(data.size(), 30u);
    for (const auto& [key, value] : data) {
        // A long value may wrap inside its cell: each of its words is there.
        for (const QString& word : value.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            EXPECT_TRUE(text.contains(word)) << key.toStdString() << ": " << word.toStdString();
    }
}

TEST_F(Protocol, EachValueLiesInsideItsCell)
{
    auto& store = static_cast<TfrxPreviewPages&>(*report.PreviewPages());
    TfrxReportPage* page = store.Page(0);
    ASSERT_NE(page, nullptr);
    // 3.77953 is 96/25.4, the pixels per millimetre at 96 dpi, so margins in mm become preview
    // pixels. For example, a 10 mm margin gives 37.8 px.
    const double left = page->LeftMargin * 3.77953, top = page->TopMargin * 3.77953;
    const double offsetX = page->LeftMargin * 0.05, offsetY = page->TopMargin * 0.05;
    const QString bbox = output(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    struct Box {
        double x0, y0, x1, y1;
    };
    std::multimap<QString, Box> words;
    for (auto it = word.globalMatch(bbox); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        words.insert({m.captured(5), {m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                                      m.captured(4).toDouble()}});
    }
    // Only single-word, non-empty values are kept, because pdftotext -bbox reports each word as
    // its own box.
    std::map<QString, bool> numbers;
    for (const auto& [key, value] : dataValues()) {
        if (!value.contains(QLatin1Char(' ')) && !value.isEmpty())
            numbers[value] = true;
    }
    int checked = 0;
    for (TfrxComponent* object : page->AllObjects()) {
        auto* memo = dynamic_cast<TfrxCustomMemoView*>(object);
        if (!memo || !numbers.count(memo->Text().trimmed()))
            continue;
        const QString value = memo->Text().trimmed();
        // The cell in points, as the page places it.
        const double x0 = (left + memo->AbsLeft()) * 0.75 + offsetX, y0 = (top + memo->AbsTop()) * 0.75 - offsetY;
        const double x1 = x0 + memo->Width() * 0.75, y1 = y0 + memo->Height() * 0.75;
        bool inside = false;
        // The same value may appear several times on the page. The memo passes if any one of those
        // words lies within its cell, with 1 pt of slack across and 2 pt up and down.
        const auto [from, to] = words.equal_range(value);
        for (auto it = from; it != to && !inside; ++it) {
            const Box& b = it->second;
            inside = b.x0 >= x0 - 1 && b.x1 <= x1 + 1 && b.y0 >= y0 - 2 && b.y1 <= y1 + 2;
        }
        EXPECT_TRUE(inside) << memo->Name().toStdString() << " \"" << value.toStdString() << "\"";
        ++checked;
    }
    EXPECT_GT(checked, 30);
}

TEST_F(Protocol, RenderingMatchesThePreview)
{
    const QString prefix = QFileInfo(pdf).path() + QStringLiteral("/page");
    int code = -1;
    // With -singlefile, pdftoppm writes prefix.png with no page number, at the preview's 96 dpi.
    output(QStringLiteral("pdftoppm"),
           {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, prefix},
           &code);
    ASSERT_EQ(code, 0);
    const QImage rendered = QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(rendered.isNull());

    auto& store = static_cast<TfrxPreviewPages&>(*report.PreviewPages());
    const QSizeF size = store.PageSize(0);
    QImage preview(int(size.width()), int(size.height()), QImage::Format_RGB32);
    preview.fill(Qt::white);
    {
        QPainter painter(&preview);
        PainterCanvas canvas(painter, 96, 96);
        // The preview page is drawn at a scale of 1 on a 96-dpi canvas, the same resolution as the
        // rendering.
        store.DrawPage(0, canvas, 1, 1, 0, 0);
    }
    const QImage drawn = preview.convertToFormat(QImage::Format_Grayscale8);
    // Rounding of the page size can differ by one pixel between the two images.
    ASSERT_LE(std::abs(rendered.width() - drawn.width()), 1);
    ASSERT_LE(std::abs(rendered.height() - drawn.height()), 1);

    // Ink of one image must have ink of the other within a pixel.
    int inkPdf = 0, inkPreview = 0;
    // The check runs in both directions. The count passed back through the third argument is the
    // base for each 2% limit: for example, 20000 inked pixels allow fewer than 400 missing.
    const int missingInPreview = InkMissingFrom(rendered, drawn, inkPdf);
    const int missingInPdf = InkMissingFrom(drawn, rendered, inkPreview);
    ASSERT_GT(inkPdf, 5000);
    EXPECT_LT(missingInPreview, inkPdf / 50) << "of " << inkPdf;
    EXPECT_LT(missingInPdf, inkPreview / 50) << "of " << inkPreview;
}
