/*
 * Turns report text into the bytes of a rich-text file in two steps. First RtfCellText and
 * RtfEscape escape the format's control characters and line ends, still as UTF-16. Then RtfEncode
 * and RtfAppendEncoded turn the result into ASCII, with a control word for every other code unit.
 * RtfMarkupText parses tags out of already escaped text and writes style and colour switches
 * between the encoded characters.
 */
#include "export/rtf/rtf_text.h"

#include "core/font.h"
#include "text/html_tags.h"

#include <cstdint>

QString RtfCellText(const QString& text)
{
    // Only one pair is dropped: "a\r\n\r\n" becomes "a\line" followed by CR LF.
    if (text.endsWith(QLatin1String("\r\n")))
        return RtfEscape(text.left(text.size() - 2));
    return RtfEscape(text);
}

QString RtfEscape(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += u'\\';
            out += c;
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            out += QLatin1String("\\line\r\n");
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

void RtfAppendEncoded(QByteArray& out, QStringView text)
{
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit < 128) {
            out += char(unit);
            continue;
        }
        // The control word's parameter is a signed 16-bit number: units from
        // 0x8000 on (the upper half of the plane, surrogates among them) are
        // written below zero, as readers take them.
        out += "\\u";
        out += QByteArray::number(int(std::int16_t(unit)));
        out += "\\'3f";
    }
}

QByteArray RtfEncode(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    RtfAppendEncoded(out, text);
    return out;
}

QByteArray RtfMarkupText(const QString& escaped, TColor fontColor, int fontSize, int fontStyle, TColor currentColor,
                         const std::function<int(TColor)>& colorIndex)
{
    TfrxHTMLTagsList tags;
    tags.Reset(fontColor, fontSize, fontStyle);
    QString plain = escaped;
    tags.ParseTags(plain);
    // Only the records of the first parsed line are used; with none, every character keeps the
    // starting style and colour.
    const TfrxHTMLTags& records = tags.Count() > 0 ? tags.Line(0) : TfrxHTMLTags{};

    QByteArray out;
    out.reserve(plain.size() * 2);
    TFontStyles style = fontStyle;
    TColor color = currentColor;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const TfrxHTMLTag tag = i < qsizetype(records.size()) ? records[std::size_t(i)] : TfrxHTMLTag{};
        const TFontStyles next = i < qsizetype(records.size()) ? tag.FontStyle : style;
        auto toggle = [&](TFontStyle bit, const char* on, const char* off) {
            // A switch is written only when the bit changes, so a bold run gets a single "\b " at
            // its start.
            if ((next & bit) && !(style & bit))
                out += on;
            else if (!(next & bit) && (style & bit))
                out += off;
        };
        toggle(fsBold, "\\b ", "\\b0 ");
        toggle(fsItalic, "\\i ", "\\i0 ");
        toggle(fsUnderline, "\\ul ", "\\ul0 ");
        style = next;
        if (i < qsizetype(records.size()) && tag.FontColor != color) {
            out += "\\cf" + QByteArray::number(colorIndex(tag.FontColor)) + ' ';
            color = tag.FontColor;
        }
        RtfAppendEncoded(out, QStringView(plain).mid(i, 1));
    }
    // Resets character formatting so that text after the markup does not inherit its last
    // switches.
    out += "\\plain";
    return out;
}
