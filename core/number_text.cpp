/*
 * Converts integers and doubles to text and back with std::to_chars and std::from_chars, which
 * ignore the C locale, putting in or taking out the decimal separator of FormatSettings.
 * FloatToStr is FloatToStrGeneral at 15 significant digits. The readers return std::nullopt
 * instead of throwing for text that does not read.
 */
#include "core/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

QString IntToStr(int64_t value)
{
    // 19 digits and the sign at most.
    char16_t digits[20];
    char16_t* const end = digits + 20;
    char16_t* p = end;
    // Negating in unsigned arithmetic keeps the minimum representable: for -2^63, 0 -
    // uint64_t(value) is 2^63, where -value would overflow. The do-while writes one digit for
    // zero.
    uint64_t magnitude = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
    do {
        *--p = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        *--p = u'-';
    return QString(reinterpret_cast<const QChar*>(p), end - p);
}

QString FloatToStrGeneral(double value, int precision, const FormatSettings& settings)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0");
    // A precision of 0 acts as 1, and 25 acts as 18.
    precision = std::clamp(precision, 1, 18);

    // Correctly rounded significant digits and the decimal exponent, free of
    // the C locale: "d.ddde±XX".
    char buffer[64];
    // precision - 1 digits after the point give precision significant digits: 1234.5 at precision
    // 3 gives "1.23e+03", so digits "123" and exponent 3.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                      std::chars_format::scientific, precision - 1);
    const std::string_view text(buffer, result.ptr - buffer);
    const size_t ePos = text.find('e');
    std::string digits;
    for (char c : text.substr(0, ePos))
        if (c != '.')
            digits += c;
    int exponent = 0;
    // The plus sign is skipped because from_chars does not take it.
    std::from_chars(text.data() + ePos + 1 + (text[ePos + 1] == '+'), text.data() + text.size(), exponent);
    // Trailing zeros are dropped but one digit always stays, so 1e20 leaves digits "1".
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    QString out;
    if (value < 0)
        out += QLatin1Char('-');
    const QString sep(settings.DecimalSeparator);
    // Scientific form when the exponent reaches the precision or falls below -5: 1e20 at 15 gives
    // "1E20", 0.000001 (exponent -6) gives "1E-6".
    if (exponent >= precision || exponent < -5) {
        out += QLatin1Char(digits[0]);
        if (digits.size() > 1)
            out += sep + QString::fromLatin1(digits.data() + 1, qsizetype(digits.size() - 1));
        out += QLatin1Char('E');
        out += QString::number(exponent);
    } else if (exponent >= 0) {
        const size_t intDigits = size_t(exponent) + 1;
        // All digits fall before the point, so zeros fill the remaining places: 1200 gives digits
        // "12", exponent 3, four integer places, "1200".
        if (digits.size() <= intDigits) {
            out += QString::fromLatin1(digits.data(), qsizetype(digits.size()));
            out += QString(qsizetype(intDigits - digits.size()), QLatin1Char('0'));
        } else {
            out += QString::fromLatin1(digits.data(), qsizetype(intDigits));
            out += sep + QString::fromLatin1(digits.data() + intDigits, qsizetype(digits.size() - intDigits));
        }
    } else {
        // Leading zeros after the point number -exponent - 1: 0.0035 has exponent -3 and digits
        // "35", giving "0.0035".
        out += QLatin1Char('0') + sep + QString(-exponent - 1, QLatin1Char('0'));
        out += QString::fromLatin1(digits.data(), qsizetype(digits.size()));
    }
    return out;
}

QString FloatToStr(double value, const FormatSettings& settings)
{
    return FloatToStrGeneral(value, 15, settings);
}

std::optional<double> TextToFloat(const QString& text, const FormatSettings& settings)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    std::string ascii;
    ascii.reserve(size_t(trimmed.size()));
    bool seenSeparator = false;
    for (QChar c : trimmed) {
        const char16_t u = c.unicode();
        // Only the first separator is turned into '.'; a second one, or a '.' when the separator
        // differs, falls to the rejecting branch.
        if (c == settings.DecimalSeparator && !seenSeparator) {
            ascii += '.';
            seenSeparator = true;
        } else if ((u >= '0' && u <= '9') || u == '+' || u == '-' || u == 'e' || u == 'E') {
            ascii += char(u);
        } else {
            return std::nullopt;
        }
    }
    const char* begin = ascii.data();
    const char* end = begin + ascii.size();
    if (*begin == '+')
        ++begin; // from_chars takes no leading plus
    if (begin == end)
        return std::nullopt;
    double value = 0;
    const auto result = std::from_chars(begin, end, value, std::chars_format::general);
    // A value out of range such as "1e400", or text left unread such as "1-", gives std::nullopt.
    if (result.ec != std::errc() || result.ptr != end)
        return std::nullopt;
    return value;
}

std::optional<int64_t> TextToInt64(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Characters outside Latin-1 become '?' here, which the parse then rejects.
    const QByteArray ascii = trimmed.toLatin1();
    const char* p = ascii.constData();
    const char* end = p + ascii.size();
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    int base = 10;
    if (p < end && *p == '$') {
        base = 16;
        ++p;
    }
    if (p == end)
        return std::nullopt;
    uint64_t magnitude = 0;
    // Parsing into an unsigned value rejects a second sign; more than 64 bits gives an
    // out-of-range error and std::nullopt.
    const auto result = std::from_chars(p, end, magnitude, base);
    if (result.ec != std::errc() || result.ptr != end)
        return std::nullopt;
    if (base == 16 && !negative)
        return int64_t(magnitude); // "$FFFFFFFFFFFFFFFF" is -1, as hexadecimal constants wrap
    // A negative number may reach 2^63, so "-9223372036854775808" reads while its positive
    // counterpart does not.
    const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                    : uint64_t(std::numeric_limits<int64_t>::max());
    if (magnitude > limit)
        return std::nullopt;
    // Negating in unsigned arithmetic turns a magnitude of 2^63 into the int64 minimum without
    // overflow.
    return negative ? int64_t(0 - magnitude) : int64_t(magnitude);
}
