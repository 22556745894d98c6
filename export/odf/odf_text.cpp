/*
 * Turns cell text, numeric formats, lengths and colours into OpenDocument strings;
 * OdfProtectedLine codes each character of a line once in its constructor, and Range writes any
 * slice from those codes.
 */
#include "export/odf/odf_text.h"

#include "export/odf/odf_xml.h"


// Example "a  b ": the run at 1 gets 0 at 1 and 1 at 2, and the lone last blank gets 1; a leading
// run of three gets 3 at 0 and -1 at 1 and 2.
OdfProtectedLine::OdfProtectedLine(QStringView line) : line_(line), code_(std::size_t(line.size()), 0)
{
    const int length = int(line.size());
    for (int i = 0; i < length;) {
        if (line[i] != u' ') {
            ++i;
            continue;
        }
        int end = i;
        while (end < length && line[end] == u' ')
            ++end;
        const int run = end - i;
        for (int k = i; k < end; ++k)
            code_[std::size_t(k)] = -1;
        if (i == 0) {
            code_[0] = run;
        } else if (run == 1) {
            code_[std::size_t(i)] = end == length ? 1 : 0;
        } else {
            code_[std::size_t(i)] = 0;
            code_[std::size_t(i) + 1] = run - 1;
        }
        i = end;
    }
}

// Printable non-tab characters coded 0 gather into a stretch that is escaped in one piece;
// anything else flushes it and writes its element, if any, while -1 and control characters write
// nothing.
QByteArray OdfProtectedLine::Range(int begin, int end) const
{
    QByteArray out;
    int plain = begin;
    auto flush = [&](int upTo) {
        if (upTo > plain)
            out += OdfEscaped(line_.mid(plain, upTo - plain));
    };
    for (int i = begin; i < end; ++i) {
        const QChar c = line_[i];
        const int code = code_[std::size_t(i)];
        if (code == 0 && c != u'\t' && c.unicode() >= 32)
            continue;
        flush(i);
        plain = i + 1;
        if (c == u'\t')
            out += "<text:tab/>";
        else if (code == 1)
            out += "<text:s/>";
        else if (code > 1)
            out += "<text:s text:c=\"" + QByteArray::number(code) + "\"/>";
    }
    flush(end);
    return out;
}

// After "%" the digits following the point are read as a number ("%.f" gives 0); otherwise '0' and
// '#' places are counted up to the first other character.
int OdfDecimalPlaces(const QString& formatStr)
{
    const qsizetype point = formatStr.indexOf(u'.');
    if (point < 0)
        return 0;
    const QStringView after = QStringView(formatStr).mid(point + 1);
    if (formatStr.startsWith(u'%')) {
        qsizetype digits = 0;
        while (digits < after.size() && after[digits].isDigit())
            ++digits;
        return after.left(digits).toInt();
    }
    int places = 0;
    for (const QChar c : after) {
        if (c != u'0' && c != u'#')
            break;
        ++places;
    }
    return places;
}

QString OdfCentimetres(double pixels, double pixelsPerCm, int decimals)
{
    return QString::number(pixels / pixelsPerCm, 'f', decimals) + QStringLiteral("cm");
}

// Each part becomes two lower-case hex digits: red 255, green 128, blue 0 gives "#ff8000".
QString OdfColor(TColor color)
{
    const TColor rgb = ColorToRGB(color);
    return QStringLiteral("#%1%2%3")
        .arg(RedOf(rgb), 2, 16, QLatin1Char('0'))
        .arg(GreenOf(rgb), 2, 16, QLatin1Char('0'))
        .arg(BlueOf(rgb), 2, 16, QLatin1Char('0'));
}
