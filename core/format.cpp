/*
 * Turns doubles and Variant argument lists into text, with separators and currency texts taken
 * from the FormatSettings passed in. The picture, fixed, exponent and money paths first turn a
 * magnitude into a Decimal of shortest round-trip digits. They round it in decimal with
 * roundToDigits or roundToDecimals, then lay the digits out. applyPicture follows a number picture
 * measured by analyse; FormatFloat first picks the picture section for the sign and the zero case.
 * Format parses each % specifier and hands floats to fixedText, exponentText, moneyText or
 * FloatToStrGeneral.
 */
#include "core/format.h"

#include "core/exception.h"
#include "core/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// A finite non-negative number as decimal digits: value = 0.d1d2d3… × 10^exponent.
struct Decimal {
    std::string digits; // no leading zeros; empty means zero
    // 123.45 is digits "12345" with exponent 3; 0.00123 is "123" with exponent -2.
    int exponent = 0;

    bool isZero() const { return digits.empty(); }
};

// The shortest decimal text that reads back as the same double.
Decimal toDecimal(double magnitude)
{
    Decimal d;
    if (magnitude == 0)
        return d;
    char buffer[64];
    // 123.45 comes out as "1.2345e+02": the digits without the point are "12345", and the exponent
    // is 2 + 1 = 3, because Decimal puts the point before the first digit.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    const std::string_view text(buffer, size_t(r.ptr - buffer));
    const size_t e = text.find('e');
    for (char c : text.substr(0, e))
        if (c != '.')
            d.digits += c;
    int exp10 = 0;
    // from_chars does not accept a leading '+', so it is stepped over; a '-' is read as the sign.
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+'), text.data() + text.size(), exp10);
    d.exponent = exp10 + 1;
    // Stripping trailing zeros makes digits.size() the count of significant digits, which
    // roundToDigits compares against.
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// Keeps `count` leading digits, rounding half away from zero.
void roundToDigits(Decimal& d, int count)
{
    if (d.isZero() || int(d.digits.size()) <= count)
        return;
    // A negative count means the whole value lies below the rounding position, e.g. 0.06 to 0
    // places (count -1), so it becomes zero.
    if (count < 0) {
        d.digits.clear();
        return;
    }
    // Only the first dropped digit of the shortest decimal text decides, so 2.675 to two places
    // gives 2.68.
    const bool up = d.digits[size_t(count)] >= '5';
    d.digits.resize(size_t(count));
    if (up) {
        int i = count - 1;
        while (i >= 0 && d.digits[size_t(i)] == '9') {
            d.digits[size_t(i)] = '0';
            --i;
        }
        // Every kept digit was 9: 9.96 to one place keeps "99", carries past the front to "100"
        // with exponent 2, and after stripping is "1", i.e. 10.
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        } else {
            ++d.digits[size_t(i)];
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    // Digits end up empty only when count was 0 and nothing rounded up, as with 0.4 to 0 places;
    // the exponent returns to 0 as for a zero from toDecimal.
    if (d.digits.empty())
        d.exponent = 0;
}

// Rounds to `decimals` places after the point.
void roundToDecimals(Decimal& d, int decimals)
{
    // Places after the point follow the integer digits: 123.456 (exponent 3) to 1 place keeps 4
    // digits, giving 123.5.
    roundToDigits(d, d.exponent + decimals);
}

std::string integerDigits(const Decimal& d)
{
    // Values below 1 give an empty string, and each caller decides whether a 0 is shown.
    if (d.isZero() || d.exponent <= 0)
        return {};
    std::string s = d.digits.substr(0, size_t(std::min<int>(d.exponent, int(d.digits.size()))));
    // Zeros fill places the digits do not reach: "1" with exponent 3 gives "100".
    s.append(size_t(std::max(0, d.exponent - int(d.digits.size()))), '0');
    return s;
}

std::string fractionDigits(const Decimal& d, int decimals)
{
    std::string s;
    for (int i = 0; i < decimals; ++i) {
        // Positions before the first digit or past the last read as '0', so 0.00123 with 4 places
        // gives "0012".
        const int index = d.exponent + i;
        s += (index >= 0 && index < int(d.digits.size())) ? d.digits[size_t(index)] : '0';
    }
    return s;
}

QString groupThousands(const std::string& integer, QChar separator)
{
    QString out;
    const int n = int(integer.size());
    for (int i = 0; i < n; ++i) {
        out += QLatin1Char(integer[size_t(i)]);
        // A separator follows each digit that has a non-zero multiple of three digits to its
        // right: "1234567" gives 1,234,567.
        if ((n - 1 - i) % 3 == 0 && i < n - 1)
            out += separator;
    }
    return out;
}

// --- number pictures

QStringList splitSections(const QString& picture)
{
    QStringList sections;
    QString current;
    QChar quote;
    // Quote characters stay in the section text, and a ';' inside quotes does not split, so
    // 0;"a;b" gives the sections 0 and "a;b".
    for (QChar c : picture) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

struct PictureLayout {
    int intPlaces = 0;   // digit placeholders before the point
    int minInt = 0;      // placeholders from the first '0' to the point
    int decPlaces = 0;   // placeholders after the point
    int minDec = 0;      // up to the last '0' after the point
    bool thousands = false;
    bool scientific = false;
    // Count of zeros after E+ or E-, the minimum width of the printed exponent.
    int expDigits = 0;
};

bool isExponentAt(const QString& s, qsizetype i)
{
    // Only E or e directly followed by + or - starts an exponent; a lone E is printed as a
    // literal.
    return (s.at(i) == QLatin1Char('E') || s.at(i) == QLatin1Char('e')) && i + 1 < s.size()
        && (s.at(i + 1) == QLatin1Char('+') || s.at(i + 1) == QLatin1Char('-'));
}

PictureLayout analyse(const QString& s)
{
    PictureLayout l;
    bool afterPoint = false;
    bool seenZero = false;
    int intCountSinceZero = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        // Quoted text is skipped up to its closing quote, or to the end when it is unclosed, so
        // digits inside it are not placeholders.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype j = s.indexOf(c, i + 1);
            i = j < 0 ? s.size() : j;
        } else if (isExponentAt(s, i) && !l.scientific) {
            // Only quotes are still looked at after the first exponent marker. The zeros right
            // after the sign set the exponent width, and the final --i undoes the loop's
            // increment.
            l.scientific = true;
            i += 2;
            while (i < s.size() && s.at(i) == QLatin1Char('0')) {
                ++l.expDigits;
                ++i;
            }
            --i;
        } else if (l.scientific) {
            continue;
        } else if (c == QLatin1Char('.') && !afterPoint) {
            afterPoint = true;
        } else if (c == QLatin1Char(',')) {
            l.thousands = true;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (afterPoint) {
                ++l.decPlaces;
                if (c == QLatin1Char('0'))
                    l.minDec = l.decPlaces;
            } else {
                ++l.intPlaces;
                if (c == QLatin1Char('0'))
                    seenZero = true;
                // minInt counts integer placeholders from the first '0' on, '#' included: with
                // "#0#" it is 2, so 5 prints as "05".
                if (seenZero)
                    ++intCountSinceZero;
            }
        }
    }
    l.minInt = intCountSinceZero;
    return l;
}

QString applyPicture(const QString& section, double magnitude, bool withMinus, const FormatSettings& settings)
{
    const PictureLayout l = analyse(section);
    Decimal d = toDecimal(magnitude);
    int exponentValue = 0;
    if (l.scientific && !d.isZero()) {
        // The point is moved so that max(1, intPlaces) digits stand before it: 12345 with
        // "0.00E+00" becomes mantissa 1.2345 with exponent 4, then rounds to 1.23.
        const int leading = std::max(1, l.intPlaces);
        exponentValue = d.exponent - leading;
        d.exponent = leading;
        roundToDecimals(d, l.decPlaces);
        if (d.exponent > leading) { // rounding carried into a new digit
            // 99999 with "0.00E+00" rounds to 10.00, so the exponent rises from 4 to 5 and the
            // mantissa reads 1.00.
            ++exponentValue;
            d.exponent = leading;
        }
    } else {
        roundToDecimals(d, l.decPlaces);
    }

    std::string integer = integerDigits(d);
    if (int(integer.size()) < l.minInt)
        integer.insert(0, size_t(l.minInt - int(integer.size())), '0');
    std::string fraction = fractionDigits(d, l.decPlaces);
    // Trailing zeros past the last '0' placeholder go: 1.5 with "0.0#" has fraction "50", trimmed
    // to "5".
    while (int(fraction.size()) > l.minDec && !fraction.empty() && fraction.back() == '0')
        fraction.pop_back();

    QString out;
    if (withMinus)
        out += QLatin1Char('-');
    const int n = int(integer.size());
    int placeholder = 0;    // integer placeholders met so far
    int fractionIndex = 0;
    bool afterPoint = false;
    bool exponentDone = false;
    // Grouping counts from the end of the integer digits, whatever the commas' positions in the
    // picture.
    auto emitIntegerDigit = [&](int k) {
        out += QLatin1Char(integer[size_t(k)]);
        if (l.thousands && (n - 1 - k) % 3 == 0 && k < n - 1)
            out += settings.ThousandSeparator;
    };
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype j = section.indexOf(c, i + 1);
            // Quoted text is copied without its quotes; an unclosed quote copies the rest of the
            // section.
            out += section.mid(i + 1, (j < 0 ? section.size() : j) - i - 1);
            i = j < 0 ? section.size() : j;
        } else if (l.scientific && !exponentDone && isExponentAt(section, i)) {
            out += section.at(i);
            // Negative exponents always get a minus; a plus appears only when the picture wrote
            // E+, so "0E-00" prints 1000 as 1E03.
            if (exponentValue < 0)
                out += QLatin1Char('-');
            else if (section.at(i + 1) == QLatin1Char('+'))
                out += QLatin1Char('+');
            out += QString::number(std::abs(exponentValue)).rightJustified(l.expDigits, QLatin1Char('0'));
            // Steps over the sign, then over the exponent zeros already counted by analyse.
            i += 1;
            while (i + 1 < section.size() && section.at(i + 1) == QLatin1Char('0'))
                ++i;
            exponentDone = true;
        } else if (c == QLatin1Char('.') && !afterPoint && !exponentDone) {
            afterPoint = true;
            // The separator appears only when fraction digits remain, so "0.##" prints 3 as "3".
            if (!fraction.empty())
                out += settings.DecimalSeparator;
        } else if (c == QLatin1Char(',') && !exponentDone) {
            // grouping is applied to the digits, the comma itself is not printed
        } else if ((c == QLatin1Char('0') || c == QLatin1Char('#')) && !exponentDone) {
            if (afterPoint) {
                if (fractionIndex < int(fraction.size()))
                    out += QLatin1Char(fraction[size_t(fractionIndex)]);
                ++fractionIndex;
            } else {
                // The first placeholder takes the digits the picture has no room for.
                const int first = placeholder == 0 ? 0 : n - (l.intPlaces - placeholder);
                // With "00" and integer digits "12345", the first placeholder prints 1234 and the
                // second prints 5; with "###" and "7", only the third prints.
                const int last = n - (l.intPlaces - placeholder - 1);
                for (int k = std::max(0, first); k < last; ++k)
                    emitIntegerDigit(k);
                ++placeholder;
            }
        } else {
            // Any other character, including a second '.', a lone E or a placeholder after the
            // exponent, is copied as it stands.
            out += c;
        }
    }
    return out;
}

[[noreturn]] void formatError(const QString& format)
{
    throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
}

bool isIntegerArg(const Variant& v)
{
    switch (v.type()) {
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord: case varInt64:
        return true;
    default:
        return false;
    }
}

bool isFloatArg(const Variant& v)
{
    // Dates and currency values are accepted by the float specifiers and refused by the integer
    // ones.
    return v.type() == varSingle || v.type() == varDouble || v.type() == varCurrency || v.type() == varDate;
}

// Fixed notation with `decimals` places; thousands grouping when asked.
QString fixedText(double value, int decimals, bool thousands, const FormatSettings& s)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("NAN") : (value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF"));
    Decimal d = toDecimal(std::fabs(value));
    roundToDecimals(d, decimals);
    std::string integer = integerDigits(d);
    if (integer.empty())
        integer = "0";
    // -0.001 with 2 places prints 0.00: the minus is written only when the rounded digits are
    // non-zero.
    QString out = (value < 0 && !d.isZero()) ? QStringLiteral("-") : QString();
    out += thousands ? groupThousands(integer, s.ThousandSeparator) : QString::fromStdString(integer);
    if (decimals > 0)
        out += s.DecimalSeparator + QString::fromStdString(fractionDigits(d, decimals));
    return out;
}

// d.ddd…E+ddd with `precision` significant digits and a three-digit exponent.
QString exponentText(double value, int precision, const FormatSettings& s)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("NAN") : (value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF"));
    precision = std::clamp(precision, 1, 18);
    Decimal d = toDecimal(std::fabs(value));
    roundToDigits(d, precision);
    const int exponent = d.isZero() ? 0 : d.exponent - 1;
    std::string digits = d.digits;
    // The digits are padded to exactly precision places, so zero with precision 3 prints 0.00E+000
    // and 1234.5 prints 1.23E+003.
    digits.resize(size_t(precision), '0');
    QString out = value < 0 && !d.isZero() ? QStringLiteral("-") : QString();
    out += QLatin1Char(digits[0]);
    if (precision > 1)
        out += s.DecimalSeparator + QString::fromLatin1(digits.data() + 1, qsizetype(precision - 1));
    out += QLatin1Char('E');
    out += QLatin1Char(exponent < 0 ? '-' : '+');
    out += QString::number(std::abs(exponent)).rightJustified(3, QLatin1Char('0'));
    return out;
}

QString moneyText(double value, int decimals, const FormatSettings& s)
{
    const QString number = fixedText(std::fabs(value), decimals, true, s);
    const QString& cur = s.CurrencyString;
    // A negative value whose rounded text is all zeros takes the positive layout. CurrencyFormat
    // values other than 1, 2 and 3 put the currency first.
    if (!(value < 0) || number == fixedText(0, decimals, true, s)) {
        switch (s.CurrencyFormat) {
        case 1: return number + cur;
        case 2: return cur + QLatin1Char(' ') + number;
        case 3: return number + QLatin1Char(' ') + cur;
        default: return cur + number;
        }
    }
    // In these NegCurrFormat layouts, $ stands for CurrencyString and 1 for the unsigned grouped
    // number. Layout 0 with "$" and 2 places prints -1234.5 as ($1,234.50) when the separator is a
    // comma.
    static const char* const negative[] = {
        "($1)", "-$1", "$-1", "$1-", "(1$)", "-1$", "1-$", "1$-",
        "-1 $", "-$ 1", "1 $-", "$ 1-", "$ -1", "1- $", "($ 1)", "(1 $)"};
    const QString pattern = QString::fromLatin1(negative[std::clamp(s.NegCurrFormat, 0, 15)]);
    QString out;
    for (QChar c : pattern) {
        if (c == QLatin1Char('$'))
            out += cur;
        else if (c == QLatin1Char('1'))
            out += number;
        else
            out += c;
    }
    return out;
}

} // namespace

QString FormatFloat(const QString& picture, double value, const FormatSettings& settings)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("NAN") : (value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF"));
    const QStringList sections = splitSections(picture);
    if (picture.isEmpty())
        return FloatToStr(value, settings);

    QString section = sections[0];
    bool withMinus = value < 0;
    // The negative section prints no minus of its own; its own text, such as parentheses, marks
    // the sign.
    if (value < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
        section = sections[1];
        withMinus = false;
    }
    // A value that rounds to zero takes the zero section, without a sign.
    {
        // The zero test uses the chosen section's places: with "0.00;(0.00);Nil", -0.001 prints
        // Nil, and with "0.00;(0.00)" it prints 0.00 through the first section. A scientific
        // section counts only an exact zero.
        const PictureLayout l = analyse(section);
        Decimal d = toDecimal(std::fabs(value));
        if (!l.scientific)
            roundToDecimals(d, l.decPlaces);
        if (d.isZero()) {
            withMinus = false;
            if (sections.size() > 2 && !sections[2].isEmpty())
                section = sections[2];
            else if (value < 0)
                section = sections[0];
        }
    }
    // An empty positive section (";;", ";0") leaves the number in its general form.
    if (section.isEmpty())
        return FloatToStr(value, settings);
    return applyPicture(section, std::fabs(value), withMinus, settings);
}

QString Format(const QString& format, const std::vector<Variant>& args, const FormatSettings& settings)
{
    QString out;
    size_t argIndex = 0;
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        // A '%' at the very end is an error; '%%' gives one percent sign.
        if (++i >= n)
            formatError(format);
        if (format.at(i) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            continue;
        }
        // Widths and precisions stop at 1 Mi characters, written ones and those
        // taken from the arguments alike: a mistyped '%*d' count must not build
        // gigabytes of blanks.
        constexpr int64_t kMaxFieldSize = 1 << 20;
        // A '*' takes the next argument, which must be an integer. Otherwise only ASCII digits are
        // read, as QChar::isDigit also accepts digits of other scripts. The running value stops at
        // the limit, so it cannot overflow.
        auto readNumber = [&](int& target) -> bool {
            if (i < n && format.at(i) == QLatin1Char('*')) {
                if (argIndex >= args.size() || !isIntegerArg(args[argIndex]))
                    formatError(format);
                target = int(std::clamp(args[argIndex++].toInt64(), -kMaxFieldSize, kMaxFieldSize));
                ++i;
                return true;
            }
            bool any = false;
            int64_t value = 0;
            while (i < n && format.at(i).isDigit() && format.at(i).unicode() < 128) {
                value = std::min<int64_t>(value * 10 + (format.at(i).unicode() - '0'), kMaxFieldSize);
                any = true;
                ++i;
            }
            if (any)
                target = int(value);
            return any;
        };
        int number = -1;
        readNumber(number);
        // A number followed by ':' is an argument index, and the following fields continue from
        // it, so "%1:s %s" reads arguments 1 and 2.
        if (i < n && format.at(i) == QLatin1Char(':')) {
            if (number < 0)
                formatError(format);
            argIndex = size_t(number);
            number = -1;
            ++i;
            readNumber(number);
        }
        bool leftAlign = false;
        // '-' is taken only before a width: in "%5-d" the 5 is the width and '-' then fails as an
        // unknown type.
        if (number < 0 && i < n && format.at(i) == QLatin1Char('-')) {
            leftAlign = true;
            ++i;
        }
        int width = number;
        if (width < 0)
            readNumber(width);
        int precision = -1;
        if (i < n && format.at(i) == QLatin1Char('.')) {
            ++i;
            precision = 0;
            readNumber(precision);
        }
        if (i >= n || argIndex >= args.size())
            formatError(format);
        // Specifier letters are case-insensitive.
        const char16_t type = format.at(i).toLower().unicode();
        const Variant& arg = args[argIndex++];
        QString text;
        switch (type) {
        case 'd':
        case 'u': {
            if (!isIntegerArg(arg))
                formatError(format);
            int64_t v = arg.toInt64();
            // 'u' reads a negative non-Int64 as 32 bits, so -1 prints 4294967295; a negative Int64
            // prints as its 64-bit unsigned value.
            if (type == 'u' && v < 0 && arg.type() != varInt64)
                v = int64_t(uint32_t(v));
            const bool negative = v < 0 && type == 'd';
            // For 'd', -(v + 1) + 1 forms the magnitude in unsigned arithmetic, which holds even
            // for the smallest int64.
            QString digits = type == 'u' && v < 0 ? QString::number(uint64_t(v)) : QString::number(negative ? -(v + 1) + uint64_t(1) : uint64_t(v));
            // Precision zero-pads the digits before the sign goes on: -5 with %.3d gives -005.
            if (precision > digits.size())
                digits = digits.rightJustified(precision, QLatin1Char('0'));
            text = negative ? QLatin1Char('-') + digits : digits;
            break;
        }
        case 'x': {
            if (!isIntegerArg(arg))
                formatError(format);
            const int64_t v = arg.toInt64();
            // Hex uses the same 32-bit reading for non-Int64 values, so -1 prints FFFFFFFF.
            const uint64_t bits = arg.type() == varInt64 ? uint64_t(v) : uint64_t(uint32_t(v));
            text = QString::number(bits, 16).toUpper();
            if (precision > text.size())
                text = text.rightJustified(precision, QLatin1Char('0'));
            break;
        }
        case 'e':
        case 'f':
        case 'g':
        case 'n':
        case 'm': {
            if (!isFloatArg(arg))
                formatError(format);
            const double v = arg.toDouble();
            // With no precision written, e and g use 15 significant digits, f and n 2 places, and
            // m CurrencyDecimals. Written places for f, n and m stop at 18.
            if (type == 'e')
                text = exponentText(v, precision < 0 ? 15 : precision, settings);
            else if (type == 'f')
                text = fixedText(v, precision < 0 ? 2 : std::min(precision, 18), false, settings);
            else if (type == 'g')
                text = FloatToStrGeneral(v, precision < 0 ? 15 : precision, settings);
            else if (type == 'n')
                text = fixedText(v, precision < 0 ? 2 : std::min(precision, 18), true, settings);
            else
                text = moneyText(v, precision < 0 ? settings.CurrencyDecimals : std::min(precision, 18), settings);
            break;
        }
        case 's': {
            if (!arg.isString())
                formatError(format);
            text = arg.toString();
            // For 's' the precision is the maximum length.
            if (precision >= 0 && precision < text.size())
                text.truncate(precision);
            break;
        }
        case 'p': {
            if (!isIntegerArg(arg))
                formatError(format);
            // 'p' prints 16 upper-case hex digits of the 64-bit value, zero-padded.
            text = QString::number(uint64_t(arg.toInt64()), 16).toUpper().rightJustified(16, QLatin1Char('0'));
            break;
        }
        default:
            formatError(format);
        }
        // A width at or below the text length, including a negative one from '*', leaves the text
        // unchanged.
        if (width > text.size())
            text = leftAlign ? text.leftJustified(width) : text.rightJustified(width);
        // The fields together stop at 64 Mi characters, the longest text a
        // script may build: a few thousand wide fields would take gigabytes.
        constexpr qsizetype kMaxResultSize = qsizetype(64) * 1024 * 1024;
        // The limit is checked against everything written so far plus the new field, before it is
        // appended.
        if (out.size() + text.size() > kMaxResultSize)
            throw EConvertError(QStringLiteral("Format: the result is longer than %1 characters").arg(kMaxResultSize));
        out += text;
    }
    return out;
}
