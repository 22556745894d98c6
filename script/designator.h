// Designators: a name and the chain of members, indices and calls written
// after it, resolved to symbols at compile time and walked on each access.
#pragma once

#include "script/class_members.h"

#include <functional>
#include <memory>
#include <vector>

class TfsDesignator;
class TfsExpression;
class TfsProcVariable;
class TfsScript;

// One link of a chain: its symbol and the argument expressions written after it.
struct TfsDesignatorItem {
    TfsCustomVariable* Ref = nullptr;
    std::vector<std::unique_ptr<TfsExpression>> Args;
    QString SourcePos;
    bool Flag = false; // the arguments index a property
    TfsCustomVariable* Previous = nullptr;
    // What Ref is, found once when the designator is finished rather than on every access.
    TfsDesignator* Inner = nullptr;
    TfsProcVariable* Proc = nullptr;
    TfsCustomHelper* Helper = nullptr;
    bool IndexHelper = false; // Ref is an array's helper, which takes indices
};

class TfsDesignator : public TfsCustomVariable {
public:
    // CallKind: a script procedure or function called on its own with at most
    // kMaxDirectArgs arguments, none by reference.
    enum Kind { General, VariableKind, StringKind, ArrayKind, CallKind };
    static constexpr size_t kMaxDirectArgs = 4;

    explicit TfsDesignator(TfsScript* program);
    ~TfsDesignator() override;

    TfsScript* Program;
    std::vector<std::unique_ptr<TfsDesignatorItem>> Items;
    Kind DesignatorKind = General;

    // Chooses the kind and the type from the last item.
    void Finish();
    // The variable of a plain variable designator, else nullptr.
    TfsCustomVariable* PlainVariable() const;

    Variant ReadValue() override;
    void WriteValue(const Variant& value) override;

private:
    // ArrayKind: reading the indices runs nothing (constants, plain variables, arithmetic).
    bool indicesPure_ = true;
    Variant walk(const Variant* written);
    Variant callProcedure();
    // The call run in the function's machine-integer form; false when that
    // does not apply or gave up, and nothing has been run or changed.
    bool callIntForm(int32_t& result);
};

// A name written inside `with` on a Variant: the object, and so the member
// the name stands for, is known only when the script runs. The chain is
// resolved against the object the with statement holds on first use.
class TfsDeferredDesignator : public TfsDesignator {
public:
    using Resolver = std::function<std::unique_ptr<TfsDesignator>()>;
    TfsDeferredDesignator(TfsScript* program, Resolver resolve);

    Variant ReadValue() override;
    void WriteValue(const Variant& value) override;

private:
    TfsDesignator& resolved();
    Resolver resolve_;
    std::unique_ptr<TfsDesignator> resolved_;
};

// Element access of an array variable (and of Variants holding arrays).
class TfsArrayHelper : public TfsCustomHelper {
public:
    TfsArrayHelper(const QString& name, int dimensions, TfsVarType elementType, const QString& elementTypeName);

    int Dimensions;
    Variant ReadValue() override;
    void WriteValue(const Variant& value) override;
    std::vector<int> Indices() const;
};

// A character of a string value (1-based).
class TfsStringHelper : public TfsCustomHelper {
public:
    TfsStringHelper();
    Variant ReadValue() override;
    void WriteValue(const Variant& value) override;
};

// The one-character text at a 1-based index; raises for an index outside the text.
QString CharAt(const QString& text, int index);
// The text with the character at a 1-based index replaced by the first of `with`.
QString WithCharAt(const QString& text, int index, const QString& with);
