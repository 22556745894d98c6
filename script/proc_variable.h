// A procedure or function declared by a script: its own program holds its
// parameters, locals and statements; reading it runs it.
#pragma once

#include "script/custom_variable.h"

#include <memory>

class TfsIntFunction;
class TfsScript;
class TfsParamItem;

class TfsProcVariable : public TfsCustomVariable {
public:
    TfsProcVariable(const QString& name, TfsVarType typ, const QString& typeName, TfsScript* parent, bool isFunc);
    ~TfsProcVariable() override;

    // Each script call nests a few native frames per statement and expression
    // level; endless recursion in a script raises an error at this depth, long
    // before the native stack runs out.
    static constexpr int kMaxCallDepth = 1000;

    TfsScript* Program() const { return program_.get(); }
    bool IsFunc;
    bool Executing = false;

    // The machine-integer form of the function (see TfsIntFunction): made on
    // the first call, dropped for good once a run of it has given up.
    enum class IntFormState { Unknown, Building, Ready, None };
    IntFormState IntState = IntFormState::Unknown;
    std::unique_ptr<TfsIntFunction> IntForm;

    TfsParamItem* AddParam(std::unique_ptr<TfsParamItem> param);
    // Around a recursive call: the values of every variable and parameter of
    // the program go on a stack kept by the procedure, and come back from it.
    void SaveLocals();
    void RestoreLocals();

    Variant ReadValue() override { return Invoke(false); }
    void WriteValue(const Variant&) override {}
    // Runs the procedure; a function's result is moved out of Result when
    // `takeResult` (the caller restores Result right after), else copied.
    Variant Invoke(bool takeResult);

private:
    std::unique_ptr<TfsScript> program_;
    // The program's variables, listed on the first recursive call.
    std::vector<TfsCustomVariable*> locals_;
    bool localsListed_ = false;
    std::vector<Variant> saved_;
};

// How a parameter (owned by its procedure) is found by name in the
// procedure's program; lookups take RefItem, the parameter itself.
class TfsParamReference : public TfsCustomVariable {
public:
    explicit TfsParamReference(TfsParamItem* param);
    Variant ReadValue() override;
    void WriteValue(const Variant& value) override;
};
