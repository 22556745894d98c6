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
Variant VariantNot(const Variant& value);
Variant VariantNegate(const Variant& value);
// True only for a value that converts to the Boolean True.
bool VariantIsTrue(const Variant& value);
// Membership in the array a set expression yields: a Null between two
// elements makes them the bounds of a range.
bool VariantInSet(const Variant& value, const Variant& set);
