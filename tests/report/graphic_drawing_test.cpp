// Lines, shapes, pictures, check boxes and subreports drawn onto a bitmap at
// scales 1 and 2; each probe sits where the geometry rules put an edge, a
// fill, an arrow tip, a vertex or a picture, and a neighbour that must stay clear.
#include "platform/painter_canvas.h"
#include "platform/recording_canvas.h"
#include "report/check_box_view.h"
#include "report/line_view.h"
#include "report/picture_view.h"
#include "report/shape_view.h"
#include "report/subreport.h"

#include <QBuffer>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The probe colours are opaque ARGB values. runCases compares them through QColor::name(), which
// keeps only the red, green and blue parts, so alpha never decides a probe.
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kGreen = 0xFF00FF00;

// Each call paints onto a fresh white bitmap that is 320 x 220 report pixels times the scale,
// which is 640 x 440 device pixels at scale 2. Every probe must land inside that area. The view is
// drawn with zero offsets, so report coordinates reach device pixels only through the scale. The
// painter is ended before the image is returned, so all painting is in the image.
QImage render(TfrxView& view, double scale)
{
    QImage image(int(320 * scale), int(220 * scale), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PainterCanvas canvas(painter, 96, 96);
    view.Draw(canvas, scale, scale, 0, 0);
    painter.end();
    return image;
}

// A probe in report pixels scaled to the device, plus a device-pixel nudge.
struct Probe {
    // x and y are report pixels that runCases multiplies by the scale and truncates; dx and dy are
    // added after that. A nudge therefore stays one device pixel at both scales: {60, 20, 0, 1}
    // reads device (60, 21) at scale 1 and (120, 41) at scale 2.
    double x, y;
    int dx, dy;
    QRgb colour;
};

// make is called once per case at each scale, so it must build a new view every time. why and the
// scale go into the failure trace.
struct DrawCase {
    std::function<std::unique_ptr<TfrxView>()> make;
    std::vector<Probe> probes;
    const char* why;
};

// Runs all the cases at scale 1 first, then all of them again at scale 2. Each case gets its own
// view and its own bitmap. The colours are compared as "#rrggbb" strings, so a failing probe
// prints readable colour names and its device pixel.
void runCases(const DrawCase* begin, const DrawCase* end)
{
    for (const double scale : {1.0, 2.0}) {
        for (const DrawCase* c = begin; c != end; ++c) {
            SCOPED_TRACE(testing::Message() << c->why << " at scale " << scale);
            auto view = c->make();
            const QImage image = render(*view, scale);
            for (const Probe& p : c->probes) {
                // The product is truncated before the nudge is added. For example, x 109 with dx
                // -1 reads device 108 at scale 1 and 217 at scale 2.
                const int x = int(p.x * scale) + p.dx;
                const int y = int(p.y * scale) + p.dy;
                EXPECT_EQ(QColor(image.pixel(x, y)).name().toStdString(), QColor(p.colour).name().toStdString()) << "at device " << x << "," << y;
            }
        }
    }
}

// Constructs the view with nullptr, the argument that the file tests fill with the band the view
// sits on, then sets its bounds. The caller owns the result.
template <class T>
std::unique_ptr<T> viewAt(double left, double top, double width, double height)
{
    auto view = std::make_unique<T>(nullptr);
    view->SetBounds(left, top, width, height);
    return view;
}

// The frame colour set here is the colour of both the line and its arrow heads, as the cases with
// clNone show.
std::unique_ptr<TfrxLineView> line(double left, double top, double width, double height)
{
    auto view = viewAt<TfrxLineView>(left, top, width, height);
    view->Frame().SetColor(clRed);
    return view;
}

// With the defaults the shape spans X 20..120 and Y 20..60. The blue fill and the red outline let
// a probe tell the inside from the edge.
std::unique_ptr<TfrxShapeView> shape(TfrxShapeKind kind, double left = 20, double top = 20, double width = 100,
                                     double height = 40)
{
    auto view = viewAt<TfrxShapeView>(left, top, width, height);
    view->Shape = kind;
    view->Color = clBlue;
    view->Frame().SetColor(clRed);
    return view;
}

// A single-colour picture reads the same at every pixel, so a probe anywhere inside the drawn area
// expects that colour whatever the scaling.
QImage solidPicture(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The image goes through PNG bytes and LoadFromData, so the view is loaded from bytes the same way
// a picture stored as data is.
std::unique_ptr<TfrxPictureView> picture(const QImage& image, double left, double top, double width, double height)
{
    auto view = viewAt<TfrxPictureView>(left, top, width, height);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    view->Picture().LoadFromData(png);
    return view;
}

} // namespace

TEST(GraphicDrawing, Lines)
{
    const DrawCase cases[] = {
        {[] { return line(10, 20, 100, 5); },
         {{10, 20, 0, 0, kRed}, {60, 20, 0, 0, kRed}, {60, 20, 0, 1, kWhite}, {60, 25, 0, 0, kWhite}},
         "wider than high: a horizontal line along the top, the height dropped"},
        {[] { return line(10, 20, 30, 30); },
         {{10, 30, 0, 0, kRed}, {10, 49, 0, 0, kRed}, {11, 30, 0, 0, kWhite}, {40, 20, 0, 0, kWhite}},
         "width equal to height: a vertical line down the left"},
        {[] {
             // The diagonal runs from (10, 20) to (110, 80), and (60, 50) is its midpoint. The
             // probe 4 device pixels above the midpoint must stay clear of the stroke, and the
             // bottom-left corner must stay white.
             auto v = line(10, 20, 100, 60);
             v->Diagonal = true;
             return v;
         },
         {{60, 50, 0, 0, kRed}, {10, 80, 0, 0, kWhite}, {60, 50, 0, -4, kWhite}},
         "a diagonal runs from the top-left to the bottom-right corner"},
        {[] {
             // The arrow flags are set so that clNone is shown to suppress the heads as well as
             // the diagonal. (108, 78) lies next to the end point, where a head would be.
             auto v = line(10, 20, 100, 60);
             v->Diagonal = true;
             v->ArrowEnd = true;
             v->ArrowSolid = true;
             v->Frame().SetColor(clNone);
             return v;
         },
         {{60, 50, 0, 0, kWhite}, {108, 78, 0, 0, kWhite}},
         "a diagonal with no frame colour draws nothing, arrow heads included"},
        {[] {
             // With height 0 the line runs from (10, 50) to (110, 50). By the head geometry in the
             // case comment, (92, 46) and (92, 54) lie inside the filled triangle near its base
             // corners. (88, 47) lies behind the base, and (100, 45) lies outside the slanted
             // edge.
             auto v = line(10, 50, 100, 0);
             v->ArrowEnd = true;
             v->ArrowSolid = true;
             return v;
         },
         // Head: tip (110, 50), base at x 90 from y 45 to 55.
         {{109, 50, -1, 0, kRed}, {92, 54, 0, 0, kRed}, {92, 46, 0, 0, kRed}, {100, 45, 0, 0, kWhite},
          {88, 47, 0, 0, kWhite}},
         "a solid head at the end: tip on the end point, base l back, w to each side"},
        {[] {
             // With width 0 the line runs from (50, 20) down to (50, 120). The head at the start
             // has its tip at the top. The probe nudged one more device pixel down sits just
             // inside the tip.
             auto v = line(50, 20, 0, 100);
             v->ArrowStart = true;
             v->ArrowSolid = true;
             return v;
         },
         // Near-vertical: tip (50, 20), base at y 40 from x 45 to 55.
         {{50, 21, 0, 1, kRed}, {46, 39, 0, 0, kRed}, {54, 39, 0, 0, kRed}, {45, 25, 0, 0, kWhite}},
         "a head at the start of a vertical line points up, its base below the tip"},
        {[] {
             // The probe 2 device pixels above the shaft, between the two strokes, must be white.
             // This is what shows that an open head is not filled.
             auto v = line(10, 50, 100, 0);
             v->ArrowEnd = true;
             return v;
         },
         {{98, 47, 0, 0, kRed}, {98, 53, 0, 0, kRed}, {95, 50, 0, -2, kWhite}},
         "an open head is two strokes from the base corners to the tip"},
        {[] {
             // The midpoint of the shaft is white while the inside of the head is red. This
             // separates a frame width of 0 from a missing colour.
             auto v = line(10, 50, 100, 0);
             v->ArrowEnd = true;
             v->ArrowSolid = true;
             v->Frame().SetWidth(0);
             return v;
         },
         {{60, 50, 0, 0, kWhite}, {92, 54, 0, 0, kRed}, {92, 46, 0, 0, kRed}},
         "a straight line of width 0 draws no line but still its heads"},
        {[] {
             // Without a frame colour, both the shaft and the point on the head's axis stay white.
             auto v = line(10, 50, 100, 0);
             v->ArrowEnd = true;
             v->ArrowSolid = true;
             v->Frame().SetColor(clNone);
             return v;
         },
         {{60, 50, 0, 0, kWhite}, {92, 50, 0, 0, kWhite}},
         "with no frame colour there is nothing to draw the heads in"},
    };
    runCases(std::begin(cases), std::end(cases));
}

TEST(GraphicDrawing, Shapes)
{
    const DrawCase cases[] = {
        {[] { return shape(skRectangle); },
         {{20, 20, 0, 0, kRed}, {120, 60, 0, 0, kRed}, {70, 40, 0, 0, kBlue}, {121, 61, 0, 0, kWhite},
          {20, 40, 1, 0, kBlue}},
         "a rectangle outlines X0..X1 and Y0..Y1 inclusive and fills inside"},
        {[] { return shape(skRoundRectangle); },
         // 100 x 40 with Curve 0: corners of 10 x 10.
         {{20, 20, 0, 0, kWhite}, {20, 40, 0, 0, kRed}, {25, 20, 0, 0, kRed}, {70, 40, 0, 0, kBlue},
          {120, 60, 0, 0, kWhite}, {120, 20, 0, 0, kWhite}},
         "a rounded rectangle with Curve 0 cuts its corners by min(DX, DY) div 4"},
        {[] { return shape(skEllipse); },
         {{20, 20, 2, 2, kWhite}, {70, 40, 0, 0, kBlue}, {70, 20, 0, 2, kBlue}, {70, 20, 0, -2, kWhite}, {20, 40, 2, 0, kBlue},
          {120, 60, -2, -2, kWhite}},
         "an ellipse touches the middle of each side and leaves the corners (its edge is smoothed)"},
        {[] { return shape(skTriangle); },
         // Vertices (120, 60), (20, 60), (70, 20).
         {{70, 20, 0, 0, kRed}, {70, 50, 0, 0, kBlue}, {25, 25, 0, 0, kWhite}, {115, 25, 0, 0, kWhite},
          {22, 60, 0, 0, kRed}},
         "a triangle stands on the bottom edge with its apex at the top middle"},
        {[] { return shape(skDiamond); },
         // Vertices (70, 20), (120, 40), (70, 60), (20, 40).
         {{70, 20, 0, 0, kRed}, {120, 40, 0, 0, kRed}, {70, 40, 0, 0, kBlue}, {22, 22, 0, 0, kWhite},
          {118, 58, 0, 0, kWhite}},
         "a diamond has its corners at the middles of the sides"},
        {[] { return shape(skDiagonal1); },
         {{70, 40, 0, 0, kRed}, {21, 59, 0, 0, kRed}, {25, 25, 0, 0, kWhite}},
         "the first diagonal rises from the bottom-left corner"},
        {[] { return shape(skDiagonal2); },
         {{70, 40, 0, 0, kRed}, {20, 20, 0, 0, kRed}, {25, 55, 0, 0, kWhite}},
         "the second diagonal falls from the top-left corner"},
        {[] {
             // The outer outline is at x 20 and the inner one at 22. The probe at 21 falls between
             // them on the fill, and at scale 2 the two outlines are at device 40 and 44. (118,
             // 58) is the bottom-right corner of the inner outline.
             auto v = shape(skRectangle);
             v->Frame().SetStyle(fsDouble);
             return v;
         },
         // Outer at 20..120 x 20..60, inner inset by 2 report pixels.
         {{20, 40, 0, 0, kRed}, {22, 40, 0, 0, kRed}, {21, 40, 0, 0, kBlue}, {118, 58, 0, 0, kRed},
          {70, 40, 0, 0, kBlue}},
         "a double frame draws the shape again inset by 2f"},
        {[] {
             // Only the corner of the outline is probed, so this case makes no claim about how the
             // hatch fills the inside.
             auto v = shape(skRectangle);
             v->Color = clNone;
             v->BrushStyle = bsHorizontal;
             return v;
         },
         {{20, 20, 0, 0, kRed}},
         "a hatch without a fill colour keeps the outline"},
        {[] {
             // The corner pixel, which the outline would cover, reads as fill.
             auto v = shape(skRectangle);
             v->Frame().SetColor(clNone);
             return v;
         },
         {{20, 20, 0, 0, kBlue}, {70, 40, 0, 0, kBlue}},
         "no frame colour: no outline, the fill reaches the edge"},
    };
    runCases(std::begin(cases), std::end(cases));
}

TEST(GraphicDrawing, PicturePlacement)
{
    // This 100 x 100 square is shared by the first three cases; each case builds its own view from
    // it.
    const QImage square = solidPicture(100, 100, Qt::green);
    const DrawCase cases[] = {
        {[&] { return picture(square, 10, 10, 200, 100); },
         {{10, 10, 0, 0, kGreen}, {109, 109, 0, 0, kGreen}, {111, 50, 0, 0, kWhite}},
         "stretched with KeepAspectRatio: 100 x 100 at the left edge of a 200 x 100 view"},
        {[&] {
             // Fitted into 200 x 100 the square stays 100 x 100. Centring shifts it by (200 - 100)
             // / 2 = 50, so it covers x 60..160, and the probes at 59 and 161 fall just outside.
             auto v = picture(square, 10, 10, 200, 100);
             v->Center = true;
             return v;
         },
         {{59, 50, 0, 0, kWhite}, {61, 50, 0, 0, kGreen}, {159, 50, 0, 0, kGreen}, {161, 50, 0, 0, kWhite}},
         "centred: moved 50 pixels right"},
        {[&] {
             // The picture covers the whole view, 10..210 x 10..110. The probes sit just inside
             // its top-left and bottom-right corners.
             auto v = picture(square, 10, 10, 200, 100);
             v->KeepAspectRatio = false;
             return v;
         },
         {{12, 12, 0, 0, kGreen}, {208, 108, 0, 0, kGreen}},
         "stretched without keeping the aspect: the whole view"},
        {[] {
             // The 30 x 20 picture covers 10..40 x 10..30 at scale 1. At scale 2 it covers device
             // 20..80 x 20..60, so (39, 29) maps to device (78, 58), which is still green.
             auto v = picture(solidPicture(30, 20, Qt::green), 10, 10, 200, 100);
             v->Stretched = false;
             return v;
         },
         {{11, 11, 0, 0, kGreen}, {39, 29, 0, 0, kGreen}, {41, 15, 0, 0, kWhite}, {15, 31, 0, 0, kWhite}},
         "not stretched: the picture's own size times the scale, at the top-left"},
        {[] {
             // The picture lands at 95..125 x 50..70. The white probes sit just left of it and
             // just above it.
             auto v = picture(solidPicture(30, 20, Qt::green), 10, 10, 200, 100);
             v->Stretched = false;
             v->Center = true;
             return v;
         },
         // Moved by ((200 - 30) div 2, (100 - 20) div 2) = (85, 40).
         {{96, 51, 0, 0, kGreen}, {124, 69, 0, 0, kGreen}, {94, 60, 0, 0, kWhite}, {110, 49, 0, 0, kWhite}},
         "not stretched and centred"},
        {[] {
             // Drawn at its own size, the 300 x 300 picture would reach far past the 50 x 40 view.
             // Only 10..60 x 10..50 may be green.
             auto v = picture(solidPicture(300, 300, Qt::green), 10, 10, 50, 40);
             v->Stretched = false;
             return v;
         },
         {{59, 49, 0, 0, kGreen}, {61, 30, 0, 0, kWhite}, {30, 51, 0, 0, kWhite}},
         "not stretched: what overhangs the view is clipped"},
        {[] {
             // The single red pixel at (10, 10) of a picture placed at (10, 10) lands at report
             // (20, 20), which is device (40, 40) at scale 2, because an unstretched picture is
             // scaled by the view scale.
             QImage image = solidPicture(20, 20, Qt::white);
             image.setPixelColor(10, 10, Qt::red);
             auto v = picture(image, 10, 10, 20, 20);
             v->SetTransparent(true);
             v->Stretched = false;
             return v;
         },
         {{20, 20, 0, 0, kRed}, {11, 11, 0, 0, kWhite}},
         "transparent: pixels of the transparent colour are left out"},
    };
    runCases(std::begin(cases), std::end(cases));
}

TEST(GraphicDrawing, CheckBoxMarks)
{
    // Every box is 40 x 40 at (20, 20), so its middle is (40, 40). Only the check state, the two
    // styles and a red mark colour change from case to case.
    auto box = [](bool checked, TfrxCheckStyle style, TfrxUncheckStyle unchecked) {
        auto v = viewAt<TfrxCheckBoxView>(20, 20, 40, 40);
        v->Checked = checked;
        v->CheckStyle = style;
        v->UncheckStyle = unchecked;
        v->CheckColor = clRed;
        return v;
    };
    // For the line cross, (20, 20) and (40, 40) lie on the falling diagonal and (59, 21) lies on
    // the rising one. (40, 25) is on neither diagonal.
    const DrawCase cases[] = {
        {[&] { return box(true, csLineCross, usEmpty); },
         {{20, 20, 0, 0, kRed}, {40, 40, 0, 0, kRed}, {59, 21, 0, 0, kRed}, {40, 25, 0, 0, kWhite}},
         "line cross: both diagonals of the box"},
        {[&] { return box(true, csPlus, usEmpty); },
         // mid (40, 40); arms from left + 3 to right - 2.
         {{24, 40, 0, 0, kRed}, {40, 24, 0, 0, kRed}, {20, 40, 2, 0, kWhite}, {30, 30, 0, 0, kWhite}},
         "plus: a horizontal and a vertical stroke through the middle"},
        {[&] { return box(false, csPlus, usMinus); },
         {{30, 40, 0, 0, kRed}, {40, 30, 0, 0, kWhite}},
         "unchecked minus: the horizontal stroke only"},
        {[&] { return box(false, csCross, usEmpty); },
         {{40, 40, 0, 0, kWhite}},
         "unchecked and empty: nothing"},
        {[&] { return box(true, csCross, usEmpty); },
         {{40, 41, 0, 0, kRed}, {21, 40, 0, 0, kWhite}},
         "the cross mark crosses in the middle of its cell"},
        {[&] { return box(true, csCheck, usEmpty); },
         {{32, 48, 0, 0, kRed}, {22, 22, 0, 0, kWhite}},
         "the tick bends low on the left of the cell"},
    };
    runCases(std::begin(cases), std::end(cases));
}

// Text needs the font service of a GUI process; the recording canvas shows
// where and in which font the name goes.
TEST(GraphicDrawing, SubreportIsASilverBoxWithItsName)
{
    // The expected text is the last call that the recording canvas logs.
    struct Case {
        double scale;
        QString text;
        const char* why;
    };
    // The text position is the view's scaled left and top plus an inset that is not scaled: 10 + 2
    // = 12 at scale 1 and 20 + 2 = 22 at scale 2.
    const Case cases[] = {
        {1, QStringLiteral("text 12,12 \"Subreport1\" font=Tahoma/-11/0/000000/0 opt=0"), "8 points at 96 dpi"},
        {2, QStringLiteral("text 22,22 \"Subreport1\" font=Tahoma/-21/0/000000/0 opt=0"),
         "the font scales, the 2-pixel inset does not"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto view = viewAt<TfrxSubreport>(10, 10, 120, 40);
        view->SetName(QStringLiteral("Subreport1"));
        // The recording canvas keeps each call as a line of text, so the test checks the order and
        // content of the drawing calls without painting any pixels.
        RecordingCanvas canvas;
        view->Draw(canvas, c.scale, c.scale, 0, 0);
        const QStringList calls = canvas.Calls();
        // This stops the test before first() and last() are called on an empty list.
        ASSERT_FALSE(calls.isEmpty());
        EXPECT_TRUE(calls.first().startsWith(QStringLiteral("fill ")) && calls.first().contains(QStringLiteral("C0C0C0/solid")))
            << calls.first().toStdString();
        EXPECT_EQ(calls.last().toStdString(), c.text.toStdString());
    }
}

// A frame width from a damaged file, as wide as an integer holds: thick lines
// are drawn as one-pixel lines side by side, and there are never more of them
// than any drawing surface is wide.
TEST(GraphicDrawing, AbsurdFrameWidthsDrawInBoundedWork)
{
    // Every view has a frame width of 2e9. The third view draws only its left and top frame lines,
    // dashed, without a shape.
    const std::function<std::unique_ptr<TfrxView>()> views[] = {
        [] {
            auto v = shape(skDiagonal1);
            v->Frame().SetWidth(2e9);
            return std::unique_ptr<TfrxView>(std::move(v));
        },
        [] {
            auto v = line(10, 20, 100, 60);
            v->Diagonal = true;
            v->Frame().SetWidth(2e9);
            return std::unique_ptr<TfrxView>(std::move(v));
        },
        [] {
            auto v = viewAt<TfrxShapeView>(20, 20, 100, 40);
            v->Frame().Typ = ftLeft | ftTop;
            v->Frame().SetStyle(fsDash);
            v->Frame().SetWidth(2e9);
            return std::unique_ptr<TfrxView>(std::move(v));
        },
    };
    for (const auto& make : views) {
        auto view = make();
        SCOPED_TRACE(view->ClassName().toStdString());
        RecordingCanvas canvas;
        // The qualified call runs TfrxView's own Draw without virtual dispatch, and the second
        // call runs the view's override. Both record onto the same canvas, so the bound covers the
        // two drawings together.
        view->TfrxView::Draw(canvas, 1, 1, 0, 0);
        view->Draw(canvas, 1, 1, 0, 0);
        EXPECT_LE(canvas.Calls().size(), 4 * 32768);
    }
}
