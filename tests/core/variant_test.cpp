/*
 * Checks the Variant value type: Empty against Null, text for each kind, numbers read from text,
 * range-checked conversion, arrays, dates, date-time patterns and object references. Most cases
 * run in VariantTest, which pins Russian-style format settings. A comma is then the decimal
 * separator and dates print as dd.mm.yyyy, and every conversion that reads or writes text depends
 * on this. A value that does not fit the target kind raises EVariantError instead of wrapping.
 */
#include "core/class_info.h"
#include "core/variant.h"
#include "core/date_time.h"
#include "core/number_text.h"
#include "support/russian_format_settings.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Conversions depend on the decimal separator; pin a Russian-style one.
class VariantTest : public RussianFormatSettingsTest {
protected:
    // The base SetUp installs the Russian settings. Only the long time format is overridden, to
    // the pattern that gives the "12:00:00" expected in the date-with-time case.
    void SetUp() override
    {
        RussianFormatSettingsTest::SetUp();
        formatSettings().LongTimeFormat = QStringLiteral("h:nn:ss");
    }
};

TEST_F(VariantTest, EmptyAndNullAreDifferentKinds)
{
    // Empty converts to 0, but Null refuses a numeric conversion. The text conversion maps Null to
    // an empty string.
    EXPECT_EQ(Variant().type(), varEmpty);
    EXPECT_EQ(Variant::null().type(), varNull);
    EXPECT_FALSE(Variant().identical(Variant::null()));
    EXPECT_EQ(Variant().toDouble(), 0);
    EXPECT_THROW(Variant::null().toDouble(), EVariantError);
    EXPECT_EQ(Variant::null().toString(), QString()) << "text functions print Null as nothing";
}

TEST_F(VariantTest, ToStringByKind)
{
    struct Case { Variant value; const char* text; const char* why; };
    // Doubles print in a general format of 15 significant digits and switch to an exponent above
    // 15 integer digits or below 1e-5. Currency{12345} is a scaled count shown as 1,2345, so one
    // unit is a ten-thousandth. Dates are day counts with the time as a fraction, so 46367.5 is
    // noon on 11.12.2026.
    const Case cases[] = {
        {Variant(42), "42", "integers in decimal"},
        {Variant(0), "0", "zero has its digit"},
        {Variant(-7), "-7", "a sign before negative integers"},
        {Variant(std::numeric_limits<int64_t>::max()), "9223372036854775807", "the widest integer whole"},
        {Variant(std::numeric_limits<int64_t>::min()), "-9223372036854775808", "the most negative one too"},
        {Variant(-0.5), "-0,5", "the locale's decimal separator"},
        {Variant(1e20), "1E20", "general format switches to an exponent past 15 digits"},
        {Variant(0.00001), "0,00001", "small values stay fixed down to 1e-5"},
        {Variant(0.000001), "1E-6", "and go to an exponent below it"},
        {Variant(1.0 / 3.0), "0,333333333333333", "15 significant digits"},
        {Variant(true), "True", "Boolean names"},
        {Variant(Currency{12345}), "1,2345", "currency keeps four decimals"},
        {Variant::fromDate(46367.5), "11.12.2026 12:00:00", "date with a time of day"},
        {Variant::fromDate(46367), "11.12.2026", "date without a time omits it"},
        {Variant::fromByteString(QByteArray("\xCF\xF0\xEE\xF2\xEE\xEA\xEE\xEB")), "Протокол", "byte strings are Windows-1251"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(c.value.toString(), QString::fromUtf8(c.text));
    }
}

TEST_F(VariantTest, NumbersFromText)
{
    // Text is trimmed and read with the locale's comma. toInt rounds half to even, so "2,5" gives
    // 2 and "3,5" gives 4.
    EXPECT_EQ(Variant(QStringLiteral(" 2,5 ")).toDouble(), 2.5);
    EXPECT_EQ(Variant(QStringLiteral("12")).toInt(), 12);
    EXPECT_EQ(Variant(QStringLiteral("2,5")).toInt(), 2) << "halves round to even";
    EXPECT_EQ(Variant(QStringLiteral("3,5")).toInt(), 4);
    EXPECT_THROW(Variant(QStringLiteral("abc")).toDouble(), EVariantError);
    EXPECT_THROW(Variant(QStringLiteral("2.5")).toDouble(), EVariantError) << "only the locale's separator reads";
    EXPECT_THROW(Variant(QStringLiteral("1e400")).toDouble(), EVariantError);
    EXPECT_THROW(Variant(3e10).toInt(), EVariantError) << "out of range is an error, not a wrap";
    // The edges of Integer: the largest and smallest fit, one past them does not.
    EXPECT_EQ(Variant(2147483647.0).toInt(), 2147483647);
    // -2147483647 - 1 spells the int minimum without needing the literal 2147483648.
    EXPECT_EQ(Variant(-2147483648.0).toInt(), -2147483647 - 1);
    EXPECT_THROW(Variant(2147483648.0).toInt(), EVariantError);
    EXPECT_THROW(Variant(4294967294.0).toInt(), EVariantError) << "twice the largest, not a wrap to a negative";
    EXPECT_THROW(Variant(-2147483649.0).toInt(), EVariantError);
    EXPECT_EQ(Variant(QStringLiteral("true")).toBool(), true);
    EXPECT_EQ(Variant(QStringLiteral("0")).toBool(), false);
    // True converts to -1 (all bits set), not to 1.
    EXPECT_EQ(Variant(true).toInt(), -1);
}

TEST_F(VariantTest, ConvertToChecksRanges)
{
    // convertTo checks the target's range: 200 fits varByte, 300 does not, and -1 does not fit
    // varLongWord.
    EXPECT_EQ(Variant(200).convertTo(varByte).toInt(), 200);
    EXPECT_THROW(Variant(300).convertTo(varByte), EVariantError);
    EXPECT_THROW(Variant(-1).convertTo(varLongWord), EVariantError);
    EXPECT_THROW(Variant::null().convertTo(varInteger), EVariantError);
    // Converting Null to varVariant keeps it as Null, while converting it to varInteger raises.
    EXPECT_EQ(Variant::null().convertTo(varVariant).type(), varNull);
    EXPECT_EQ(Variant(QStringLiteral("7")).convertTo(varInt64).type(), varInt64);
}

TEST_F(VariantTest, ArraysHaveValueSemanticsAndCheckedBounds)
{
    // Bounds are given per dimension as {low, high}: the first runs 1..3 and the second 0..1. So
    // {2, 1} is valid, {4, 0} is past the first bound, and {1} gives too few indices.
    Variant a = Variant::createArray({{1, 3}, {0, 1}});
    a.setElement({2, 1}, Variant(5));
    // b starts out sharing a's elements. Writing through b must copy them first so that a keeps 5.
    Variant b = a;
    b.setElement({2, 1}, Variant(6));
    EXPECT_EQ(a.element({2, 1}).toInt(), 5) << "a copy is detached on write";
    EXPECT_EQ(b.element({2, 1}).toInt(), 6);
    EXPECT_THROW(a.element({4, 0}), EVariantError);
    EXPECT_THROW(a.element({1}), EVariantError);
    // These bounds would mean about 4e18 elements, and the size check must fail before any memory
    // is requested.
    EXPECT_THROW(Variant::createArray({{0, 2000000000}, {0, 2000000000}}), EVariantError)
        << "absurd bounds are refused before allocating";
    // Two elements give a high bound of 1, so arrayOf builds a one-dimensional array starting at
    // index 0.
    EXPECT_EQ(Variant::arrayOf({Variant(1), Variant::null()}).highBound(1), 1);
}

TEST_F(VariantTest, DatesBeforeTheEpochKeepTheirTime)
{
    // -1.25 has a date part of day -1, which is 29.12.1899. The fraction is taken as its absolute
    // value, 0.25 of a day, which gives 6:00 and not 18:00.
    const DateTimeParts p = DecodeDateTime(-1.25);
    EXPECT_EQ(p.day, 29);
    EXPECT_EQ(p.month, 12);
    EXPECT_EQ(p.year, 1899);
    EXPECT_EQ(p.hour, 6);
    EXPECT_THROW(EncodeDate(2026, 2, 29), EConvertError);
    // 46367 is the same day count as in the ToStringByKind date case. A day past the end of the
    // month is refused, not carried into March.
    EXPECT_EQ(StrToDateTime(QStringLiteral("11.12.2026")), 46367);
    EXPECT_THROW(StrToDateTime(QStringLiteral("31.02.2026")), EConvertError);
}

TEST_F(VariantTest, FormatDateTimePatterns)
{
    // The value is 5 March 2026 at 14:07:09.042. Under these settings, '/' in a pattern prints the
    // locale's separator '.'.
    const double value = EncodeDate(2026, 3, 5) + EncodeTime(14, 7, 9, 42);
    struct Case { const char* pattern; const char* text; const char* why; };
    const Case cases[] = {
        {"dd/mm/yyyy", "05.03.2026", "/ is the date separator"},
        {"d.m.yy", "5.3.26", "short forms"},
        {"hh:mm", "14:07", "m after h is minutes"},
        {"h:nn:ss.zzz", "14:07:09.042", "milliseconds"},
        {"hh:nn am/pm", "02:07 pm", "12-hour clock"},
        {"'day' d", "day 5", "quoted literals"},
    };
    // 'm' means month unless it follows an hour, where it means minutes. 'nn' prints minutes, and
    // 'am/pm' switches to a 12-hour clock.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.pattern), value), QString::fromUtf8(c.text));
    }
}

} // namespace

namespace {

// The smallest Persistent subclass the object test needs: it only supplies a ClassInfo named
// TThing with a null second argument.
class Thing : public Persistent {
public:
    const ClassInfo& classInfo() const override
    {
        static const ClassInfo info(QStringLiteral("TThing"), nullptr);
        return info;
    }
};

TEST(VariantObject, ReferencesAreTheirOwnKind)
{
    Thing thing;
    // A Variant made from an object pointer has its own kind, varObject, and gives the same
    // pointer back. It is not a number, so toInt64 raises.
    const Variant v = Variant::fromObject(&thing);
    EXPECT_EQ(v.type(), varObject);
    EXPECT_EQ(v.toObject(), &thing);
    // A null pointer does not make an empty object reference; it gives a Null Variant.
    EXPECT_EQ(Variant::fromObject(nullptr).type(), varNull) << "nil reads as Null";
    EXPECT_EQ(Variant::null().toObject(), nullptr);
    EXPECT_THROW(Variant(int64_t(0x1234)).toObject(), EVariantError) << "a number is never an object";
    EXPECT_THROW(v.toInt64(), EVariantError);
}

} // namespace
