/*
 * Miscellaneous script functions registered under ctOther: Inc and Dec, messages and raised
 * exceptions, random numbers, validity tests on texts, path splitting, and variant arrays with
 * their type codes. Inc and Dec write back through the first var parameter using VariantOperation.
 * The validity tests either parse directly or run a converter through succeeds, which maps any
 * Exception to False. VarArrayCreate checks the bounds and element type, builds the array, then
 * fills typed arrays with that type's zero.
 */
#include "core/date_time.h"
#include "core/exception.h"
#include "core/number_text.h"
#include "script/date_text.h"
#include "script/library_function.h"
#include "script/message_presenter.h"
#include "script/sys_function_groups.h"
#include "script/variant_ops.h"

#include <QDateTime>

#include <cmath>
#include <functional>
#include <random>

namespace {

// One generator for the process, with a fixed seed until a script calls
// Randomize, so runs without Randomize repeat their numbers.
std::mt19937_64& generator()
{
    // The seed is 0 from first use. Randomize reseeds with the current milliseconds, affecting
    // every later Random in the process.
    static std::mt19937_64 instance(0);
    return instance;
}

Variant incDec(LibraryArguments& a, TfsOperatorCode op)
{
    // Argument 0 is the var parameter, so Inc(i, 3) stores i + 3 back into i; the second argument
    // defaults to 1 from the signature.
    a.set(0, VariantOperation(op, a.value(0), a.value(1)));
    return Variant();
}

bool succeeds(const std::function<void()>& conversion)
{
    // Only Exception and its subclasses count as failure; anything else thrown by the conversion
    // propagates.
    try {
        conversion();
        return true;
    } catch (const Exception&) {
        return false;
    }
}

Variant validDate(LibraryArguments& a)
{
    const Variant v = a.raw(0);
    // A date value is first written as text with DateToStr, so it is judged by the same StrToDate
    // parser as a string argument.
    const QString text = v.type() == varDate ? DateToStr(v.toDouble()) : v.toString();
    return Variant(succeeds([&] { StrToDate(text); }));
}

Variant extractFilePath(LibraryArguments& a)
{
    const QString name = a.text(0);
    // Both slashes separate folders here, as the report's own paths use '/'.
    qsizetype i = name.size();
    // Scans back to the last backslash, slash or colon and keeps it. 'C:\dir\a.txt' gives
    // 'C:\dir\', 'C:a.txt' gives 'C:', and a name with no separator gives an empty text.
    while (i > 0) {
        const QChar c = name.at(i - 1);
        if (c == QLatin1Char('\\') || c == QLatin1Char('/') || c == QLatin1Char(':'))
            break;
        --i;
    }
    return Variant(name.left(i));
}

// Beyond this an array would take more memory than any report needs.

bool isArrayElementType(int64_t code)
{
    switch (code) {
    case varSmallint: case varInteger: case varSingle: case varDouble: case varCurrency: case varDate:
    case varOleStr: case varBoolean: case varVariant: case varShortInt: case varByte: case varWord:
    case varLongWord: case varInt64: case varString:
        return true;
    default:
        return false;
    }
}

Variant varArrayCreate(LibraryArguments& a)
{
    const Variant bounds = a.raw(0);
    if (!bounds.isArray() || bounds.dimCount() != 1)
        throw EVariantError(QStringLiteral("VarArrayCreate: the bounds must be an array of low, high pairs"));
    // The bounds array lists low and high alternately, so [0, 9, 1, 3] describes two dimensions,
    // 0..9 and 1..3; an odd or zero count is rejected.
    const int count = bounds.highBound(1) - bounds.lowBound(1) + 1;
    if (count == 0 || count % 2 != 0)
        throw EVariantError(QStringLiteral("VarArrayCreate: the bounds must be an array of low, high pairs"));
    const int64_t type = a.integer(1);
    if (!isArrayElementType(type))
        throw EVariantError(QStringLiteral("VarArrayCreate: %1 is not an element type code").arg(type));
    std::vector<std::pair<int, int>> dims;
    int64_t elements = 1;
    for (int i = bounds.lowBound(1); i < bounds.lowBound(1) + count; i += 2) {
        const int64_t low = bounds.element({i}).toInt64();
        const int64_t high = bounds.element({i + 1}).toInt64();
        // high may equal low - 1, an empty dimension. The running element product is checked
        // against the cap after each dimension.
        if (low < INT32_MIN || high > INT32_MAX || high < low - 1)
            throw EVariantError(QStringLiteral("Error creating variant or safe array"));
        elements *= high - low + 1;
        if (elements > kMaxScriptArrayElements)
            throw EVariantError(QStringLiteral("VarArrayCreate: more than %1 elements").arg(kMaxScriptArrayElements));
        dims.emplace_back(int(low), int(high));
    }
    Variant array = Variant::createArray(dims, VarType(type));
    // Elements of a typed array start as that type's zero; Variant elements stay Empty.
    if (type != varVariant && elements > 0) {
        const Variant zero = Variant().convertTo(VarType(type));
        std::vector<int> index;
        for (const auto& d : dims)
            index.push_back(d.first);
        for (int64_t n = 0; n < elements; ++n) {
            array.setElement(index, zero);
            // The next index, the last dimension running fastest.
            for (size_t k = dims.size(); k-- > 0;) {
                if (++index[k] <= dims[k].second)
                    break;
                index[k] = dims[k].first;
            }
        }
    }
    return array;
}

Variant varType(LibraryArguments& a)
{
    const Variant v = a.raw(0);
    // Report objects travel as references of their own kind; scripts know them as objects.
    if (v.isObject())
        return Variant(int(varDispatch));
    // An array's code carries the type of its elements: varArray + varVariant for a set's values.
    if (v.isArray())
        return Variant(int(varArray) | int(v.arrayElementType()));
    return Variant(int(v.type()));
}

const LibraryFunction kFunctions[] = {
    {u"procedure Inc(var i: Integer; incr: Integer = 1)", [](LibraryArguments& a) { return incDec(a, opPlus); }},
    {u"procedure Dec(var i: Integer; decr: Integer = 1)", [](LibraryArguments& a) { return incDec(a, opMinus); }},
    {u"procedure RaiseException(Param: String)",
     [](LibraryArguments& a) -> Variant { throw Exception(a.text(0)); }},
    {u"procedure ShowMessage(Msg: Variant)",
     [](LibraryArguments& a) {
         PresentMessage(a.raw(0).toString());
         return Variant();
     }},
    {u"procedure Randomize",
     [](LibraryArguments&) {
         generator().seed(uint64_t(QDateTime::currentMSecsSinceEpoch()));
         return Variant();
     }},
    {u"function Random: Extended",
     [](LibraryArguments&) { return Variant(double(generator()() >> 11) * 0x1p-53); }},
    {u"function ValidInt(cInt: String): Boolean",
     [](LibraryArguments& a) {
         const std::optional<int64_t> v = TextToInt64(a.text(0));
         // The text must parse and fit 32 bits: '2147483648' parses but is not a valid Integer.
         return Variant(v && *v >= INT32_MIN && *v <= INT32_MAX);
     }},
    {u"function ValidFloat(cFlt: String): Boolean",
     [](LibraryArguments& a) {
         const std::optional<double> v = TextToFloat(a.text(0));
         // Texts that parse to infinity or NaN are not valid floats, as with StrToFloat.
         return Variant(v && std::isfinite(*v));
     }},
    {u"function ValidDate(cDate: String): Boolean", validDate},
    {u"function ExtractFilePath(const FileName: string): string;", extractFilePath},
    {u"function CreateOleObject(ClassName: String): Variant",
     [](LibraryArguments& a) -> Variant {
         // CreateOleObject always raises, naming the requested class.
         throw Exception(QStringLiteral("CreateOleObject('%1'): automation objects are not supported on this system")
                             .arg(a.text(0)));
     }},
    {u"function VarArrayCreate(Bounds: Array; Typ: Integer): Variant", varArrayCreate},
    {u"function VarType(V: Variant): Integer", varType},
};

} // namespace

void DefineOtherFunctions(TfsScript& script)
{
    DefineLibraryFunctions(script, QStringLiteral("ctOther"), kFunctions);
}
