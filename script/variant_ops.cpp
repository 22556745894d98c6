/*
 * Implements the script operators on Variant values: arithmetic, logic, comparison, concatenation,
 * not, negation, truth tests and set membership. VariantOperation handles two plain Integers
 * directly and sends comparisons to VariantCompare. Everything else goes to arithmetic. There,
 * classOf sorts each operand into a VClass, methodOf picks one class for the pair, and the
 * integer, float, currency, text, boolean or date handler runs. Integer work is 64-bit, with a
 * narrow flag for operands that fit 32 bits. Float results are checked so no infinity or NaN comes
 * out, joined texts are checked against the script length limit, and every failure is raised as an
 * exception.
 */
#include "script/variant_ops.h"

#include "core/exception.h"
#include "core/number_text.h"
#include "core/rounding.h"
#include "script/run_budget.h"

#include <climits>
#include <cmath>

namespace {

enum class VClass { Empty, Null, Integer, Float, Currency, String, Boolean, Date, Int64, Other };

VClass classOf(const Variant& v)
{
    switch (v.type()) {
    case varEmpty: return VClass::Empty;
    case varNull: return VClass::Null;
    // Small signed and unsigned types share the Integer class; Word and LongWord join Int64, so
    // arithmetic on them stays on 64 bits.
    case varSmallint: case varInteger: case varShortInt: case varByte: return VClass::Integer;
    case varSingle: case varDouble: return VClass::Float;
    case varCurrency: return VClass::Currency;
    case varOleStr: case varString: return VClass::String;
    case varBoolean: return VClass::Boolean;
    case varDate: return VClass::Date;
    case varWord: case varLongWord: case varInt64: return VClass::Int64;
    default: return VClass::Other;
    }
}

// The method table: the class pair selects the type both sides convert to.
VClass methodOf(VClass l, VClass r)
{
    using C = VClass;
    // Tests run in order: Other beats everything, then Null, then Empty takes the other side's
    // class, then Date, then Currency. Empty with Null gives Null, Date with String gives Date,
    // and Currency with Float gives Currency.
    if (l == C::Other || r == C::Other)
        return C::Other;
    if (l == C::Null || r == C::Null)
        return C::Null;
    if (l == C::Empty)
        return r;
    if (r == C::Empty)
        return l;
    if (l == C::Date || r == C::Date)
        return C::Date;
    if (l == C::Currency || r == C::Currency)
        return C::Currency;
    if (l == r)
        return l;
    // Of the remaining classes Float wins; Integer or Int64 with a String works in Float ('2' + 3
    // is 5.0), Boolean with Integer stays Integer, and Boolean with String works as Boolean.
    if (l == C::Float || r == C::Float)
        return C::Float;
    const auto pair = [&](C a, C b) { return (l == a && r == b) || (l == b && r == a); };
    if (pair(C::Integer, C::String) || pair(C::String, C::Int64))
        return C::Float;
    if (pair(C::Integer, C::Boolean))
        return C::Integer;
    if (pair(C::Integer, C::Int64) || pair(C::Boolean, C::Int64))
        return C::Int64;
    if (pair(C::String, C::Boolean))
        return C::Boolean;
    return C::Float;
}

[[noreturn]] void floatDivError(double dividend)
{
    // 0/0 and NaN/0 are invalid operations; any other dividend over zero is a zero divide.
    if (dividend == 0 || std::isnan(dividend))
        throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
    throw EZeroDivide(QStringLiteral("Floating point division by zero"));
}

[[noreturn]] void intDivError()
{
    throw EDivByZero(QStringLiteral("Division by zero"));
}

// A float result beyond the range of doubles is an overflow, one that is no
// number an invalid operation: scripts get an error, as the math functions
// give, never an infinity or a NaN that spreads silently.
double checkedFloat(double r)
{
    if (std::isinf(r))
        throw EInvalidOp(QStringLiteral("Floating point overflow"));
    if (std::isnan(r))
        throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
    return r;
}

double floatDivide(double a, double b)
{
    // The divisor is checked before dividing, so x/0 raises an error instead of giving an
    // infinity.
    if (b == 0)
        floatDivError(a);
    return checkedFloat(a / b);
}

Variant fromInt64(int64_t v)
{
    // Values within 32 bits come back as Integer: 5 stays Integer, 2147483648 becomes Int64.
    if (v >= INT_MIN && v <= INT_MAX)
        return Variant(int(v));
    return Variant(v);
}

bool isComparison(TfsOperatorCode op)
{
    // Relies on opGreat through opEq being consecutive codes; compareResult's default branch
    // answers opEq.
    return op >= opGreat && op <= opEq;
}

bool compareResult(TfsOperatorCode op, int c)
{
    switch (op) {
    case opGreat: return c > 0;
    case opLess: return c < 0;
    case opLessEq: return c <= 0;
    case opGreatEq: return c >= 0;
    case opNonEq: return c != 0;
    default: return c == 0;
    }
}

// Integer work on 64 bits; `narrow` marks 32-bit operands, whose + - *
// are redone in Float when they overflow and whose shifts count modulo 32.
Variant integerOp(TfsOperatorCode op, int64_t a, int64_t b, bool narrow)
{
    int64_t r = 0;
    switch (op) {
    case opPlus:
        // Narrow sums cannot overflow 64 bits, but leaving 32-bit range redoes them in double:
        // 2147483647 + 1 gives the Float 2147483648.0, not an Int64. A 64-bit overflow falls back
        // to double as well.
        if (__builtin_add_overflow(a, b, &r) || (narrow && (r < INT_MIN || r > INT_MAX)))
            return Variant(double(a) + double(b));
        return narrow ? Variant(int(r)) : Variant(r);
    case opMinus:
        if (__builtin_sub_overflow(a, b, &r) || (narrow && (r < INT_MIN || r > INT_MAX)))
            return Variant(double(a) - double(b));
        return narrow ? Variant(int(r)) : Variant(r);
    case opMul:
        if (__builtin_mul_overflow(a, b, &r) || (narrow && (r < INT_MIN || r > INT_MAX)))
            return Variant(double(a) * double(b));
        return narrow ? Variant(int(r)) : Variant(r);
    case opDivFloat:
        return Variant(floatDivide(double(a), double(b)));
    case opDivInt:
        if (b == 0)
            intDivError();
        // The one quotient that does not fit its type moves up a size.
        if (b == -1 && a == INT64_MIN)
            return Variant(-double(a));
        // With narrow operands, -2147483648 div -1 fits 64 bits, and fromInt64 returns it as an
        // Int64.
        return narrow ? fromInt64(a / b) : Variant(a / b);
    case opMod:
        if (b == 0)
            intDivError();
        // Any value mod -1 is 0; answering directly avoids INT64_MIN % -1, which C++ leaves
        // undefined.
        if (b == -1)
            return narrow ? Variant(0) : Variant(int64_t(0));
        return narrow ? fromInt64(a % b) : Variant(a % b);
    case opShl:
        // Shift counts are masked, so narrow 1 shl 33 is 1 shl 1 = 2; shr works on the unsigned
        // bits and fills with zeros, so narrow -1 shr 28 gives 15.
        if (narrow)
            return Variant(int(uint32_t(a) << (b & 31)));
        return Variant(int64_t(uint64_t(a) << (b & 63)));
    case opShr:
        if (narrow)
            return Variant(int(uint32_t(a) >> (b & 31)));
        return Variant(int64_t(uint64_t(a) >> (b & 63)));
    case opAnd: return narrow ? Variant(int(a & b)) : Variant(a & b);
    case opOr: return narrow ? Variant(int(a | b)) : Variant(a | b);
    case opXor: return narrow ? Variant(int(a ^ b)) : Variant(a ^ b);
    default: break;
    }
    // Any other operator code is rejected.
    throw EInvalidOp(QStringLiteral("Invalid variant operation"));
}

int64_t asInt64(const Variant& v)
{
    // Float, date, currency and text values round half to even: 2.5 gives 2 and 3.5 gives 4; a
    // text goes through its double value, so '2.5' also gives 2.
    if (v.isFloat() || v.type() == varDate || v.type() == varCurrency || v.isString())
        return RoundHalfEven(v.toDouble());
    return v.toInt64();
}

bool fitsInt32(int64_t v)
{
    return v >= INT_MIN && v <= INT_MAX;
}

Variant integersOf(TfsOperatorCode op, const Variant& l, const Variant& r)
{
    const int64_t a = asInt64(l);
    const int64_t b = asInt64(r);
    // Narrow only when both values fit 32 bits; one operand of 2^31 makes the whole operation
    // 64-bit.
    return integerOp(op, a, b, fitsInt32(a) && fitsInt32(b));
}

Variant floatOp(TfsOperatorCode op, double a, double b)
{
    switch (op) {
    case opPlus: return Variant(checkedFloat(a + b));
    case opMinus: return Variant(checkedFloat(a - b));
    case opMul: return Variant(checkedFloat(a * b));
    case opDivFloat: return Variant(floatDivide(a, b));
    default: break;
    }
    // The remaining operators need integers, so both sides round half to even first: 7.5 div 2 is
    // 8 div 2 = 4.
    const int64_t x = RoundHalfEven(a);
    const int64_t y = RoundHalfEven(b);
    return integerOp(op, x, y, fitsInt32(x) && fitsInt32(y));
}

Variant currencyOp(TfsOperatorCode op, const Variant& l, const Variant& r)
{
    const int64_t a = l.toCurrency().scaled;
    const int64_t b = r.toCurrency().scaled;
    const auto overflow = [] { return EIntOverflow(QStringLiteral("Arithmetic overflow")); };
    int64_t out = 0;
    switch (op) {
    case opPlus:
        if (__builtin_add_overflow(a, b, &out))
            throw overflow();
        return Variant(Currency{out});
    case opMinus:
        if (__builtin_sub_overflow(a, b, &out))
            throw overflow();
        return Variant(Currency{out});
    case opMul: {
        // The product of two scaled values carries eight decimals, so it is formed in 128 bits and
        // divided by 10000, with an exact half rounding to the even quotient. For 1.5 * 0.0001: p
        // = 15000, q = 1, rem = 5000, twice = 10000, and q is odd, so q = 2, which is 0.0002.
        const __int128 p = __int128(a) * b;
        __int128 q = p / 10000;
        const __int128 rem = p % 10000;
        const __int128 twice = (rem < 0 ? -rem : rem) * 2;
        if (twice > 10000 || (twice == 10000 && (q & 1)))
            q += p < 0 ? -1 : 1;
        if (q > INT64_MAX || q < INT64_MIN)
            throw overflow();
        return Variant(Currency{int64_t(q)});
    }
    case opDivFloat:
        if (b == 0)
            floatDivError(double(a));
        // Division goes through doubles and Currency::fromDouble, so it is exact only to a double
        // quotient.
        return Variant(Currency::fromDouble(double(a) / double(b)));
    default:
        // Other operators use the double values, so they follow floatOp's rounding and integer
        // path.
        return floatOp(op, l.toDouble(), r.toDouble());
    }
}

Variant joinTexts(const Variant& l, const Variant& r)
{
    // Two byte strings stay a byte string; any other pair joins as Unicode text. The length is
    // summed as qint64 and checked before the joined text is built.
    if (l.type() == varString && r.type() == varString) {
        const QByteArray a = l.toByteString();
        const QByteArray b = r.toByteString();
        CheckScriptTextLength(qint64(a.size()) + b.size());
        return Variant::fromByteString(a + b);
    }
    const QString a = l.toString();
    const QString b = r.toString();
    CheckScriptTextLength(qint64(a.size()) + b.size());
    return Variant(a + b);
}

// A date value, or a text that reads as a date rather than as a number.
bool namesDate(const Variant& v)
{
    if (v.type() == varDate)
        return true;
    if (!v.isString())
        return false;
    const QString text = v.toString();
    // A text that parses as neither a float nor a 64-bit integer counts as naming a date.
    return !TextToFloat(text) && !TextToInt64(text);
}

Variant stringOp(TfsOperatorCode op, const Variant& l, const Variant& r)
{
    // Reached for two texts, or a text and Empty: + joins, - * / work on doubles ('7' - '2' is
    // 5.0), and the rest work on integers rounded half to even.
    if (op == opPlus)
        return joinTexts(l, r);
    if (op == opMinus || op == opMul || op == opDivFloat)
        return floatOp(op, l.toDouble(), r.toDouble());
    return integersOf(op, l, r);
}

Variant arithmetic(TfsOperatorCode op, const Variant& l, const Variant& r)
{
    const VClass lc = classOf(l);
    const VClass rc = classOf(r);
    switch (methodOf(lc, rc)) {
    case VClass::Other:
        if ((op == opEq || op == opNonEq))
            break;
        throw EVariantError(QStringLiteral("Invalid variant operation"));
    case VClass::Null:
        // Null follows three-valued logic: False and Null is False, True or Null is True; every
        // other operation with Null gives Null.
        if (op == opAnd && ((lc == VClass::Boolean && !l.toBool()) || (rc == VClass::Boolean && !r.toBool())))
            return Variant(false);
        if (op == opOr && ((lc == VClass::Boolean && l.toBool()) || (rc == VClass::Boolean && r.toBool())))
            return Variant(true);
        return Variant::null();
    case VClass::Empty:
        // Only Empty with Empty gets here: / fails as a zero divide, div and mod as a division by
        // zero, and everything else gives Empty.
        if (op == opDivFloat)
            floatDivError(1);
        if (op == opDivInt || op == opMod)
            intDivError();
        return Variant();
    case VClass::Integer:
        return integersOf(op, l, r);
    case VClass::Int64:
        // A 64-bit operand keeps the work (and the result) on 64 bits even
        // when both values would fit 32: 5 + 1 stays an Int64, 1 shl 33 is 2^33.
        return integerOp(op, asInt64(l), asInt64(r), false);
    case VClass::Float:
        return floatOp(op, l.toDouble(), r.toDouble());
    case VClass::Currency:
        return currencyOp(op, l, r);
    case VClass::String:
        return stringOp(op, l, r);
    case VClass::Boolean:
        // Also reached for a Boolean with a String, which toBool reads. Non-logical operators take
        // True as -1 and False as 0, so True + True is -2.
        if (op == opAnd)
            return Variant(l.toBool() && r.toBool());
        if (op == opOr)
            return Variant(l.toBool() || r.toBool());
        if (op == opXor)
            return Variant(l.toBool() != r.toBool());
        return integerOp(op, l.toBool() ? -1 : 0, r.toBool() ? -1 : 0, true);
    case VClass::Date: {
        // Both sides become dates: a text reads as a number or as a date text.
        const double a = l.toDate();
        const double b = r.toDate();
        // A sum is always a date value.
        if (op == opPlus)
            return Variant::fromDate(checkedFloat(a + b));
        if (op == opMinus) {
            // The days between two dates; a date less a number of days is a date.
            const double d = checkedFloat(a - b);
            return namesDate(l) && namesDate(r) ? Variant(d) : Variant::fromDate(d);
        }
        // Multiplication, division and the integer operators use the day numbers as plain values
        // and give no date.
        return floatOp(op, a, b);
    }
    }
    throw EVariantError(QStringLiteral("Invalid variant operation"));
}

int sign(double d)
{
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}

} // namespace

int VariantCompare(const Variant& l, const Variant& r)
{
    const VClass lc = classOf(l);
    const VClass rc = classOf(r);
    // Null sorts before everything else; two Nulls are equal.
    if (lc == VClass::Null || rc == VClass::Null)
        return lc == rc ? 0 : lc == VClass::Null ? -1 : 1;
    // Objects compare by identity only: the same object gives 0, any other pair gives 1, so
    // less-than never holds for objects.
    if (lc == VClass::Other || rc == VClass::Other) {
        if (l.isObject() && r.isObject())
            return l.toObject() == r.toObject() ? 0 : 1;
        if (l.isObject() || r.isObject())
            return 1;
        throw EVariantError(QStringLiteral("Invalid variant operation"));
    }
    if (lc == VClass::Empty && rc == VClass::Empty)
        return 0;
    // Texts compare case-sensitively, with the sign reduced to -1, 0 or 1; an Empty side compares
    // as its text.
    if (lc == VClass::String && (rc == VClass::String || rc == VClass::Empty))
        return sign(l.toString().compare(r.toString(), Qt::CaseSensitive));
    if (rc == VClass::String && lc == VClass::Empty)
        return sign(l.toString().compare(r.toString(), Qt::CaseSensitive));
    if (lc == VClass::Boolean || rc == VClass::Boolean) {
        if (lc != VClass::Boolean && rc != VClass::Boolean)
            return 0;
        // A Boolean against a String compares as two booleans; against a number or a date it falls
        // through to the numeric comparison below.
        if (methodOf(lc, rc) == VClass::Boolean)
            return int(l.toBool()) - int(r.toBool());
    }
    if (lc == VClass::Boolean && rc == VClass::Boolean)
        return int(l.toBool()) - int(r.toBool());
    // Integer kinds, Booleans and Empty compare as int64, which keeps large Int64 values exact:
    // 2^53 + 1 and 2^53 would be equal as doubles.
    const bool exactInts = (lc == VClass::Integer || lc == VClass::Int64 || lc == VClass::Boolean || lc == VClass::Empty)
        && (rc == VClass::Integer || rc == VClass::Int64 || rc == VClass::Boolean || rc == VClass::Empty);
    if (exactInts) {
        const int64_t a = l.toInt64();
        const int64_t b = r.toInt64();
        return a < b ? -1 : a > b ? 1 : 0;
    }
    // A date compared with a text compares with the date the text names.
    const bool dates = lc == VClass::Date || rc == VClass::Date;
    // With a Date on either side both sides go through toDate, so a text is read as a date;
    // otherwise, as with Currency against Float, both compare as doubles.
    const double a = dates ? l.toDate() : l.toDouble();
    const double b = dates ? r.toDate() : r.toDouble();
    return a < b ? -1 : a > b ? 1 : 0;
}

bool VariantEquals(const Variant& l, const Variant& r)
{
    return VariantCompare(l, r) == 0;
}

Variant VariantOperation(TfsOperatorCode op, const Variant& left, const Variant& right)
{
    // The common case of loops and counters, without classifying the pair.
    if (left.type() == varInteger && right.type() == varInteger) {
        // Compares and computes narrow directly, skipping classOf and methodOf.
        const int64_t a = left.rawInteger();
        const int64_t b = right.rawInteger();
        if (isComparison(op))
            return Variant(compareResult(op, a < b ? -1 : a > b ? 1 : 0));
        return integerOp(op, a, b, true);
    }
    if (isComparison(op))
        return Variant(compareResult(op, VariantCompare(left, right)));
    return arithmetic(op, left, right);
}

Variant VariantStrCat(const Variant& left, const Variant& right)
{
    // A non-text left side makes this an ordinary +, numeric when the right side is a number; a
    // text left side always joins, turning the right side into text.
    if (!left.isString())
        return VariantOperation(opPlus, left, right);
    return joinTexts(left, right);
}

void CheckScriptTextLength(qint64 length)
{
    // Called before a joined text is built, so an oversize result raises EScriptLimit instead of
    // being allocated.
    if (length > kMaxScriptTextLength)
        throw EScriptLimit(QStringLiteral("Out of memory: a text of %1 characters is longer than the %2 a script may build")
                               .arg(length)
                               .arg(kMaxScriptTextLength));
}

Variant VariantNot(const Variant& value)
{
    switch (classOf(value)) {
    // Null stays Null; Integer and Empty invert bitwise on 32 bits, so not 5 is -6.
    case VClass::Null: return value;
    case VClass::Boolean: return Variant(!value.toBool());
    case VClass::Int64: return Variant(~value.toInt64());
    case VClass::Integer: case VClass::Empty: return Variant(~value.toInt());
    case VClass::String: {
        // A text of a number negates bitwise as the number ('5' gives -6); any
        // other text negates logically when it is True or False.
        if (TextToFloat(value.toString()) || TextToInt64(value.toString()))
            return fromInt64(~asInt64(value));
        return Variant(!value.toBool());
    }
    case VClass::Other: throw EVariantError(QStringLiteral("Invalid variant operation"));
    // Float, Currency and Date round half to even first: not 2.5 is not 2, which is -3.
    default: return fromInt64(~asInt64(value));
    }
}

Variant VariantNegate(const Variant& value)
{
    switch (classOf(value)) {
    case VClass::Null: case VClass::Empty: return value;
    // The value is widened before negating, so negating -2147483648 gives the Int64 2147483648
    // instead of overflowing an int.
    case VClass::Integer: case VClass::Boolean: return fromInt64(-int64_t(value.toInt()));
    case VClass::Int64: {
        const int64_t v = value.toInt64();
        // INT64_MIN has no positive counterpart, so its negation becomes a double.
        return v == INT64_MIN ? Variant(-double(v)) : Variant(-v);
    }
    case VClass::Currency: return Variant(Currency{-value.toCurrency().scaled});
    // A negated date stays a date value.
    case VClass::Date: return Variant::fromDate(-value.toDouble());
    case VClass::Other: throw EVariantError(QStringLiteral("Invalid variant operation"));
    default: return Variant(-value.toDouble());
    }
}

bool VariantIsTrue(const Variant& value)
{
    // Never throws: Null, Empty, arrays and objects are false, and so is any value whose Boolean
    // conversion raises an Exception.
    if (value.type() == varBoolean)
        return value.toBool();
    if (value.isNull() || value.isEmpty() || value.isArray() || value.isObject())
        return false;
    try {
        return value.toBool();
    } catch (const Exception&) {
        return false;
    }
}

bool VariantEqualsTrue(const Variant& value)
{
    // Unlike VariantIsTrue, this follows VariantCompare's rules; a Null or an object never equals
    // True.
    return VariantEquals(value, Variant(true));
}

bool VariantInSet(const Variant& value, const Variant& set)
{
    // A value that is not a one-dimensional array acts as a one-element set, tested by equality.
    if (!set.isArray() || set.dimCount() != 1)
        return VariantEquals(value, set);
    const int low = set.lowBound(1);
    const int high = set.highBound(1);
    for (int i = low; i <= high; ++i) {
        const Variant element = set.element({i});
        // A Null between two elements marks an inclusive range. In [1, Null, 5, 9], the element at
        // low reads as 1..5, the loop skips to 9 and tests it alone, so 3 and 9 are in the set and
        // 7 is not.
        if (i + 2 <= high && set.element({i + 1}).isNull()) {
            const Variant upper = set.element({i + 2});
            if (VariantCompare(element, value) <= 0 && VariantCompare(value, upper) <= 0)
                return true;
            i += 2;
            continue;
        }
        if (VariantEquals(value, element))
            return true;
    }
    return false;
}
