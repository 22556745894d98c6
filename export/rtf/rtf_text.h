// Text as the rich-text file carries it: control characters of the format
// escaped, line ends as line breaks, and every character beyond ASCII as a
// Unicode control word with "?" for readers that do not know it.
#pragma once

#include "core/color.h"

#include <QByteArray>
#include <QString>

#include <functional>

// The text of a text object for a cell: one trailing CR LF dropped, then as
// RtfEscape.
QString RtfCellText(const QString& text);

// Backslashes and braces escaped, every CR LF pair a "\line" (the CR LF
// kept after it, which readers ignore). Still UTF-16: RtfEncode makes bytes.
QString RtfEscape(const QString& text);

// ASCII as it is, every other UTF-16 code unit as "\u" + its value as a
// signed 16-bit number + "\'3f". A character beyond the basic plane is its
// two surrogates in turn, which is how readers expect it.
void RtfAppendEncoded(QByteArray& out, QStringView text);
QByteArray RtfEncode(QStringView text);

// Text of an object with markup tags: the escaped text is run through the
// markup parser (starting from the font's colour, size and style) and written
// character by character with the bold, italic and underline switches and a
// colour switch wherever the colour changes; `currentColor` is the colour in
// effect before the first character. `colorIndex` gives a colour's entry in
// the document's colour table. Ends with "\plain".
QByteArray RtfMarkupText(const QString& escaped, TColor fontColor, int fontSize, int fontStyle, TColor currentColor,
                         const std::function<int(TColor)>& colorIndex);
