// A page's content stream while it is drawn: numbers with two decimals and
// a full stop whatever the locale, operators, colours and dash patterns, and
// the graphics state set so far.
#pragma once

#include "core/color.h"
#include "export/pdf/pdf_font.h"
#include "report/frame.h"

#include <QByteArray>
#include <QString>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

namespace PdfSyntax {

inline const QByteArray Eol = "\r\n";

// Writers for the hot paths: a page of a long report holds thousands of
// numbers, and building each through temporaries costs more than the rest
// of the export. They write into a buffer of at least NumberRoom bytes and
// return its new end; every operator goes to the content in one append.
constexpr int NumberRoom = 64;

inline constexpr char digitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The texts of numbers written last on this thread, by the number's bits.
// A page repeats a few values over and over (the widths and heights of its
// cells, the left edges of its columns, the top of each row for every cell
// of the row): most numbers are found here instead of being worked out.
struct NumberTextSlot {
    std::uint64_t bits = 0;
    std::uint32_t length = 0; // 0: the slot is empty
    char text[16] = {};
};
inline thread_local NumberTextSlot numberTexts[64];

inline char* putNum(char* out, double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    NumberTextSlot& slot = numberTexts[(bits * 0x9E3779B97F4A7C15ULL) >> 58];
    if (slot.length != 0 && slot.bits == bits) {
        std::memcpy(out, slot.text, 16);
        return out + slot.length;
    }
    // Page coordinates are far from the limits of a double, so hundredths
    // counted in an integer come out as the exact conversion would write
    // them, unless the value sits so close to a rounding tie that the
    // product's own rounding could tip it: those few take the exact way.
    // Below 2^31 hundredths the whole part and the fraction are exact.
    const double hundredths = value * 100;
    const double size = std::abs(hundredths);
    if (size < 2147483648.0) {
        const long long cut = static_cast<long long>(size);
        const double fraction = size - double(cut);
        if (std::abs(fraction - 0.5) > 1e-4) {
            // At most 2^31: 32-bit division by 100 is the cheaper one.
            std::uint32_t magnitude = static_cast<std::uint32_t>(cut) + (fraction > 0.5 ? 1 : 0);
            const bool negative = hundredths < 0 && magnitude != 0;
            // Written backwards from byte 32; the whole number (at most 12
            // bytes) is then moved as 16 fixed bytes, which the compiler does
            // in two moves where a copy of the exact length called the library.
            char buffer[48] = {};
            char* end = buffer + 32;
            char* p = end;
            // Two digits at a time from a table: one division where there were two.
            p -= 2;
            std::memcpy(p, digitPairs + 2 * (magnitude % 100), 2);
            magnitude /= 100;
            *--p = '.';
            while (magnitude >= 10) {
                p -= 2;
                std::memcpy(p, digitPairs + 2 * (magnitude % 100), 2);
                magnitude /= 100;
            }
            if (magnitude > 0 || p[0] == '.')
                *--p = char('0' + magnitude);
            if (negative)
                *--p = '-';
            std::memcpy(out, p, 16);
            slot.bits = bits;
            slot.length = std::uint32_t(end - p);
            std::memcpy(slot.text, p, 16);
            return out + (end - p);
        }
    }
    const auto result = std::to_chars(out, out + NumberRoom, value, std::chars_format::fixed, 2);
    if (result.ptr - out == 5 && std::memcmp(out, "-0.00", 5) == 0) {
        std::memcpy(out, "0.00", 4);
        return out + 4;
    }
    return result.ptr;
}

inline char* putHex4(char* out, unsigned value)
{
    static const char digits[] = "0123456789ABCDEF";
    out[0] = digits[(value >> 12) & 15];
    out[1] = digits[(value >> 8) & 15];
    out[2] = digits[(value >> 4) & 15];
    out[3] = digits[value & 15];
    return out + 4;
}

template <typename Out>
void appendNum(Out& out, double value)
{
    char buffer[NumberRoom];
    out.append(buffer, putNum(buffer, value) - buffer);
}

// Numbers separated by spaces, then the operator and the line end.
template <typename Out>
void appendOp(Out& out, std::initializer_list<double> numbers, const char* op)
{
    char buffer[8 * (NumberRoom + 1) + 32];
    char* p = buffer;
    // No operator takes more than six numbers; more are written in parts.
    for (double value : numbers) {
        if (p - buffer > 6 * (NumberRoom + 1)) {
            out.append(buffer, p - buffer);
            p = buffer;
        }
        p = putNum(p, value);
        *p++ = ' ';
    }
    const size_t length = std::strlen(op);
    if (length + 2 > sizeof buffer - size_t(p - buffer)) {
        out.append(buffer, p - buffer);
        out.append(op);
        out.append("\r\n", 2);
        return;
    }
    std::memcpy(p, op, length);
    p += length;
    *p++ = '\r';
    *p++ = '\n';
    out.append(buffer, p - buffer);
}

// Two decimals, "." as separator, whatever the locale.
QByteArray num(double value);
void appendHex4(QByteArray& out, unsigned value);

// A glyph string is built in a standard string, whose appends are inline.
inline void appendNum(std::string& out, double value)
{
    char buffer[NumberRoom];
    out.append(buffer, size_t(putNum(buffer, value) - buffer));
}

inline void appendHex4(std::string& out, unsigned value)
{
    char text[4];
    out.append(text, size_t(putHex4(text, value) - text));
}

QByteArray colorText(TColor color);
// The page colour keeps its own rounding: a component c becomes c × 100 div 256 hundredths.
QByteArray pageColorText(TColor color);
QByteArray dashPattern(TfrxFrameStyle style, double width);
QByteArray hex4(unsigned value);
QByteArray utf16Hex(const QString& text);

} // namespace PdfSyntax

// Appends of a few bytes at a time, which a standard string makes inline.
// The graphics state the stream has set so far lets consecutive objects of
// one look repeat none of it: a long table sets its frame colour, line width
// and font once per page. Unknown values never match; "q" keeps a copy that
// "Q" brings back.
class PdfContentStream {
public:
    PdfContentStream& operator+=(const QByteArray& bytes)
    {
        text_.append(bytes.constData(), size_t(bytes.size()));
        return *this;
    }
    PdfContentStream& operator+=(const char* bytes)
    {
        text_.append(bytes);
        return *this;
    }
    PdfContentStream& operator+=(char c)
    {
        text_.push_back(c);
        return *this;
    }
    void append(const char* bytes, qsizetype size) { text_.append(bytes, size_t(size)); }
    void append(const char* bytes) { text_.append(bytes); }
    void clear() { text_.clear(); }
    QByteArray bytes() const { return QByteArray(text_.data(), qsizetype(text_.size())); }

    void push()
    {
        *this += "q\r\n";
        savedState_ = state_;
    }
    void pop()
    {
        *this += "Q\r\n";
        state_ = savedState_;
    }
    void setStroke(TColor color)
    {
        if (state_.strokeKnown && state_.stroke == color)
            return;
        *this += colorOf(color);
        *this += " RG\r\n";
        state_.stroke = color;
        state_.strokeKnown = true;
    }
    void setFill(TColor color)
    {
        if (state_.fillKnown && state_.fill == color)
            return;
        *this += colorOf(color);
        *this += " rg\r\n";
        state_.fill = color;
        state_.fillKnown = true;
    }
    void setWidth(double width)
    {
        if (state_.width == width)
            return;
        PdfSyntax::appendOp(*this, {width}, "w");
        state_.width = width;
    }
    void setDash(const QByteArray& dash)
    {
        if (state_.dash == dash)
            return;
        *this += dash;
        *this += "\r\n";
        state_.dash = dash;
    }
    void setFont(const TfrxPDFFont& font, double size)
    {
        if (state_.font == &font && state_.fontSize == size)
            return;
        *this += font.ResourceName;
        *this += ' ';
        PdfSyntax::appendOp(*this, {size}, "Tf");
        state_.font = &font;
        state_.fontSize = size;
    }
    // The page's content stream starts from the reader's defaults, which
    // are not assumed.
    void forgetState() { state_ = savedState_ = State(); }

    // The colour text of the last colour asked for: frames and texts repeat it.
    const QByteArray& colorOf(TColor color)
    {
        if (color != lastColor_) {
            lastColor_ = color;
            lastColorText_ = PdfSyntax::colorText(color);
        }
        return lastColorText_;
    }

private:
    struct State {
        bool strokeKnown = false, fillKnown = false;
        TColor stroke = clNone, fill = clNone;
        double width = -1;
        QByteArray dash;
        const TfrxPDFFont* font = nullptr;
        double fontSize = -1;
    };

    std::string text_;
    State state_, savedState_;
    TColor lastColor_ = clNone;
    QByteArray lastColorText_;
};
