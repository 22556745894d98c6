/*
 * Script date and calendar functions registered under ctDate. Encoders check each part with
 * wordPart before calling EncodeDate or EncodeTime. Decoders split a date value with
 * DecodeDateTime and hand the parts back through the var parameters. Date, Time and Now read the
 * current moment from Now(), and every date-producing result is wrapped with Variant::fromDate.
 */
#include "core/date_time.h"
#include "core/exception.h"
#include "script/library_function.h"
#include "script/sys_function_groups.h"

#include <cmath>

namespace {

bool isLeapYear(int64_t year)
{
    // Gregorian rule: 2024 is leap; 1900 is not, being divisible by 100 but not 400; 2000 is,
    // being divisible by 400.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Years a date value can hold; beyond them no day count is meaningful.
void checkYear(int64_t year, const char* function)
{
    if (year < 1 || year > 9999)
        throw EConvertError(QStringLiteral("%1: year %2 is outside 1..9999").arg(QLatin1String(function)).arg(year));
}

Variant daysInMonth(LibraryArguments& a)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int64_t year = a.integer(0);
    const int64_t month = a.integer(1);
    checkYear(year, "DaysInMonth");
    if (month < 1 || month > 12)
        throw EConvertError(QStringLiteral("DaysInMonth: month %1 is outside 1..12").arg(month));
    // February gains a day only in leap years: DaysInMonth(2024, 2) gives 28 + 1 = 29, and
    // DaysInMonth(2023, 2) gives 28. The month check above keeps month - 1 inside kDays.
    return Variant(kDays[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0));
}

// Word parameters: a part that is not a small non-negative number can only be
// an invalid date or time, never a wrapped-around one.
int wordPart(LibraryArguments& a, int index, const QString& error)
{
    const int64_t v = a.integer(index);
    // The bounds match a 16-bit Word, so -1 or 70000 raise the given error here instead of
    // reaching the encoder.
    if (v < 0 || v > 65535)
        throw EConvertError(error);
    return int(v);
}

Variant encodeDate(LibraryArguments& a)
{
    const QString error = QStringLiteral("Invalid argument to date encode");
    return Variant::fromDate(EncodeDate(wordPart(a, 0, error), wordPart(a, 1, error), wordPart(a, 2, error)));
}

Variant encodeTime(LibraryArguments& a)
{
    const QString error = QStringLiteral("Invalid argument to time encode");
    return Variant::fromDate(EncodeTime(wordPart(a, 0, error), wordPart(a, 1, error), wordPart(a, 2, error), wordPart(a, 3, error)));
}

Variant decodeDate(LibraryArguments& a)
{
    const DateTimeParts p = DecodeDateTime(a.number(0));
    // The procedure's result is empty; the parts reach the script only through arguments 1 to 3,
    // the var parameters.
    a.set(1, Variant(p.year));
    a.set(2, Variant(p.month));
    a.set(3, Variant(p.day));
    return Variant();
}

Variant decodeTime(LibraryArguments& a)
{
    const DateTimeParts p = DecodeDateTime(a.number(0));
    a.set(1, Variant(p.hour));
    a.set(2, Variant(p.minute));
    a.set(3, Variant(p.second));
    a.set(4, Variant(p.msec));
    return Variant();
}

// The modulo maps 7 to 1 and 1..6 to 2..7, so a Sunday numbered 7 becomes 1 and a Monday numbered
// 1 becomes 2.
Variant dayOfWeek(LibraryArguments& a)
{
    // DecodeDateTime counts from Monday; scripts count from Sunday.
    return Variant(DecodeDateTime(a.number(0)).dayOfWeek % 7 + 1);
}

Variant isLeap(LibraryArguments& a)
{
    return Variant(isLeapYear(a.integer(0)));
}

// Date functions answer date values, which read as dates wherever they are shown.
const LibraryFunction kFunctions[] = {
    {u"function EncodeDate(Year, Month, Day: Word): TDateTime", encodeDate},
    {u"procedure DecodeDate(Date: TDateTime; var Year, Month, Day: Word)", decodeDate},
    {u"function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime", encodeTime},
    {u"procedure DecodeTime(Time: TDateTime; var Hour, Min, Sec, MSec: Word)", decodeTime},
    {u"function Date: TDateTime", [](LibraryArguments&) { return Variant::fromDate(std::floor(Now())); }},
    {u"function Time: TDateTime",
     [](LibraryArguments&) {
         // Now is read once so the whole and fractional parts come from the same instant; the
         // difference keeps only the time of day.
         const double now = Now();
         return Variant::fromDate(now - std::floor(now));
     }},
    {u"function Now: TDateTime", [](LibraryArguments&) { return Variant::fromDate(Now()); }},
    {u"function DayOfWeek(aDate: TDateTime): Integer", dayOfWeek},
    {u"function IsLeapYear(Year: Word): Boolean", isLeap},
    {u"function DaysInMonth(nYear, nMonth: Integer): Integer", daysInMonth},
};

} // namespace

void DefineDateFunctions(TfsScript& script)
{
    DefineLibraryFunctions(script, QStringLiteral("ctDate"), kFunctions);
}
