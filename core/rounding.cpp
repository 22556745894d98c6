#include "core/rounding.h"

#include "core/exception.h"

#include <QString>

#include <cmath>
#include <limits>
#include <type_traits>

namespace {

// 2^63 is exact in a double; every double below it in magnitude converts
// to int64 without overflow, so this is the whole range test.
constexpr double kTwoPow63 = 9223372036854775808.0;


template <typename Int>
Int checkedWhole(double whole)
{
    // Written as "not inside" so that NaN fails the test too.
    const double lowest = double(std::numeric_limits<Int>::min());
    const double pastHighest = std::is_same_v<Int, std::int64_t> ? kTwoPow63 : double(std::numeric_limits<Int>::max()) + 1.0;
    if (!(whole >= lowest && whole < pastHighest))
        ThrowNotWhole();
    return Int(whole);
}

} // namespace

void ThrowNotWhole()
{
    throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
}

std::int64_t RoundHalfEven(double x)
{
    return checkedWhole<std::int64_t>(RoundHalfEvenValue(x));
}

std::int64_t Trunc(double x)
{
    return checkedWhole<std::int64_t>(std::trunc(x));
}

std::int32_t TruncToInt(double x)
{
    return checkedWhole<std::int32_t>(std::trunc(x));
}

double RoundToDecimals(double x, int places)
{
    if (places < 0 || places > 15)
        throw Exception(QStringLiteral("Decimal places out of range: %1").arg(places));
    const double scale = std::pow(10.0, places);
    const double scaled = x * scale;
    // A value whose scaled form has no fraction left has nothing to round;
    // dividing it back would only add representation noise (or overflow).
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 4503599627370496.0)
        return x;
    return RoundHalfEvenValue(scaled) / scale;
}

std::int64_t Div(std::int64_t a, std::int64_t b)
{
    if (b == 0)
        throw EDivByZero(QStringLiteral("Division by zero"));
    if (b == -1 && a == std::numeric_limits<std::int64_t>::min())
        throw EIntOverflow(QStringLiteral("Integer overflow"));
    return a / b;
}

std::int64_t Mod(std::int64_t a, std::int64_t b)
{
    if (b == 0)
        throw EDivByZero(QStringLiteral("Division by zero"));
    if (b == -1)
        return 0; // the remainder is 0, and a % -1 traps for the smallest a
    return a % b;
}
