// The 69 text objects of the built-in protocol page drawn at their design
// positions, with their bracketed names as text, as a person would see them.
#include "app/protocol_template.h"
#include "core/units.h"
#include "platform/painter_canvas.h"
#include "platform/recording_canvas.h"
#include "report/memo_view.h"
#include "report/report.h"
#include "report/report_page.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

struct Page {
    TfrxReport report;
    TfrxReportPage* page = nullptr;
    QList<TfrxView*> views;

    Page()
    {
        LoadProtocolTemplate(report);
        page = dynamic_cast<TfrxReportPage*>(report.FindObject(QStringLiteral("MainReport")));
        if (page) {
            for (TfrxComponent* child : page->GetContainedObjects()) {
                if (auto* view = dynamic_cast<TfrxView*>(child))
                    views << view;
            }
        }
    }

    // Every view on a canvas of `dpi` dots per inch, offset by the margins.
    void draw(Canvas& canvas, int dpi) const
    {
        const double scale = dpi / 96.0;
        for (TfrxView* view : views)
            view->Draw(canvas, scale, scale, page->LeftMargin * fr01cm * scale, page->TopMargin * fr01cm * scale);
    }

    QImage image(int dpi) const
    {
        const double scale = dpi / 96.0;
        QImage result(int(page->PaperWidth() * fr01cm * scale), int(page->PaperHeight() * fr01cm * scale),
                      QImage::Format_RGB32);
        result.fill(Qt::white);
        QPainter painter(&result);
        PainterCanvas canvas(painter, dpi, dpi);
        draw(canvas, dpi);
        painter.end();
        return result;
    }
};

// The texts written, in order: one entry per wrapped line (or per style run).
QStringList writtenTexts(const Page& page, int dpi)
{
    RecordingCanvas canvas(dpi, dpi);
    page.draw(canvas, dpi);
    QStringList texts;
    for (const QString& call : canvas.Calls(QStringLiteral("text")))
        texts << call.section(QLatin1Char('"'), 1, 1);
    return texts;
}

} // namespace

TEST(TemplateDrawing, PageMatchesTheGoldenPicture)
{
    Page page;
    ASSERT_NE(page.page, nullptr);
    ASSERT_EQ(page.views.size(), 69);
    const QImage drawn = page.image(96);
    const QString goldenPath = QStringLiteral(VANTOR_TEST_DATA "/text/protocol_page_96.png");
    if (qEnvironmentVariableIsSet("VANTOR_UPDATE_GOLDEN"))
        drawn.save(goldenPath);
    QImage golden(goldenPath);
    ASSERT_FALSE(golden.isNull()) << "missing " << goldenPath.toStdString();
    golden = golden.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(drawn.size(), golden.size());
    // Glyph edges may shade a little differently with another rasteriser
    // build; a moved line or a changed break differs in hundreds of pixels.
    int differing = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb a = drawn.pixel(x, y);
            const QRgb b = golden.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > 64 || std::abs(qGreen(a) - qGreen(b)) > 64 || std::abs(qBlue(a) - qBlue(b)) > 64)
                ++differing;
        }
    }
    EXPECT_LE(differing, 50) << "pixels that differ from " << goldenPath.toStdString();
}

TEST(TemplateDrawing, APrinterResolutionKeepsEveryLineBreak)
{
    Page page;
    ASSERT_EQ(page.views.size(), 69);
    const QStringList at96 = writtenTexts(page, 96);
    EXPECT_GT(at96.size(), 60) << "every object with a text writes at least one line";
    EXPECT_EQ(writtenTexts(page, 600), at96);
}
