// A procedure or function declared by a script: its own program holds its
// parameters, locals and statements; reading it runs it.
#pragma once

#include "script/custom_variable.h"

#include <memory>

class TfsScript;
class TfsParamItem;

class TfsProcVariable : public TfsCustomVariable {
public:
    TfsProcVariable(const QString& name, TfsVarType typ, const QString& typeName, TfsScript* parent, bool isFunc);
    ~TfsProcVariable() override;

    TfsScript* Program() const { return program_.get(); }
    bool IsFunc;
    bool Executing = false;

    TfsParamItem* AddParam(std::unique_ptr<TfsParamItem> param);
    // Values of every variable and parameter of the program, for a recursive call.
    std::vector<Variant> SaveLocals() const;
    void RestoreLocals(const std::vector<Variant>& saved);

    Variant ReadValue() override;
    void WriteValue(const Variant&) override {}

private:
    std::unique_ptr<TfsScript> program_;
};

// How a parameter (owned by its procedure) is found by name in the
// procedure's program; lookups take RefItem, the parameter itself.
class TfsParamReference : public TfsCustomVariable {
public:
    explicit TfsParamReference(TfsParamItem* param);
    Variant ReadValue() override;
    void WriteValue(const Variant& value) override;
};
