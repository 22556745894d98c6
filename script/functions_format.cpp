/*
 * Script formatting functions registered under ctFormat. Format's argument list goes through
 * formatArguments, which turns one value or a one-dimensional array into a vector of widened
 * Variants for the Format kernel. The other entries hand their texts and numbers straight to
 * FormatFloat, FormatDateTime and FormatMaskText.
 */
#include "core/date_time.h"
#include "core/format.h"
#include "script/edit_mask.h"
#include "script/library_function.h"
#include "script/sys_function_groups.h"

namespace {

// The formatting kernel sees integers, floats, texts and Booleans; the
// narrower and date-like kinds a script may hold are widened first.
Variant formatArgument(const Variant& v)
{
    // A Byte or Word becomes an Integer, and a LongWord an Int64 so its full range fits. A Date or
    // Currency becomes a double, and anything else passes unchanged.
    switch (v.type()) {
    case varSmallint:
    case varShortInt:
    case varByte:
    case varWord:
        return Variant(v.toInt());
    case varLongWord:
        return Variant(v.toInt64());
    case varSingle:
    case varCurrency:
    case varDate:
        return Variant(v.toDouble());
    case varString:
        return Variant(v.toString());
    default:
        return v;
    }
}

std::vector<Variant> formatArguments(const Variant& args)
{
    std::vector<Variant> out;
    // Empty and Null mean no arguments, so Format('abc', Null) formats with an empty list.
    if (args.isEmpty() || args.isNull())
        return out;
    // A single value is one argument, so Format('%d', 5) works like Format('%d', [5]).
    if (!args.isArray()) {
        out.push_back(formatArgument(args));
        return out;
    }
    if (args.dimCount() != 1)
        throw EConvertError(QStringLiteral("Format arguments must be a one-dimensional array"));
    // Elements keep their array order from low to high bound, whatever the low bound is.
    for (int i = args.lowBound(1); i <= args.highBound(1); ++i)
        out.push_back(formatArgument(args.element({i})));
    return out;
}

const LibraryFunction kFunctions[] = {
    {u"function Format(Fmt: String; Args: array): String",
     [](LibraryArguments& a) { return Variant(Format(a.text(0), formatArguments(a.raw(1)))); }},
    {u"function FormatFloat(Fmt: String; Value: Extended): String",
     [](LibraryArguments& a) { return Variant(FormatFloat(a.text(0), a.number(1))); }},
    {u"function FormatDateTime(Fmt: String; DateTime: TDateTime): String",
     [](LibraryArguments& a) { return Variant(FormatDateTime(a.text(0), a.number(1))); }},
    {u"function FormatMaskText(EditMask: string; Value: string): string",
     [](LibraryArguments& a) { return Variant(FormatMaskText(a.text(0), a.text(1))); }},
};

} // namespace

void DefineFormatFunctions(TfsScript& script)
{
    DefineLibraryFunctions(script, QStringLiteral("ctFormat"), kFunctions);
}
