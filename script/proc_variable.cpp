#include "script/proc_variable.h"

#include "script/script.h"
#include "script/statement.h"

TfsProcVariable::TfsProcVariable(const QString& name, TfsVarType typ, const QString& typeName, TfsScript* parent,
                                 bool isFunc)
    : TfsCustomVariable(name, typ, typeName), IsFunc(isFunc), program_(std::make_unique<TfsScript>(parent))
{
    IsReadOnly = true;
    // The program shares the language and the run-line handler through its parent chain.
    program_->SyntaxType = parent ? parent->SyntaxType : QString();
}

TfsProcVariable::~TfsProcVariable()
{
    program_.reset();
}

TfsParamItem* TfsProcVariable::AddParam(std::unique_ptr<TfsParamItem> param)
{
    TfsParamItem* raw = param.get();
    Add(std::move(param));
    program_->AddSymbol(raw->Name(), std::make_unique<TfsParamReference>(raw));
    return raw;
}

std::vector<Variant> TfsProcVariable::SaveLocals() const
{
    std::vector<Variant> saved;
    for (int i = 0; i < ParamCount(); ++i)
        saved.push_back(Params(i)->StoredValue());
    for (int i = 0; i < program_->SymbolCount(); ++i)
        if (auto* v = dynamic_cast<TfsVariable*>(program_->SymbolAt(i)))
            saved.push_back(v->StoredValue());
    return saved;
}

void TfsProcVariable::RestoreLocals(const std::vector<Variant>& saved)
{
    size_t k = 0;
    for (int i = 0; i < ParamCount() && k < saved.size(); ++i)
        Params(i)->SetStoredValue(saved[k++]);
    for (int i = 0; i < program_->SymbolCount() && k < saved.size(); ++i)
        if (auto* v = dynamic_cast<TfsVariable*>(program_->SymbolAt(i)))
            v->SetStoredValue(saved[k++]);
}

Variant TfsProcVariable::ReadValue()
{
    const bool wasExecuting = Executing;
    Executing = true;
    if (IsFunc && RefItem)
        RefItem->SetStoredValue(Variant());

    TfsScript* main = program_->Parent();
    while (main && !main->MainProg)
        main = main->Parent();
    TfsScript* savedRunning = main ? main->ProgRunning : nullptr;
    if (main)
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
            if (main)
                main->ProgRunning = savedRunning;
            self->Executing = wasExecuting;
        }
    } restore{this, main, savedRunning, wasExecuting};

    program_->ExitFlag = false;
    program_->Terminated = false;
    program_->IsRunning = true;
    program_->MainStatement().RunList();
    return IsFunc && RefItem ? RefItem->StoredValue() : Variant::null();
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
