/*
 * Script mathematical functions registered under ctMath. Each handler reads its argument as a
 * double, computes with the C library, and passes the value through integerResult or floatResult.
 * Integer answers thus keep their full width, and float answers that are NaN or infinite become
 * script errors.
 */
#include "core/exception.h"
#include "core/rounding.h"
#include "script/library_function.h"
#include "script/sys_function_groups.h"

#include <cmath>

namespace {

// Integer results wider than 32 bits stay exact as 64-bit values.
Variant integerResult(int64_t v)
{
    // 3000000000 does not fit 32 bits and comes back as an Int64 Variant, while 42 comes back as
    // an Integer.
    return v >= INT32_MIN && v <= INT32_MAX ? Variant(int(v)) : Variant(v);
}

// A float result that is not a number is an invalid operation, an infinite
// one an overflow: scripts get an error, never a NaN that spreads silently.
Variant floatResult(double v)
{
    if (std::isnan(v))
        throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
    if (std::isinf(v))
        throw EInvalidOp(QStringLiteral("Floating point overflow"));
    return Variant(v);
}

Variant ln(LibraryArguments& a)
{
    const double x = a.number(0);
    // Zero is reported as division by zero. A negative argument yields NaN from std::log, and so
    // the invalid-operation error from floatResult.
    if (x == 0)
        throw EZeroDivide(QStringLiteral("Floating point division by zero"));
    return floatResult(std::log(x));
}

Variant frac(LibraryArguments& a)
{
    const double x = a.number(0);
    // The fraction keeps the sign of x: Frac(-2.75) is -2.75 - (-2) = -0.75.
    return floatResult(x - std::trunc(x));
}

const LibraryFunction kFunctions[] = {
    {u"function Round(e: Extended): Integer", [](LibraryArguments& a) { return integerResult(RoundHalfEven(a.number(0))); }},
    {u"function Trunc(e: Extended): Integer", [](LibraryArguments& a) { return integerResult(Trunc(a.number(0))); }},
    {u"function Int(e: Extended): Integer", [](LibraryArguments& a) { return floatResult(std::trunc(a.number(0))); }},
    {u"function Frac(X: Extended): Extended", frac},
    {u"function Sqrt(e: Extended): Extended", [](LibraryArguments& a) { return floatResult(std::sqrt(a.number(0))); }},
    {u"function Abs(e: Extended): Extended", [](LibraryArguments& a) { return floatResult(std::fabs(a.number(0))); }},
    {u"function Sin(e: Extended): Extended", [](LibraryArguments& a) { return floatResult(std::sin(a.number(0))); }},
    {u"function Cos(e: Extended): Extended", [](LibraryArguments& a) { return floatResult(std::cos(a.number(0))); }},
    {u"function ArcTan(X: Extended): Extended", [](LibraryArguments& a) { return floatResult(std::atan(a.number(0))); }},
    {u"function Tan(X: Extended): Extended",
     [](LibraryArguments& a) {
         const double x = a.number(0);
         // Tan is computed as sin over cos. Where cos is close enough to zero that the quotient is
         // infinite, floatResult raises the overflow error.
         return floatResult(std::sin(x) / std::cos(x));
     }},
    {u"function Exp(X: Extended): Extended", [](LibraryArguments& a) { return floatResult(std::exp(a.number(0))); }},
    {u"function Ln(X: Extended): Extended", ln},
    {u"function Pi: Extended", [](LibraryArguments&) { return Variant(3.1415926535897932385); }},
};

} // namespace

void DefineMathFunctions(TfsScript& script)
{
    DefineLibraryFunctions(script, QStringLiteral("ctMath"), kFunctions);
}
