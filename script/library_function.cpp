/*
 * Connects plain library functions to the script engine. DefineLibraryFunctions wraps each
 * function pointer in a method callback. At call time, that callback builds LibraryArguments over
 * the caller, and the accessors read the caller's values. value() coerces each value to its
 * declared parameter kind through ConvertToKind.
 */
#include "script/library_function.h"

#include "script/class_members.h"
#include "script/script.h"

namespace {

bool isIntegerKind(const Variant& v)
{
    // Booleans are ordinal but excluded, so an integer parameter does not receive True unchanged.
    return v.isOrdinal() && v.type() != varBoolean;
}

} // namespace

Variant ConvertToKind(const Variant& value, TfsVarType kind)
{
    switch (kind) {
    case fvtInt:
    case fvtInt64:
    case fvtEnum: {
        // A 64-bit value keeps its width: narrowing it would change the number.
        if (isIntegerKind(value))
            return value.type() == varInt64 || value.type() == varLongWord ? Variant(value.toInt64())
                                                                           : Variant(value.toInt());
        // Non-integer values go through toInt64 and then narrow to int only when the result fits
        // in 32 bits.
        const int64_t wide = value.toInt64();
        if (wide >= INT32_MIN && wide <= INT32_MAX)
            return Variant(int(wide));
        return Variant(wide);
    }
    case fvtBool:
        return Variant(value.toBool());
    case fvtFloat:
        return Variant(value.toDouble());
    case fvtChar:
    case fvtString:
        return Variant(value.toString());
    default:
        return value;
    }
}

LibraryArguments::LibraryArguments(TfsMethodHelper& caller) : caller_(caller) {}

int LibraryArguments::count() const
{
    return caller_.ParamCount();
}

Variant LibraryArguments::raw(int index) const
{
    return caller_.Arg(index);
}

Variant LibraryArguments::value(int index) const
{
    const Variant v = caller_.Arg(index);
    // An index past the declared parameters returns the argument unconverted.
    if (index < 0 || index >= caller_.ParamCount())
        return v;
    return ConvertToKind(v, caller_.Params(index)->Typ);
}

QString LibraryArguments::text(int index) const
{
    // text, number and boolean convert the raw argument directly, without the declared kind; only
    // integer goes through value.
    return caller_.Arg(index).toString();
}

int64_t LibraryArguments::integer(int index) const
{
    return value(index).toInt64();
}

double LibraryArguments::number(int index) const
{
    return caller_.Arg(index).toDouble();
}

bool LibraryArguments::boolean(int index) const
{
    return caller_.Arg(index).toBool();
}

void LibraryArguments::set(int index, const Variant& value)
{
    caller_.SetArg(index, value);
}

void DefineLibraryFunctions(TfsScript& script, const QString& category, std::span<const LibraryFunction> functions)
{
    for (const LibraryFunction& f : functions) {
        // The function pointer is copied into the lambda, so the callback does not refer to the
        // span's elements after registration.
        auto call = f.call;
        script.DefineMethodEx(
            QString::fromUtf16(f.declaration),
            [call](Persistent*, const ClassInfo*, const QString&, TfsMethodHelper& caller) {
                LibraryArguments args(caller);
                return call(args);
            },
            category);
    }
}
