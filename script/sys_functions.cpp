/*
 * Loads the core library into a script. The constructor defines the type names the compiler
 * resolves, the built-in constants, the two exception variables and the designator element
 * helpers, then has each of the six function groups register its functions on the same TfsScript.
 */
#include "script/sys_functions.h"

#include "script/designator.h"
#include "script/script.h"
#include "script/sys_function_groups.h"

namespace {

struct TypeName {
    const char16_t* name;
    TfsVarType kind;
};

// Several names share one kind: all the integer names map to fvtInt, and the real, currency, date
// and time names all map to fvtFloat.
const TypeName kTypes[] = {
    {u"Byte", fvtInt}, {u"Word", fvtInt}, {u"Integer", fvtInt}, {u"Longint", fvtInt}, {u"Cardinal", fvtInt},
    {u"TColor", fvtInt}, {u"TAlphaColor", fvtInt}, {u"Boolean", fvtBool}, {u"Real", fvtFloat},
    {u"Single", fvtFloat}, {u"Double", fvtFloat}, {u"Extended", fvtFloat}, {u"Currency", fvtFloat},
    {u"TDate", fvtFloat}, {u"TTime", fvtFloat}, {u"TDateTime", fvtFloat}, {u"Char", fvtChar},
    {u"String", fvtString}, {u"Variant", fvtVariant}, {u"Pointer", fvtVariant}, {u"Array", fvtArray},
    {u"Constructor", fvtConstructor},
    // StrToInt64 answers this kind; without the name its result would be taken for an object.
    {u"Int64", fvtInt64},
};

struct TypeCode {
    const char16_t* name;
    int value;
};

const TypeCode kTypeCodes[] = {
    {u"varEmpty", 0}, {u"varNull", 1}, {u"varSmallint", 2}, {u"varInteger", 3}, {u"varSingle", 4},
    {u"varDouble", 5}, {u"varCurrency", 6}, {u"varDate", 7}, {u"varOleStr", 8}, {u"varDispatch", 9},
    {u"varError", 10}, {u"varBoolean", 11}, {u"varVariant", 12}, {u"varUnknown", 13}, {u"varShortInt", 16},
    {u"varByte", 17}, {u"varWord", 18}, {u"varLongWord", 19}, {u"varInt64", 20}, {u"varStrArg", 72},
    {u"varString", 256}, {u"varAny", 257}, {u"varTypeMask", 4095}, {u"varArray", 8192}, {u"varByRef", 16384},
};

} // namespace

TfsSysFunctions::TfsSysFunctions(TfsScript* script) : TfsRTTIModule(script)
{
    for (const TypeName& t : kTypes)
        script->DefineType(QString::fromUtf16(t.name), t.kind);
    // The constants name their types as "Boolean", "Variant" and "Integer", all of which are in
    // kTypes.
    script->DefineConstant(QStringLiteral("True"), QStringLiteral("Boolean"), Variant(true));
    script->DefineConstant(QStringLiteral("False"), QStringLiteral("Boolean"), Variant(false));
    // A nil object reference reads as Null, so comparing with nil is comparing with Null.
    script->DefineConstant(QStringLiteral("nil"), QStringLiteral("Variant"), Variant::null());
    script->DefineConstant(QStringLiteral("Null"), QStringLiteral("Variant"), Variant::null());
    // Each Variant type code becomes an Integer constant with the same name and value.
    for (const TypeCode& c : kTypeCodes)
        script->DefineConstant(QString::fromUtf16(c.name), QStringLiteral("Integer"), Variant(c.value));
    // Both start empty; an except block in TfsTryStmt writes the caught error's class name and
    // message into them before its handler runs.
    script->DefineVariable(QStringLiteral("ExceptionClassName"), QStringLiteral("String"), Variant(QString()));
    script->DefineVariable(QStringLiteral("ExceptionMessage"), QStringLiteral("String"), Variant(QString()));
    script->AddSymbol(QStringLiteral("__StringHelper"), std::make_unique<TfsStringHelper>());
    script->AddSymbol(QStringLiteral("__ArrayHelper"),
                      std::make_unique<TfsArrayHelper>(QStringLiteral("__ArrayHelper"), 3, fvtVariant,
                                                       QStringLiteral("Variant")));
    DefineConversionFunctions(*script);
    DefineFormatFunctions(*script);
    DefineDateFunctions(*script);
    DefineStringFunctions(*script);
    DefineMathFunctions(*script);
    DefineOtherFunctions(*script);
}
