/*
 * Turns each Canvas drawing call into one text line, appended to calls_ in call order. Each line
 * carries the pen, brush or font that the call uses. The setters only store state and leave no
 * line of their own. Calls returns every line for a test to compare, and Calls(kind) keeps only
 * the lines whose first word is kind.
 */
#include "platform/recording_canvas.h"

namespace {

QString hex(TColor color)
{
    // The colour is written as at least six uppercase hex digits with leading zeros: 255 gives
    // "0000FF". A value above 0xFFFFFF gives more digits.
    return QStringLiteral("%1").arg(quint32(color), 6, 16, QLatin1Char('0')).toUpper();
}

QString rectText(const TRect& r)
{
    return QStringLiteral("%1,%2,%3,%4").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom);
}

const char* penStyleName(PenStyle style)
{
    // The name is looked up by the enumerator's number, so this list has to follow the order of
    // PenStyle; the same holds for the cap and brush lists below.
    static const char* names[] = {"solid", "dash", "dot", "dashdot", "dashdotdot", "clear", "pattern"};
    return names[int(style)];
}

const char* capName(PenCap cap)
{
    static const char* names[] = {"round", "square", "flat"};
    return names[int(cap)];
}

const char* brushStyleName(BrushStyle style)
{
    static const char* names[] = {"solid", "clear", "horizontal", "vertical", "fdiagonal", "bdiagonal", "cross", "diagcross"};
    return names[int(style)];
}

} // namespace

QString RecordingCanvas::penText() const
{
    QString text = QStringLiteral("pen=%1/%2/%3/%4").arg(hex(pen_.Color)).arg(pen_.Width).arg(penStyleName(pen_.Style)).arg(capName(pen_.Cap));
    // Only a pattern pen appends its lengths, as in "pen=000000/2/pattern/flat/4,2".
    if (pen_.Style == PenStyle::Pattern) {
        QStringList parts;
        for (int v : pen_.Pattern)
            parts << QString::number(v);
        text += QLatin1Char('/') + parts.join(QLatin1Char(','));
    }
    return text;
}

QString RecordingCanvas::brushText() const
{
    return QStringLiteral("brush=%1/%2").arg(hex(brush_.Color)).arg(brushStyleName(brush_.Style));
}

void RecordingCanvas::FillRect(const TRect& rect)
{
    calls_ << QStringLiteral("fill %1 %2").arg(rectText(rect), brushText());
}

void RecordingCanvas::Line(QPoint from, QPoint to)
{
    calls_ << QStringLiteral("line %1,%2-%3,%4 %5").arg(from.x()).arg(from.y()).arg(to.x()).arg(to.y()).arg(penText());
}

void RecordingCanvas::Rectangle(const TRect& rect)
{
    calls_ << QStringLiteral("rectangle %1 %2 %3").arg(rectText(rect), penText(), brushText());
}

void RecordingCanvas::Ellipse(const TRect& rect)
{
    calls_ << QStringLiteral("ellipse %1 %2 %3").arg(rectText(rect), penText(), brushText());
}

void RecordingCanvas::Polygon(const QPolygon& points)
{
    QStringList parts;
    for (const QPoint& p : points)
        parts << QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
    calls_ << QStringLiteral("polygon %1 %2 %3").arg(parts.join(QLatin1Char(' ')), penText(), brushText());
}

void RecordingCanvas::DrawPicture(const TRect& rect, const QImage& picture)
{
    calls_ << QStringLiteral("picture %1 %2x%3").arg(rectText(rect)).arg(picture.width()).arg(picture.height());
}

void RecordingCanvas::SetClipRect(const TRect& rect)
{
    calls_ << QStringLiteral("clip %1").arg(rectText(rect));
}

void RecordingCanvas::ResetClip()
{
    calls_ << QStringLiteral("clip none");
}

void RecordingCanvas::TextOut(int x, int y, int options, const TRect& clip, QStringView text, const int* advances)
{
    // The two-string arg fills %3 and %4 at once. The font part is
    // name/height/style/colour/escapement, with the style as a number.
    QString call = QStringLiteral("text %1,%2 \"%3\" font=%4/%5/%6/%7/%8 opt=%9")
                       .arg(x)
                       .arg(y)
                       .arg(text.toString(), font_.Name)
                       .arg(font_.Height)
                       .arg(font_.Style)
                       .arg(hex(font_.Color))
                       .arg(font_.Escapement)
                       .arg(options);
    if (options & ETO_CLIPPED)
        call += QStringLiteral(" clip=") + rectText(clip);
    // The "adv=" part is there only when the caller passed advances, one per UTF-16 unit of the
    // text.
    if (advances) {
        QStringList parts;
        for (qsizetype i = 0; i < text.size(); ++i)
            parts << QString::number(advances[i]);
        call += QStringLiteral(" adv=") + parts.join(QLatin1Char(','));
    }
    calls_ << call;
}

QStringList RecordingCanvas::Calls(const QString& kind) const
{
    QStringList result;
    for (const QString& call : calls_) {
        // The kind must be followed by a space, so "clip" matches "clip 0,0,10,10" and "clip
        // none", but "line" never matches a longer first word.
        if (call.startsWith(kind + QLatin1Char(' ')))
            result << call;
    }
    return result;
}
