// The protocol of the sample data file as pictures: the size of A4 at the
// resolution asked for, and the same pixels as the preview's own drawing of
// the page at that scale.
#include "app/protocol_template.h"
#include "app/protocol_values.h"
#include "engine/engine_services.h"
#include "engine/preview_pages.h"
#include "export/image/image_formats.h"
#include "platform/painter_canvas.h"
#include "report/report.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString DataFile = QStringLiteral(VANTOR_SOURCE_DIR "/examples/VantorProtocol.ini");

// Each test prepares the protocol in SetUp. Files are written only when a test calls exportAt.
struct PictureProtocol : ::testing::Test {
    TfrxReport report;
    ProtocolValues values{DataFile};
    QTemporaryDir dir;

    void SetUp() override
    {
        RegisterEngineServices();
        report.EngineOptions().NewSilentMode = simSilent;
        LoadProtocolTemplate(report);
        ConnectProtocolValues(report, values);
        ASSERT_TRUE(report.PrepareReport()) << report.Errors.Items().join(u'\n').toStdString();
    }

    // Sets the resolution and file name and returns the first file the export wrote. If none was
    // written, value(0) is empty and loading it gives a null image. EXPECT is used because ASSERT
    // cannot return from a function that returns a value.
    QString exportAt(TfrxCustomImageExport& filter, int dpi, const QString& name)
    {
        filter.ShowDialog = false;
        filter.ShowProgress = false;
        filter.Resolution = dpi;
        filter.FileName = dir.filePath(name);
        EXPECT_TRUE(report.Export(&filter)) << report.Errors.Items().join(u'\n').toStdString();
        return filter.OutputFiles.value(0);
    }
};

} // namespace

TEST_F(PictureProtocol, A4At192DpiIsTheSizeReadersExpect)
{
    TfrxTIFFExport tiff(nullptr, true);
    const QString file = exportAt(tiff, 192, QStringLiteral("protocol.tif"));
    QProcess identify;
    identify.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%w %h"), file});
    ASSERT_TRUE(identify.waitForFinished(60000));
    // 210 mm / 25.4 * 192 = 1587.4 and 297 mm / 25.4 * 192 = 2245.0, both truncated to whole
    // pixels.
    EXPECT_EQ(identify.readAllStandardOutput().trimmed(), "1587 2245");
}

TEST_F(PictureProtocol, PictureIsThePreviewsDrawingOfThePage)
{
    for (int dpi : {96, 192}) {
        SCOPED_TRACE(dpi);
        TfrxBMPExport bmp(nullptr, true);
        const QImage exported = QImage(exportAt(bmp, dpi, QStringLiteral("protocol.bmp"))).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(exported.isNull());

        // The preview draws a page at its zoom on a 96-dpi canvas, as here.
        QImage preview(exported.size(), QImage::Format_RGB32);
        preview.fill(Qt::white);
        {
            QPainter painter(&preview);
            PainterCanvas canvas(painter, 96, 96);
            // Zoom dpi/96 on the 96-dpi canvas gives scale 1 at 96 dpi and 2 at 192 dpi, matching
            // the exported size.
            report.PreviewPages()->DrawPage(0, canvas, dpi / 96.0, dpi / 96.0, 0, 0);
        }
        // inked counts the preview's dark pixels (gray below 128). differing counts pixels whose
        // gray levels differ by more than 32. Fewer than 1% of inked may differ.
        qint64 differing = 0, inked = 0;
        for (int y = 0; y < preview.height(); ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(exported.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(preview.constScanLine(y));
            for (int x = 0; x < preview.width(); ++x) {
                inked += qGray(b[x]) < 128;
                differing += std::abs(qGray(a[x]) - qGray(b[x])) > 32;
            }
        }
        ASSERT_GT(inked, 5000);
        EXPECT_LT(differing, inked / 100) << differing << " of " << inked << " inked pixels differ";
    }
}
