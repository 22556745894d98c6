/*
 * Implements the Canvas drawing calls on a QPainter the caller owns. SetPen, SetBrush and SetFont
 * only store plain values, and each drawing call turns the one it needs into Qt's form at the
 * moment it draws. The drawing calls wrap their painter changes in save and restore, so no pen,
 * hint or transform reaches the next call or the caller. Only SetClipRect and ResetClip change the
 * painter for later calls, and they also keep clip_ for ClipRect. TextOut resolves the face and
 * its pixel size, computes the visual positions and sets up translation, rotation and slant. It
 * then leaves the glyphs to the virtual DrawPlacedText and draws the underline and strike-out
 * rules itself.
 */
#include "platform/painter_canvas.h"

#include "platform/bidi_order.h"
#include "platform/font_service.h"

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>

#include <numeric>
#include <vector>

namespace {

QColor toQColor(TColor color)
{
    return QColor::fromRgba(ColorToQRgb(color));
}

// The platform's dash lengths of one-pixel pens, in pixels.
QList<qreal> dashesOf(PenStyle style)
{
    switch (style) {
    case PenStyle::Dash: return {18, 6};
    case PenStyle::Dot: return {3, 3};
    case PenStyle::DashDot: return {9, 6, 3, 6};
    case PenStyle::DashDotDot: return {9, 3, 3, 3, 3, 3};
    // Solid, Clear and Pattern get no dashes here, so the pen stays solid; this includes a Pattern
    // pen with fewer than two lengths, which falls through to this switch.
    default: return {};
    }
}

QPen toQPen(const CanvasPen& pen)
{
    // Qt::NoPen makes the draw calls that follow skip the outline entirely.
    if (pen.Style == PenStyle::Clear || pen.Color == clNone)
        return Qt::NoPen;
    // A width of zero or less is drawn as one pixel, which also keeps the dash scaling below from
    // dividing by zero.
    const int width = pen.Width < 1 ? 1 : pen.Width;
    QPen result(toQColor(pen.Color));
    result.setWidth(width);
    result.setJoinStyle(Qt::MiterJoin);
    // An ordinary one-pixel line has no caps on the platform: it stops one
    // pixel short of its end point, which Qt's flat cap reproduces. A square
    // cap reaches half a pixel further and so covers the end point.
    if (width == 1)
        result.setCapStyle(pen.Cap == PenCap::Square ? Qt::SquareCap : Qt::FlatCap);
    else
        result.setCapStyle(pen.Cap == PenCap::Flat ? Qt::FlatCap : pen.Cap == PenCap::Square ? Qt::SquareCap : Qt::RoundCap);
    // The pattern is read as on/off pairs in pixels, and an odd last entry is dropped: Pattern
    // {4,2,1} at width 2 becomes {2,1} pen widths, and the 1 is ignored.
    if (pen.Style == PenStyle::Pattern && pen.Pattern.size() >= 2) {
        // Qt counts dash lengths in pen widths; a zero-length dash with round
        // caps is how a row of dots is asked for.
        QList<qreal> dashes;
        for (size_t i = 0; i + 1 < pen.Pattern.size(); i += 2) {
            // A zero or negative length is raised to 0.0001, so every entry stays positive.
            dashes << std::max(qreal(pen.Pattern[i]) / width, qreal(0.0001));
            dashes << std::max(qreal(pen.Pattern[i + 1]) / width, qreal(0.0001));
        }
        result.setDashPattern(dashes);
    } else if (const QList<qreal> dashes = dashesOf(pen.Style); !dashes.isEmpty()) {
        // The platform lengths are in pixels, so they are divided by the width: Dash at width 3
        // becomes {6,2} pen widths, still 18 and 6 pixels long.
        QList<qreal> scaled;
        for (qreal d : dashes)
            scaled << d / width;
        result.setDashPattern(scaled);
    }
    return result;
}

QBrush toQBrush(const CanvasBrush& brush)
{
    if (brush.Style == BrushStyle::Clear || brush.Color == clNone)
        return Qt::NoBrush;
    // The table is indexed by the BrushStyle's number, so its order has to follow the enumerators.
    // Clear's slot is never reached, because Clear returns above.
    static const Qt::BrushStyle styles[] = {Qt::SolidPattern, Qt::NoBrush, Qt::HorPattern, Qt::VerPattern,
                                            Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    return QBrush(toQColor(brush.Color), styles[int(brush.Style)]);
}

QRect toQRect(const TRect& rect)
{
    // The right and bottom edges are exclusive, so {10,20,110,40} becomes QRect(10,20,100,20),
    // which covers columns 10 to 109.
    return QRect(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top);
}

} // namespace

PainterCanvas::PainterCanvas(QPainter& painter, int dpiX, int dpiY, bool printer)
    : painter_(painter), dpiX_(dpiX), dpiY_(dpiY), printer_(printer)
{
}

void PainterCanvas::FillRect(const TRect& rect)
{
    // An empty or inverted box draws nothing.
    if (rect.Right <= rect.Left || rect.Bottom <= rect.Top)
        return;
    const QBrush brush = toQBrush(brush_);
    if (brush.style() != Qt::NoBrush) {
        painter_.save();
        // In transparent mode a hatched brush leaves the gaps between its lines untouched instead
        // of filling them with the background.
        painter_.setBackgroundMode(Qt::TransparentMode);
        painter_.fillRect(toQRect(rect), brush);
        painter_.restore();
    }
}

void PainterCanvas::Line(QPoint from, QPoint to)
{
    if (from == to)
        return;
    painter_.save();
    // Antialiasing is off so that lines land on whole pixels, which is what the cap and dash
    // choices above are measured in.
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setPen(toQPen(pen_));
    painter_.drawLine(from, to);
    painter_.restore();
}

void PainterCanvas::Rectangle(const TRect& rect)
{
    painter_.save();
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setPen(toQPen(pen_));
    painter_.setBrush(toQBrush(brush_));
    // A pen outline of a QRect covers one pixel more than its width and height, so one is taken
    // off: {0,0,10,5} is outlined on columns 0 to 9 and rows 0 to 4.
    painter_.drawRect(QRect(rect.Left, rect.Top, rect.Width() - 1, rect.Height() - 1));
    painter_.restore();
}

void PainterCanvas::Ellipse(const TRect& rect)
{
    painter_.save();
    // Unlike lines and rectangles, the ellipse is antialiased; the same one-pixel reduction keeps
    // the curve inside the box.
    painter_.setRenderHint(QPainter::Antialiasing, true);
    painter_.setPen(toQPen(pen_));
    painter_.setBrush(toQBrush(brush_));
    painter_.drawEllipse(QRectF(rect.Left, rect.Top, rect.Width() - 1, rect.Height() - 1));
    painter_.restore();
}

void PainterCanvas::Polygon(const QPolygon& points)
{
    painter_.save();
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setPen(toQPen(pen_));
    painter_.setBrush(toQBrush(brush_));
    // Qt's default odd-even rule decides which parts of a self-crossing polygon are filled.
    painter_.drawPolygon(points);
    painter_.restore();
}

void PainterCanvas::DrawPicture(const TRect& rect, const QImage& picture)
{
    // A null image or an empty box draws nothing.
    if (picture.isNull() || rect.Width() <= 0 || rect.Height() <= 0)
        return;
    painter_.save();
    // The picture is stretched to the box at any size, so smooth scaling is used.
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter_.drawImage(toQRect(rect), picture);
    painter_.restore();
}

void PainterCanvas::SetClipRect(const TRect& rect)
{
    // The default ReplaceClip discards any earlier clip rather than intersecting with it.
    painter_.setClipRect(toQRect(rect));
    clip_ = rect;
}

void PainterCanvas::ResetClip()
{
    painter_.setClipping(false);
    clip_.reset();
}

void PainterCanvas::TextOut(int x, int y, int options, const TRect& clip, QStringView text, const int* advances)
{
    // Empty text or an invisible colour draws nothing, not even the underline.
    if (text.isEmpty() || font_.Color == clNone)
        return;
    const FontFace& face = FontService::Instance().Face(font_.Name, font_.Style, font_.Charset);
    // A height too small to give any pixels draws nothing.
    const int ppem = face.EmPixels(font_.Height);
    if (ppem <= 0)
        return;
    std::vector<int> natural;
    // Without advances from the caller, the face's own advances are used; natural holds them until
    // the call ends.
    if (!advances) {
        natural.resize(size_t(text.size()));
        face.Advances(text, ppem, natural.data());
        advances = natural.data();
    }
    // The baseline is the ascent at this size, measured down from y, so y is the top of the
    // character cell.
    const int baseline = face.Scaled(face.Ascent(), ppem);
    // The sum of the advances is the length of the rules; it is summed in 64 bits so many large
    // advances cannot overflow.
    const qint64 total = std::accumulate(advances, advances + text.size(), qint64(0));
    const std::vector<qint64> at = VisualPositions(text, advances, (options & ETO_RTLREADING) != 0);

    painter_.save();
    // The text clip intersects any clip already set, so the text stays inside a SetClipRect area.
    // It is set before the translate, so it is in the caller's coordinates, and restore removes
    // it.
    if (options & ETO_CLIPPED)
        painter_.setClipRect(toQRect(clip), painter_.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    painter_.translate(x, y);
    // Escapement counts tenths of a degree counter-clockwise: 900 becomes rotate(-90), and with y
    // pointing down the text then runs upward.
    if (font_.Escapement != 0)
        painter_.rotate(-font_.Escapement / 10.0);
    // The shear pivots on the baseline, so the baseline stays put while the glyphs lean right: a
    // point 10 pixels above it moves 2 pixels right.
    if (face.SyntheticItalic()) {
        painter_.translate(0, baseline);
        painter_.shear(-0.2, 0);
        painter_.translate(0, -baseline);
    }
    const QColor color = toQColor(font_.Color);
    DrawPlacedText(painter_, PlacedText{face, ppem, baseline, at}, text, color);
    // Position and thickness are in font units, scaled to pixels. A positive position lies above
    // the baseline, the rule is centred on it and is at least one pixel thick. For a scaled
    // position of 2 and a thickness of 3, the top is baseline - 2 - 1.
    auto rule = [&](int position, int thickness) {
        const int height = std::max(1, face.Scaled(thickness, ppem));
        const int top = baseline - face.Scaled(position, ppem) - height / 2;
        painter_.fillRect(QRect(0, top, int(total), height), color);
    };
    if (font_.Style & fsUnderline)
        rule(face.UnderlinePosition(), face.UnderlineThickness());
    if (font_.Style & fsStrikeOut)
        rule(face.StrikeoutPosition(), face.StrikeoutSize());
    painter_.restore();
}

void PainterCanvas::DrawPlacedText(QPainter& painter, const PlacedText& run, QStringView text, const QColor& color)
{
    std::vector<quint32> glyphs;
    run.face.Glyphs(text, glyphs);
    QList<quint32> indexes;
    QList<QPointF> positions;
    // Glyphs and positions are indexed per UTF-16 unit. The low half of a surrogate pair is
    // skipped, so the pair draws one glyph at its high half's position.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text[i].isLowSurrogate() || i == 0 || !text[i - 1].isHighSurrogate()) {
            indexes << glyphs[size_t(i)];
            positions << QPointF(run.at[size_t(i)], run.baseline);
        }
    }
    QGlyphRun glyphRun;
    glyphRun.setRawFont(run.face.RawFont(run.ppem));
    glyphRun.setGlyphIndexes(indexes);
    glyphRun.setPositions(positions);
    // The glyph run is painted in the pen colour.
    painter.setPen(color);
    painter.drawGlyphRun(QPointF(0, 0), glyphRun);
    if (run.face.SyntheticBold())
        painter.drawGlyphRun(QPointF(std::max(1, run.ppem / 32), 0), glyphRun);
}
