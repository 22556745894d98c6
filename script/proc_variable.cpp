#include "script/proc_variable.h"

#include "core/exception.h"
#include "script/script.h"
#include "script/statement.h"

namespace {

// Each script call nests a few native frames per statement and expression
// level; endless recursion in a script raises this error long before the
// native stack runs out.
constexpr int kMaxCallDepth = 1000;

} // namespace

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

void TfsProcVariable::SaveLocals()
{
    if (!localsListed_) {
        for (int i = 0; i < ParamCount(); ++i)
            locals_.push_back(Params(i));
        for (int i = 0; i < program_->SymbolCount(); ++i)
            if (auto* v = dynamic_cast<TfsVariable*>(program_->SymbolAt(i)))
                locals_.push_back(v);
        localsListed_ = true;
    }
    for (TfsCustomVariable* v : locals_)
        saved_.push_back(v->StoredValue());
}

void TfsProcVariable::RestoreLocals()
{
    for (size_t i = locals_.size(); i-- > 0 && !saved_.empty();) {
        locals_[i]->StoredValueRef() = std::move(saved_.back());
        saved_.pop_back();
    }
}

Variant TfsProcVariable::ReadValue()
{
    TfsScript* outermost = program_.get();
    while (outermost->Parent())
        outermost = outermost->Parent();
    if (outermost->CallDepth >= kMaxCallDepth)
        throw Exception(QStringLiteral("Stack overflow: more than %1 nested procedure calls").arg(kMaxCallDepth));
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(outermost->CallDepth);

    const bool wasExecuting = Executing;
    Executing = true;
    if (IsFunc && RefItem)
        RefItem->StoredValueRef() = Variant();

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
