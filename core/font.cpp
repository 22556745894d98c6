/*
 * Stores each font value and calls the OnChange hook only when the stored value really changes.
 * Copy assignment goes through Assign, so the target keeps its own hook and hears one
 * notification. Size is not stored: it is computed from the height at the fixed 96 pixels per
 * inch.
 */
#include "core/font.h"

#include "core/rounding.h"

namespace {

// Any other bit is dropped before the comparison, so setting 16 on a plain font leaves style 0 and
// notifies nothing.
constexpr TFontStyles kStyleMask = fsBold | fsItalic | fsUnderline | fsStrikeOut;

} // namespace

TFont::TFont(const TFont& other)
    : name_(other.name_), height_(other.height_), color_(other.color_), style_(other.style_), charset_(other.charset_)
{
}

TFont& TFont::operator=(const TFont& other)
{
    // The target keeps its own hook and gets one notification.
    Assign(other);
    return *this;
}

void TFont::Assign(const TFont& other)
{
    // Self-assignment and equal values return early, without a notification.
    if (this == &other || *this == other)
        return;
    name_ = other.name_;
    height_ = other.height_;
    color_ = other.color_;
    style_ = other.style_;
    charset_ = other.charset_;
    changed();
}

void TFont::SetName(const QString& name)
{
    if (name.isEmpty() || name == name_)
        return;
    name_ = name;
    changed();
}

int TFont::Size() const
{
    // Height -16 gives -16 * 72 / 96 = -12, negated to 12 points.
    return -RoundHalfEvenToInt(double(height_) * 72.0 / PixelsPerInch);
}

void TFont::SetSize(int points)
{
    // Through double: points * 96 overflows int long before a point size
    // stops fitting; the range check of the rounding catches the rest.
    SetHeight(-RoundHalfEvenToInt(double(points) * PixelsPerInch / 72.0));
}

void TFont::SetHeight(int pixels)
{
    if (pixels == height_)
        return;
    height_ = pixels;
    changed();
}

void TFont::SetColor(TColor color)
{
    if (color == color_)
        return;
    color_ = color;
    changed();
}

void TFont::SetStyle(TFontStyles style)
{
    style &= kStyleMask;
    if (style == style_)
        return;
    style_ = style;
    changed();
}

void TFont::SetCharset(int charset)
{
    if (charset == charset_)
        return;
    charset_ = charset;
    changed();
}

bool operator==(const TFont& a, const TFont& b)
{
    return a.name_ == b.name_ && a.height_ == b.height_ && a.color_ == b.color_ && a.style_ == b.style_
        && a.charset_ == b.charset_;
}

void TFont::changed()
{
    if (OnChange)
        OnChange();
}
