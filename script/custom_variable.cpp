/*
 * Holds the basic read and write rules for script variables. The base class stores any value
 * unless it is read-only. TfsVariable converts each write to its declared kind, and its TakeValue
 * moves a value that is already of that kind. Text variables store a byte string. Parameters and
 * plain variables mark plainRead_ so that StoredIfPlain can expose value_ directly.
 */
#include "script/custom_variable.h"

// The upper-case name is computed once. Method helpers use it as the name they pass to callbacks.
TfsCustomVariable::TfsCustomVariable(const QString& name, TfsVarType typ, const QString& typeName)
    : Typ(typ), TypeName(typeName), name_(name), upperName_(name.toUpper())
{
}

TfsParamItem* TfsCustomVariable::Params(int index) const
{
    // Every item of a variable is taken to be a TfsParamItem; the cast does not check this.
    return static_cast<TfsParamItem*>(Item(index));
}

void TfsCustomVariable::WriteValue(const Variant& value)
{
    if (!IsReadOnly)
        value_ = value;
}

Variant TfsCustomVariable::ReadValue()
{
    return value_;
}

TfsVariable::TfsVariable(const QString& name, TfsVarType typ, const QString& typeName)
    : TfsCustomVariable(name, typ, typeName)
{
    plainRead_ = true;
}

void TfsVariable::TakeValue(Variant&& value)
{
    if (IsReadOnly)
        return;
    // A value already of the declared kind is stored as it is.
    switch (Typ) {
    // Example: Integer 5 into an fvtInt variable is moved as it is. Double 5.7 falls through to
    // WriteValue, which stores its toInt result. fvtString and mismatched Bool or Float values
    // also go through WriteValue.
    case fvtInt:
        if (value.type() != varInteger)
            break;
        [[fallthrough]];
    case fvtChar: case fvtClass: case fvtArray: case fvtVariant: case fvtEnum: case fvtConstructor: case fvtInt64:
        value_ = std::move(value);
        return;
    case fvtBool:
        if (value.type() == varBoolean) {
            value_ = std::move(value);
            return;
        }
        break;
    case fvtFloat:
        if (value.type() == varDouble) {
            value_ = std::move(value);
            return;
        }
        break;
    default:
        break;
    }
    // Only the paths that did not move value reach this line, so value still holds its contents.
    WriteValue(value);
}

void TfsVariable::WriteValue(const Variant& value)
{
    if (IsReadOnly)
        return;
    switch (Typ) {
    case fvtInt:
        if (value.type() == varInteger)
            value_ = value;
        else
            value_ = Variant(value.toInt());
        break;
    case fvtBool:
        value_ = Variant(value.toBool());
        break;
    case fvtFloat:
        value_ = Variant(value.toDouble());
        break;
    case fvtString:
        value_ = Variant::fromByteString(value.toByteString());
        break;
    default:
        value_ = value;
        break;
    }
}

Variant TfsVariable::ReadValue()
{
    if (OnGetVarValue) {
        const Variant result = OnGetVarValue(Name(), Typ, value_);
        // A Null answer gives the stored value. Any other answer is returned for this read only;
        // it is not stored back into value_.
        if (!result.isNull())
            return result;
    }
    return value_;
}

void TfsStringVariable::WriteValue(const Variant& value)
{
    if (!IsReadOnly)
        value_ = Variant::fromByteString(value.toByteString());
}

TfsParamItem::TfsParamItem(const QString& name, TfsVarType typ, const QString& typeName, bool isOptional, bool isVarParam)
    : TfsCustomVariable(name, typ, typeName), IsOptional(isOptional), IsVarParam(isVarParam)
{
    plainRead_ = true;
}
