/*
 * Draws a shape view. Draw turns a double frame into two passes of DrawOutline: the second pass
 * uses a solid style and bounds pulled inward by multiples of the frame width, and afterwards the
 * frame and bounds are restored. DrawOutline builds the pen from the frame and the brush from
 * BrushStyle and Color, then calls DrawGeometry once or twice. DrawGeometry traces the chosen
 * shape from the pixel corners X0..Y1 and sizes DX and DY that SetupDraw leaves. staticClassInfo
 * publishes the shape's properties and those of its view base.
 */
#include "report/shape_view.h"

#include "core/rounding.h"
#include "platform/canvas.h"

#include <cmath>
#include <numbers>

namespace {

// The outline of a rounded rectangle with corner ellipses r x r, inclusive
// corners; the canvas has no rounded rectangle of its own.
QPolygon roundRectangle(int left, int top, int right, int bottom, int r)
{
    // The corner ellipse may not exceed the box: with left 0, right 10 and r 40, r becomes 10.
    r = std::min({r, right - left, bottom - top});
    const double radius = r / 2.0;
    // Each quarter arc has between 2 and 16 segments, so a corner of r 1 still gets 3 points and
    // the outline has 4 * (steps + 1) vertices.
    const int steps = std::max(2, std::min(16, r));
    QPolygon points;
    // Centres sit one radius inside each corner; start angles go clockwise on screen (y down), so
    // the top-right arc runs from (cx, top) at -90 degrees to (right, cy) at 0.
    const struct {
        double cx, cy, start;
    } corners[] = {
        {right - radius, top + radius, -90},
        {right - radius, bottom - radius, 0},
        {left + radius, bottom - radius, 90},
        {left + radius, top + radius, 180},
    };
    for (const auto& c : corners) {
        for (int k = 0; k <= steps; ++k) {
            const double a = (c.start + 90.0 * k / steps) * std::numbers::pi / 180;
            points << QPoint(RoundHalfEvenToInt(c.cx + radius * std::cos(a)),
                             RoundHalfEvenToInt(c.cy + radius * std::sin(a)));
        }
    }
    return points;
}

} // namespace

// The names follow the order of TfrxShapeKind, so a stored name maps to the value with the same
// index.
const EnumInfo& shapeKindEnum()
{
    static const EnumInfo e{QStringLiteral("TfrxShapeKind"),
                            {QStringLiteral("skRectangle"), QStringLiteral("skRoundRectangle"),
                             QStringLiteral("skEllipse"), QStringLiteral("skTriangle"), QStringLiteral("skDiamond"),
                             QStringLiteral("skDiagonal1"), QStringLiteral("skDiagonal2")}};
    return e;
}

TfrxShapeView::TfrxShapeView(TfrxComponent* owner) : TfrxView(owner)
{
    SetFullDiff(false);
}

void TfrxShapeView::Draw(Canvas& canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    if (Frame().Style() != fsDouble) {
        DrawOutline(canvas, scaleX, scaleY, offsetX, offsetY);
        return;
    }
    // The second pass changes the view's own frame and bounds, so both are saved here and restored
    // at the end; otherwise the view would stay shrunk and single-lined.
    const TfrxFrame savedFrame = Frame();
    const double left = Left(), top = Top(), width = Width(), height = Height();
    Frame().SetStyle(fsSolid);
    DrawOutline(canvas, scaleX, scaleY, offsetX, offsetY);
    const double f = Frame().Width();
    switch (Shape) {
    // Insets with frame width 1 on a rectangle at 0,0 sized 100 x 50 give 2,2 sized 96 x 46; a
    // triangle moves in 4 from the sides and apex but only 2 at its base; diagonals only shift
    // right by 2.
    case skTriangle: SetBounds(left + 4 * f, top + 4 * f, width - 8 * f, height - 6 * f); break;
    case skDiamond: SetBounds(left + 3 * f, top + 3 * f, width - 6 * f, height - 6 * f); break;
    case skDiagonal1:
    case skDiagonal2: SetLeft(left + 2 * f); break;
    default: SetBounds(left + 2 * f, top + 2 * f, width - 4 * f, height - 4 * f); break;
    }
    DrawOutline(canvas, scaleX, scaleY, offsetX, offsetY);
    Frame().Assign(savedFrame);
    SetBounds(left, top, width, height);
}

void TfrxShapeView::DrawOutline(Canvas& canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    // SetupDraw comes first so that X0..Y1, DX, DY and FrameWidth match this scale and offset
    // before DrawGeometry reads them.
    SetupDraw(canvas, scaleX, scaleY, offsetX, offsetY);
    const TfrxFrame& frame = Frame();
    CanvasPen pen;
    pen.Color = frame.Color();
    // The pen takes the pixel FrameWidth; the frame's own width is only tested for zero below.
    pen.Width = FrameWidth;
    switch (frame.Style()) {
    case fsDash: pen.Style = PenStyle::Dash; break;
    case fsDot: pen.Style = PenStyle::Dot; break;
    case fsDashDot: pen.Style = PenStyle::DashDot; break;
    case fsDashDotDot: pen.Style = PenStyle::DashDotDot; break;
    // The two patterns that straight frame lines draw dot by dot and
    // square by square; an outline takes the same rhythm.
    case fsAltDot:
        // Alternate dots are one pixel on and one off; squares use dash and gap of FrameWidth
        // each, at least 1. Flat caps keep the ends from filling the gaps.
        pen.Style = PenStyle::Pattern;
        pen.Pattern = {1, 1};
        pen.Cap = PenCap::Flat;
        break;
    case fsSquare:
        pen.Style = PenStyle::Pattern;
        pen.Pattern = {std::max(1, FrameWidth), std::max(1, FrameWidth)};
        pen.Cap = PenCap::Flat;
        break;
    default: break;
    }
    // With no frame colour or a zero width nothing is outlined, and the diagonals then draw
    // nothing at all.
    if (frame.Color() == clNone || frame.Width() == 0)
        pen.Style = PenStyle::Clear;
    canvas.SetPen(pen);

    // A solid or clear brush needs a single pass; a clear brush, or Color clNone, leaves only the
    // outline.
    if (BrushStyle == bsSolid || BrushStyle == bsClear) {
        const bool filled = BrushStyle == bsSolid && Color != clNone;
        canvas.SetBrush({Color, filled ? ::BrushStyle::Solid : ::BrushStyle::Clear});
        DrawGeometry();
        return;
    }
    // For a hatch, the view colour fills the shape first, if there is one, and the hatch is then
    // drawn in the frame colour over it; the cast relies on both brush enumerations sharing their
    // numbers.
    if (Color != clNone) {
        canvas.SetBrush({Color, ::BrushStyle::Solid});
        DrawGeometry();
    }
    canvas.SetBrush({frame.Color(), static_cast<::BrushStyle>(int(BrushStyle))});
    DrawGeometry();
}

void TfrxShapeView::DrawGeometry()
{
    Canvas& canvas = *DrawCanvas;
    switch (Shape) {
    case skRectangle:
        // The rectangle and ellipse get right and bottom edges one beyond X1 and Y1, whereas the
        // polygons below use X1 and Y1 as they are.
        canvas.Rectangle({X0, Y0, X1 + 1, Y1 + 1});
        break;
    case skRoundRectangle: {
        // An automatic corner is a quarter of the smaller side (DX 200, DY 80 gives 20); otherwise
        // Curve 2 at ScaleX 1.5 gives 30 pixels.
        const int r = Curve == 0 ? std::min(DX, DY) / 4 : RoundHalfEvenToInt(Curve * ScaleX * 10);
        canvas.Polygon(roundRectangle(X0, Y0, X1, Y1, r));
        break;
    }
    case skEllipse:
        canvas.Ellipse({X0, Y0, X1 + 1, Y1 + 1});
        break;
    case skTriangle:
        canvas.Polygon(QPolygon({QPoint(X1, Y1), QPoint(X0, Y1), QPoint(X0 + DX / 2, Y0)}));
        break;
    case skDiamond:
        canvas.Polygon(QPolygon({QPoint(X0 + DX / 2, Y0), QPoint(X1, Y0 + DY / 2), QPoint(X0 + DX / 2, Y1),
                                 QPoint(X0, Y0 + DY / 2)}));
        break;
    case skDiagonal1:
        // Diagonals ignore the brush and are drawn as thick lines only when the pen is visible;
        // Diagonal1 rises from bottom-left, Diagonal2 falls from top-left.
        if (canvas.Pen().Style != PenStyle::Clear)
            ThickLine(X0, Y1, X1, Y0, FrameWidth);
        break;
    case skDiagonal2:
        if (canvas.Pen().Style != PenStyle::Clear)
            ThickLine(X0, Y0, X1, Y1, FrameWidth);
        break;
    }
}

// The factory creates the view under its owner. The TfrxView builder publishes members of the base
// class under this class, each with the default that is left out when written.
const ClassInfo& TfrxShapeView::staticClassInfo()
{
    using T = TfrxShapeView;
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TfrxShapeView"), &TfrxView::staticClassInfo(),
                    [](Persistent* owner) { return new TfrxShapeView(ClassCast<TfrxComponent>(owner)); });
        PropertyBuilder<TfrxView> v(i);
        PropertyBuilder<T> b(i);
        v.enumeration("BrushStyle", brushStyleEnum(), &TfrxView::BrushStyle, &TfrxView::BrushStyle, bsSolid);
        v.color("Color", &TfrxView::Color, &TfrxView::Color, clNone);
        v.integer("Cursor", &TfrxView::Cursor, &TfrxView::Cursor, 0);
        b.integer("Curve", &T::Curve, &T::Curve, 0);
        v.object("Frame", TfrxFrame::staticClassInfo(), [](const TfrxView& view) { return &view.Frame(); });
        b.enumeration("Shape", shapeKindEnum(), &T::Shape, &T::Shape, skRectangle);
        v.text("TagStr", &TfrxView::TagStr, &TfrxView::TagStr);
        v.text("URL", &TfrxView::URL, &TfrxView::URL);
        return i;
    }();
    return info;
}
