/*
 * Paints a view's background and frame on a Canvas. SetupDraw must come first: it stores the
 * canvas, scale and offset and turns the report bounds into the device rectangle X0,Y0 to X1,Y1
 * that DrawBackground and DrawFrame read. Draw calls the three in that order. ThickLine builds
 * thick strokes from one-pixel lines, and ClipTo narrows the clip for one scope.
 */
#include "report/view.h"

#include "core/rounding.h"
#include "platform/canvas.h"

#include <algorithm>

namespace {

CanvasPen solidPen(TColor color, int width = 1)
{
    CanvasPen pen;
    pen.Color = color;
    pen.Width = width;
    return pen;
}

enum Side { sideLeft, sideRight, sideTop, sideBottom };

// No drawing surface is wider than this many device pixels: a line drawn
// thicker (a width from a damaged file) would only add work, not pixels.
constexpr int kMaxLineWidth = 32767;

} // namespace

void TfrxView::SetupDraw(Canvas& canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    DrawCanvas = &canvas;
    ScaleX = scaleX;
    ScaleY = scaleY;
    OffsetX = offsetX;
    OffsetY = offsetY;
    // Half-even rounding: with scaleX 2, offsetX 10, AbsLeft 5 and Width 20, X0 = 20 and X1 = 60;
    // a shadow of width 4 then brings X1 to 52 and DX to 32.
    X0 = RoundHalfEvenToInt(offsetX + scaleX * AbsLeft());
    Y0 = RoundHalfEvenToInt(offsetY + scaleY * AbsTop());
    X1 = RoundHalfEvenToInt(offsetX + scaleX * (AbsLeft() + Width()));
    Y1 = RoundHalfEvenToInt(offsetY + scaleY * (AbsTop() + Height()));
    // The shadow takes its strip from inside the view's own rectangle.
    if (Frame().DropShadow) {
        X1 -= RoundHalfEvenToInt(scaleX * Frame().ShadowWidth);
        Y1 -= RoundHalfEvenToInt(scaleY * Frame().ShadowWidth);
    }
    DX = X1 - X0;
    DY = Y1 - Y0;
    FrameWidth = std::min(RoundHalfEvenToInt(scaleX * Frame().Width()), kMaxLineWidth);
}

void TfrxView::Draw(Canvas& canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    SetupDraw(canvas, scaleX, scaleY, offsetX, offsetY);
    DrawBackground();
    DrawFrame();
}

void TfrxView::DrawBackground()
{
    Canvas& canvas = *DrawCanvas;
    if (!canvas.DrawsGraphics())
        return;
    if (Color != clNone) {
        canvas.SetBrush({Color, BrushStyle::Solid});
        canvas.FillRect({X0, Y0, X1, Y1});
    }
    // bsSolid and bsClear add no hatch; a hatch is drawn over the fill, so both can show at once.
    if (BrushStyle >= bsHorizontal && BrushStyle <= bsDiagCross) {
        // Hatches cover the edges too, in the frame's colour.
        canvas.SetBrush({Frame().Color(), static_cast<::BrushStyle>(int(BrushStyle))});
        canvas.FillRect({X0, Y0, X1 + 1, Y1 + 1});
    }
}

void TfrxView::ThickLine(int x, int y, int x1, int y1, int w)
{
    // A zero width still draws one line.
    if (w == 0)
        w = 1;
    w = std::min(w, kMaxLineWidth);
    const bool flat = std::abs(y1 - y) < std::abs(x1 - x);
    // The lines are centred on the path: w = 4 gives offsets -2 to 1, w = 3 gives -1 to 1. A path
    // flatter than 45 degrees is thickened vertically, any other horizontally.
    for (int k = -(w / 2); k <= w - 1 - w / 2; ++k) {
        if (flat)
            DrawCanvas->Line({x, y + k}, {x1, y1 + k});
        else
            DrawCanvas->Line({x + k, y}, {x1 + k, y1});
    }
}

TfrxView::ClipTo::ClipTo(Canvas& canvas, const TRect& rect) : canvas_(canvas), previous_(canvas.ClipRect())
{
    TRect clip = rect;
    if (previous_) {
        clip.Left = std::max(clip.Left, previous_->Left);
        clip.Top = std::max(clip.Top, previous_->Top);
        // Right and Bottom never fall below Left and Top, so a rect outside the previous clip
        // becomes empty, not inverted: Left 50, Right 80 against previous Right 40 gives Left 50,
        // Right 50.
        clip.Right = std::max(clip.Left, std::min(clip.Right, previous_->Right));
        clip.Bottom = std::max(clip.Top, std::min(clip.Bottom, previous_->Bottom));
    }
    canvas_.SetClipRect(clip);
}

TfrxView::ClipTo::~ClipTo()
{
    if (previous_)
        canvas_.SetClipRect(*previous_);
    else
        canvas_.ResetClip();
}

void TfrxView::DrawFrame()
{
    Canvas& canvas = *DrawCanvas;
    if (!canvas.DrawsGraphics())
        return;
    const TfrxFrame& frame = Frame();
    // Drawn before the frame checks below, so a view without frame lines still gets its shadow.
    // The strips fill the space SetupDraw took off: with sx = 4 the right strip is centred on X1 +
    // 2 and covers columns X1 to X1 + 3.
    if (frame.DropShadow) {
        const int sx = RoundHalfEvenToInt(frame.ShadowWidth * ScaleX);
        const int sy = RoundHalfEvenToInt(frame.ShadowWidth * ScaleY);
        canvas.SetPen(solidPen(frame.ShadowColor));
        ThickLine(X1 + sx / 2, Y0 + sx, X1 + sx / 2, Y1, sx);
        ThickLine(X0 + sy, Y1 + sy / 2, X1 + sy, Y1 + sy / 2, sy);
    }
    if (frame.Typ == 0 || frame.Color() == clNone || frame.Width() == 0)
        return;

    // has and lines are indexed by Side, so both must list left, right, top, bottom in that order.
    const bool has[4] = {(frame.Typ & ftLeft) != 0, (frame.Typ & ftRight) != 0, (frame.Typ & ftTop) != 0,
                         (frame.Typ & ftBottom) != 0};
    const TfrxFrameLine* lines[4] = {&frame.LeftLine(), &frame.RightLine(), &frame.TopLine(), &frame.BottomLine()};
    for (int side = sideLeft; side <= sideBottom; ++side) {
        if (!has[side])
            continue;
        const TfrxFrameLine& line = *lines[side];
        // Each side takes its own line's width, scaled horizontally as FrameWidth is.
        const int w = std::min(RoundHalfEvenToInt(line.Width * ScaleX), kMaxLineWidth);
        const bool vertical = side == sideLeft || side == sideRight;
        int x = side == sideRight ? X1 : X0;
        int y = side == sideBottom ? Y1 : Y0;
        int x1 = vertical ? x : X1;
        int y1 = vertical ? Y1 : y;
        // Neighbours at the start and at the end of the side.
        const bool startNeighbour = vertical ? has[sideTop] : has[sideLeft];
        const bool endNeighbour = vertical ? has[sideBottom] : has[sideRight];
        // Only when the frame's overall style is not solid: a 2-pixel left side starts one pixel
        // higher and a 1-pixel bottom side reaches one pixel further right.
        if (frame.Style() != fsSolid) {
            if (side == sideLeft && w == 2)
                y = Y0 - 1;
            if (side == sideBottom && w == 1)
                x1 = X1 + 1;
        }
        auto from = [&](int shift) { return vertical ? QPoint(x, y + shift) : QPoint(x + shift, y); };
        auto to = [&](int shift) { return vertical ? QPoint(x1, y1 + shift) : QPoint(x1 + shift, y1); };

        switch (line.Style) {
        case fsSolid:
        case fsDouble: {
            // A square cap reaches w / 2 past each end: it closes a corner
            // where a neighbouring side meets this one and is pulled in where
            // none does.
            const int pullStart = startNeighbour ? 0 : w / 2;
            // With w = 4 and no neighbours the line starts 2 in and ends 2 short, so its square
            // caps end exactly at the corners.
            const int pullEnd = endNeighbour ? 0 : -(w / 2);
            CanvasPen pen = solidPen(line.Color, w);
            pen.Cap = PenCap::Square;
            if (line.Style == fsSolid) {
                canvas.SetPen(pen);
                canvas.Line(from(pullStart), to(pullEnd));
                break;
            }
            // Two lines w apart on either side; the outer one reaches w further
            // into each corner with a neighbour, the inner one stops w short.
            const int outward = (side == sideLeft || side == sideTop) ? -w : w;
            auto offsetBy = [&](QPoint p, int across) { return vertical ? p + QPoint(across, 0) : p + QPoint(0, across); };
            const int outerStart = pullStart - (startNeighbour ? w : 0);
            const int outerEnd = pullEnd + (endNeighbour ? w : 0);
            const int innerStart = pullStart + (startNeighbour ? w : 0);
            const int innerEnd = pullEnd - (endNeighbour ? w : 0);
            canvas.SetPen(pen);
            canvas.Line(offsetBy(from(outerStart), outward), offsetBy(to(outerEnd), outward));
            // The middle line takes the view's colour and is drawn only when there is one, so with
            // clNone the gap between the two lines stays open.
            if (Color != clNone) {
                CanvasPen fill = pen;
                fill.Color = Color;
                canvas.SetPen(fill);
                canvas.Line(from(pullStart), to(pullEnd));
                canvas.SetPen(pen);
            }
            canvas.Line(offsetBy(from(innerStart), -outward), offsetBy(to(innerEnd), -outward));
            break;
        }
        case fsDash:
        case fsDot:
        case fsDashDot:
        case fsDashDotDot: {
            // The gaps show the fill, not what lies under the view.
            if (Color != clNone) {
                canvas.SetPen(solidPen(Color));
                ThickLine(from(0).x(), from(0).y(), to(0).x(), to(0).y(), w);
            }
            // This pen is one pixel wide; ThickLine supplies the width w.
            CanvasPen pen = solidPen(line.Color);
            pen.Style = line.Style == fsDash ? PenStyle::Dash
                        : line.Style == fsDot ? PenStyle::Dot
                        : line.Style == fsDashDot ? PenStyle::DashDot
                                                  : PenStyle::DashDotDot;
            canvas.SetPen(pen);
            ThickLine(from(0).x(), from(0).y(), to(0).x(), to(0).y(), w);
            break;
        }
        case fsAltDot:
        case fsSquare: {
            if (Color != clNone) {
                canvas.SetPen(solidPen(Color));
                ThickLine(from(0).x(), from(0).y(), to(0).x(), to(0).y(), w);
            }
            CanvasPen pen = solidPen(line.Color, w);
            pen.Style = PenStyle::Pattern;
            // Lines up to one pixel get a one-on, one-off pattern; fsSquare alternates squares and
            // gaps of w; fsAltDot uses zero-length dashes that the round cap turns into dots.
            if (w <= 1) {
                pen.Pattern = {1, 1};
                pen.Cap = PenCap::Flat;
            } else if (line.Style == fsSquare) {
                pen.Pattern = {w, w};
                pen.Cap = PenCap::Flat;
            } else {
                pen.Pattern = {0, 2 * w};
                pen.Cap = PenCap::Round;
            }
            canvas.SetPen(pen);
            canvas.Line(from(0), to(0));
            break;
        }
        }
    }
}
