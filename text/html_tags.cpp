#include "text/html_tags.h"

#include "core/rounding.h"

#include <QLatin1StringView>

#include <algorithm>
#include <cctype>
#include <limits>

namespace {

bool startsWithTag(QStringView rest, QLatin1StringView tag)
{
    return rest.startsWith(tag, Qt::CaseInsensitive);
}

// The colour of a font tag's value: "#RRGGBB" in double quotes, or a colour
// name without the "cl" prefix and without quotes.
bool colorOfValue(QStringView value, TColor& color)
{
    if (value.size() > 3 && value.front() == u'"' && value[1] == u'#' && value.back() == u'"') {
        const QStringView digits = value.mid(2, value.size() - 3);
        // Hexadecimal digits only: no sign, blank or "0x" that a number
        // conversion would let through.
        const auto hexDigit = [](QChar c) { return c.unicode() < 128 && std::isxdigit(c.unicode()); };
        if (digits.size() > 8 || !std::all_of(digits.begin(), digits.end(), hexDigit))
            return false;
        const quint32 rgb = digits.toUInt(nullptr, 16);
        color = TColor(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
        return true;
    }
    const std::optional<TColor> named = ColorFromName(QStringLiteral("cl") + value.toString());
    if (!named)
        return false;
    color = *named;
    return true;
}

} // namespace

int Saturated(qint64 value)
{
    constexpr qint64 limit = std::numeric_limits<int>::max() / 4;
    return int(std::clamp(value, -limit, limit));
}

void TfrxHTMLTagsList::Reset(TColor baseColor, int baseSize, TFontStyles baseStyle)
{
    // The records' storage is kept: every text of a report starts here.
    for (TfrxHTMLTags& line : lines_) {
        line.clear();
        spare_.push_back(std::move(line));
    }
    lines_.clear();
    baseColor_ = color_ = baseColor;
    baseSize_ = size_ = baseSize;
    baseStyle_ = style_ = baseStyle;
    lowered_ = 0;
    noWrap_ = false;
    position_ = 1;
    havePrevious_ = false;
}

void TfrxHTMLTagsList::addLine()
{
    if (spare_.empty()) {
        lines_.emplace_back();
        return;
    }
    lines_.push_back(std::move(spare_.back()));
    spare_.pop_back();
}

void TfrxHTMLTagsList::NewLine()
{
    if (!lines_.empty())
        addLine();
}

// Length of the tag that starts `rest` with its effect applied, or 0 when
// `rest` starts with no recognised tag.
int TfrxHTMLTagsList::tagLength(QStringView rest)
{
    struct Simple {
        QLatin1StringView tag;
        void (*apply)(TfrxHTMLTagsList&);
    };
    static const Simple simple[] = {
        {QLatin1StringView("<b>"), [](TfrxHTMLTagsList& l) { l.style_ |= fsBold; }},
        {QLatin1StringView("</b>"), [](TfrxHTMLTagsList& l) { l.style_ &= ~fsBold; }},
        {QLatin1StringView("<i>"), [](TfrxHTMLTagsList& l) { l.style_ |= fsItalic; }},
        {QLatin1StringView("</i>"), [](TfrxHTMLTagsList& l) { l.style_ &= ~fsItalic; }},
        {QLatin1StringView("<u>"), [](TfrxHTMLTagsList& l) { l.style_ |= fsUnderline; }},
        {QLatin1StringView("</u>"), [](TfrxHTMLTagsList& l) { l.style_ &= ~fsUnderline; }},
        {QLatin1StringView("<strike>"), [](TfrxHTMLTagsList& l) { l.style_ |= fsStrikeOut; }},
        {QLatin1StringView("</strike>"), [](TfrxHTMLTagsList& l) { l.style_ &= ~fsStrikeOut; }},
        {QLatin1StringView("<sub>"), [](TfrxHTMLTagsList& l) { l.size_ = RoundHalfEvenToInt(l.baseSize_ / 1.5); l.lowered_ = 1; }},
        {QLatin1StringView("<sup>"), [](TfrxHTMLTagsList& l) { l.size_ = RoundHalfEvenToInt(l.baseSize_ / 1.5); l.lowered_ = 0; }},
        {QLatin1StringView("</sub>"), [](TfrxHTMLTagsList& l) { l.size_ = l.baseSize_; l.lowered_ = 0; }},
        {QLatin1StringView("</sup>"), [](TfrxHTMLTagsList& l) { l.size_ = l.baseSize_; l.lowered_ = 0; }},
        {QLatin1StringView("<nowrap>"), [](TfrxHTMLTagsList& l) { l.noWrap_ = true; }},
        {QLatin1StringView("</nowrap>"), [](TfrxHTMLTagsList& l) { l.noWrap_ = false; }},
        {QLatin1StringView("</font>"), [](TfrxHTMLTagsList& l) { l.color_ = l.baseColor_; }},
    };
    for (const Simple& s : simple) {
        if (startsWithTag(rest, s.tag)) {
            s.apply(*this);
            return int(s.tag.size());
        }
    }
    if (startsWithTag(rest.mid(1), QLatin1StringView("font color"))) {
        const qsizetype equals = rest.indexOf(u'=');
        const qsizetype close = rest.indexOf(u'>');
        if (equals < 0 || close < 0 || close < equals)
            return 0;
        QStringView value = rest.mid(equals + 1, close - equals - 1);
        while (!value.isEmpty() && value.front() == u' ')
            value = value.mid(1);
        TColor color = clBlack;
        if (!colorOfValue(value, color))
            return 0;
        color_ = color;
        return int(close + 1);
    }
    return 0;
}

void TfrxHTMLTagsList::append()
{
    if (lines_.empty())
        addLine();
    TfrxHTMLTag tag;
    tag.SourcePos = position_;
    tag.FontSize = size_;
    tag.Lowered = lowered_;
    tag.FontStyle = style_;
    tag.FontColor = color_;
    tag.NoWrap = noWrap_;
    tag.Reduced = size_ != baseSize_;
    if (!AllowTags)
        tag.SameAsPrevious = true;
    else if (havePrevious_)
        tag.SameAsPrevious = tag.FontSize == previous_.FontSize && tag.FontStyle == previous_.FontStyle
                             && tag.FontColor == previous_.FontColor && tag.Lowered == previous_.Lowered
                             && tag.NoWrap == previous_.NoWrap;
    else
        tag.SameAsPrevious = tag.FontStyle == baseStyle_ && tag.FontColor == baseColor_ && tag.FontSize == baseSize_;
    previous_ = tag;
    havePrevious_ = true;
    lines_.back().push_back(tag);
}

void TfrxHTMLTagsList::ParseTags(QString& text)
{
    // A text without tags stays as it is; only its records are added.
    if (!text.isEmpty() && (!AllowTags || !text.contains(QLatin1Char('<')))) {
        if (lines_.empty())
            addLine();
        TfrxHTMLTags& line = lines_.back();
        line.reserve(line.size() + size_t(text.size()));
        append();
        ++position_;
        // Without tags nothing changes after the first character: each
        // further record is the first one at the next position, in the same
        // style as the record before it.
        TfrxHTMLTag next = line.back();
        next.SameAsPrevious = true;
        for (qsizetype i = 1; i < text.size(); ++i) {
            next.SourcePos = position_++;
            line.push_back(next);
        }
        previous_ = line.back();
        return;
    }
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (AllowTags && text[i] == u'<') {
            if (const int length = tagLength(QStringView(text).mid(i)); length > 0) {
                position_ += length;
                i += length;
                continue;
            }
        }
        plain += text[i];
        append();
        ++position_;
        ++i;
    }
    if (plain.isEmpty()) {
        append();
        plain = QStringLiteral(" ");
    }
    text = plain;
}

void TfrxHTMLTagsList::SplitLine(int k, bool addHyphen, bool atSpace)
{
    SplitLines({{k, addHyphen, atSpace}});
}

void TfrxHTMLTagsList::SplitLines(const std::vector<Split>& splits)
{
    if (lines_.empty() || splits.empty())
        return;
    TfrxHTMLTags all = std::move(lines_.back());
    lines_.pop_back();
    size_t offset = 0;
    // The first record of the remainder as the previous split left it.
    TfrxHTMLTag first = all.empty() ? TfrxHTMLTag{} : all.front();
    for (const Split& split : splits) {
        const size_t k = size_t(split.k);
        if (split.k < 1 || all.size() - offset <= k)
            continue;
        TfrxHTMLTags line(all.begin() + qsizetype(offset), all.begin() + qsizetype(offset + k));
        line.front() = first;
        first = all[offset + k];
        if (split.addHyphen) {
            line.push_back(line.back());
        } else if (split.atSpace && first.SameAsPrevious) {
            // A break at a space leaves the space's record at the end of the
            // old line; the new line starts where the space was, so a cut
            // there carries the space over and can drop it. A break inside a
            // word keeps the new line's own start: the old line's last
            // character stays with the old line.
            const bool noWrap = first.NoWrap;
            first = line.back();
            first.NoWrap = noWrap;
        }
        lines_.push_back(std::move(line));
        offset += k;
    }
    TfrxHTMLTags rest(all.begin() + qsizetype(offset), all.end());
    if (!rest.empty())
        rest.front() = first;
    lines_.push_back(std::move(rest));
}

int TfrxHTMLTagsList::MeasureAdvances(QStringView text, int lineIndex, int spacing, const StyleAdvances& surface,
                                      bool cumulative, std::vector<int>& advances)
{
    const size_t n = size_t(text.size());
    advances.assign(n, 0);
    if (n == 0)
        return 0;
    const TfrxHTMLTags* records = lineIndex >= 0 && lineIndex < Count() ? &lines_[size_t(lineIndex)] : nullptr;
    const size_t recordCount = records ? records->size() : 0;
    // Each line starts in the style of its own first record, not in whatever
    // style the surface was left in, so a line measures the same whatever
    // was measured before it.
    TFontStyles style = recordCount > 0 ? (*records)[0].FontStyle : baseStyle_;
    extents_.resize(n);
    surface(style, text, extents_.data());
    // Sums saturate: a giant font over a very long line must not wrap
    // around into small or negative widths.
    qint64 total = 0;
    for (size_t i = 0; i < n; ++i) {
        const TfrxHTMLTag* record = i < recordCount ? &(*records)[i] : nullptr;
        if (i > 0 && record && !record->SameAsPrevious && record->FontStyle != style) {
            style = record->FontStyle;
            surface(style, text, extents_.data());
        }
        int advance = extents_[i] + spacing;
        if (record && record->Reduced)
            advance = RoundHalfEvenToInt(advance / 1.5);
        total += advance;
        advances[i] = cumulative && i > 0 ? Saturated(qint64(advance) + advances[i - 1]) : advance;
    }
    return Saturated(total);
}
