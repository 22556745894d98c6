/*
 * Converts between UTF-16 and byte text in the pages of kCodePages, and handles two more pages
 * directly: UTF-8 through QString, and the symbol page through a fixed private-use mapping.
 * Single-byte pages go through lookup tables that are built once per page and shared under a
 * mutex. Multi-byte pages get a QStringEncoder or QStringDecoder made on each call. A character a
 * page lacks becomes "?" on the way out. A page outside the list, or one the converter library
 * rejects, raises Exception.
 */
#include "core/codepage.h"

#include "core/exception.h"
#include "core/font.h"

#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <map>
#include <memory>
#include <mutex>

namespace {

struct CodePageName {
    int codePage;
    const char* name; // as the converter library knows it
    bool singleByte;
};

// Every page a font character set leads to, the OEM pages whose line
// characters the text exports use, and the usual neighbours of both.
constexpr CodePageName kCodePages[] = {
    {437, "IBM437", true},        {850, "IBM850", true},          {852, "IBM852", true},
    {855, "IBM855", true},        {866, "IBM866", true},          {874, "windows-874", true},
    {932, "windows-31j", false},  {936, "windows-936", false},    {949, "windows-949", false},
    {950, "windows-950", false},  {1250, "windows-1250", true},   {1251, "windows-1251", true},
    {1252, "windows-1252", true}, {1253, "windows-1253", true},   {1254, "windows-1254", true},
    {1255, "windows-1255", true}, {1256, "windows-1256", true},   {1257, "windows-1257", true},
    {1258, "windows-1258", true}, {10000, "macintosh", true},     {10007, "x-mac-cyrillic", true},
    {20866, "KOI8-R", true},      {21866, "KOI8-U", true},
};

// Linear search that returns nullptr for any unlisted number, including UTF-8 and the symbol page,
// so callers test for those two first.
const CodePageName* findCodePage(int codePage)
{
    for (const CodePageName& entry : kCodePages) {
        if (entry.codePage == codePage)
            return &entry;
    }
    return nullptr;
}

[[noreturn]] void throwUnsupported(int codePage)
{
    throw Exception(QStringLiteral("Code page %1 is not available").arg(codePage));
}

// A single-byte page as two tables, built once from the converter library:
// conversion then is a lookup per character and the "?" for missing
// characters is ours to choose, not the library's substitution byte.
struct SingleByteTable {
    // A byte that is undefined, or that does not decode to exactly one unit, holds U+FFFD here.
    std::array<char16_t, 256> toUnicode{};
    // Filled only from defined bytes, so U+FFFD and every unit the page lacks are absent, and
    // encoding gives "?" for them.
    QHash<char16_t, char> fromUnicode;
};

const SingleByteTable* singleByteTable(const CodePageName& page)
{
    // Guards the map of tables; a table, once built, never changes.
    static std::mutex mutex;
    // operator[] below leaves an empty slot when the library rejects the name, so a later call
    // tries the build again instead of keeping the failure.
    static std::map<int, std::unique_ptr<SingleByteTable>> tables;
    const std::lock_guard lock(mutex);
    auto& slot = tables[page.codePage];
    if (slot)
        return slot.get();

    // Stateless, so each one-byte decode starts fresh and nothing carries over from the byte
    // before.
    QStringDecoder decoder(page.name, QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return nullptr;
    auto table = std::make_unique<SingleByteTable>();
    for (int byte = 0; byte < 256; ++byte) {
        const char c = char(byte);
        const QString decoded = decoder.decode(QByteArrayView(&c, 1));
        const char16_t unit = decoded.size() == 1 ? decoded.at(0).unicode() : u'\uFFFD';
        table->toUnicode[std::size_t(byte)] = unit;
        // When two bytes decode to the same character, the lower byte is kept, so encoding always
        // picks that one.
        if (unit != u'\uFFFD' && !table->fromUnicode.contains(unit))
            table->fromUnicode.insert(unit, c);
    }
    slot = std::move(table);
    return slot.get();
}

const SingleByteTable& requireSingleByteTable(const CodePageName& page)
{
    const SingleByteTable* table = singleByteTable(page);
    if (!table)
        throwUnsupported(page.codePage);
    return *table;
}

// Undoes the symbol mapping, so U+F041 gives 0x41; any code point up to 0xFF also passes as its
// own byte, so plain "A" gives 0x41 too. toUcs4 joins a surrogate pair into one code point, so a
// character outside the BMP gives a single "?".
QByteArray symbolFromUnicode(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (char32_t ch : text.toUcs4()) {
        if (ch <= 0xFF)
            out.append(char(ch));
        else if (ch >= 0xF000 && ch <= 0xF0FF)
            out.append(char(ch & 0xFF));
        else
            out.append('?');
    }
    return out;
}

// Bytes below 0x20 stay control characters, and every other byte maps into the private-use range,
// so 0x41 reads back as U+F041 and not as "A".
QString symbolToUnicode(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        out.append(QChar(byte < 0x20 ? char16_t(byte) : char16_t(0xF000 + byte)));
    }
    return out;
}

QByteArray multiByteFromUnicode(QStringView text, const CodePageName& page)
{
    QStringEncoder encoder(page.name, QStringEncoder::Flag::Stateless);
    if (!encoder.isValid())
        throwUnsupported(page.codePage);
    // One code point at a time, because the library's substitution byte
    // cannot be told apart from a real one afterwards.
    QByteArray out;
    qsizetype i = 0;
    while (i < text.size()) {
        // A high surrogate followed by a low one is encoded as one character; a lone surrogate is
        // encoded alone.
        const qsizetype width = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        const QByteArray piece = encoder.encode(text.mid(i, width));
        if (encoder.hasError()) {
            out.append('?');
            encoder.resetState();
        } else {
            out.append(piece);
        }
        i += width;
    }
    return out;
}

} // namespace

// The ANSI, OEM, symbol and Macintosh sets take their pages from the constants in codepage.h, so
// they follow any change there.
int CharsetToCodePage(int charset)
{
    switch (charset) {
    case ANSI_CHARSET: return 1252;
    case DEFAULT_CHARSET: return AnsiCodePage;
    case SYMBOL_CHARSET: return SymbolCodePage;
    case MAC_CHARSET: return MacCodePage;
    case SHIFTJIS_CHARSET: return 932;
    case HANGEUL_CHARSET: return 949;
    case JOHAB_CHARSET: return 1361;
    case GB2312_CHARSET: return 936;
    case CHINESEBIG5_CHARSET: return 950;
    case GREEK_CHARSET: return 1253;
    case TURKISH_CHARSET: return 1254;
    case VIETNAMESE_CHARSET: return 1258;
    case HEBREW_CHARSET: return 1255;
    case ARABIC_CHARSET: return 1256;
    case BALTIC_CHARSET: return 1257;
    case RUSSIAN_CHARSET: return 1251;
    case THAI_CHARSET: return 874;
    case EASTEUROPE_CHARSET: return 1250;
    case OEM_CHARSET: return OemCodePage;
    default: throw Exception(QStringLiteral("Character set %1 has no code page").arg(charset));
    }
}

// Building a single-byte page's table here also caches it; for a multi-byte page only the
// converter name is checked.
bool IsCodePageSupported(int codePage)
{
    if (codePage == SymbolCodePage || codePage == Utf8CodePage)
        return true;
    const CodePageName* page = findCodePage(codePage);
    if (!page)
        return false;
    if (page->singleByte)
        return singleByteTable(*page) != nullptr;
    return QStringEncoder(page->name).isValid();
}

QByteArray FromUnicode(QStringView text, int codePage)
{
    if (codePage == Utf8CodePage)
        return text.toUtf8();
    if (codePage == SymbolCodePage)
        return symbolFromUnicode(text);
    const CodePageName* page = findCodePage(codePage);
    if (!page)
        throwUnsupported(codePage);
    if (!page->singleByte)
        return multiByteFromUnicode(text, *page);

    const SingleByteTable& table = requireSingleByteTable(*page);
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        // A surrogate pair is one character the page cannot have: one "?".
        if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        // After a pair, ch is still the high surrogate, and the isSurrogate test below turns it,
        // like any lone surrogate, into one "?".
        const auto found = table.fromUnicode.constFind(ch.unicode());
        out.append(found != table.fromUnicode.cend() && !ch.isSurrogate() ? *found : '?');
    }
    return out;
}

QString ToUnicode(QByteArrayView bytes, int codePage)
{
    if (codePage == Utf8CodePage)
        return QString::fromUtf8(bytes);
    if (codePage == SymbolCodePage)
        return symbolToUnicode(bytes);
    const CodePageName* page = findCodePage(codePage);
    if (!page)
        throwUnsupported(codePage);
    if (!page->singleByte) {
        QStringDecoder decoder(page->name, QStringDecoder::Flag::Stateless);
        if (!decoder.isValid())
            throwUnsupported(codePage);
        // A sequence cut short at the end would be dropped silently; a
        // trailing NUL, which no lead byte takes as its trail, makes the
        // converter report it as a substitution character instead.
        QByteArray terminated = bytes.toByteArray();
        terminated.append('\0');
        QString out = decoder.decode(terminated);
        // Only the added NUL is removed, and only when it came through as its own character.
        if (out.endsWith(QChar(0)))
            out.chop(1);
        return out;
    }

    const SingleByteTable& table = requireSingleByteTable(*page);
    // One unit per byte, so the loop below writes every slot of the uninitialised text.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    for (char c : bytes)
        *dst++ = QChar(table.toUnicode[static_cast<unsigned char>(c)]);
    return out;
}

QByteArray ConvertCodePage(QByteArrayView bytes, int fromCodePage, int toCodePage)
{
    // The same page copies the bytes unchanged, so undefined bytes survive instead of becoming
    // "?"; the support check makes an unknown page still raise Exception.
    if (fromCodePage == toCodePage && IsCodePageSupported(fromCodePage))
        return bytes.toByteArray();
    return FromUnicode(ToUnicode(bytes, fromCodePage), toCodePage);
}

// The lead byte's high bits give the count of continuation bytes and the smallest code point that
// count may encode; each continuation byte then adds six bits. For example C0 80 builds 0, which
// is below 0x80, so it fails as overlong. ED A0 80 builds D800 and fails as a surrogate, and F4 90
// 80 80 builds 110000 and fails as too large.
bool IsValidUtf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char lead = p[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        char32_t min = 0;
        char32_t cp = 0;
        if ((lead & 0xE0) == 0xC0) {
            extra = 1, min = 0x80, cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, min = 0x800, cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, min = 0x10000, cp = lead & 0x07;
        } else {
            return false; // a continuation byte without a lead, or F8..FF
        }
        // A sequence cut short at the end of the input fails here.
        if (n - i <= extra)
            return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char next = p[i + k];
            if ((next & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}
