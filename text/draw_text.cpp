/*
 * Lays a multi-line text out at 600 units per inch and draws it on a canvas so that line breaks
 * and widths come out the same on every device. LoadText wraps each source line through
 * wrapParagraph, which strips tags into per-character style records in tags_ and appends
 * WrappedLine entries flagged as paragraph starts and ends. Render then places the block for the
 * rotation and alignment and spreads the gap between the 600-unit height and the device metrics
 * over the line steps. drawLine does the same for widths over the character advances and writes
 * one TextOut per style run. AssignFont, AssignOptions, AssignSpacing and AssignBounds must come
 * before LoadText, which reads the font, rotation, box and spacing they set; SplitAtBottom then
 * cuts off the lines that do not fit.
 */
#include "text/draw_text.h"

#include "core/rounding.h"
#include "platform/font_service.h"
#include "text/hyphenation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Converts 96-dpi screen pixels at scale 1 to measuring units: a box 100 pixels wide is 625 units.
constexpr double Ratio = double(TfrxDrawText::MeasureDpi) / TfrxDrawText::ScreenDpi; // 6.25

int sign(int x)
{
    return x > 0 ? 1 : x < 0 ? -1 : 0;
}

// Adds `step` to `count` of the elements low..high, spread evenly by halving.
void evenSpread(std::vector<int>& values, int low, int high, int step, int count)
{
    if (count <= 0 || high < low)
        return;
    // At least one, so a single-element range still takes the step. For four elements and a count
    // of 2, the halves 0..1 and 2..3 each take one, at indexes 0 and 2.
    const int half = std::max((high - low + 1) / 2, 1);
    if (count == 1) {
        values[size_t(low + half - 1)] += step;
        return;
    }
    evenSpread(values, low, low + half - 1, step, count / 2);
    evenSpread(values, low + half, high, step, count - count / 2);
}

// Spreads a difference of `difference` pixels over all elements: whole
// multiples to every one, the remainder evenly.
void spreadOver(std::vector<int>& values, int count, int difference)
{
    if (count <= 0 || difference == 0)
        return;
    const int s = sign(difference);
    const int e = std::abs(difference);
    // Fewer pixels than elements: no whole share, only the even spread of single pixels.
    if (e < count) {
        evenSpread(values, 0, count - 1, s, e);
        return;
    }
    // For 9 pixels over 4 elements each gets 2 and the remaining 1 goes to index 1; a negative
    // difference takes pixels away in the same pattern.
    const int q = (e / count) * s;
    for (int i = 0; i < count; ++i)
        values[size_t(i)] += q;
    evenSpread(values, 0, count - 1, s, e - q * count * s);
}

bool isSpace(QChar c)
{
    // The no-break space counts as a space only for justification; wrapParagraph breaks at plain
    // blanks alone.
    return c == u' ' || c == QChar(0x00A0);
}

// Two uppercase hex digits per component in red, green, blue order, as SplitAtBottom writes into a
// font colour tag.
QString hexColor(TColor color)
{
    const TColor rgb = ColorToRGB(color);
    return QStringLiteral("%1%2%3")
        .arg(RedOf(rgb), 2, 16, QLatin1Char('0'))
        .arg(GreenOf(rgb), 2, 16, QLatin1Char('0'))
        .arg(BlueOf(rgb), 2, 16, QLatin1Char('0'))
        .toUpper();
}

} // namespace

// Room for 32768 advances up front, so lines up to that length do not reallocate while measuring.
TfrxDrawText::TfrxDrawText()
{
    advances_.reserve(32768);
    scratch_.reserve(32768);
}

// One layout per thread: its cached face and buffers are not shared across threads, but they do
// persist between uses on one thread, so every use must reassign font, options, spacing and bounds
// before loading text.
TfrxDrawText& TfrxDrawText::ForThisThread()
{
    thread_local TfrxDrawText layout;
    return layout;
}

void TfrxDrawText::AssignFont(const TFont& font)
{
    fontSize_ = font.Size();
    measureFont_.Name = font.Name();
    measureFont_.Style = font.Style();
    measureFont_.Charset = font.Charset();
    measureFont_.Color = font.Color();
    // Negative height in measuring units: a 10-point font is -round(10 × 600 / 72) = -83.
    measureFont_.Height = -RoundHalfEvenToInt(fontSize_ * double(MeasureDpi) / 72);
}

void TfrxDrawText::AssignOptions(bool wordWrap, bool tagsEnabled, int rotation, bool wysiwyg, bool clipped,
                                 bool wordBreak, bool rtlReading)
{
    wordWrap_ = wordWrap;
    tags_.AllowTags = tagsEnabled;
    // Normalised to 0..359, so -90 becomes 270 and 450 becomes 90.
    rotation = rotation % 360;
    rotation_ = rotation < 0 ? rotation + 360 : rotation;
    wysiwyg_ = wysiwyg;
    wordBreak_ = wordBreak;
    rtlReading_ = rtlReading;
    // options_ goes unchanged into every TextOut of drawLine.
    options_ = (rtlReading ? ETO_RTLREADING : 0) | (clipped ? ETO_CLIPPED : 0);
}

void TfrxDrawText::AssignSpacing(double lineSpacing, double charSpacing, double paragraphGap)
{
    lineSpacing_ = lineSpacing;
    charSpacing_ = charSpacing;
    paragraphGap_ = paragraphGap;
}

// textBox_ is the logical box that wrapping and splitting use; deviceBox_ is where Render places
// and clips the output.
void TfrxDrawText::AssignBounds(const TRect& textBox, const TRect& deviceBox, double printScale, double scaleX,
                                double scaleY)
{
    textBox_ = textBox;
    deviceBox_ = deviceBox;
    printScale_ = printScale;
    scaleX_ = scaleX;
    scaleY_ = scaleY;
}

void TfrxDrawText::measureAt600(TFontStyles style, QStringView text, int* advances) const
{
    // Every line of every text is measured here, mostly in one font: the
    // face found last is kept rather than looked up by name each time.
    if (!face_ || style != faceStyle_ || measureFont_.Charset != faceCharset_ || measureFont_.Name != faceName_) {
        face_ = &FontService::Instance().Face(measureFont_.Name, style, measureFont_.Charset);
        faceName_ = measureFont_.Name;
        faceStyle_ = style;
        faceCharset_ = measureFont_.Charset;
    }
    // The caller's buffer must hold one entry per character of text.
    face_->Advances(text, face_->EmPixels(measureFont_.Height), advances);
}

void TfrxDrawText::LoadText(const QStringList& sourceLines)
{
    // Cut rather than cleared: the storage serves the next text, where
    // every text of a page would otherwise allocate its own.
    source_.truncate(0);
    lines_.clear();
    // The records go with the lines: stale records of an earlier text would
    // otherwise be cut or drawn as if they belonged to this one.
    tags_.Reset(measureFont_.Color, fontSize_, measureFont_.Style);
    if (sourceLines.isEmpty())
        return;
    const TFontStyles savedStyle = measureFont_.Style;
    // From 90 up to 180 and from 270 up, the lines are wrapped against the box height rather than
    // its width.
    const bool across = (rotation_ >= 90 && rotation_ < 180) || rotation_ >= 270;
    const int w = across ? textBox_.Height() : textBox_.Width();
    for (const QString& line : sourceLines) {
        // An empty source line becomes one space, so it still yields a wrapped line and a record.
        const QString s = line.isEmpty() ? QStringLiteral(" ") : line;
        const int sourceStart = int(source_.size());
        source_ += s;
        // Each source line ends in two characters in source_, so cut positions taken from
        // SourcePos line up with them.
        source_ += u"\r\n";
        const size_t before = lines_.size();
        // The first line of a paragraph is narrower by the paragraph gap; all widths are rounded
        // to whole measuring units.
        wrapParagraph(s, RoundHalfEvenToInt(w * Ratio), RoundHalfEvenToInt(charSpacing_ * Ratio),
                      RoundHalfEvenToInt((w - paragraphGap_) * Ratio));
        // The paragraph flags are set only when this source line added lines.
        if (lines_.size() == before)
            continue;
        lines_[before].Flags |= ParaStart;
        lines_[before].SourceStart = sourceStart;
        lines_.back().Flags |= ParaEnd;
    }
    // wrapParagraph may switch the measuring style to that of a line's first record; the base
    // style is restored for the next text.
    measureFont_.Style = savedStyle;
}

// Wraps one source line: positions are 1-based, brk is the last permitted break, base the running
// advance where the current line starts, and avail its width. For "ab cd" with 10-unit letters and
// 35 units: the space sets brk to 3, 'c' reaches 40, so "ab" is emitted with a split of 3 (the
// space included), base becomes 30, and "cd" follows.
void TfrxDrawText::wrapParagraph(QString s, int fullWidth, int spacing, int firstWidth)
{
    tags_.NewLine();
    tags_.ParseTags(s);
    // Skips two source positions, the length of the line end LoadText appends after each source
    // line.
    tags_.SkipPositions(2);
    const int lastLine = tags_.Count() - 1;
    // A text shorter than two characters or without word wrap is one line in its own right;
    // Width600 is left for drawLine to measure.
    if (s.size() < 2 || !wordWrap_) {
        addLine(s);
        const TfrxHTMLTags& records = tags_.Line(lastLine);
        if (!records.empty() && !records[0].SameAsPrevious)
            measureFont_.Style = records[0].FontStyle;
        return;
    }
    auto surface = [this](TFontStyles style, QStringView text, int* advances) { measureAt600(style, text, advances); };
    std::vector<int>& cum = advances_;
    // cum receives the running advance per character; total is the whole paragraph's width in
    // measuring units.
    const int total = tags_.MeasureAdvances(s, lastLine, spacing, surface, true, cum);
    // A paragraph that fits its first line keeps its measured width, so drawLine does not measure
    // it again.
    if (total < firstWidth) {
        addLine(s);
        lines_.back().Width600 = total;
        return;
    }
    // Positions are 1-based as in the wrapping rules: c(i) is the running
    // advance to the end of character i.
    const int n = int(s.size());
    auto c = [&](int i) { return i >= 1 ? cum[size_t(i - 1)] : 0; };
    auto at = [&](int i) { return s[i - 1]; };
    auto mid = [&](int from, int to) { return s.mid(from - 1, to - from + 1); }; // from..to inclusive
    // The records of the whole paragraph stay in one line until the end;
    // the breaks are applied to them in one pass.
    const TfrxHTMLTags& records = tags_.Line(lastLine);
    // One entry per emitted line: how many characters it takes from the records, whether it was
    // hyphenated and, as a third value, whether a break space closes it.
    std::vector<TfrxHTMLTagsList::Split> splits;
    int lineStart = 1;
    int brk = 1;
    int base = 0;
    int avail = firstWidth;
    int i = 1;
    while (i <= n) {
        if (at(i) == u' ') {
            const size_t index = size_t(i - 1);
            // A space inside a nowrap region is not a break opportunity.
            const bool noWrap = tags_.AllowTags && index < records.size() && records[index].NoWrap;
            if (!noWrap)
                brk = i;
        }
        // Overflow: the line so far is emitted and the loop restarts after the break.
        if (c(i) - base > avail) {
            if (brk == lineStart) {
                // A single character wider than the line goes alone, so the loop always moves on.
                if (i == lineStart) {
                    addLine(mid(i, i));
                    splits.push_back({1, false});
                } else if (wordBreak_) {
                    QString part = FindHyphenPart(s, lineStart - 1, i - 1);
                    if (!part.isEmpty()) {
                        addLine(part + QLatin1Char('-'));
                        lines_.back().Hyphenated = true;
                        splits.push_back({int(part.size()), true});
                    } else {
                        part = mid(lineStart, i - 1);
                        addLine(part);
                        splits.push_back({int(part.size()), false});
                    }
                    // brk becomes the last character kept, so the next line starts right after the
                    // part.
                    brk = lineStart + int(part.size()) - 1;
                } else {
                    addLine(mid(lineStart, i - 1));
                    splits.push_back({i - lineStart, false});
                    // No hyphenation: the word is cut hard before the character that overflowed.
                    brk = i - 1;
                }
            } else {
                QString part;
                if (wordBreak_)
                    part = FindHyphenPart(s, brk, i - 1);
                if (!part.isEmpty()) {
                    // The space stays inside the line, before the hyphenated part.
                    addLine(mid(lineStart, brk) + part + QLatin1Char('-'));
                    lines_.back().Hyphenated = true;
                    // k counts from the line start through the space and the hyphenated part.
                    const int k = int(part.size()) + brk - lineStart + 1;
                    splits.push_back({k, true});
                    brk = lineStart + k - 1;
                } else {
                    // The break space ends the line but is not drawn; its record still goes with
                    // this line.
                    addLine(mid(lineStart, brk - 1));
                    splits.push_back({brk - lineStart + 1, false, true});
                }
            }
            // The next line measures from after the break character; i restarts there to rescan
            // what overflowed.
            base = c(brk);
            lineStart = brk + 1;
            i = brk + 1;
            // Setting brk to the new line start marks the line as having no space yet.
            brk = brk + 1;
            avail = fullWidth;
            continue;
        }
        ++i;
    }
    // Whatever is left after the last break is the final line.
    if (lineStart <= n)
        addLine(s.mid(lineStart - 1));
    // The paragraph's single record line is cut to match the emitted lines.
    tags_.SplitLines(splits);
}

// Clears the flags when the text continues a paragraph from a previous part or into a next one: no
// indent on the first line, and a justified last line stays justified.
void TfrxDrawText::MarkParagraphBreaks(bool firstParaBreak, bool lastParaBreak)
{
    if (lines_.empty())
        return;
    if (firstParaBreak)
        lines_.front().Flags &= ~ParaStart;
    if (lastParaBreak)
        lines_.back().Flags &= ~ParaEnd;
}

double TfrxDrawText::LineStep() const
{
    // In screen pixels: with an 83-unit font and spacing 2, 83 / 6.25 + 2 = 15.28.
    return std::abs(measureFont_.Height) / Ratio + lineSpacing_;
}

double TfrxDrawText::MeasureHeight() const
{
    if (lines_.empty())
        return 0;
    double height = lines_.size() * (std::abs(measureFont_.Height) / Ratio + lineSpacing_);
    // With negative spacing the last line keeps its full font height: three lines at -2 give 3 ×
    // 11.28 + 2 = 35.84.
    if (lineSpacing_ < 0)
        height -= lineSpacing_;
    return height;
}

// Width of one wrapped line in measuring units, summed in 64 bits and passed through Saturated, as
// the giant-font test expects no wrap-around.
int TfrxDrawText::measureWidthOf(int index)
{
    const QString& text = lines_[size_t(index)].Text;
    const int n = int(text.size());
    scratch_.resize(size_t(n));
    qint64 width = 0;
    // Lines past the record count are measured in the base style.
    const TfrxHTMLTags* records = index < tags_.Count() ? &tags_.Line(index) : nullptr;
    const int recordCount = records ? int(records->size()) : 0;
    if (!tags_.AllowTags || recordCount == 0) {
        measureAt600(measureFont_.Style, text, scratch_.data());
        for (int i = 0; i < n; ++i)
            width += scratch_[size_t(i)];
        return Saturated(width);
    }
    // Run by run, each in its own style; sub- and superscripts count at full size.
    int runStart = 0;
    while (runStart < n) {
        const TFontStyles style = runStart < recordCount ? (*records)[size_t(runStart)].FontStyle : measureFont_.Style;
        int runEnd = runStart + 1;
        // A run extends while the records say SameAsPrevious; characters past the record count
        // join the current run.
        while (runEnd < n && !(runEnd < recordCount && !(*records)[size_t(runEnd)].SameAsPrevious))
            ++runEnd;
        const QStringView run = QStringView(text).mid(runStart, runEnd - runStart);
        measureAt600(style, run, scratch_.data());
        for (qsizetype i = 0; i < run.size(); ++i)
            width += scratch_[size_t(i)];
        runStart = runEnd;
    }
    return Saturated(width);
}

double TfrxDrawText::MeasureWidth()
{
    if (lines_.empty())
        return 0;
    double widest = 0;
    for (int index = 0; index < LineCount(); ++index) {
        const WrappedLine& line = lines_[size_t(index)];
        // Character spacing counts once per character and the paragraph gap only on
        // paragraph-start lines; the widest line is returned in screen pixels.
        double width = measureWidthOf(index) + RoundHalfEvenValue(line.Text.size() * charSpacing_ * Ratio);
        if (line.Flags & ParaStart)
            width += RoundHalfEvenValue(paragraphGap_ * Ratio);
        widest = std::max(widest, width);
    }
    return widest / Ratio;
}

double TfrxDrawText::SpareHeight() const
{
    const double step = LineStep();
    if (step <= 0)
        return 0;
    // Inclusive rows: a box from 0 to 49 is 50 high.
    const double h = textBox_.Bottom - textBox_.Top + 1;
    const double fitting = std::trunc(h / step);
    if (fitting <= 0)
        return 0;
    // A text shorter than the box leaves the room below its last line unused
    // too, not only what is left under the last whole line of the box.
    const double m = std::min(fitting, double(lines_.size()));
    const double spare = h - step * m;
    // An exact fit is returned as 0.0001, not zero.
    return spare == 0 ? 0.0001 : spare;
}

void TfrxDrawText::SplitAtBottom(bool& paraBroken, QString& rest)
{
    paraBroken = false;
    rest.clear();
    const double step = LineStep();
    // A line step of zero or less would fit any number of lines: the text is
    // then kept whole rather than cut at an arbitrary line.
    if (step <= 0 || lines_.empty())
        return;
    const double h = textBox_.Bottom - textBox_.Top + 1;
    const double fitting = std::max(0.0, std::trunc(h / step));
    const int c = int(std::min(double(lines_.size()), fitting));
    // Nothing is cut when all lines fit or the first line that does not fit has no records.
    if (c >= tags_.Count() || tags_.Line(c).empty())
        return;
    // A cut before a source line takes the whole line to the rest, the tags
    // before its first character included: left behind, they would make
    // one more (empty) line of the kept part.
    const int sourceStart = lines_[size_t(c)].SourceStart;
    lines_.erase(lines_.begin() + c, lines_.end());
    // The paragraph is broken when the last kept line is not a paragraph end; the leading space of
    // the rest is then dropped below.
    paraBroken = c > 0 && !(lines_[size_t(c - 1)].Flags & ParaEnd);
    const TfrxHTMLTag first = tags_.Line(c).front();
    const qsizetype cut =
        std::clamp<qsizetype>(sourceStart >= 0 ? sourceStart : first.SourcePos - 1, 0, source_.size());
    rest = source_.mid(cut);
    if (paraBroken && rest.startsWith(QLatin1Char(' ')))
        rest.remove(0, 1);
    source_.truncate(cut);
    // The kept part ends with the hyphen of a broken word; a "-" of the text
    // itself is already in it.
    if (wordBreak_ && c > 0 && lines_.back().Hyphenated)
        source_ += QLatin1Char('-');
    if (tags_.AllowTags) {
        // The rest reopens the style of its first character, beginning with its colour, so it
        // draws as it would have in place.
        QString prefix = QStringLiteral("<font color=\"#%1\">").arg(hexColor(first.FontColor));
        if (first.FontStyle & fsUnderline)
            prefix += QStringLiteral("<u>");
        if (first.FontStyle & fsItalic)
            prefix += QStringLiteral("<i>");
        if (first.FontStyle & fsBold)
            prefix += QStringLiteral("<b>");
        // The rest of a struck-out, sub- or superscript or nowrap run goes on as it began.
        if (first.FontStyle & fsStrikeOut)
            prefix += QStringLiteral("<strike>");
        if (first.Lowered)
            prefix += QStringLiteral("<sub>");
        else if (first.Reduced)
            prefix += QStringLiteral("<sup>");
        if (first.NoWrap)
            prefix += QStringLiteral("<nowrap>");
        rest.prepend(prefix);
    }
}

QString TfrxDrawText::StripTags(const QString& text)
{
    if (text.isEmpty())
        return text;
    TfrxHTMLTagsList parser;
    QString plain = text;
    // A fresh parser with its default state; a tags-only text comes out of it as one space.
    parser.ParseTags(plain);
    // A text of tags only comes back empty, not as the layout's placeholder space.
    if (plain == QStringLiteral(" ") && !text.contains(QLatin1Char(' ')))
        return QString();
    return plain;
}

QString TfrxDrawText::WrappedLines() const
{
    QString result;
    // Every line, the last included, ends in a carriage return and line feed.
    for (const WrappedLine& line : lines_)
        result += line.Text + QStringLiteral("\r\n");
    return result;
}

CanvasFont TfrxDrawText::deviceFont(const Canvas& canvas, int sizePoints, TFontStyles style, TColor color,
                                    bool forRun) const
{
    CanvasFont font;
    font.Name = measureFont_.Name;
    font.Charset = measureFont_.Charset;
    font.Style = style;
    font.Color = color;
    // Escapement in tenths of a degree: 90 degrees is 900.
    font.Escapement = rotation_ * 10;
    // Runs size themselves by the horizontal resolution on a printer, the
    // first font of the text by the vertical one (the same on every printer
    // with square dots).
    if (canvas.IsPrinter()) {
        // Only a run falls back to 96 when the horizontal resolution is not positive; the first
        // font uses the vertical resolution as reported.
        const int dpi = forRun ? (canvas.DpiX() > 0 ? canvas.DpiX() : 96) : canvas.DpiY();
        font.Height = -RoundHalfEvenToInt(sizePoints * dpi * printScale_ / 72);
    } else {
        // On a screen, points at 96 dpi times the vertical scale: 10 points at scale 1 is
        // -round(13.33) = -13.
        font.Height = -RoundHalfEvenToInt(sizePoints * scaleY_ * 96 / 72);
    }
    return font;
}

void TfrxDrawText::Render(Canvas& canvas, TextHAlign hAlign, TextVAlign vAlign)
{
    if (lines_.empty() || tags_.Count() == 0)
        return;
    const bool printer = canvas.IsPrinter();
    const int dpiY = canvas.DpiY() > 0 ? canvas.DpiY() : 96;
    const CanvasFont surface = deviceFont(canvas, fontSize_, measureFont_.Style, measureFont_.Color, false);
    // Hd is the device font's pixel height, H the measuring height in 600-dpi units.
    const int Hd = std::abs(surface.Height);
    const int H = std::abs(measureFont_.Height);
    const int n = LineCount();

    // The height the lines take at 600 units per inch, on this device.
    int T = 0;
    if (printer) {
        const double k = double(MeasureDpi) / dpiY / printScale_;
        T = RoundHalfEvenToInt((lineSpacing_ * scaleY_ * k * n + double(H) * n) / k);
    } else {
        // Two lines of an 83-unit font with spacing 2 at scale 1: (25 + 166) / 6.25 = 30.56, so T
        // is 31.
        T = RoundHalfEvenToInt((lineSpacing_ * Ratio * n + double(H) * n) / Ratio * scaleY_);
    }
    const int spacingY = RoundHalfEvenToInt(lineSpacing_ * scaleY_);
    // excess is what the device metrics miss against T, 31 - 30 = 1 in that case; without WYSIWYG
    // the device metrics stand.
    const int excess = wysiwyg_ ? T - (spacingY * n + Hd * n) : 0;

    // Start point, line length and available height for the rotation.
    const int theta = (rotation_ + 360) % 360;
    const double radians = theta * std::numbers::pi / 180;
    const double cosT = std::cos(radians);
    const double sinT = std::sin(radians);
    const double C = std::abs(cosT);
    const double S = std::abs(sinT);
    const int L = deviceBox_.Left, T0 = deviceBox_.Top, R = deviceBox_.Right, B = deviceBox_.Bottom;
    // x and y are the start point, w the line length along the text direction and A the room
    // across the lines; for zero rotation they are the device box itself.
    int x = L, y = T0, w = R - L, A = B - T0;
    auto obliqueWidth = [&] { return RoundHalfEvenToInt((R - L - S * T) / C); };
    if (theta == 0) {
    } else if (theta < 90) {
        w = obliqueWidth();
        y = T0 + RoundHalfEvenToInt(w * S);
        A = B - y - RoundHalfEvenToInt(C * T) + T;
    } else if (theta == 90) {
        y = B;
        w = B - T0;
        A = R - L;
    } else if (theta < 180) {
        w = obliqueWidth();
        x = L + RoundHalfEvenToInt(w * C);
        y = B;
        A = (B - T0) - RoundHalfEvenToInt(C * T + w * S) + T;
    } else if (theta == 180) {
        x = R;
        y = B;
    } else if (theta < 270) {
        w = obliqueWidth();
        x = R;
        y = B - RoundHalfEvenToInt(w * S);
        A = y - T0 - RoundHalfEvenToInt(C * T) + T;
    } else if (theta == 270) {
        x = R;
        w = B - T0;
        A = R - L;
    } else {
        x = L + RoundHalfEvenToInt(T * S);
        w = obliqueWidth();
        A = (B - T0) - RoundHalfEvenToInt(w * S + C * T) + T;
    }
    if (vAlign != TextVAlign::Top) {
        // The space left under the text block, whole for bottom and halved for centre, rounded
        // half to even: 35 / 2 gives 18.
        const double d = vAlign == TextVAlign::Bottom ? double(A - T) : (A - T) / 2.0;
        double c = 0, s = 0;
        switch (theta) {
        case 0: c = 1; break;
        case 90: s = 1; break;
        case 180: c = -1; break;
        case 270: s = -1; break;
        // At oblique angles the shift is along y only, down or up by which half the angle lies in.
        default: c = (theta > 90 && theta < 270) ? -1 : 1; break;
        }
        y += RoundHalfEvenToInt(d * c);
        x += RoundHalfEvenToInt(d * s);
    }

    // Each of the n - 1 steps starts at device spacing plus font height; the excess is spread over
    // them like advances, so the last line lands where the 600-unit layout puts it.
    std::vector<int> steps(size_t(std::max(n - 1, 0)), spacingY + Hd);
    if (n > 1 && excess != 0) {
        const int s = sign(excess);
        const int e = std::abs(excess);
        if (e < n) {
            evenSpread(steps, 0, n - 2, s, e);
        } else {
            const int q = (e / (n - 1)) * s;
            for (int& step : steps)
                step += q;
            evenSpread(steps, 0, n - 2, s, e - (n - 1) * q * s);
        }
    }

    for (int j = 0; j < n; ++j) {
        const WrappedLine& line = lines_[size_t(j)];
        // Only left and justified text is indented; centred and right-aligned lines ignore the
        // paragraph gap.
        const bool indented = (line.Flags & ParaStart) && (hAlign == TextHAlign::Left || hAlign == TextHAlign::Block);
        const int gap = indented ? RoundHalfEvenToInt(paragraphGap_ * scaleX_) : 0;
        TextHAlign align = hAlign;
        // The last line of a justified paragraph is not stretched but aligned to the reading
        // direction.
        if ((line.Flags & ParaEnd) && hAlign == TextHAlign::Block)
            align = rtlReading_ ? TextHAlign::Right : TextHAlign::Left;
        drawLine(canvas, line.Text, align, j, w - gap, y, x + gap);
        if (j < n - 1) {
            // Steps follow the rotation: at 90 degrees the cosine rounds to zero and each line
            // moves right.
            y += RoundHalfEvenToInt(steps[size_t(j)] * cosT);
            x += RoundHalfEvenToInt(steps[size_t(j)] * sinT);
        }
    }
}

void TfrxDrawText::drawLine(Canvas& canvas, const QString& text, TextHAlign align, int index, int width, int y, int x)
{
    if (text.isEmpty())
        return;
    const TfrxHTMLTags& records = tags_.Line(index);
    const int recordCount = int(records.size());
    // A line without records draws in the base font and colour.
    const TfrxHTMLTag firstRecord = recordCount > 0 ? records[0] : TfrxHTMLTag{0, fontSize_, 0, measureFont_.Style,
                                                                                measureFont_.Color, true, false, false};
    const TFontStyles S0 = firstRecord.FontStyle;
    const int n = int(text.size());
    const double radians = rotation_ * std::numbers::pi / 180;
    const double cosT = std::cos(radians);
    const double sinT = std::sin(radians);

    const int spacing600 = RoundHalfEvenToInt(charSpacing_ * Ratio);
    auto at600 = [this](TFontStyles style, QStringView t, int* advances) { measureAt600(style, t, advances); };
    // A line that is a whole paragraph was measured just so while wrapping.
    const int known = lines_[size_t(index)].Width600;
    // A paragraph-wide width from wrapping is reused; otherwise the line is measured again. One
    // character spacing comes off the total either way.
    const int W600 = (known >= 0 ? known : tags_.MeasureAdvances(text, index, spacing600, at600, false, scratch_)) -
                     spacing600;

    const CanvasFont base = deviceFont(canvas, fontSize_, S0, firstRecord.FontColor, false);
    auto onDevice = [&canvas, &base](TFontStyles style, QStringView t, int* advances) {
        CanvasFont font = base;
        font.Style = style;
        canvas.SetFont(font);
        canvas.TextAdvances(t, advances);
    };
    const int spacingDevice = RoundHalfEvenToInt(charSpacing_ * scaleX_);
    std::vector<int>& advances = advances_;
    // The device advances of each run, measured in that run's style, go into advances_ for
    // spreading and drawing.
    const int Wdev = tags_.MeasureAdvances(text, index, spacingDevice, onDevice, false, advances) - spacingDevice;

    const int dpiX = canvas.DpiX() > 0 ? canvas.DpiX() : 96;
    // The target width on the device: "Qmax" is 222 units, so 222 / 6.25 = 35.52 and 36 pixels on
    // a 96-dpi screen.
    int t = canvas.IsPrinter() ? RoundHalfEvenToInt(W600 * printScale_ / (double(MeasureDpi) / dpiX))
                               : RoundHalfEvenToInt(W600 / Ratio * scaleX_);
    // Without WYSIWYG the device's own width stands and nothing is spread.
    if (!wysiwyg_)
        t = Wdev;
    int difference = t - Wdev;

    int spaces = 0;
    if (align == TextHAlign::Block) {
        for (QChar ch : text)
            spaces += isSpace(ch) ? 1 : 0;
        if (spaces == 0)
            align = TextHAlign::Left;
        else
            difference = std::abs(width) - Wdev;
    }
    if (align == TextHAlign::Right) {
        // Right alignment: with a 100-pixel line and t of 36, f is 65 and x moves by 64.
        const int f = width - t + 1;
        x += RoundHalfEvenToInt(f * cosT) - 1;
        y -= RoundHalfEvenToInt(f * sinT);
        // Bold or italic unrotated text moves one pixel further left.
        if (rotation_ == 0 && (S0 & (fsBold | fsItalic)))
            x -= 1;
    } else if (align == TextHAlign::Center) {
        const double f = (width - t) / 2.0;
        x += RoundHalfEvenToInt(f * cosT);
        y -= RoundHalfEvenToInt(f * sinT);
    }

    if (align == TextHAlign::Block) {
        const int s = sign(difference);
        const int e = std::abs(difference);
        // Each space gets the whole share, and the first e % spaces + 1 spaces one pixel more,
        // which is why a justified line can come out one pixel wider than the box.
        int extra = e % spaces + 1;
        for (int i = 0; i < n; ++i) {
            if (!isSpace(text[i]))
                continue;
            advances[size_t(i)] += (e / spaces) * s;
            if (extra > 0) {
                advances[size_t(i)] += s;
                --extra;
            }
        }
    } else {
        // Not justified: the difference between target and device widths goes over every
        // character, e.g. 36 - 34 = 2 pixels on "Qmax" as 11,11,8,6.
        spreadOver(advances, n, difference);
    }

    // Runs of one style, each written with its own font.
    int runStart = 0;
    while (runStart < n) {
        const TfrxHTMLTag& record = runStart < recordCount ? records[size_t(runStart)] : firstRecord;
        int runEnd = runStart + 1;
        while (runEnd < n && !(runEnd < recordCount && !records[size_t(runEnd)].SameAsPrevious))
            ++runEnd;
        // Subscript runs are lowered by their size in points times the vertical scale: 7 points at
        // scale 1 move 7 pixels.
        const int dy = RoundHalfEvenToInt(record.Lowered * record.FontSize * scaleY_);
        canvas.SetFont(deviceFont(canvas, record.FontSize, record.FontStyle, record.FontColor, true));
        const QStringView run = QStringView(text).mid(runStart, runEnd - runStart);
        // The lowering is rotated with the text; advances are passed only when they were adjusted,
        // otherwise the device spaces the run itself.
        canvas.TextOut(x + RoundHalfEvenToInt(dy * sinT), y + RoundHalfEvenToInt(dy * cosT), options_, deviceBox_, run,
                       wysiwyg_ || align == TextHAlign::Block ? advances.data() + runStart : nullptr);
        qint64 sum = 0;
        for (int i = runStart; i < runEnd; ++i)
            sum += advances[size_t(i)];
        const int r = Saturated(sum);
        // The next run starts after this one's adjusted advances, rotated for a rotated line.
        if (rotation_ != 0) {
            x += RoundHalfEvenToInt(r * cosT);
            y -= RoundHalfEvenToInt(r * sinT);
        } else {
            x += r;
        }
        runStart = runEnd;
    }
}
