#include "report/memo_view.h"

#include "core/exception.h"
#include "core/rounding.h"
#include "platform/canvas.h"
#include "text/draw_text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace {

// The box that measuring uses when the width is still to be found.
constexpr TRect UnboundedBox{0, 0, 10000, 10000};

// The text layout object prepared for a text object, in the order the
// layout requires: font, options, spacing.
TfrxDrawText& prepare(const TfrxCustomMemoView& view)
{
    TfrxDrawText& text = TfrxDrawText::ForThisThread();
    text.AssignFont(view.Highlight().Active ? view.Highlight().Font() : view.Font());
    text.AssignOptions(view.WordWrap, view.AllowHTMLTags, view.Rotation(), view.Wysiwyg, view.Clipped, view.WordBreak,
                       view.RTLReading);
    text.UseDefaultCharset = view.UseDefaultCharset;
    text.AssignSpacing(view.LineSpacing, view.CharSpacing, view.ParagraphGap);
    return text;
}

// The layout keeps a record of every character (its font, colour, advance),
// some hundred bytes each: a text object lays out no more characters than
// this, about 100 MiB of layout, far more than a page can show.
constexpr qint64 kMaxLaidOutCharacters = 1024 * 1024;

qint64 charactersIn(const QStringList& lines)
{
    qint64 n = 0;
    for (const QString& line : lines)
        n += line.size() + 2;
    return n;
}

// What the engine measures, stretches and splits: too long a text is an
// error of the object, so that a report asking for that much work stops
// with a message instead of taking the machine's memory.
const QStringList& checkedLines(const TfrxCustomMemoView& view, const QStringList& lines)
{
    const qint64 n = charactersIn(lines);
    if (n > kMaxLaidOutCharacters)
        throw Exception(QStringLiteral("%1: a text of %2 characters is longer than the %3 a text object lays out")
                            .arg(view.Name())
                            .arg(n)
                            .arg(kMaxLaidOutCharacters));
    return lines;
}

// What a page draws: drawing raises nothing (the preview paints from it),
// so the text is cut to the part the layout takes; no page shows more.
QStringList drawnLines(QStringList lines)
{
    qint64 left = kMaxLaidOutCharacters;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Read without writing access: the list is shared with the object's
        // text, and is copied only when it is cut.
        const qsizetype size = std::as_const(lines)[i].size();
        if (size + 2 > left) {
            lines[i].truncate(std::max<qint64>(left - 2, 0));
            lines.erase(lines.begin() + i + 1, lines.end());
            break;
        }
        left -= size + 2;
    }
    return lines;
}

// No drawing surface is taller than this many device pixels.
constexpr int kMaxSurfaceRows = 32767;

// The ruled lines of a text object at first, first + step, ... while above
// bottom, drawn only on the rows the canvas can show: those of its clip when
// it has one, else those a surface can have around the object's top. An
// object of a damaged file can be millions of pixels tall, and ruling all of
// it took most of a minute at every drawing of the page.
void ruleLines(Canvas& canvas, int x0, int x1, int top, int bottom, double first, double step)
{
    int from = 0;
    int to = 0;
    if (const std::optional<TRect> clip = canvas.ClipRect()) {
        from = clip->Top;
        to = std::min(bottom, clip->Bottom + 1);
    } else {
        from = int(std::max<qint64>(qint64(top) - kMaxSurfaceRows, std::numeric_limits<int>::min()));
        to = int(std::min<qint64>(bottom, qint64(top) + kMaxSurfaceRows));
    }
    auto rule = [&](int y) { canvas.Line({x0, y}, {x1, y}); };
    double y = first;
    // Steps of less than a pixel rule every row from the first line on.
    if (step < 1) {
        for (int row = y < to ? RoundHalfEvenToInt(std::max(y, double(from))) : to; row < to; ++row)
            rule(row);
        return;
    }
    // Whole steps up to the first row shown; one step short of it, so that
    // rounding decides that line as the full walk would.
    if (y < from) {
        const double skipped = std::floor((from - y) / step) - 1;
        if (skipped > 0)
            y += skipped * step;
    }
    for (; y < to && RoundHalfEvenToInt(y) < to; y += step)
        if (RoundHalfEvenToInt(y) >= from)
            rule(RoundHalfEvenToInt(y));
}

QStringList linesOf(const QString& text)
{
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

TRect TfrxCustomMemoView::textBoxAt(double scaleX, double scaleY, double offsetX, double offsetY) const
{
    const TfrxFrame& frame = Frame();
    const double absLeft = AbsLeft(), absTop = AbsTop();
    int left = RoundHalfEvenToInt(offsetX + scaleX * absLeft);
    int top = RoundHalfEvenToInt(offsetY + scaleY * absTop);
    int right = RoundHalfEvenToInt(offsetX + scaleX * (absLeft + Width()));
    int bottom = RoundHalfEvenToInt(offsetY + scaleY * (absTop + Height()));
    if (frame.DropShadow) {
        right -= RoundHalfEvenToInt(scaleX * frame.ShadowWidth);
        bottom -= RoundHalfEvenToInt(scaleY * frame.ShadowWidth);
    }
    const double f = frame.Width();
    if (frame.Typ & ftLeft)
        left += RoundHalfEvenToInt((f * scaleX - 1) / 2);
    if (frame.Typ & ftRight)
        right -= RoundHalfEvenToInt(f * scaleX / 2);
    if (frame.Typ & ftTop)
        top += RoundHalfEvenToInt((f * scaleY - 1) / 2);
    if (frame.Typ & ftBottom)
        bottom -= RoundHalfEvenToInt(f * scaleY / 2);
    const int gx = RoundHalfEvenToInt(GapX * scaleX);
    const int gy = RoundHalfEvenToInt(GapY * scaleY);
    return {left + gx, top + gy, right - gx + 1, bottom - gy + 1};
}

double TfrxCustomMemoView::horizontalInsets() const
{
    const TfrxFrame& frame = Frame();
    double insets = 2 * GapX;
    if (frame.Typ & ftLeft)
        insets += (frame.Width() - 1) / 2;
    if (frame.Typ & ftRight)
        insets += frame.Width() / 2;
    if (frame.DropShadow)
        insets += frame.ShadowWidth;
    return insets;
}

double TfrxCustomMemoView::verticalInsets() const
{
    const TfrxFrame& frame = Frame();
    double insets = 2 * GapY;
    if (frame.Typ & ftTop)
        insets += (frame.Width() - 1) / 2;
    if (frame.Typ & ftBottom)
        insets += frame.Width() / 2;
    if (frame.DropShadow)
        insets += frame.ShadowWidth;
    return insets;
}

void TfrxCustomMemoView::SetupDraw(Canvas& canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    TfrxView::SetupDraw(canvas, scaleX, scaleY, offsetX, offsetY);
    textBox_ = textBoxAt(scaleX, scaleY, offsetX, offsetY);
}

void TfrxCustomMemoView::Draw(Canvas& canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    // The page total and the copy name are known only now, when the page is drawn.
    if (!IsDesigning())
        ReplaceMarkers();
    const TColor savedColor = Color;
    QStringList lines = drawnLines(Memo());
    if (IsDesigning() && HasDataField())
        lines = {QStringLiteral("[%1.\"%2\"]").arg(DataSetBinding().DataSetName(), DataField)};
    if (Highlight().Active)
        Color = Highlight().Color;
    {
        TfrxDrawText& text = prepare(*this);

        if (AutoWidth && !IsDesigning()) {
            text.AssignBounds(UnboundedBox, UnboundedBox, 1, 1, 1);
            text.LoadText(lines);
            const double oldWidth = Width();
            const double newWidth = text.MeasureWidth() + horizontalInsets();
            if (HAlign == haRight)
                SetLeft(Left() + oldWidth - newWidth);
            else if (HAlign == haCenter)
                SetLeft(Left() + (oldWidth - newWidth) / 2);
            SetWidth(newWidth);
            if (Parent())
                Parent()->AlignChildren();
        }

        // Sets the text box on the device as well.
        SetupDraw(canvas, scaleX, scaleY, offsetX, offsetY);
        const TRect box = textBoxAt(1, 1, 0, 0);
        text.AssignBounds(box, textBox_, IsPrinting ? PrintScale : 1, scaleX, scaleY);
        text.LoadText(lines);
        text.MarkParagraphBreaks(FirstParaBreak, LastParaBreak);

        // The frame lies under the text.
        DrawBackground();
        DrawFrame();

        if (Underlines && Rotation() == 0 && canvas.DrawsGraphics()) {
            CanvasPen pen;
            pen.Color = Frame().Color();
            pen.Width = FrameWidth;
            canvas.SetPen(pen);
            const double step = text.LineStep() * ScaleY;
            // A step of no height would rule the same line forever.
            if (step > 0)
                ruleLines(canvas, X0, X1, Y0, Y1, Y0 + (GapY - LineSpacing + 1) * ScaleY + step, step);
        }
        text.Render(canvas, static_cast<TextHAlign>(int(HAlign)), static_cast<TextVAlign>(int(VAlign)));
    }
    Color = savedColor;
}

double TfrxCustomMemoView::CalcHeight()
{
    TfrxDrawText& text = prepare(*this);
    const TRect box = AutoWidth ? UnboundedBox : textBoxAt(1, 1, 0, 0);
    text.AssignBounds(box, box, 1, 1, 1);
    text.LoadText(checkedLines(*this, Memo()));
    return RoundHalfEvenToInt(text.MeasureHeight() + verticalInsets());
}

double TfrxCustomMemoView::CalcWidth()
{
    TfrxDrawText& text = prepare(*this);
    text.AssignBounds(UnboundedBox, UnboundedBox, 1, 1, 1);
    text.LoadText(checkedLines(*this, Memo()));
    return RoundHalfEvenToInt(text.MeasureWidth() + horizontalInsets());
}

void TfrxCustomMemoView::StartParts()
{
    PartMemo = Memo();
    FirstParaBreak = false;
    LastParaBreak = false;
}

double TfrxCustomMemoView::TakePart()
{
    // FirstParaBreak is left as it is: writing the last part into the
    // prepared pages hands its LastParaBreak on to it.
    TfrxDrawText& text = prepare(*this);
    const TRect box = textBoxAt(1, 1, 0, 0);
    text.AssignBounds(box, box, 1, 1, 1);
    text.LoadText(checkedLines(*this, PartMemo));
    bool paraBroken = false;
    QString rest;
    text.SplitAtBottom(paraBroken, rest);
    SetMemo(linesOf(text.KeptText()));
    PartMemo = linesOf(rest);
    LastParaBreak = paraBroken;
    const double spare = text.SpareHeight();
    return spare == 0 ? Height() : spare;
}

QString TfrxCustomMemoView::GetWrappedText(bool wrapped)
{
    TfrxDrawText& text = prepare(*this);
    const TRect box = textBoxAt(1, 1, 0, 0);
    text.AssignBounds(box, box, 1, 1, 1);
    text.LoadText(checkedLines(*this, Memo()));
    return wrapped ? text.WrappedLines() : TfrxDrawText::StripTags(Text());
}
