// The operators of script expressions on Variant values: arithmetic by the
// class pair of the operands, comparisons, Null and Empty rules, sets.
#pragma once

#include "core/variant.h"

// Operator codes of expression nodes; the order is the engine's own numbering.
enum TfsOperatorCode {
    opNone, opGreat, opLess, opLessEq, opGreatEq, opNonEq, opEq, opPlus, opMinus, opOr, opXor,
    opMul, opDivFloat, opDivInt, opMod, opAnd, opShl, opShr, opLeftBracket, opRightBracket,
    opNot, opUnMinus, opIn, opIs,
};

// Binary arithmetic, logic and comparison (every code from opGreat to opShr).
Variant VariantOperation(TfsOperatorCode op, const Variant& left, const Variant& right);
// -1, 0 or 1; Null is below everything, Empty compares as the other side's zero.
int VariantCompare(const Variant& left, const Variant& right);
bool VariantEquals(const Variant& left, const Variant& right);
// The `&` of DaderOzovoz: a text on the left (byte or wide) joins the text
// of the right value to it; any other left value adds as `+` does.
Variant VariantStrCat(const Variant& left, const Variant& right);
// The longest text a script may build, in characters (128 MiB of UTF-16): a
// text doubled in a loop then stops with a script error at once instead of
// taking the machine's memory first.
constexpr qsizetype kMaxScriptTextLength = qsizetype(64) * 1024 * 1024;
// The most elements a script's array may have: an element is a Variant of
// about a hundred bytes, so 2 Mi elements take 200 MiB, and a mistyped bound
// is an error at once rather than gigabytes allocated, copied and swapped.
constexpr qint64 kMaxScriptArrayElements = qint64(2) * 1024 * 1024;
// Raises EScriptLimit when a text of `length` characters is longer than that.
void CheckScriptTextLength(qint64 length);
Variant VariantNot(const Variant& value);
Variant VariantNegate(const Variant& value);
// VariantOperation (or VariantNegate for opUnMinus, pass-through for
// brackets) on two Integers, when its result is an Integer too: false where
// the operator would give another kind (a sum beyond 32 bits goes to Float)
// or raise (division by zero), and for codes that do not give an Integer.
inline bool IntegerStep(TfsOperatorCode op, int32_t a, int32_t b, int32_t& out)
{
    switch (op) {
    case opNone: case opLeftBracket: case opRightBracket: out = a; return true;
    case opPlus: return !__builtin_add_overflow(a, b, &out);
    case opMinus: return !__builtin_sub_overflow(a, b, &out);
    case opMul: return !__builtin_mul_overflow(a, b, &out);
    case opDivInt:
        if (b == 0 || (b == -1 && a == INT32_MIN))
            return false;
        out = a / b;
        return true;
    case opMod:
        if (b == 0)
            return false;
        out = b == -1 ? 0 : a % b;
        return true;
    case opAnd: out = a & b; return true;
    case opOr: out = a | b; return true;
    case opXor: out = a ^ b; return true;
    case opShl: out = int32_t(uint32_t(a) << (b & 31)); return true;
    case opShr: out = int32_t(uint32_t(a) >> (b & 31)); return true;
    case opUnMinus:
        if (a == INT32_MIN)
            return false;
        out = -a;
        return true;
    default: return false;
    }
}
// True only for a value that converts to the Boolean True.
bool VariantIsTrue(const Variant& value);
// Whether the value equals True as the "=" operator compares them: an
// integer then equals True only when it is -1, a text only when it reads as
// True; a text that reads as no Boolean raises the conversion error.
bool VariantEqualsTrue(const Variant& value);
// Membership in the array a set expression yields: a Null between two
// elements makes them the bounds of a range.
bool VariantInSet(const Variant& value, const Variant& set);
