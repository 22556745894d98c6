// The report's rounding rules: halves go to the even neighbour, truncation and
// integer division go toward zero. Every layout and export figure rounds here.
#pragma once

#include <cstdint>

// Nearest whole number, halves to the even neighbour (0.5 -> 0, 1.5 -> 2,
// -2.5 -> -2). Infinities and NaN come back unchanged.
// Done by hand rather than with nearbyint so that nobody's change of the
// floating-point rounding mode can move a page edge by a pixel, and inline
// with integer arithmetic because the layout rounds every character's advance.
inline double RoundHalfEvenValue(double x)
{
    // Beyond 2^52 every double is whole already (NaN fails the test too);
    // below it the conversions are exact and x - floor is exact.
    if (!(x < 4503599627370496.0 && x > -4503599627370496.0) || x == 0)
        return x;
    const std::int64_t truncated = std::int64_t(x);
    const std::int64_t whole = truncated - (x < double(truncated) ? 1 : 0);
    const double floor = double(whole);
    const double fraction = x - floor;
    if (fraction > 0.5)
        return floor + 1.0;
    if (fraction < 0.5)
        return floor;
    return (whole & 1) == 0 ? floor : floor + 1.0;
}

// Raises EInvalidOp for a value that is no whole number of the target type.
[[noreturn]] void ThrowNotWhole();

// As RoundHalfEvenValue, as an integer. A NaN, an infinity or a result outside
// the integer type raises EInvalidOp rather than wrapping around.
std::int64_t RoundHalfEven(double x);
// Inline: layout rounds every box edge and line position through it.
inline std::int32_t RoundHalfEvenToInt(double x)
{
    const double whole = RoundHalfEvenValue(x);
    // Written as "not inside" so that NaN fails the test too.
    if (!(whole >= -2147483648.0 && whole < 2147483648.0))
        ThrowNotWhole();
    return std::int32_t(whole);
}

// The whole part, cut toward zero; same range checks as RoundHalfEven.
std::int64_t Trunc(double x);
std::int32_t TruncToInt(double x);

// x rounded (halves to even) to the given number of decimal places, 0…15:
// a paper width set to 100.123456789 keeps 100.12345679 with 8 places.
// Values too large to carry that many decimals come back unchanged.
double RoundToDecimals(double x, int places);

// Integer division and remainder toward zero (7 div -2 = -3, -7 mod 2 = -1).
// A zero divisor raises EDivByZero. The one quotient that does not fit, the
// smallest value divided by -1, raises EIntOverflow; its remainder is 0.
std::int64_t Div(std::int64_t a, std::int64_t b);
std::int64_t Mod(std::int64_t a, std::int64_t b);
