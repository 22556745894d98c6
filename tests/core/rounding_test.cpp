/*
 * Checks the rounding and integer arithmetic helpers: RoundHalfEven with its double and int
 * variants, Trunc, Div and Mod, RoundToDecimals, and the millimetre-to-pixel conversions. A
 * conversion to an integer type raises EInvalidOp when the result does not fit, and division
 * raises EDivByZero or EIntOverflow. None of them wraps around.
 */
#include "core/exception.h"
#include "core/rounding.h"
#include "core/units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

TEST(RoundingTest, HalvesGoToTheEvenNeighbour)
{
    struct Case {
        double x;
        std::int64_t expected;
        const char* why;
    };
    // 4503599627370495.5 is 2^52 - 0.5. It is the last double with a half fraction, and it rounds
    // to the even 2^52. Above 2^52, doubles have no fraction bits, so 4503599627370497.0 passes
    // through unchanged.
    const Case cases[] = {
        {0.5, 0, "half below an even number goes down"},
        {1.5, 2, "half below an odd number goes up"},
        {2.5, 2, "not away from zero"},
        {-0.5, 0, "negative halves go to the even neighbour too"},
        {-1.5, -2, "negative odd half goes away from zero"},
        {-2.5, -2, "negative even half goes toward zero"},
        {2.4999999999999996, 2, "just below a half is not a half"},
        {0.49999999999999994, 0, "largest double below 0.5 must not become 1 (floor(x + 0.5) would)"},
        {1122.52041, 1123, "A4 height in report pixels"},
        {-0.3, 0, "a negative fraction above -0.5 goes up to zero"},
        {-1.2, -1, "negative values round toward the nearer whole number"},
        {-1.7, -2, "negative values past the half round away from zero"},
        {4503599627370495.5, 4503599627370496, "the last half below 2^52 goes to the even neighbour"},
        {4503599627370497.0, 4503599627370497, "beyond 2^52 doubles are whole already"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(RoundHalfEven(c.x), c.expected);
        // RoundHalfEvenValue gives the same whole number as a double, so both forms are checked
        // against each case.
        EXPECT_EQ(RoundHalfEvenValue(c.x), double(c.expected));
    }
}

TEST(RoundingTest, OutOfRangeRaisesInsteadOfWrapping)
{
    struct Case {
        double x;
        const char* why;
    };
    const Case cases[] = {
        {std::nan(""), "NaN has no integer"},
        {std::numeric_limits<double>::infinity(), "infinity"},
        {9223372036854775808.0, "2^63 is one past the largest int64"},
        {-9.3e18, "below the smallest int64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_THROW(RoundHalfEven(c.x), EInvalidOp);
        EXPECT_THROW(Trunc(c.x), EInvalidOp);
    }
    // -2^63 is exactly representable and is the smallest int64, so it converts, while +2^63 does
    // not.
    EXPECT_EQ(RoundHalfEven(-9223372036854775808.0), std::numeric_limits<std::int64_t>::min());
    EXPECT_THROW(RoundHalfEvenToInt(2147483647.5), EInvalidOp);  // rounds to 2^31
    // -2147483648.4 rounds to -2^31, which still fits int32.
    EXPECT_EQ(RoundHalfEvenToInt(-2147483648.4), std::numeric_limits<std::int32_t>::min());
    // TruncToInt drops the fraction first, so 2147483647.9 fits and 2^31 does not.
    EXPECT_THROW(TruncToInt(2147483648.0), EInvalidOp);
    EXPECT_EQ(TruncToInt(2147483647.9), 2147483647);
}

TEST(RoundingTest, TruncAndIntegerDivisionGoTowardZero)
{
    EXPECT_EQ(Trunc(-2.7), -2);
    EXPECT_EQ(Trunc(2.7), 2);
    // Division truncates toward zero: 7 / -2 is -3.5, which gives -3. Mod takes the dividend's
    // sign, so Div × divisor + Mod gives the dividend back: -3 × 2 + -1 = -7.
    EXPECT_EQ(Div(7, -2), -3);
    EXPECT_EQ(Div(-7, 2), -3);
    EXPECT_EQ(Mod(-7, 2), -1);
    EXPECT_EQ(Mod(7, -2), 1);
    EXPECT_THROW(Div(1, 0), EDivByZero);
    EXPECT_THROW(Mod(1, 0), EDivByZero);
    constexpr std::int64_t smallest = std::numeric_limits<std::int64_t>::min();
    // INT64_MIN / -1 would be 2^63, one past the largest int64, so Div raises. The remainder is 0,
    // and Mod returns it.
    EXPECT_THROW(Div(smallest, -1), EIntOverflow);
    EXPECT_EQ(Mod(smallest, -1), 0);
}

TEST(RoundingTest, RoundToDecimals)
{
    // 100.123456789 × 10^8 = 10012345678.9, which rounds to 10012345679 and scales back to
    // 100.12345679.
    EXPECT_DOUBLE_EQ(RoundToDecimals(100.123456789, 8), 100.12345679);
    EXPECT_EQ(RoundToDecimals(0.125, 2), 0.12);  // 12.5 is a half: to even
    EXPECT_EQ(RoundToDecimals(1e300, 8), 1e300); // nothing to round, and no overflow to infinity
    EXPECT_THROW(RoundToDecimals(1.0, 16), Exception);
}

TEST(UnitsTest, MillimetresUseTheRoundedFactor)
{
    // 5 mm giving 18.89765 pixels means a factor of 3.77953 pixels per millimetre, the value of 96
    // / 25.4 rounded to five decimals. A4 then comes to 793.7 → 794 by 1122.52 → 1123 pixels.
    EXPECT_DOUBLE_EQ(MmToPixels(5), 18.89765);
    EXPECT_EQ(RoundHalfEven(MmToPixels(210)), 794);
    EXPECT_EQ(RoundHalfEven(MmToPixels(297)), 1123);
    EXPECT_DOUBLE_EQ(PixelsToMm(MmToPixels(123.4)), 123.4);
    // ToDevicePixels scales from 96 per inch to the device resolution: 96 × 600 / 96 = 600.
    // FromDevicePixels does the inverse.
    EXPECT_DOUBLE_EQ(ToDevicePixels(96, 600), 600);
    EXPECT_DOUBLE_EQ(FromDevicePixels(600, 600), 96);
}
