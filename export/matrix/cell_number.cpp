/*
 * Turns the displayed text of a numeric cell into a number, and into a canonical digit text, for
 * the spreadsheet exports. plainNumber does the reading: it trims blanks, removes a currency
 * string once, then walks an optional minus, the whole part with its groups of three, and a
 * decimal part. It rebuilds the text from ASCII digits, '-' and '.', and any character left over
 * empties the result. valueOf converts that text with std::from_chars in fixed format, so
 * ParseCellNumber and CellNumberText accept exactly the same texts.
 */
#include "export/matrix/cell_number.h"

#include "report/display_format.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace {

bool isBlank(QChar c)
{
    // Tab, space, no-break space and narrow no-break space all count as blanks, so a grouping
    // separator shown with any one of them matches one written with another.
    return c == u' ' || c == u'\u00A0' || c == u'\u202F' || c == u'\t';
}

bool sameSeparator(QStringView text, qsizetype at, QStringView separator)
{
    // An empty separator never matches, so with no grouping set the whole part must be one
    // unbroken run of digits; a separator that would run past the text's end also fails.
    if (separator.isEmpty() || at + separator.size() > text.size())
        return false;
    for (qsizetype i = 0; i < separator.size(); ++i) {
        const QChar a = text[at + i];
        const QChar b = separator[i];
        // Two characters match when they are equal or when both are blanks of any of the kinds
        // above.
        if (a != b && !(isBlank(a) && isBlank(b)))
            return false;
    }
    return true;
}

QStringView trimmedBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Strips these blanks and also anything QChar::isSpace reports, such as line breaks.
    while (begin < end && (isBlank(text[begin]) || text[begin].isSpace()))
        ++begin;
    while (end > begin && (isBlank(text[end - 1]) || text[end - 1].isSpace()))
        --end;
    return text.mid(begin, end - begin);
}

// The text less a currency string before or after the number (a minus sign
// may stand before it), blanks around it trimmed.
QString withoutCurrency(QStringView text, QStringView currency)
{
    if (currency.isEmpty())
        return text.toString();
    // Only one currency string is removed, and the suffix is tried first: in "$5$" the trailing
    // sign goes, and the leading "$" is left for plainNumber, which then refuses the text.
    if (text.endsWith(currency))
        return trimmedBlanks(text.chopped(currency.size())).toString();
    if (text.startsWith(currency))
        return trimmedBlanks(text.mid(currency.size())).toString();
    // The minus is put back in front, so "-$5" becomes "-5"; "$-5" was already handled as a prefix
    // and leaves "-5" as well.
    if (text.startsWith(u'-') && text.mid(1).startsWith(currency))
        return QLatin1Char('-') + trimmedBlanks(text.mid(1 + currency.size())).toString();
    return text.toString();
}

} // namespace

namespace {

// The number of `text` written with digits, an optional leading minus sign
// and a full stop, as ParseCellNumber reads it; empty when it reads none.
std::string plainNumber(QStringView text, const CellNumberSeparators& separators)
{
    // Trimming first lets a currency suffix that is followed by blanks still be found by endsWith.
    const QString cleaned = withoutCurrency(trimmedBlanks(text), separators.Currency);
    const QStringView rest(cleaned);
    std::string ascii;
    ascii.reserve(std::size_t(rest.size()));
    qsizetype i = 0;
    if (i < rest.size() && rest[i] == u'-') {
        ascii += '-';
        ++i;
    }
    // The whole part: the first group of one to three digits when grouped,
    // then groups of exactly three after each separator.
    int digitsInGroup = 0;
    int wholeDigits = 0;
    bool grouped = false;
    const QStringView grouping(separators.Grouping);
    while (i < rest.size()) {
        const QChar c = rest[i];
        // Only ASCII digits count; any other Unicode digit ends the whole part, is never consumed,
        // and so makes the whole text fail.
        if (c.isDigit() && c.unicode() < 128) {
            ascii += char(c.unicode());
            ++digitsInGroup;
            ++wholeDigits;
            ++i;
        } else if (sameSeparator(rest, i, grouping) && !(grouping.size() == 1 && grouping[0] == separators.Decimal)) {
            // A one-character grouping equal to the decimal separator is skipped above, so that
            // character reads as the decimal point. Here a separator fails after no digits, after
            // a later group that is not exactly three digits, or after a first group longer than
            // three: with a blank grouping, "1234 567" fails at the blank.
            if (digitsInGroup == 0 || (grouped && digitsInGroup != 3) || (!grouped && digitsInGroup > 3))
                return {};
            grouped = true;
            digitsInGroup = 0;
            i += grouping.size();
        } else {
            break;
        }
    }
    // The last group must have three digits too: "12 34" gives nothing, while "12 345" gives
    // "12345".
    if (grouped && digitsInGroup != 3)
        return {};
    int fractionDigits = 0;
    // The decimal part may be empty, so with ',' as decimal "12," reads as "12."; its digits are
    // never grouped.
    if (i < rest.size() && rest[i] == separators.Decimal) {
        ascii += '.';
        ++i;
        while (i < rest.size() && rest[i].isDigit() && rest[i].unicode() < 128) {
            ascii += char(rest[i].unicode());
            ++fractionDigits;
            ++i;
        }
    }
    // Anything left over (a second point, an exponent, a trailing sign) or no digits at all ("-"
    // alone) makes the text unreadable.
    if (i != rest.size() || wholeDigits + fractionDigits == 0)
        return {};
    return ascii;
}

// The value of a plain number's text; nothing for an empty text.
std::optional<double> valueOf(const std::string& ascii)
{
    if (ascii.empty())
        return std::nullopt;
    double value = 0;
    const char* end = ascii.data() + ascii.size();
    // Fixed format refuses exponents, and from_chars ignores the locale, so '.' is the decimal
    // point. A value too large for a double sets ec, and the result is nothing.
    const auto result = std::from_chars(ascii.data(), end, value, std::chars_format::fixed);
    if (result.ec != std::errc() || result.ptr != end)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> ParseCellNumber(QStringView text, const CellNumberSeparators& separators)
{
    return valueOf(plainNumber(text, separators));
}

std::optional<QString> CellNumberText(QStringView text, const CellNumberSeparators& separators)
{
    const std::string ascii = plainNumber(text, separators);
    // Texts that pass plainNumber but fail the conversion are refused here too, so both public
    // functions agree.
    if (!valueOf(ascii))
        return std::nullopt;
    // The shown digits are kept as they are, zeros included: with ',' as decimal, "007,50" gives
    // "007.50".
    return QString::fromLatin1(ascii);
}

CellNumberSeparators SeparatorsOf(const TfrxFormat& format, const FormatSettings& settings)
{
    CellNumberSeparators separators;
    // Only the first character of the format's own decimal separator is used.
    separators.Decimal = format.DecimalSeparator.isEmpty() ? settings.DecimalSeparator : format.DecimalSeparator[0];
    // The format's thousand separator is taken as the whole string.
    separators.Grouping = format.ThousandSeparator.isEmpty() ? QString(settings.ThousandSeparator)
                                                              : format.ThousandSeparator;
    // The currency always comes from the settings, never from the format.
    separators.Currency = settings.CurrencyString;
    return separators;
}

int PatternDecimals(const QString& pattern)
{
    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    if (point < 0)
        return 0;
    bool ok = false;
    // Takes the characters between the point and the pattern's last character: "%2.2f" has its
    // point at index 2 and length 5, so mid(3, 1) gives "2".
    const int n = pattern.mid(point + 1, pattern.size() - point - 2).toInt(&ok);
    // No digits, zero or a negative count gives 0; "%.40f" gives 30.
    return ok && n > 0 ? std::min(n, 30) : 0;
}
