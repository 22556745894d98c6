// The QPainter canvas keeps the platform's pixel rules; the recording canvas
// writes one readable line per call.
#include "platform/painter_canvas.h"
#include "platform/recording_canvas.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Paints on a white 40 x 40 image and answers which pixels are not white.
template <typename Draw>
QImage paint(Draw draw)
{
    // RGB32 has no alpha channel, so a pixel is either the white fill or touched by drawing.
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PainterCanvas canvas(painter, 96, 96);
    draw(canvas);
    // Ending the painter before returning flushes all drawing into the image.
    painter.end();
    return image;
}

bool inked(const QImage& image, int x, int y)
{
    // Any pixel other than pure white counts as ink, grey antialiased edges included.
    return image.pixel(x, y) != qRgb(255, 255, 255);
}

} // namespace

// The rectangle is given as left, top, right, bottom: columns and rows 5 through 9 are filled,
// while column 10 and row 10 stay white.
TEST(PainterCanvas, FillsLeaveOutTheRightAndBottomEdges)
{
    const QImage image = paint([](Canvas& c) {
        c.SetBrush({clBlack, BrushStyle::Solid});
        c.FillRect({5, 5, 10, 10});
    });
    EXPECT_TRUE(inked(image, 5, 5));
    EXPECT_TRUE(inked(image, 9, 9));
    EXPECT_FALSE(inked(image, 10, 9));
    EXPECT_FALSE(inked(image, 9, 10));
}

TEST(PainterCanvas, OnePixelLinesLeaveOutTheirEndPoint)
{
    struct Case {
        QPoint from;
        QPoint to;
        QPoint first;
        QPoint last;
        QPoint after;
        const char* why;
    };
    const Case cases[] = {
        {{5, 5}, {15, 5}, {5, 5}, {14, 5}, {15, 5}, "horizontal, on the row of its points"},
        {{5, 5}, {5, 15}, {5, 5}, {5, 14}, {5, 15}, "vertical, on the column of its points"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const QImage image = paint([&](Canvas& canvas) { canvas.Line(c.from, c.to); });
        EXPECT_TRUE(inked(image, c.first.x(), c.first.y()));
        EXPECT_TRUE(inked(image, c.last.x(), c.last.y()));
        EXPECT_FALSE(inked(image, c.after.x(), c.after.y()));
        // Checks the pixel beside the first point, across the line: one row below a horizontal
        // line, one column right of a vertical one.
        EXPECT_FALSE(inked(image, c.first.x() + (c.from.y() == c.to.y() ? 0 : 1), c.first.y() + (c.from.y() == c.to.y() ? 1 : 0)))
            << "one pixel wide";
    }
}

TEST(PainterCanvas, HatchesLeaveGapsUnpainted)
{
    const QImage image = paint([](Canvas& c) {
        c.SetBrush({clBlack, BrushStyle::Horizontal});
        c.FillRect({0, 0, 40, 40});
    });
    // Counts inked rows down the middle column. A horizontal hatch must paint some rows and leave
    // others blank, so the count lies strictly between 0 and 40.
    int inkedRows = 0;
    for (int y = 0; y < 40; ++y)
        inkedRows += inked(image, 20, y) ? 1 : 0;
    EXPECT_GT(inkedRows, 0);
    EXPECT_LT(inkedRows, 40);
}

TEST(PainterCanvas, ClippedTextStaysInsideItsRectangle)
{
    const QImage image = paint([](Canvas& c) {
        CanvasFont font;
        // Glyphs 30 pixels high make three W characters reach well past the 12-pixel clip, so any
        // ink beyond column 11 would show.
        font.Height = -30;
        c.SetFont(font);
        c.TextOut(0, 0, ETO_CLIPPED, {0, 0, 12, 40}, u"WWW", nullptr);
    });
    bool inside = false;
    for (int y = 0; y < 40; ++y) {
        for (int x = 12; x < 40; ++x)
            EXPECT_FALSE(inked(image, x, y)) << x << "," << y;
        for (int x = 0; x < 12; ++x)
            inside = inside || inked(image, x, y);
    }
    EXPECT_TRUE(inside);
}

TEST(RecordingCanvas, OneLinePerCallWithTheToolsInEffect)
{
    RecordingCanvas canvas;
    canvas.SetPen({clRed, 2, PenStyle::Pattern, PenCap::Flat, {2, 2}});
    canvas.Line({1, 2}, {3, 4});
    canvas.SetBrush({clBlue, BrushStyle::DiagCross});
    canvas.FillRect({0, 0, 5, 6});
    const int advances[] = {7, 8};
    canvas.TextOut(3, 4, ETO_CLIPPED, {0, 0, 9, 9}, u"ab", advances);
    // Each line carries the pen, brush or font in effect at that call. The text line shows the
    // default font because SetFont was never called. Colours print as six hex digits in the
    // recorder's own byte order, so red appears as 0000FF and blue as FF0000.
    EXPECT_EQ(canvas.Calls(), QStringList({
                                  "line 1,2-3,4 pen=0000FF/2/pattern/flat/2,2",
                                  "fill 0,0,5,6 brush=FF0000/diagcross",
                                  "text 3,4 \"ab\" font=Arial/-13/0/000000/0 opt=4 clip=0,0,9,9 adv=7,8",
                              }));
}
