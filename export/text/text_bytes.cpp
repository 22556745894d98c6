/*
 * Converts a line to code-page bytes. Pure ASCII goes straight to FromUnicode; anything else is
 * first composed to NFC and has its two degree-like signs mapped to U+00B0.
 */
#include "export/text/text_bytes.h"

#include "core/codepage.h"

#include <QString>

namespace {

bool standsForDegrees(QChar c)
{
    return c == u'\u00BA' || c == u'\u02DA';
}

bool isAscii(QStringView line)
{
    for (QChar c : line) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

} // namespace

QByteArray TextFileBytes(QStringView line, int codePage)
{
    if (isAscii(line))
        return FromUnicode(line, codePage);
    QString text = line.toString().normalized(QString::NormalizationForm_C);
    for (QChar& c : text) {
        if (standsForDegrees(c))
            c = u'\u00B0';
    }
    return FromUnicode(text, codePage);
}
