// Script variables: the named, typed values of the symbol table (variables,
// constants, type names, parameters) and their read and write rules.
#pragma once

#include "core/variant.h"
#include "script/item_list.h"

#include <QString>

#include <functional>

enum TfsVarType {
    fvtInt,
    fvtBool,
    fvtFloat,
    fvtChar,
    fvtString,
    fvtClass,
    fvtArray,
    fvtVariant,
    fvtEnum,
    fvtConstructor,
    fvtInt64,
};

// Asked on every read of a variable that has it; a Null answer keeps the stored value.
using TfsGetVariableValueEvent = std::function<Variant(const QString& varName, TfsVarType varTyp, Variant& oldValue)>;

class TfsCustomVariable : public TfsItemList {
public:
    TfsCustomVariable(const QString& name, TfsVarType typ, const QString& typeName);

    const QString& Name() const { return name_; }
    const QString& UpperName() const { return upperName_; }
    TfsVarType Typ = fvtVariant;
    QString TypeName;
    bool IsReadOnly = false;
    bool IsMacro = false;
    bool NeedResult = true;
    TfsCustomVariable* RefItem = nullptr; // not owned
    QString SourcePos;
    QString SourceUnit;
    const void* AddedBy = nullptr;
    TfsGetVariableValueEvent OnGetVarValue;

    // The parameters, in order.
    int ParamCount() const { return Count(); }
    class TfsParamItem* Params(int index) const;

    virtual void WriteValue(const Variant& value);
    virtual Variant ReadValue();
    // As WriteValue, for a value the caller no longer needs: kinds that store
    // it unconverted take it over instead of copying it.
    virtual void TakeValue(Variant&& value) { WriteValue(value); }
    // The stored value itself when reading runs nothing and converts nothing
    // (a plain variable, parameter or constant), else nullptr: operators and
    // assignments then use it in place instead of copying it first.
    const Variant* StoredIfPlain() const { return plainRead_ && !OnGetVarValue ? &value_ : nullptr; }
    Variant Value() { return ReadValue(); }
    void SetValue(const Variant& value) { WriteValue(value); }
    // The stored value, without handlers or conversions.
    const Variant& StoredValue() const { return value_; }
    void SetStoredValue(const Variant& value) { value_ = value; }
    // For changing an element of a stored array in place.
    Variant& StoredValueRef() { return value_; }

protected:
    Variant value_;
    // ReadValue gives value_ unless OnGetVarValue answers (see StoredIfPlain).
    bool plainRead_ = false;

private:
    QString name_;
    QString upperName_;
};

// A variable: writes convert to its declared kind, reads ask its handler.
class TfsVariable : public TfsCustomVariable {
public:
    TfsVariable(const QString& name, TfsVarType typ, const QString& typeName);
    void WriteValue(const Variant& value) override;
    void TakeValue(Variant&& value) override;
    Variant ReadValue() override;
};

// A variable of text kind that keeps its value as a byte string.
class TfsStringVariable : public TfsVariable {
public:
    using TfsVariable::TfsVariable;
    void WriteValue(const Variant& value) override;
    void TakeValue(Variant&& value) override { WriteValue(value); }
};

// A registered type name and the kind it stands for.
class TfsTypeVariable : public TfsCustomVariable {
public:
    using TfsCustomVariable::TfsCustomVariable;
};

// One parameter of a method or procedure.
class TfsParamItem : public TfsCustomVariable {
public:
    TfsParamItem(const QString& name, TfsVarType typ, const QString& typeName, bool isOptional, bool isVarParam);

    Variant DefValue;
    bool IsOptional = false;
    bool IsVarParam = false;

    void TakeValue(Variant&& value) override
    {
        if (!IsReadOnly)
            value_ = std::move(value);
    }
};
