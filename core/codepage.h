// Byte texts in the platform's code pages: ANSI 1251 and OEM 866 for the
// Russian locale the system runs in, and the other pages that fonts name.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

constexpr int AnsiCodePage = 1251;
constexpr int OemCodePage = 866;
constexpr int MacCodePage = 10007;
// Text of symbol fonts: bytes 20..FF stand for the private-use characters
// F020..F0FF that such fonts map their glyphs to.
constexpr int SymbolCodePage = 42;
constexpr int Utf8CodePage = 65001;

// The code page of a font character set: DEFAULT_CHARSET is the ANSI page,
// OEM_CHARSET the OEM page, MAC_CHARSET the Macintosh page, RUSSIAN_CHARSET
// 1251 and so on. A set without a code page raises Exception.
int CharsetToCodePage(int charset);

// Whether conversions in this code page are available.
bool IsCodePageSupported(int codePage);

// UTF-16 to bytes; a character the page lacks becomes "?". An unsupported
// code page raises Exception.
QByteArray FromUnicode(QStringView text, int codePage);
// Bytes to UTF-16; bytes the page leaves undefined and broken multi-byte
// sequences become a substitution character (U+FFFD; U+001A in 932, as its
// converter has it), never nothing. An unsupported code page raises Exception.
QString ToUnicode(QByteArrayView bytes, int codePage);

// Bytes of one page as bytes of another, through UTF-16 ("?" for characters
// the target lacks); AnsiToOem is the one the text exports need.
QByteArray ConvertCodePage(QByteArrayView bytes, int fromCodePage, int toCodePage);
inline QByteArray AnsiToOem(QByteArrayView bytes) { return ConvertCodePage(bytes, AnsiCodePage, OemCodePage); }

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no
// surrogates, nothing above U+10FFFF. A byte-order mark is allowed.
bool IsValidUtf8(QByteArrayView bytes);
