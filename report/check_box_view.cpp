#include "report/check_box_view.h"

#include "core/rounding.h"
#include "core/units.h"
#include "platform/canvas.h"
#include "report/data_set.h"
#include "report/report.h"

#include <cmath>

namespace {

// Internal mark kinds: Cross serves both csCross and usCross, LineCross both line-cross styles,
// and None draws nothing.
enum class Mark { None, Cross, Check, LineCross, Plus, Minus };

// A stroke of thickness t between two points, as a filled quadrilateral.
QPolygon stroke(QPointF a, QPointF b, double t)
{
    // The segment's direction; a zero-length segment gives an empty polygon rather than a division
    // by zero.
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double length = std::hypot(dx, dy);
    if (length == 0)
        return {};
    // The unit normal scaled to half the thickness, so the corners lie t/2 on each side of the
    // segment: a=(0,0), b=(10,0), t=4 give n=(0,2) and corners (0,2), (10,2), (10,-2), (0,-2).
    const double nx = -dy / length * t / 2, ny = dx / length * t / 2;
    // Corners are rounded half to even to whole pixels.
    auto point = [](double x, double y) { return QPoint(RoundHalfEvenToInt(x), RoundHalfEvenToInt(y)); };
    return QPolygon({point(a.x() + nx, a.y() + ny), point(b.x() + nx, b.y() + ny), point(b.x() - nx, b.y() - ny),
                     point(a.x() - nx, a.y() - ny)});
}

} // namespace

const EnumInfo& checkStyleEnum()
{
    // The names are listed in the order of TfrxCheckStyle's declaration.
    static const EnumInfo e{QStringLiteral("TfrxCheckStyle"),
                            {QStringLiteral("csCross"), QStringLiteral("csCheck"), QStringLiteral("csLineCross"),
                             QStringLiteral("csPlus")}};
    return e;
}

const EnumInfo& uncheckStyleEnum()
{
    static const EnumInfo e{QStringLiteral("TfrxUncheckStyle"),
                            {QStringLiteral("usEmpty"), QStringLiteral("usCross"), QStringLiteral("usLineCross"),
                             QStringLiteral("usMinus")}};
    return e;
}

TfrxCheckBoxView::TfrxCheckBoxView(TfrxComponent* owner) : TfrxView(owner)
{
    // A new check box is a square five fr01cm units on each side.
    SetWidth(5 * fr01cm);
    SetHeight(5 * fr01cm);
}

void TfrxCheckBoxView::ApplyValue(const Variant& value)
{
    // Null counts as unchecked without being converted; every other value goes through toBool.
    Checked = !value.isNull() && value.toBool();
}

// The base class's data step runs first. A data field takes precedence over Expression; when the
// bound data set is not a TfrxDataSet, or there is no report to evaluate with, Checked keeps its
// previous value.
void TfrxCheckBoxView::GetData()
{
    TfrxView::GetData();
    if (HasDataField()) {
        if (auto* dataSet = dynamic_cast<TfrxDataSet*>(DataSetBinding().DataSet()))
            ApplyValue(dataSet->Value(DataField));
    } else if (!Expression.isEmpty()) {
        if (TfrxReport* report = Report())
            ApplyValue(report->EvaluateExpression(Expression));
    }
}

void TfrxCheckBoxView::Draw(Canvas& canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    SetupDraw(canvas, scaleX, scaleY, offsetX, offsetY);
    DrawBackground();
    DrawMark();
    DrawFrame();
}

void TfrxCheckBoxView::DrawMark()
{
    Canvas& canvas = *DrawCanvas;
    Mark mark = Mark::None;
    // Any check style other than cross, check or line cross draws a plus; usEmpty, or any
    // unchecked style not named here, draws nothing.
    if (Checked)
        mark = CheckStyle == csCross ? Mark::Cross : CheckStyle == csCheck ? Mark::Check
            : CheckStyle == csLineCross ? Mark::LineCross : Mark::Plus;
    else
        mark = UncheckStyle == usCross ? Mark::Cross : UncheckStyle == usLineCross ? Mark::LineCross
            : UncheckStyle == usMinus ? Mark::Minus : Mark::None;
    if (mark == Mark::None)
        return;

    const int left = X0, top = Y0, right = X1, bottom = Y1;
    // Integer midpoints: left 10 and right 21 give midX 15.
    const int midX = left + (right - left) / 2;
    const int midY = top + (bottom - top) / 2;
    CanvasPen pen;
    pen.Color = CheckColor;
    canvas.SetPen(pen);
    canvas.SetBrush({CheckColor, BrushStyle::Solid});
    switch (mark) {
    case Mark::LineCross:
        ThickLine(left, top, right, bottom, FrameWidth);
        ThickLine(left, bottom, right, top, FrameWidth);
        return;
    case Mark::Plus:
        // The plus falls through into the minus, so both share the horizontal bar; the vertical
        // bar is inset 3 pixels at the top and 2 at the bottom.
        ThickLine(midX, top + 3, midX, bottom - 2, FrameWidth);
        [[fallthrough]];
    case Mark::Minus:
        ThickLine(left + 3, midY, right - 2, midY, FrameWidth);
        return;
    default:
        break;
    }

    // The cross and the tick stand in a character cell as high as the box,
    // about four fifths as wide, centred across and at the top, like the
    // symbol characters they replace; they are drawn as filled strokes so
    // that no symbol font is needed.
    const double h = bottom - top;
    // Example: a box 20 wide and 20 high gives a cell 16 wide, (20 - 16) / 2 = 2 pixels in from
    // the left, and a stroke thickness of 2.5.
    const int cellWidth = RoundHalfEvenToInt(h * 0.8);
    const double cellLeft = left + (right - left - cellWidth) / 2;
    // A stroke is an eighth of the box's height, but never thinner than one pixel.
    const double t = std::max(1.0, h / 8);
    CanvasPen none;
    none.Style = PenStyle::Clear;
    // The pen is cleared so the polygons are only filled, with no outline widening them beyond t.
    canvas.SetPen(none);
    // Held for the rest of the method, so stroke ends that jut past the box are cut off at its
    // edges.
    const ClipTo clip(canvas, {left, top, right, bottom});
    if (mark == Mark::Cross) {
        // With the numbers above, the arms run from x = left + 4.4 to left + 15.6 and from y = top
        // + 4 to top + 17.
        const double x0 = cellLeft + cellWidth * 0.15, x1 = cellLeft + cellWidth * 0.85;
        const double y0 = top + h * 0.2, y1 = top + h * 0.85;
        canvas.Polygon(stroke({x0, y0}, {x1, y1}, t));
        canvas.Polygon(stroke({x0, y1}, {x1, y0}, t));
    } else {
        // The tick is two strokes meeting at the bend, a short one falling to the right and a long
        // one rising to the upper right.
        const QPointF start(cellLeft + cellWidth * 0.1, top + h * 0.55);
        const QPointF bend(cellLeft + cellWidth * 0.4, top + h * 0.85);
        const QPointF end(cellLeft + cellWidth * 0.9, top + h * 0.2);
        canvas.Polygon(stroke(start, bend, t));
        canvas.Polygon(stroke(bend, end, t));
    }
}

const ClassInfo& TfrxCheckBoxView::staticClassInfo()
{
    using T = TfrxCheckBoxView;
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TfrxCheckBoxView"), &TfrxView::staticClassInfo(),
                    [](Persistent* owner) { return new TfrxCheckBoxView(ClassCast<TfrxComponent>(owner)); });
        // Two builders fill the same record: v publishes members declared on TfrxView, and b the
        // check box's own; the defaults given here (solid brush, no colour, Checked true, usEmpty)
        // match the initial values.
        PropertyBuilder<TfrxView> v(i);
        PropertyBuilder<T> b(i);
        v.enumeration("BrushStyle", brushStyleEnum(), &TfrxView::BrushStyle, &TfrxView::BrushStyle, bsSolid);
        b.color("CheckColor", &T::CheckColor, &T::CheckColor);
        b.boolean("Checked", &T::Checked, &T::Checked, true);
        b.enumeration("CheckStyle", checkStyleEnum(), &T::CheckStyle, &T::CheckStyle);
        v.color("Color", &TfrxView::Color, &TfrxView::Color, clNone);
        v.integer("Cursor", &TfrxView::Cursor, &TfrxView::Cursor, 0);
        v.text("DataField", &TfrxView::DataField, &TfrxView::DataField);
        // The accessor is handed a const Persistent but must return a writable binding, so the
        // const is cast away.
        AddDataSetProperties(i, [](const Persistent& o) -> TfrxDataSetBinding& {
            return const_cast<T&>(static_cast<const T&>(o)).DataSetBinding();
        });
        b.text("Expression", &T::Expression, &T::Expression);
        v.object("Frame", TfrxFrame::staticClassInfo(), [](const TfrxView& view) { return &view.Frame(); });
        v.text("TagStr", &TfrxView::TagStr, &TfrxView::TagStr);
        b.enumeration("UncheckStyle", uncheckStyleEnum(), &T::UncheckStyle, &T::UncheckStyle, usEmpty);
        v.text("URL", &TfrxView::URL, &TfrxView::URL);
        return i;
    }();
    return info;
}
