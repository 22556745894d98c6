/*
 * Draws line objects and their arrow heads. Draw first snaps a straight line to an axis: the
 * smaller dimension becomes zero, and the frame shows only its left or top side, which is then
 * drawn as the line. A diagonal is drawn from corner to corner as a thick line in the frame's
 * colour and style. DrawArrow works out each head in device coordinates from the end points that
 * SetupDraw sets.
 */
#include "report/line_view.h"

#include "core/rounding.h"
#include "platform/canvas.h"

#include <cmath>

namespace {

// fsAltDot draws as Dot; fsDouble, fsSquare and fsSolid draw as Solid.
PenStyle penStyleOf(TfrxFrameStyle style)
{
    switch (style) {
    case fsDash: return PenStyle::Dash;
    case fsDot:
    case fsAltDot: return PenStyle::Dot;
    case fsDashDot: return PenStyle::DashDot;
    case fsDashDotDot: return PenStyle::DashDotDot;
    default: return PenStyle::Solid;
    }
}

} // namespace

TfrxCustomLineView::TfrxCustomLineView(TfrxComponent* owner) : TfrxStretcheable(owner)
{
    SetFullDiff(false);
    // A new line is vertical, drawn as the left side of its frame.
    Frame().Typ = ftLeft;
}

void TfrxCustomLineView::Draw(Canvas& canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    if (!Diagonal) {
        // For example, width 100 and height 3 becomes height 0 with the top side, a horizontal
        // line. Equal width and height give a vertical line.
        if (Width() <= Height()) {
            SetWidth(0);
            Frame().Typ = ftLeft;
        } else {
            SetHeight(0);
            Frame().Typ = ftTop;
        }
    }
    SetupDraw(canvas, scaleX, scaleY, offsetX, offsetY);
    const TfrxFrame& frame = Frame();
    // Without a colour there is nothing to draw, heads included. A straight
    // line of width 0 leaves its line to the frame (which draws none) and
    // still has its heads; a diagonal of width 0 draws nothing.
    if (frame.Color() == clNone || (Diagonal && frame.Width() == 0))
        return;
    if (!Diagonal) {
        DrawFrame();
    } else {
        canvas.SetBrush({Color, Color == clNone ? BrushStyle::Clear : BrushStyle::Solid});
        // The pen carries only colour and style; ThickLine gets the width separately.
        CanvasPen pen;
        pen.Color = frame.Color();
        pen.Style = penStyleOf(frame.Style());
        canvas.SetPen(pen);
        ThickLine(X0, Y0, X1, Y1, FrameWidth);
    }
    // The start head has its tip at (X0, Y0) and points away from the other end.
    if (ArrowStart)
        DrawArrow(X1, Y1, X0, Y0);
    if (ArrowEnd)
        DrawArrow(X0, Y0, X1, Y1);
}

void TfrxCustomLineView::DrawArrow(double x1, double y1, double x2, double y2)
{
    Canvas& canvas = *DrawCanvas;
    // Both sizes are scaled by ScaleX, so a head keeps its proportions when the two axes are
    // scaled differently.
    const double w = ArrowWidth * ScaleX;
    const double l = ArrowLength * ScaleX;
    double px, py, ax, ay, bx, by;
    // A line spanning 8 device pixels or less horizontally is treated as vertical, which avoids a
    // huge slope k.
    if (std::abs(x2 - x1) > 8) {
        const double k = (y2 - y1) / (x2 - x1);
        // The line meets the circle of radius l around the tip twice; the
        // base of the head is the meeting point that lies on the line's side.
        const double dx = l / std::sqrt(1 + k * k);
        px = x2 + dx;
        if (px > std::max(x1, x2) || px < std::min(x1, x2))
            px = x2 - dx;
        py = y2 + k * (px - x2);
        const double theta = std::atan(k);
        // a and b lie w on either side of the base point, perpendicular to the line.
        ax = px + w * std::sin(theta);
        ay = py - w * std::cos(theta);
        bx = px - w * std::sin(theta);
        by = py + w * std::cos(theta);
    } else {
        px = x2;
        py = y2 - l;
        // The base goes above the tip unless that leaves the line's span.
        if (py < std::min(y1, y2) || py > std::max(y1, y2))
            py = y2 + l;
        ax = x2 - w;
        ay = py;
        bx = x2 + w;
        by = py;
    }
    const QPoint tip(RoundHalfEvenToInt(x2), RoundHalfEvenToInt(y2));
    const QPoint a(RoundHalfEvenToInt(ax), RoundHalfEvenToInt(ay));
    const QPoint b(RoundHalfEvenToInt(bx), RoundHalfEvenToInt(by));
    CanvasPen pen;
    pen.Color = Frame().Color();
    // A solid head is a closed triangle filled with the frame colour; an open head is two strokes
    // drawn at the line's width.
    if (ArrowSolid) {
        canvas.SetPen(pen);
        canvas.SetBrush({Frame().Color(), BrushStyle::Solid});
        canvas.Polygon(QPolygon({tip, a, b, tip}));
    } else {
        pen.Width = FrameWidth;
        canvas.SetPen(pen);
        canvas.Line(a, tip);
        canvas.Line(tip, b);
    }
}

const ClassInfo& TfrxCustomLineView::staticClassInfo()
{
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TfrxCustomLineView"), &TfrxStretcheable::staticClassInfo());
        // TagStr is registered through a TfrxView builder because it is a member of the view
        // class.
        PropertyBuilder<TfrxView>(i).text("TagStr", &TfrxView::TagStr, &TfrxView::TagStr);
        return i;
    }();
    return info;
}

const ClassInfo& TfrxLineView::staticClassInfo()
{
    using T = TfrxCustomLineView;
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TfrxLineView"), &TfrxCustomLineView::staticClassInfo(),
                    [](Persistent* owner) { return new TfrxLineView(ClassCast<TfrxComponent>(owner)); });
        PropertyBuilder<T> b(i);
        // The defaults match the member initialisers, so unchanged arrow settings are not written.
        b.boolean("ArrowEnd", &T::ArrowEnd, &T::ArrowEnd, false);
        b.integer("ArrowLength", &T::ArrowLength, &T::ArrowLength, 20);
        b.boolean("ArrowSolid", &T::ArrowSolid, &T::ArrowSolid, false);
        b.boolean("ArrowStart", &T::ArrowStart, &T::ArrowStart, false);
        b.integer("ArrowWidth", &T::ArrowWidth, &T::ArrowWidth, 5);
        // Frame is registered for the line view because the line is drawn as one side of its
        // frame.
        PropertyBuilder<TfrxView>(i).object("Frame", TfrxFrame::staticClassInfo(),
                                            [](const TfrxView& v) { return &v.Frame(); });
        b.boolean("Diagonal", &T::Diagonal, &T::Diagonal, false);
        return i;
    }();
    return info;
}
