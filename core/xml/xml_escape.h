// Escaping of attribute values in the XML files the system writes: bytes in,
// bytes out (the caller decides whether they are UTF-8 or the ANSI code page).
#pragma once

#include <QByteArray>

class Variant;

// Writes LF, CR, '"', '&', '<' and '>' as decimal references ("&#60;"); an
// already escaped "&quot;" becomes "&#34;". Every other byte is copied.
QByteArray StrToXML(const QByteArray& text);

// Replaces "&#NNN;" by the byte NNN mod 256 and "&quot;", "&amp;", "&lt;",
// "&gt;" by their characters; any other ampersand is kept. Raises EConvertError
// when the text between "&#" and ";" is not an integer.
QByteArray XMLToStr(const QByteArray& text);

// The escaped attribute text of a value: integers in decimal, floats, currency
// and dates as the format settings write them, strings in the ANSI code page,
// Booleans as "1"/"0"; Null, Empty and other kinds as "".
QByteArray ValueToXML(const Variant& value);

// The blanks that separate a tag's name and attributes: a space, or a tab or
// line break where a file was written or edited with one attribute a line.
inline bool IsXmlBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
