/*
 * Converts date-time values to and from their parts, formatted text and QDate. In a value, the
 * whole part counts days from 30 December 1899 and the fraction is the time of day. DecodeDateTime
 * splits a value with splitValue and QDate's Julian days; EncodeDate and EncodeTime go the other
 * way and reject out-of-range parts with EConvertError. FormatDateTime decodes a value once and
 * passes the parts to a Formatter, which walks the pattern and expands named formats from
 * FormatSettings recursively. StrToDateTime parses a date and an optional time, taking the field
 * order from the settings' short date pattern.
 */
#include "core/date_time.h"

#include "core/exception.h"
#include "core/rounding.h"

#include <QDateTime>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Adding a value's whole part to this gives the Julian day number that QDate takes.
constexpr qint64 kJulianDayOfZero = 2415019; // 30 December 1899
constexpr qint64 kMsPerDay = 86400000;

// Splits a value into whole days and milliseconds of the day; the time of a
// negative value is its absolute fraction.
void splitValue(double value, qint64& days, qint64& msOfDay)
{
    // The bound keeps the cast to qint64 defined; DecodeDateTime then checks the year range
    // exactly.
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6)
        throw EConvertError(QStringLiteral("Invalid date-time value"));
    const double whole = std::trunc(value);
    // For example, -1.25 gives a whole part of -1 and a fraction of 0.25, so days is -1 and the
    // time is 21600000 ms: 06:00 on 29 December 1899, not 18:00.
    const double fraction = std::fabs(value - whole);
    days = qint64(whole);
    // Milliseconds rounded half to even, as time stamps round.
    msOfDay = RoundHalfEven(fraction * double(kMsPerDay));
    // A fraction such as 0.999999999999 rounds up to a full day, so the time wraps to 0 and the
    // day moves one further from zero, following the value's sign.
    if (msOfDay >= kMsPerDay) {
        msOfDay -= kMsPerDay;
        days += value < 0 ? -1 : 1;
    }
}

QString twoDigits(int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); }

// One pattern letter prints the number as it is, a doubled one with two digits.
QString numberText(qsizetype letters, int v) { return letters == 1 ? QString::number(v) : twoDigits(v); }

bool startsWithCI(const QString& s, qsizetype pos, const char* token)
{
    const QLatin1StringView t(token);
    return s.mid(pos, t.size()).compare(t, Qt::CaseInsensitive) == 0;
}

class Formatter {
    static constexpr qsizetype kMaxResultSize = qsizetype(64) * 1024 * 1024;

public:
    Formatter(const FormatSettings& settings, const DateTimeParts& parts)
        : s_(settings), p_(parts) {}

    // depth counts nested expansions of named formats. At depth 2, 'c', 'ddddd', 'dddddd' and 't'
    // print nothing, so a settings pattern that names itself cannot recurse without end.
    QString run(const QString& pattern, int depth = 0)
    {
        QString out;
        // Set by h and cleared by d, m, y, n and s, but left unchanged by literals and separators,
        // so the m run in "hh:mm" prints minutes.
        bool lastWasHour = false;
        qsizetype i = 0;
        const qsizetype n = pattern.size();
        // Whether a 12-hour marker appears anywhere decides how h prints.
        const bool twelveHour = pattern.contains(QLatin1String("am/pm"), Qt::CaseInsensitive)
            || pattern.contains(QLatin1String("a/p"), Qt::CaseInsensitive)
            || pattern.contains(QLatin1String("ampm"), Qt::CaseInsensitive);
        while (i < n) {
            // 'c' and the other whole formats give twenty characters for one:
            // the result stops at 64 Mi characters, the longest text a script
            // may build, instead of taking gigabytes for a long pattern.
            if (out.size() > kMaxResultSize)
                throw EConvertError(QStringLiteral("FormatDateTime: the result is longer than %1 characters").arg(kMaxResultSize));
            const QChar c = pattern.at(i);
            const char16_t lower = c.toLower().unicode();
            // Counts the letter at i and its repeats, ignoring case.
            auto runLength = [&](char16_t letter) {
                qsizetype j = i;
                while (j < n && pattern.at(j).toLower().unicode() == letter)
                    ++j;
                return j - i;
            };
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                // An unclosed quote takes the rest of the pattern as literal text.
                qsizetype j = pattern.indexOf(c, i + 1);
                if (j < 0)
                    j = n;
                out += pattern.mid(i + 1, j - i - 1);
                i = j + 1;
                continue;
            }
            switch (lower) {
            case 'c':
                if (depth < 2) {
                    out += run(s_.ShortDateFormat, depth + 1);
                    // At exactly midnight, "c" prints the date alone.
                    if (p_.hour || p_.minute || p_.second || p_.msec)
                        out += QLatin1Char(' ') + run(s_.LongTimeFormat, depth + 1);
                }
                ++i;
                break;
            case 'd': {
                const qsizetype len = std::min<qsizetype>(runLength('d'), 6);
                // QDate numbers the days from Monday 1 to Sunday 7, so modulo 7 turns Sunday into
                // 0.
                const int dow = p_.dayOfWeek % 7; // Sunday first in the name lists
                if (len == 1) out += QString::number(p_.day);
                else if (len == 2) out += twoDigits(p_.day);
                else if (len == 3) out += s_.ShortDayNames.value(dow);
                else if (len == 4) out += s_.LongDayNames.value(dow);
                else if (len == 5 && depth < 2) out += run(s_.ShortDateFormat, depth + 1);
                else if (len == 6 && depth < 2) out += run(s_.LongDateFormat, depth + 1);
                i += runLength('d');
                lastWasHour = false;
                break;
            }
            case 'm': {
                const qsizetype len = runLength('m');
                // One or two m right after an hour print minutes; three or more still print a
                // month name.
                if (lastWasHour && len <= 2) {
                    out += numberText(len, p_.minute);
                } else if (len == 1) {
                    out += QString::number(p_.month);
                } else if (len == 2) {
                    out += twoDigits(p_.month);
                } else if (len == 3) {
                    out += s_.ShortMonthNames.value(p_.month - 1);
                } else {
                    out += s_.LongMonthNames.value(p_.month - 1);
                }
                i += len;
                lastWasHour = false;
                break;
            }
            case 'y': {
                const qsizetype len = runLength('y');
                // For year 2024, "y" and "yy" give "24" and "yyy" or longer gives "2024"; year 5
                // with "yyyy" gives "0005".
                out += len <= 2 ? twoDigits(p_.year % 100) : QString::number(p_.year).rightJustified(4, QLatin1Char('0'));
                i += len;
                lastWasHour = false;
                break;
            }
            case 'h': {
                const qsizetype len = runLength('h');
                int hour = p_.hour;
                if (twelveHour) {
                    // For example, hour 0 prints as 12 and hour 13 as 1.
                    hour %= 12;
                    if (hour == 0)
                        hour = 12;
                }
                out += numberText(len, hour);
                i += len;
                lastWasHour = true;
                break;
            }
            case 'n': {
                const qsizetype len = runLength('n');
                out += numberText(len, p_.minute);
                i += len;
                lastWasHour = false;
                break;
            }
            case 's': {
                const qsizetype len = runLength('s');
                out += numberText(len, p_.second);
                i += len;
                lastWasHour = false;
                break;
            }
            case 'z': {
                const qsizetype len = runLength('z');
                // For msec 5, "z" gives "5" and "zzz" gives "005".
                out += len >= 3 ? QString::number(p_.msec).rightJustified(3, QLatin1Char('0')) : QString::number(p_.msec);
                i += len;
                break;
            }
            case 't': {
                const qsizetype len = runLength('t');
                if (depth < 2)
                    out += run(len == 1 ? s_.ShortTimeFormat : s_.LongTimeFormat, depth + 1);
                i += len;
                break;
            }
            case 'a':
                if (startsWithCI(pattern, i, "am/pm")) {
                    // Keeps the case written in the pattern: at hour 15, "am/pm" prints "pm" and
                    // "AM/PM" prints "PM".
                    out += p_.hour < 12 ? pattern.mid(i, 2) : pattern.mid(i + 3, 2);
                    i += 5;
                } else if (startsWithCI(pattern, i, "a/p")) {
                    out += p_.hour < 12 ? pattern.mid(i, 1) : pattern.mid(i + 2, 1);
                    i += 3;
                } else if (startsWithCI(pattern, i, "ampm")) {
                    out += p_.hour < 12 ? s_.TimeAMString : s_.TimePMString;
                    i += 4;
                } else {
                    out += c;
                    ++i;
                }
                break;
            case '/':
                out += s_.DateSeparator;
                ++i;
                break;
            case ':':
                out += s_.TimeSeparator;
                ++i;
                break;
            default:
                out += c;
                ++i;
            }
        }
        return out;
    }

private:
    const FormatSettings& s_;
    const DateTimeParts& p_;
};

} // namespace

// For example, 2.75 gives 1 January 1900 at 18:00.
DateTimeParts DecodeDateTime(double value)
{
    qint64 days = 0, ms = 0;
    splitValue(value, days, ms);
    const QDate date = QDate::fromJulianDay(kJulianDayOfZero + days);
    // Julian days outside QDate's range give an invalid date; years outside 1..9999 are rejected
    // too.
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        throw EConvertError(QStringLiteral("Invalid date-time value"));
    DateTimeParts p;
    p.year = date.year();
    p.month = date.month();
    p.day = date.day();
    p.dayOfWeek = date.dayOfWeek();
    p.hour = int(ms / 3600000);
    p.minute = int(ms / 60000 % 60);
    p.second = int(ms / 1000 % 60);
    p.msec = int(ms % 1000);
    return p;
}

double EncodeDate(int year, int month, int day)
{
    const QDate date(year, month, day);
    if (year < 1 || year > 9999 || !date.isValid())
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    // For example, 1 January 1900 gives 2.
    return double(date.toJulianDay() - kJulianDayOfZero);
}

double EncodeTime(int hour, int minute, int second, int msec)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    // For example, 12:00:00.000 gives 43200000 / 86400000 = 0.5; the largest sum, 86399999, fits
    // an int.
    return double(((hour * 60 + minute) * 60 + second) * 1000 + msec) / double(kMsPerDay);
}

double DateFromQDate(const QDate& date)
{
    return EncodeDate(date.year(), date.month(), date.day());
}

QDate QDateFromDate(double value)
{
    const DateTimeParts p = DecodeDateTime(value);
    return QDate(p.year, p.month, p.day);
}

double Now()
{
    // Local time, so the result follows the machine's time zone.
    const QDateTime now = QDateTime::currentDateTime();
    const QTime t = now.time();
    const double date = DateFromQDate(now.date());
    return date + EncodeTime(t.hour(), t.minute(), t.second(), t.msec());
}

QString FormatDateTime(const QString& pattern, double value, const FormatSettings& settings)
{
    const DateTimeParts parts = DecodeDateTime(value);
    Formatter formatter(settings, parts);
    // An empty pattern prints like "c": the short date, then the long time unless it is midnight.
    return formatter.run(pattern.isEmpty() ? QStringLiteral("c") : pattern);
}

QString DateTimeToStr(double value, const FormatSettings& settings)
{
    return FormatDateTime(QStringLiteral("c"), value, settings);
}

QString DateToStr(double value, const FormatSettings& settings)
{
    // "ddddd" expands the settings' ShortDateFormat one level down.
    return FormatDateTime(QStringLiteral("ddddd"), value, settings);
}

QString TimeToStr(double value, const FormatSettings& settings)
{
    return FormatDateTime(QStringLiteral("tt"), value, settings);
}

double StrToDateTime(const QString& text, const FormatSettings& settings)
{
    const auto fail = [&]() -> double {
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
    };
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return fail();

    // Split into a date part (with date separators) and a time part (with time separators).
    // A text that starts with a time is a time alone, its AM/PM word after a blank included.
    QString datePart, timePart;
    const qsizetype space = trimmed.indexOf(QLatin1Char(' '));
    const QString head = space >= 0 ? trimmed.left(space) : trimmed;
    // With ':' as the time separator, "9:30 PM" has a head of "9:30", so the whole text is read as
    // a time and "PM" stays with it.
    if (head.contains(settings.TimeSeparator) && !head.contains(settings.DateSeparator)) {
        timePart = trimmed;
    } else if (space >= 0) {
        datePart = trimmed.left(space);
        timePart = trimmed.mid(space + 1).trimmed();
    } else {
        datePart = trimmed;
    }

    double result = 0;
    if (!datePart.isEmpty()) {
        const QStringList fields = datePart.split(settings.DateSeparator);
        if (fields.size() < 2 || fields.size() > 3)
            return fail();
        int numbers[3] = {0, 0, 0};
        for (qsizetype k = 0; k < fields.size(); ++k) {
            bool ok = false;
            numbers[k] = fields[k].toInt(&ok);
            // Each field must be an integer of one to four characters.
            if (!ok || fields[k].isEmpty() || fields[k].size() > 4)
                return fail();
        }
        // The order of day, month and year follows the short date pattern.
        const QString order = settings.ShortDateFormat.toLower();
        // Each position is the first occurrence of the letter; a letter the pattern lacks gets -1
        // and sorts first.
        const qsizetype dPos = order.indexOf(QLatin1Char('d'));
        const qsizetype mPos = order.indexOf(QLatin1Char('m'));
        const qsizetype yPos = order.indexOf(QLatin1Char('y'));
        int day = 0, month = 0, year = QDate::currentDate().year();
        if (fields.size() == 3) {
            // slot k of the text holds part order[k].second: 0 day, 1 month, 2 year
            std::array<std::pair<qsizetype, int>, 3> order = {{{dPos, 0}, {mPos, 1}, {yPos, 2}}};
            // Sorting by position means that with "dd.MM.yyyy", the text "05.03.24" gives day 5,
            // month 3 and year 24.
            std::sort(order.begin(), order.end());
            int values[3] = {0, 0, 0};
            bool shortYear = false;
            for (int k = 0; k < 3; ++k) {
                values[order[k].second] = numbers[k];
                if (order[k].second == 2)
                    shortYear = fields[k].size() <= 2;
            }
            day = values[0];
            month = values[1];
            year = values[2];
            // Only the field's length counts, so "24" becomes 2024 and "75" becomes 1975, while
            // "0024" stays year 24.
            if (shortYear)
                year += year < 50 ? 2000 : 1900;
        } else if (mPos < dPos) {
            month = numbers[0];
            day = numbers[1];
        } else {
            day = numbers[0];
            month = numbers[1];
        }
        try {
            result = EncodeDate(year, month, day);
        } catch (const EConvertError&) {
            return fail();
        }
    }
    if (!timePart.isEmpty()) {
        bool pm = false, am = false;
        QString t = timePart;
        // The PM word is tried first; an empty word is skipped because every text ends with an
        // empty string.
        if (t.endsWith(settings.TimePMString, Qt::CaseInsensitive) && !settings.TimePMString.isEmpty()) {
            pm = true;
            t.chop(settings.TimePMString.size());
        } else if (t.endsWith(settings.TimeAMString, Qt::CaseInsensitive) && !settings.TimeAMString.isEmpty()) {
            am = true;
            t.chop(settings.TimeAMString.size());
        }
        const QStringList fields = t.trimmed().split(settings.TimeSeparator);
        if (fields.size() < 2 || fields.size() > 3)
            return fail();
        int numbers[3] = {0, 0, 0};
        for (qsizetype k = 0; k < fields.size(); ++k) {
            bool ok = false;
            numbers[k] = fields[k].toInt(&ok);
            if (!ok)
                return fail();
        }
        // "1:15 PM" gives hour 13 and "12:05 AM" gives hour 0; "12:05 PM" stays at 12.
        if (pm && numbers[0] < 12)
            numbers[0] += 12;
        if (am && numbers[0] == 12)
            numbers[0] = 0;
        try {
            // A missing third field leaves the seconds at 0; milliseconds are always 0.
            const double time = EncodeTime(numbers[0], numbers[1], numbers[2], 0);
            // For a negative date the time is subtracted, matching splitValue, which reads a
            // negative value's fraction as its time.
            result = result < 0 ? result - time : result + time;
        } catch (const EConvertError&) {
            return fail();
        }
    }
    return result;
}
