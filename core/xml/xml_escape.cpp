#include "core/xml/xml_escape.h"

#include "core/date_time.h"
#include "core/exception.h"
#include "core/number_text.h"
#include "core/variant.h"

#include <limits>

namespace {

bool NeedsReference(char c)
{
    return c == '\n' || c == '\r' || c == '"' || c == '&' || c == '<' || c == '>';
}

void AppendReference(QByteArray& out, unsigned char byte)
{
    out += "&#";
    out += QByteArray::number(byte);
    out += ';';
}

[[noreturn]] void InvalidInteger(const QByteArray& digits)
{
    // A hostile file may put megabytes between "&#" and ";": quote only the start.
    constexpr qsizetype kQuoted = 64;
    QString shown = QString::fromUtf8(digits.left(kQuoted));
    if (digits.size() > kQuoted)
        shown += QStringLiteral("...");
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(shown));
}

struct NamedReference {
    const char* text;
    qsizetype length;
    char byte;
};

constexpr NamedReference kNamedReferences[] = {
    {"&quot;", 6, '"'},
    {"&amp;", 5, '&'},
    {"&lt;", 4, '<'},
    {"&gt;", 4, '>'},
};

} // namespace

QByteArray StrToXML(const QByteArray& text)
{
    // Most texts (every cell of a long report) need no reference at all and
    // are handed back as they are; the others are copied in runs.
    const char* data = text.constData();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && !NeedsReference(data[i]))
        ++i;
    if (i == n)
        return text;
    QByteArray out;
    out.reserve(n + n / 8);
    qsizetype runStart = 0;
    for (; i < n; ++i) {
        const char c = data[i];
        if (!NeedsReference(c))
            continue;
        out.append(data + runStart, i - runStart);
        if (c == '&' && QByteArrayView(text).sliced(i).startsWith("&quot;")) {
            // Texts that were escaped once already keep a single reference.
            out += "&#34;";
            i += 5;
        } else {
            AppendReference(out, static_cast<unsigned char>(c));
        }
        runStart = i + 1;
    }
    out.append(data + runStart, n - runStart);
    return out;
}

QByteArray XMLToStr(const QByteArray& text)
{
    qsizetype amp = text.indexOf('&');
    if (amp < 0)
        return text;

    QByteArray out;
    out.reserve(text.size());
    out.append(text.constData(), amp);
    const qsizetype n = text.size();
    // The next ';' at or after the scan position, so that a long run of "&#"
    // without any ';' is scanned once instead of once per ampersand.
    qsizetype semicolon = -2;
    qsizetype i = amp;
    while (i < n) {
        if (text[i] != '&') {
            // The plain run up to the next reference goes over in one piece.
            qsizetype next = text.indexOf('&', i);
            if (next < 0)
                next = n;
            out.append(text.constData() + i, next - i);
            i = next;
            continue;
        }
        const QByteArrayView rest = QByteArrayView(text).sliced(i);
        if (rest.size() > 2 && rest[1] == '#' && rest[2] != 'x' && rest[2] != 'X') {
            if (semicolon != -1 && semicolon < i + 2)
                semicolon = text.indexOf(';', i + 2);
            // A few plain digits, as this system writes line breaks and
            // quotes, need not go through the general number reading.
            if (semicolon > i + 2 && semicolon - i - 2 <= 9) {
                int value = 0;
                qsizetype d = i + 2;
                for (; d < semicolon && text[d] >= '0' && text[d] <= '9'; ++d)
                    value = value * 10 + (text[d] - '0');
                if (d == semicolon) {
                    out += static_cast<char>(static_cast<unsigned char>(value & 0xFF));
                    i = semicolon + 1;
                    continue;
                }
            }
            if (semicolon >= 0) {
                const QByteArray digits = text.mid(i + 2, semicolon - i - 2);
                const auto value = TextToInt64(QString::fromLatin1(digits));
                if (!value || *value < std::numeric_limits<int32_t>::min() || *value > std::numeric_limits<int32_t>::max())
                    InvalidInteger(digits);
                out += static_cast<char>(static_cast<unsigned char>(*value & 0xFF));
                i = semicolon + 1;
                continue;
            }
        } else {
            bool replaced = false;
            for (const NamedReference& ref : kNamedReferences) {
                if (rest.startsWith(QByteArrayView(ref.text, ref.length))) {
                    out += ref.byte;
                    i += ref.length;
                    replaced = true;
                    break;
                }
            }
            if (replaced)
                continue;
        }
        out += '&';
        ++i;
    }
    return out;
}

QByteArray ValueToXML(const Variant& value)
{
    switch (value.type()) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
        // The wider and unsigned kinds are written like the others: leaving
        // them out would save a variable's value as an empty text.
        return QByteArray::number(static_cast<qlonglong>(value.rawInteger()));
    case varSingle:
    case varDouble:
        return Variant(FloatToStr(value.rawFloat())).toByteString();
    case varCurrency:
        return Variant(FloatToStr(value.toDouble())).toByteString();
    case varDate:
        return Variant(DateTimeToStr(value.toDate())).toByteString();
    case varOleStr:
    case varString:
        return StrToXML(value.toByteString());
    case varBoolean:
        return value.toBool() ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
    default:
        return {};
    }
}
