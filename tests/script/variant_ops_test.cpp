// The Variant operators of script expressions: the class table, Null and
// Empty rules, overflow promotion and the guarded integer faults.
#include "core/date_time.h"
#include "core/exception.h"
#include "core/format_settings.h"
#include "script/variant_ops.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Byte strings form a class of their own next to wide QString text, so rows can check that an
// operation keeps that class.
Variant bytes(const char* text)
{
    return Variant::fromByteString(QByteArray(text));
}

TEST(VariantOps, Arithmetic)
{
    struct Case {
        TfsOperatorCode op;
        Variant left, right, expected;
        const char* why;
    };
    // Worked values. INT_MAX+1 exceeds 32 bits and is redone as the Float 2147483648.0. INT_MIN
    // div -1 gives 2147483648, which fits only Int64. -8 is 0xFFFFFFF8, and shifting it right
    // unsigned by 1 gives 0x7FFFFFFC = 2147483644. A shift count of 33 keeps its low 5 bits,
    // 33&31=1, so 1 shl 33 is 2, and 1 shl 32 shifts by 0. True counts as -1, so True+1 is 0. 7.6
    // div 2 rounds 7.6 to 8 and gives 4.
    const Case cases[] = {
        {opPlus, Variant(QStringLiteral("1")), Variant(2), Variant(3.0), "a string with a number adds as Float"},
        {opPlus, Variant(QStringLiteral("1")), Variant(QStringLiteral("2")), Variant(QStringLiteral("12")),
         "two strings concatenate"},
        {opPlus, bytes("a"), bytes("b"), bytes("ab"), "byte strings stay byte strings"},
        {opPlus, Variant::null(), Variant(1), Variant::null(), "Null propagates"},
        {opAnd, Variant::null(), Variant(false), Variant(false), "Null and False is False"},
        {opOr, Variant(true), Variant::null(), Variant(true), "True or Null is True"},
        {opPlus, Variant(), Variant(1), Variant(1), "Empty takes the other side's class"},
        {opPlus, Variant(), Variant(), Variant(), "Empty + Empty is Empty"},
        {opPlus, Variant(INT_MAX), Variant(1), Variant(2147483648.0), "32-bit overflow is redone in Float"},
        {opMul, Variant(65536), Variant(65536), Variant(4294967296.0), "multiplication overflow too"},
        {opMinus, Variant(INT_MIN), Variant(1), Variant(-2147483649.0), "and subtraction"},
        {opDivFloat, Variant(7), Variant(2), Variant(3.5), "/ of integers is Float"},
        {opDivInt, Variant(-7), Variant(2), Variant(-3), "div truncates toward zero"},
        {opMod, Variant(-7), Variant(2), Variant(-1), "mod keeps the dividend's sign"},
        {opDivInt, Variant(INT_MIN), Variant(-1), Variant(int64_t(2147483648LL)),
         "the one quotient that does not fit 32 bits moves up a size instead of trapping"},
        {opMod, Variant(INT_MIN), Variant(-1), Variant(0), "its remainder is 0"},
        {opDivInt, Variant(int64_t(INT64_MIN)), Variant(int64_t(-1)), Variant(9223372036854775808.0),
         "the 64-bit one goes to Float"},
        {opShr, Variant(-8), Variant(1), Variant(2147483644), "shr is unsigned"},
        {opShl, Variant(1), Variant(33), Variant(2), "shift counts use their low 5 bits"},
        {opShl, Variant(1), Variant(32), Variant(1), "a shift by the full width is no undefined behaviour"},
        {opAnd, Variant(12), Variant(10), Variant(8), "and of integers is bitwise"},
        {opXor, Variant(true), Variant(true), Variant(false), "xor of Booleans is logical"},
        {opPlus, Variant(true), Variant(1), Variant(0), "True counts as -1 in arithmetic"},
        {opPlus, Variant(int64_t(5000000000LL)), Variant(1), Variant(int64_t(5000000001LL)), "Int64 stays Int64"},
        {opMul, Variant(int64_t(INT64_MAX)), Variant(2), Variant(double(INT64_MAX) * 2), "Int64 overflow to Float"},
        {opPlus, Variant(int64_t(5)), Variant(1), Variant(int64_t(6)), "small Int64 values stay Int64"},
        {opShl, Variant(int64_t(1)), Variant(33), Variant(int64_t(8589934592LL)), "an Int64 shifts on 64 bits"},
        {opShr, Variant(int64_t(-8)), Variant(1), Variant(int64_t(9223372036854775804LL)), "unsigned, on 64 bits"},
        {opDivInt, Variant(int64_t(7)), Variant(2), Variant(int64_t(3)), "div of an Int64 is an Int64"},
        {opPlus, Variant(true), Variant(int64_t(1)), Variant(int64_t(0)), "Boolean with Int64 works in Int64"},
        {opDivInt, Variant(7.6), Variant(2), Variant(4), "Float div rounds its operands to integers first"},
        {opPlus, Variant(Currency{15000}), Variant(1), Variant(Currency{25000}), "Currency keeps four decimals"},
        {opMinus, Variant::fromDate(10.5), Variant::fromDate(8.25), Variant(2.25), "Date - Date is days as Float"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const Variant r = VariantOperation(c.op, c.left, c.right);
        // The message prints the result's type as well as its text, so a correct value in the
        // wrong class is visible in the failure.
        EXPECT_TRUE(r.identical(c.expected)) << r.toString().toStdString() << " type " << r.type();
    }
}

// VariantStrCat joins only when the left side is text, wide or byte. It joins a number by its
// text, and joins Null on the right as empty. A wide string on the left with a number gives wide
// text, and two byte strings stay bytes. Any other left side adds as usual, which is why Null on
// the left stays Null.
TEST(VariantOps, StrCat)
{
    struct Case {
        Variant left, right, expected;
        const char* why;
    };
    const Case cases[] = {
        {Variant(QString()), Variant(1), Variant(QStringLiteral("1")),
         "a text on the left joins the text of a number (the texts of scripts are wide strings)"},
        {bytes("a"), Variant(2.5), Variant(QStringLiteral("a2.5")), "so does a byte string"},
        {bytes("a"), bytes("b"), bytes("ab"), "two byte strings stay a byte string"},
        {Variant(QStringLiteral("n")), Variant::null(), Variant(QStringLiteral("n")), "Null joins as the empty text"},
        {Variant(1), Variant(2), Variant(3), "without a text on the left it adds"},
        {Variant::null(), Variant(QStringLiteral("a")), Variant::null(), "and Null on the left stays Null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const Variant r = VariantStrCat(c.left, c.right);
        EXPECT_TRUE(r.identical(c.expected)) << r.toString().toStdString() << " type " << r.type();
    }
}

// Each row must throw an Exception with exactly the given message. An operation that returns
// normally reaches ADD_FAILURE instead.
TEST(VariantOps, Faults)
{
    struct Case {
        TfsOperatorCode op;
        Variant left, right;
        const char* message;
        const char* why;
    };
    // Empty operands behave as zero here, so Empty / Empty is a division by zero. 1e300 div 2 must
    // first round 1e300 to an integer, as 7.6 div 2 does above; no integer holds it, so the
    // operation raises rather than wrapping. Float results that would be infinite raise an
    // overflow instead.
    const Case cases[] = {
        {opDivFloat, Variant(1), Variant(0), "Floating point division by zero", "x / 0"},
        {opDivFloat, Variant(0.0), Variant(0.0), "Invalid floating point operation", "0 / 0"},
        {opDivInt, Variant(1), Variant(0), "Division by zero", "div 0"},
        {opMod, Variant(1), Variant(0), "Division by zero", "mod 0"},
        {opDivFloat, Variant(), Variant(), "Floating point division by zero", "Empty / Empty"},
        {opMod, Variant(), Variant(), "Division by zero", "Empty mod Empty"},
        {opDivInt, Variant(1e300), Variant(2), "Invalid floating point operation",
         "a float too large for an integer raises instead of wrapping"},
        {opMul, Variant(1e308), Variant(10), "Floating point overflow", "no infinity from a product"},
        {opPlus, Variant(1.7e308), Variant(1.7e308), "Floating point overflow", "nor from a sum"},
        {opDivFloat, Variant(1e308), Variant(1e-10), "Floating point overflow", "nor from a quotient"},
        {opPlus, Variant::fromDate(1e308), Variant(1e308), "Floating point overflow", "nor from a date"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        try {
            VariantOperation(c.op, c.left, c.right);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
    // This case checks the exception type, EVariantError, not a message.
    EXPECT_THROW(VariantOperation(opPlus, Variant(QStringLiteral("abc")), Variant(1)), EVariantError)
        << "a text that is no number does not add to one";
}

// The expected results are -1, 0 or 1. 'a' (97) against 'B' (66) gives 1, so text compares by
// character code without folding case. "10" against 9 gives 1 because the text is read as a
// number; compared as text, "10" would sort below "9".
TEST(VariantOps, Comparison)
{
    struct Case {
        Variant left, right;
        int expected;
        const char* why;
    };
    const Case cases[] = {
        {Variant::null(), Variant::null(), 0, "Null equals Null"},
        {Variant::null(), Variant(0), -1, "Null is below everything"},
        {Variant(), Variant(0), 0, "Empty compares as zero"},
        {Variant(), Variant(QString()), 0, "and as the empty text"},
        {Variant(QStringLiteral("a")), Variant(QStringLiteral("B")), 1, "texts compare by character code"},
        {Variant(QStringLiteral("10")), Variant(9), 1, "a text with a number compares as a number"},
        {Variant(false), Variant(true), -1, "False is below True"},
        {Variant(int64_t(INT64_MAX)), Variant(int64_t(INT64_MAX - 1)), 1, "64-bit integers compare exactly"},
        {Variant(2), Variant(2.5), -1, "integers and floats compare numerically"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(VariantCompare(c.left, c.right), c.expected);
    }
}

// A date meets a text: the text is read as a number of days or as a date in
// the short date format, as the date side needs it.
TEST(VariantOps, DatesReadTextsAsDates)
{
    // Format settings are global. Restore copies them first and writes them back in its
    // destructor, so the changes below cannot leak into other tests, even if the body throws.
    struct Restore {
        FormatSettings saved = formatSettings();
        ~Restore() { formatSettings() = saved; }
    } restore;
    // Starting from the invariant settings and then switching to dd.mm.yyyy with '.' makes
    // "01.01.2020" mean 1 January 2020, independent of the machine's locale.
    formatSettings() = FormatSettings::invariant();
    formatSettings().DateSeparator = QLatin1Char('.');
    formatSettings().ShortDateFormat = QStringLiteral("dd.mm.yyyy");
    const Variant jan2 = Variant::fromDate(EncodeDate(2020, 1, 2));
    const Variant jan1Text(QStringLiteral("01.01.2020"));

    // 2 January is later than the 1 January that the text names, so the result is 1.
    EXPECT_EQ(VariantCompare(jan2, jan1Text), 1) << "a later date than the text names";
    EXPECT_TRUE(VariantEquals(jan2, Variant(QStringLiteral("02.01.2020"))));
    struct Case {
        TfsOperatorCode op;
        Variant left, right, expected;
        const char* why;
    };
    // Text against a date is read as a date when it is one: 2 January minus "01.01.2020" is 1.0
    // day as a Float. Text that is a plain number counts as days instead, so minus "1" gives the
    // date 1 January, and plus "1" gives 3 January.
    const Case cases[] = {
        {opMinus, jan2, jan1Text, Variant(1.0), "the days between a date and a date text"},
        {opMinus, jan2, Variant(QStringLiteral("1")), Variant::fromDate(EncodeDate(2020, 1, 1)),
         "a text of a number is days, so the result is a date"},
        {opPlus, jan2, Variant(QStringLiteral("1")), Variant::fromDate(EncodeDate(2020, 1, 3)), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const Variant r = VariantOperation(c.op, c.left, c.right);
        EXPECT_TRUE(r.identical(c.expected)) << r.toString().toStdString() << " type " << r.type();
    }
    EXPECT_THROW(VariantCompare(jan2, Variant(QStringLiteral("soon"))), EVariantError) << "a text that names no date";
}

TEST(VariantOps, UnaryAndSets)
{
    // -INT_MIN is 2147483648, one more than INT_MAX, so the result moves up to Int64.
    EXPECT_TRUE(VariantNegate(Variant(INT_MIN)).identical(Variant(int64_t(2147483648LL)))) << "-INT_MIN fits only 64 bits";
    EXPECT_TRUE(VariantNot(Variant::null()).isNull());
    // Bitwise not of 5 is ~5 = -6, and of "0" it is ~0 = -1. Text that is a number is used as that
    // number, and text that is a Boolean is used logically.
    EXPECT_TRUE(VariantNot(Variant(5)).identical(Variant(-6))) << "not of an integer is bitwise";
    EXPECT_TRUE(VariantNot(Variant(true)).identical(Variant(false)));
    EXPECT_TRUE(VariantNot(Variant(QStringLiteral("5"))).identical(Variant(-6))) << "a text of a number as the number";
    EXPECT_TRUE(VariantNot(Variant(QStringLiteral("0"))).identical(Variant(-1)));
    EXPECT_TRUE(VariantNot(Variant(QStringLiteral("true"))).identical(Variant(false))) << "a text of a Boolean logically";
    EXPECT_THROW(VariantNot(Variant(QStringLiteral("x"))), EVariantError);

    // In the set array, a Null between two values marks a range. This array is {1, 3..5}, so 4 is
    // in, 2 is out and 1 is in as a single value.
    const Variant set = Variant::arrayOf({Variant(1), Variant(3), Variant::null(), Variant(5)});
    EXPECT_TRUE(VariantInSet(Variant(4), set)) << "inside the range 3..5";
    EXPECT_FALSE(VariantInSet(Variant(2), set));
    EXPECT_TRUE(VariantInSet(Variant(1), set));

    // VariantIsTrue never raises here. Text that is no Boolean, and Null, both count as not true.
    EXPECT_FALSE(VariantIsTrue(Variant(QStringLiteral("yes")))) << "a text that is no Boolean is not True";
    EXPECT_FALSE(VariantIsTrue(Variant::null()));
    EXPECT_TRUE(VariantIsTrue(Variant(1)));
}

} // namespace
