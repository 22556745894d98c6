#include "script/custom_variable.h"

TfsCustomVariable::TfsCustomVariable(const QString& name, TfsVarType typ, const QString& typeName)
    : Typ(typ), TypeName(typeName), name_(name), upperName_(name.toUpper())
{
}

TfsParamItem* TfsCustomVariable::Params(int index) const
{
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
}
