// Prepared pages drawn on a picture at several scales: objects land where
// page margins and scale put them, the page is clipped to its paper, hidden
// and off-page objects are left out, and the printer draws only printable ones.
#include "preview_pages_fixture.h"

#include "platform/painter_canvas.h"
#include "platform/recording_canvas.h"
#include "report/check_box_view.h"
#include "report/picture_view.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Draws prepared pages from PagesFixture onto images and recording canvases, then reads back
// pixels or recorded calls to check where and whether objects appear. drawn paints one page into a
// white ARGB image through a PainterCanvas at 96 dpi, with the same scale on both axes. Each test
// sets page and object properties on the fixture, adds pages, clears the page cache and then
// draws. Colours are compared as whole ARGB values, so kWhite and kRed include full alpha.
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kRed = 0xFFFF0000;

QImage drawn(TfrxPreviewPages& pages, int index, double scale, double offsetX, double offsetY, QSize size)
{
    // The image is filled white first, so any pixel that no object covers reads kWhite.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(kWhite);
    QPainter painter(&image);
    PainterCanvas canvas(painter, 96, 96);
    pages.DrawPage(index, canvas, scale, scale, offsetX, offsetY);
    return image;
}

} // namespace

TEST(PreviewPagesDraw, FilledTextObjectLandsWhereMarginsAndScalePutIt)
{
    PagesFixture f;
    f.page->LeftMargin = 10; // 37.7953 report pixels
    f.page->TopMargin = 5;   // 18.89765
    f.restart();
    f.memo1->Color = 0x0000FF; // red in the platform's BGR order
    f.addPage(0, QString());
    f.pages.ClearPageCache();

    struct Probe { double scale; QPoint inside; QPoint outside; const char* why; };
    const Probe probes[] = {
        {1, {37 + 10 + 50, 19 + 5 + 10}, {37 + 10 - 3, 19 + 5 + 10}, "at 1:1 the object starts at margin + left"},
        {2, {2 * (38 + 10) + 90, 2 * (19 + 5) + 20}, {2 * (38 + 10) - 4, 2 * (19 + 5) + 20}, "at 2:1 everything doubles"},
        {0.5, {(38 + 10 + 50) / 2, (19 + 5 + 10) / 2}, {(38 + 10 + 100) / 2 + 3, (19 + 5 + 10) / 2}, "at 1:2 everything halves"},
    };
    for (const auto& p : probes) {
        SCOPED_TRACE(p.why);
        const QImage image = drawn(f.pages, 0, p.scale, 0, 0, QSize(500, 300));
        EXPECT_EQ(image.pixel(p.inside), kRed);
        EXPECT_EQ(image.pixel(p.outside), kWhite);
    }
}

TEST(PreviewPagesDraw, OffsetsMirrorMarginsAndClipping)
{
    PagesFixture f;
    f.page->LeftMargin = 10;
    f.page->RightMargin = 0;
    f.page->MirrorMargins = true;
    f.restart();
    f.memo1->Color = 0x0000FF;
    f.addPage(0, QString());
    f.addPage(0, QString());
    f.pages.ClearPageCache();

    const QImage first = drawn(f.pages, 0, 1, 20, 30, QSize(300, 100));
    // With offsets 20 and 30, the probe is the 1:1 position shifted by exactly those amounts.
    EXPECT_EQ(first.pixel(20 + 38 + 10 + 5, 30 + 5 + 5), kRed) << "offsets move the page";
    const QImage second = drawn(f.pages, 1, 1, 0, 0, QSize(300, 100));
    // With mirrored margins the second page puts the right margin of 0 on the left, so the object
    // starts 10 pixels from the image edge instead of 48.
    EXPECT_EQ(second.pixel(10 + 5, 5 + 5), kRed) << "the second page takes the right margin on the left";
    EXPECT_EQ(second.pixel(120, 5 + 5), kWhite);

    // A page drawn at 1:10 is 80 pixels wide: an object placed beyond the paper stays off the canvas.
    f.memo2->Color = 0x0000FF;
    f.memo2->SetLeft(1000);
    f.addPage(0, QString());
    const QImage small = drawn(f.pages, 2, 0.1, 0, 0, QSize(200, 200));
    // Memo2 at left 1000 scales to 100 or more, past the 80-pixel-wide page, so pixel 105 must
    // stay white.
    EXPECT_EQ(small.pixel(105, 1), kWhite) << "nothing is drawn outside the page";

    RecordingCanvas recording;
    // Only three pages were added, so index 7 is outside the store.
    f.pages.DrawPage(7, recording, 1, 1, 0, 0);
    EXPECT_TRUE(recording.Calls().isEmpty()) << "an index outside the store draws nothing";
}

// A check box and a picture that is not stretched clip their own drawing;
// the page's clip to its paper is in force again for the objects after them.
TEST(PreviewPagesDraw, ViewsThatClipThemselvesGiveThePagesClipBack)
{
    QImage blue(4, 4, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        blue.save(&buffer, "PNG");
    }
    const std::function<TfrxView*(TfrxComponent*)> makers[] = {
        [](TfrxComponent* band) -> TfrxView* { return new TfrxCheckBoxView(band); },
        [&png](TfrxComponent* band) -> TfrxView* {
            auto* picture = new TfrxPictureView(band);
            picture->Stretched = false;
            picture->Picture().LoadFromData(png);
            return picture;
        },
    };
    // Each maker gets a fresh fixture, so the check box and the picture are checked independently.
    for (const auto& make : makers) {
        PagesFixture f;
        TfrxView* view = make(f.band);
        SCOPED_TRACE(view->ClassName().toStdString());
        view->SetName(QStringLiteral("Clipping"));
        view->SetBounds(300, 5, 20, 20);
        f.band->MoveChild(view, 1); // drawn before Memo2
        f.memo2->Color = 0x0000FF;
        f.memo2->SetLeft(750);
        f.restart();
        f.addPage(0, QString());
        f.pages.ClearPageCache();
        // At 1:10 the page is 79 pixels wide and Memo2 runs from 75 to 85.
        const QImage image = drawn(f.pages, 0, 0.1, 0, 0, QSize(200, 200));
        // Pixel 77 lies inside both Memo2 and the page, while 83 lies inside Memo2 but past the
        // page edge at 79.
        EXPECT_EQ(image.pixel(77, 1), kRed);
        EXPECT_EQ(image.pixel(83, 1), kWhite) << "nothing is drawn outside the page";
    }
}

TEST(PreviewPagesDraw, PrinterDrawsOnlyPrintableObjects)
{
    PagesFixture f;
    f.memo1->Color = 0x0000FF;
    f.memo1->Printable = false;
    f.addPage(0, QString());
    f.pages.ClearPageCache();
    RecordingCanvas screen;
    f.pages.DrawPage(0, screen, 1, 1, 0, 0);
    RecordingCanvas printer(600, 600, true);
    f.pages.DrawPage(0, printer, 1, 1, 0, 0);
    // The screen records a fill while the printer records none, because Memo1, the object given a
    // colour, is not printable.
    EXPECT_TRUE(screen.Calls().join('\n').contains(QStringLiteral("fill ")));
    EXPECT_FALSE(printer.Calls().join('\n').contains(QStringLiteral("fill ")));
    EXPECT_FALSE(printer.Calls().join('\n').contains(QStringLiteral("clip"))) << "the printer is not clipped to the paper";
}

// The page's colour, frame and back picture cover the printable area, not the
// margins, and follow BackPictureVisible and BackPicturePrintable.
TEST(PreviewPagesDraw, PageBackgroundCoversThePrintableArea)
{
    QImage green(4, 4, QImage::Format_RGB32);
    green.fill(Qt::green);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        green.save(&buffer, "PNG");
    }
    // picture loads the green PNG, visible and printable set the back picture flags, printer
    // builds the canvas as a printer, and inside is the colour expected at the probe.
    const struct {
        bool picture, visible, printable, printer;
        QRgb inside;
        const char* why;
    } cases[] = {
        {false, true, true, false, 0xFFFF0000, "the colour fills the printable area"},
        {true, true, true, false, 0xFF00FF00, "the back picture is stretched over it"},
        {true, false, true, false, kWhite, "a hidden back picture takes the colour and frame with it"},
        {true, true, false, true, kWhite, "a back picture that is not printable stays off the printer"},
        {true, true, false, false, 0xFF00FF00, "... and on the screen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        PagesFixture f;
        f.page->LeftMargin = f.page->TopMargin = f.page->RightMargin = f.page->BottomMargin = 10;
        // 0x0000FF and 0xFF0000 are in BGR order; the image reads them back as ARGB 0xFFFF0000 and
        // 0xFF0000FF.
        f.page->Color = 0x0000FF;
        f.page->Frame().Typ = ftLeft | ftRight | ftTop | ftBottom;
        f.page->Frame().SetColor(0xFF0000); // blue
        f.page->BackPictureVisible = c.visible;
        f.page->BackPicturePrintable = c.printable;
        if (c.picture)
            f.page->BackPicture().LoadFromData(png);
        f.restart();
        f.memo1->SetText(QString());
        f.addPage(0, QString());
        f.pages.ClearPageCache();

        QImage image(400, 570, QImage::Format_ARGB32);
        image.fill(kWhite);
        {
            QPainter painter(&image);
            PainterCanvas canvas(painter, 96, 96, c.printer);
            f.pages.DrawPage(0, canvas, 0.5, 0.5, 0, 0);
        }
        // 10 mm is about 37.8 report pixels, 19 at half scale, so margin + 100 and margin + 200
        // fall inside the printable area and margin / 2 falls in the left margin.
        const int margin = 19; // 10 mm at half scale
        EXPECT_EQ(image.pixel(margin + 100, margin + 200), c.inside);
        EXPECT_EQ(image.pixel(margin / 2, margin + 200), kWhite) << "the margin stays clear";
        EXPECT_EQ(image.pixel(margin + 100, 556), kWhite) << "so does the paper below the printable area";
        // The frame is checked only in cases where the colour or the picture shows.
        if (c.inside != kWhite)
            EXPECT_EQ(image.pixel(margin, margin + 200), 0xFF0000FF) << "the frame runs along the printable area";
    }
}
