/*
 * Runs the procedures and functions that scripts declare. Each one owns a child TfsScript whose
 * symbols hold its parameters (through TfsParamReference entries), its locals and, for a function,
 * the Result variable that RefItem points to. Invoke climbs to the outermost script, charges the
 * run budget and counts call depth there, and points that script's ProgRunning at this program for
 * the call. Scope guards undo every flag the call changed, also when a statement throws.
 * SaveLocals and RestoreLocals are paired around recursive calls so that an inner call cannot
 * overwrite the values of the outer frame.
 */
#include "script/proc_variable.h"

#include "core/exception.h"
#include "script/int_function.h"
#include "script/run_budget.h"
#include "script/script.h"
#include "script/statement.h"

TfsProcVariable::TfsProcVariable(const QString& name, TfsVarType typ, const QString& typeName, TfsScript* parent,
                                 bool isFunc)
    : TfsCustomVariable(name, typ, typeName), IsFunc(isFunc), program_(std::make_unique<TfsScript>(parent))
{
    // Read-only, so the builder refuses the procedure as an assignment target with
    // LeftCantAssigned; reading it is what runs it.
    IsReadOnly = true;
    // The program shares the language and the run-line handler through its parent chain.
    program_->SyntaxType = parent ? parent->SyntaxType : QString();
}

TfsProcVariable::~TfsProcVariable()
{
    // The program, which holds the symbols that locals_ points into, is freed here in the body,
    // before the remaining members.
    program_.reset();
}

TfsParamItem* TfsProcVariable::AddParam(std::unique_ptr<TfsParamItem> param)
{
    // The procedure owns the parameter. Its program gets only a reference symbol under the same
    // name, so the body finds the parameter by name while the value stays in the parameter itself.
    TfsParamItem* raw = param.get();
    Add(std::move(param));
    program_->AddSymbol(raw->Name(), std::make_unique<TfsParamReference>(raw));
    return raw;
}

void TfsProcVariable::SaveLocals()
{
    // The list is built once, on the first save: parameters first, then every program symbol that
    // is a TfsVariable, so parameter references and helpers are not saved twice or at all.
    if (!localsListed_) {
        for (int i = 0; i < ParamCount(); ++i)
            locals_.push_back(Params(i));
        for (int i = 0; i < program_->SymbolCount(); ++i)
            if (auto* v = dynamic_cast<TfsVariable*>(program_->SymbolAt(i)))
                locals_.push_back(v);
        localsListed_ = true;
    }
    // Each save pushes one value per listed variable, so saved_ grows by locals_.size() for every
    // nested recursive level.
    for (TfsCustomVariable* v : locals_)
        saved_.push_back(v->StoredValue());
}

void TfsProcVariable::RestoreLocals()
{
    // Walks the list backwards while popping from the end, which undoes exactly the last
    // SaveLocals: with locals a, b saved as [..., a, b], b takes the last value and a the one
    // before it.
    for (size_t i = locals_.size(); i-- > 0 && !saved_.empty();) {
        locals_[i]->StoredValueRef() = std::move(saved_.back());
        saved_.pop_back();
    }
}

Variant TfsProcVariable::Invoke(bool takeResult)
{
    // The outermost script counts the depth and knows the running program,
    // also while an expression runs under it (with its main-program flag off):
    // IIF reads its texts in the program that calls it.
    TfsScript* outermost = program_.get();
    for (TfsScript* s = outermost->Parent(); s; s = s->Parent())
        outermost = s;
    // The check comes before the depth guard increments: the 1000th nested call still runs (depth
    // 999 becomes 1000), and the 1001st throws.
    if (outermost->CallDepth >= kMaxCallDepth)
        throw Exception(QStringLiteral("Stack overflow: more than %1 nested procedure calls").arg(kMaxCallDepth));
    // A call is a round of the budget: recursion spins without a loop.
    TfsRunBudget* budget = outermost->Budget;
    if (budget)
        budget->Charge();
    const TfsRunBudget::Running running(budget);
    // Depth and Restore are scope guards. Their destructors undo the changes whether the body
    // returns or an exception leaves RunStatements.
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(outermost->CallDepth);

    // Executing is saved rather than reset to false, so a recursive call leaves it true for the
    // outer frame.
    const bool wasExecuting = Executing;
    Executing = true;
    // Each call starts with an empty Result, so a path that never assigns it does not return the
    // previous call's value.
    if (IsFunc && RefItem)
        RefItem->StoredValueRef() = Variant();

    TfsScript* const main = outermost;
    TfsScript* savedRunning = main->ProgRunning;
    // While the body runs, the outermost script's ProgRunning names this program. Restore puts
    // back the caller's program when the call ends.
    main->ProgRunning = program_.get();

    struct Restore {
        TfsProcVariable* self;
        TfsScript* main;
        TfsScript* savedRunning;
        bool wasExecuting;
        ~Restore()
        {
            TfsScript* p = self->program_.get();
            p->ExitFlag = false;
            p->Terminated = false;
            p->IsRunning = false;
            main->ProgRunning = savedRunning;
            self->Executing = wasExecuting;
        }
    } restore{this, main, savedRunning, wasExecuting};

    program_->ExitFlag = false;
    program_->Terminated = false;
    program_->IsRunning = true;
    RunStatements(program_->MainStatement());
    // Procedures, and functions without a Result variable, yield Null.
    if (!IsFunc || !RefItem)
        return Variant::null();
    // Moving leaves Result emptied. The header requires the caller to restore it right away.
    if (takeResult)
        return std::move(RefItem->StoredValueRef());
    return RefItem->StoredValue();
}

TfsParamReference::TfsParamReference(TfsParamItem* param) : TfsCustomVariable(param->Name(), param->Typ, param->TypeName)
{
    RefItem = param;
}

Variant TfsParamReference::ReadValue()
{
    return RefItem->ReadValue();
}

void TfsParamReference::WriteValue(const Variant& value)
{
    RefItem->WriteValue(value);
}
