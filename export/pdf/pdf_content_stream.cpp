/*
 * Builds small pieces of PDF syntax as byte arrays from the header's buffer writers: numbers, hex
 * codes, colour operands, dash patterns and UTF-16 text. Going through putNum and putHex4 keeps
 * each value's text identical wherever it is written.
 */
#include "export/pdf/pdf_content_stream.h"

namespace PdfSyntax {

QByteArray num(double value)
{
    QByteArray text;
    appendNum(text, value);
    return text;
}

void appendHex4(QByteArray& out, unsigned value)
{
    char text[4];
    out.append(text, putHex4(text, value) - text);
}

QByteArray colorText(TColor color)
{
    const TColor rgb = ColorToRGB(color);
    if (rgb == 0)
        return "0 0 0";
    if (rgb == 0xFFFFFF)
        return "1 1 1";
    // Black and white come out as whole numbers; other components are divided by 255 and written
    // with two decimals, so 128 gives 0.50.
    return num(RedOf(rgb) / 255.0) + ' ' + num(GreenOf(rgb) / 255.0) + ' ' + num(BlueOf(rgb) / 255.0);
}

// The page colour keeps its own rounding: a component c becomes c × 100 div 256 hundredths.
QByteArray pageColorText(TColor color)
{
    const TColor rgb = ColorToRGB(color);
    auto component = [](int c) -> QByteArray {
        if (c == 0)
            return "0";
        if (c == 255)
            return "1";
        // E.g. 10 gives 1000 div 256 = 3, padded to 0.03; 254 gives 99, while 255 is written as 1.
        return "0." + QByteArray::number(c * 100 / 256).rightJustified(2, '0');
    };
    return component(RedOf(rgb)) + ' ' + component(GreenOf(rgb)) + ' ' + component(BlueOf(rgb));
}

QByteArray dashPattern(TfrxFrameStyle style, double width)
{
    static const QByteArray solid("[] 0 d");
    if (style != fsDash && style != fsDot && style != fsDashDot && style != fsDashDotDot)
        return solid;
    // Dashes and gaps are 6 line widths long, dots 2: at width 0.5, fsDot gives "[1.00 3.00 ] 0
    // d".
    const QByteArray d = num(6 * width) + ' ';
    const QByteArray t = num(2 * width) + ' ';
    switch (style) {
    case fsDash: return "[" + d + "] 0 d";
    case fsDot: return "[" + t + d + "] 0 d";
    case fsDashDot: return "[" + d + d + t + d + "] 0 d";
    case fsDashDotDot: return "[" + d + d + t + d + t + d + "] 0 d";
    default: return "[] 0 d";
    }
}

QByteArray hex4(unsigned value)
{
    QByteArray text;
    appendHex4(text, value);
    return text;
}

QByteArray utf16Hex(const QString& text)
{
    QByteArray result;
    result.reserve(text.size() * 4);
    for (QChar c : text)
        appendHex4(result, c.unicode());
    return result;
}

} // namespace PdfSyntax
