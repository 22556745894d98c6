/*
 * Script conversion functions between texts, numbers, dates and Booleans, as a table of signatures
 * and handlers that DefineConversionFunctions registers under the ctConv group. Text-to-number
 * conversions go through textToInteger and textToFloat, which raise EConvertError quoting the text
 * instead of giving back a partial or out-of-range value. StrToBool does the same through
 * strToBool.
 */
#include "core/date_time.h"
#include "core/exception.h"
#include "core/number_text.h"
#include "script/date_text.h"
#include "script/library_function.h"
#include "script/sys_function_groups.h"

#include <cmath>

namespace {

int64_t textToInteger(const QString& text, int64_t low, int64_t high)
{
    // Parsing and the range test share one error: for StrToInt, with bounds INT32_MIN..INT32_MAX,
    // '3000000000' parses but exceeds high, so it is rejected instead of wrapping.
    const std::optional<int64_t> value = TextToInt64(text);
    if (!value || *value < low || *value > high)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return *value;
}

double textToFloat(const QString& text)
{
    const std::optional<double> value = TextToFloat(text);
    // Texts that parse to infinity or NaN are rejected too, so a script never gets a non-finite
    // Extended from StrToFloat.
    if (!value || !std::isfinite(*value))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return *value;
}

Variant strToBool(LibraryArguments& a)
{
    const Variant v = a.raw(0);
    // Values that are not strings convert directly, and any failure propagates as it is. Only a
    // string's failure is recast as EConvertError naming the text.
    if (!v.isString())
        return Variant(v.toBool());
    try {
        return Variant(v.toBool());
    } catch (const EVariantError&) {
        throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(v.toString()));
    }
}

const LibraryFunction kFunctions[] = {
    {u"function IntToStr(i: Integer): String",
     [](LibraryArguments& a) { return Variant(QString::number(a.integer(0))); }},
    {u"function FloatToStr(e: Extended): String", [](LibraryArguments& a) { return Variant(FloatToStr(a.number(0))); }},
    {u"function DateToStr(e: Extended): String", [](LibraryArguments& a) { return Variant(DateToStr(a.number(0))); }},
    {u"function TimeToStr(e: Extended): String", [](LibraryArguments& a) { return Variant(TimeToStr(a.number(0))); }},
    {u"function DateTimeToStr(e: Extended): String",
     [](LibraryArguments& a) { return Variant(DateTimeToStr(a.number(0))); }},
    {u"function BoolToStr(B: Boolean): string;",
     [](LibraryArguments& a) { return Variant(a.boolean(0) ? QStringLiteral("-1") : QStringLiteral("0")); }},
    {u"function VarToStr(v: Variant): String", [](LibraryArguments& a) { return Variant(a.raw(0).toString()); }},
    {u"function StrToInt(s: String): Integer",
     [](LibraryArguments& a) { return Variant(int(textToInteger(a.text(0), INT32_MIN, INT32_MAX))); }},
    {u"function StrToInt64(s: String): Int64",
     [](LibraryArguments& a) { return Variant(textToInteger(a.text(0), INT64_MIN, INT64_MAX)); }},
    {u"function StrToFloat(s: String): Extended", [](LibraryArguments& a) { return Variant(textToFloat(a.text(0))); }},
    {u"function StrToDate(s: String): Extended", [](LibraryArguments& a) { return Variant::fromDate(StrToDate(a.text(0))); }},
    {u"function StrToTime(s: String): Extended", [](LibraryArguments& a) { return Variant::fromDate(StrToTime(a.text(0))); }},
    {u"function StrToDateTime(s: String): Extended",
     [](LibraryArguments& a) { return Variant::fromDate(StrToDateTime(a.text(0))); }},
    {u"function StrToBool(const S: string): Boolean;", strToBool},
};

} // namespace

void DefineConversionFunctions(TfsScript& script)
{
    DefineLibraryFunctions(script, QStringLiteral("ctConv"), kFunctions);
}
