#include "script/designator.h"

#include "core/exception.h"
#include "script/expression.h"
#include "script/int_function.h"
#include "script/proc_variable.h"
#include "script/script.h"
#include "script/script_messages.h"


namespace {

QString indexError()
{
    return QStringLiteral("String index out of bounds");
}

// Stores the index values of an access into the helper's parameters; an index
// not given this time is cleared, so that a[i] never takes the second index
// of an earlier m[i, j] through the shared helper.
void setIndices(TfsCustomVariable& helper, const std::vector<std::unique_ptr<TfsExpression>>& args)
{
    for (int i = 0; i < helper.ParamCount(); ++i)
        helper.Params(i)->SetStoredValue(size_t(i) < args.size() ? args[size_t(i)]->ReadValue() : Variant::null());
}

// The one index of a character; a text has no second dimension.
int characterIndex(const std::vector<int>& indices)
{
    if (indices.size() > 1)
        throw Exception(ScriptMessages().TooManyParams);
    if (indices.empty())
        throw Exception(indexError());
    return indices.front();
}

// Only arrays and texts take an index; anything else (Null included) is an
// error rather than a value that silently reads as nothing.
[[noreturn]] void notIndexable()
{
    throw Exception(ScriptMessages().ArrayRequired);
}

} // namespace

QString CharAt(const QString& text, int index)
{
    if (index < 1 || index > text.size())
        throw Exception(indexError());
    return QString(text[index - 1]);
}

QString WithCharAt(const QString& text, int index, const QString& with)
{
    if (index < 1 || index > text.size())
        throw Exception(indexError());
    QString changed = text;
    changed[index - 1] = with.isEmpty() ? QChar(0) : with[0];
    return changed;
}

TfsDesignator::TfsDesignator(TfsScript* program) : TfsCustomVariable(QString(), fvtVariant, QString()), Program(program) {}

TfsDesignator::~TfsDesignator() = default;

void TfsDesignator::Finish()
{
    if (Items.empty())
        return;
    for (auto& item : Items) {
        item->Inner = dynamic_cast<TfsDesignator*>(item->Ref);
        item->Proc = dynamic_cast<TfsProcVariable*>(item->Ref);
        item->Helper = dynamic_cast<TfsCustomHelper*>(item->Ref);
        item->IndexHelper = dynamic_cast<TfsArrayHelper*>(item->Ref) != nullptr;
    }
    TfsCustomVariable* last = Items.back()->Ref;
    Typ = last->Typ;
    TypeName = last->TypeName;
    if (Typ == fvtConstructor) {
        Typ = fvtClass;
        TypeName = Items.size() > 1 ? Items[Items.size() - 2]->Ref->TypeName : QString();
    }
    IsReadOnly = last->IsReadOnly;
    TfsCustomVariable* first = Items.front()->Ref;
    if (Items.size() == 1 && dynamic_cast<TfsVariable*>(first) && Items.front()->Args.empty())
        DesignatorKind = VariableKind;
    else if (Items.size() == 1 && dynamic_cast<TfsParamReference*>(first) == nullptr
             && dynamic_cast<TfsParamItem*>(first) && Items.front()->Args.empty())
        DesignatorKind = VariableKind;
    else if (Items.size() == 2 && dynamic_cast<TfsStringVariable*>(first) && dynamic_cast<TfsStringHelper*>(last)
             && Items.back()->Args.size() == 1)
        DesignatorKind = StringKind;
    else if (Items.size() == 2 && first->Typ == fvtArray && dynamic_cast<TfsVariable*>(first)
             && dynamic_cast<TfsArrayHelper*>(last) && first->RefItem == last) {
        DesignatorKind = ArrayKind;
        for (const auto& arg : Items.back()->Args)
            indicesPure_ = indicesPure_ && arg->Root()->Pure;
    }
    else if (Items.size() == 1 && Items.front()->Proc && Items.front()->Args.size() <= kMaxDirectArgs) {
        bool byValue = true;
        for (int i = 0; i < first->ParamCount(); ++i)
            byValue = byValue && !first->Params(i)->IsVarParam;
        if (byValue)
            DesignatorKind = CallKind;
    }
}

TfsCustomVariable* TfsDesignator::PlainVariable() const
{
    return DesignatorKind == VariableKind ? Items.front()->Ref : nullptr;
}

Variant TfsDesignator::walk(const Variant* written)
{
    Variant value = Variant::null();
    TfsCustomVariable* previous = nullptr;
    const size_t n = Items.size();
    for (size_t i = 0; i < n; ++i) {
        TfsDesignatorItem& item = *Items[i];
        TfsCustomVariable* s = item.Ref;
        const bool last = i + 1 == n;
        if (item.Inner) {
            value = item.Inner->ReadValue();
            previous = s;
            continue;
        }
        TfsProcVariable* proc = item.Proc;
        const size_t argCount = std::min(item.Args.size(), size_t(s->ParamCount()));
        // Every argument is evaluated before any parameter is written: an
        // argument may call the same procedure or method (f(1, f(2, 3))) or
        // read the parameters about to be replaced (f(b, a mod b) inside f).
        // The values wait on the outermost script's stack, which nested
        // calls share without allocating.
        // Found on each call: a compiled expression may be run under another parent later.
        TfsScript* outermost = Program;
        while (outermost->Parent())
            outermost = outermost->Parent();
        std::vector<Variant>& stack = outermost->ArgumentStack;
        const size_t base = stack.size();
        struct Pop {
            std::vector<Variant>& stack;
            size_t base;
            ~Pop() { stack.resize(base); }
        } pop{stack, base};
        for (size_t a = 0; a < argCount; ++a) {
            TfsExpression* arg = item.Args[a].get();
            Variant v = s->IsMacro ? Variant(arg->Source) : arg->ReadValue();
            stack.push_back(std::move(v));
        }
        const bool recursive = proc && proc->Executing;
        if (recursive)
            proc->SaveLocals();
        // The values on the stack are not read again: the parameters take them over.
        for (size_t a = 0; a < argCount; ++a)
            s->Params(int(a))->TakeValue(std::move(stack[base + a]));
        // Indices take as many parameters as were written; the rest must not
        // keep those of the helper's previous access.
        if (item.IndexHelper)
            for (int a = int(argCount); a < s->ParamCount(); ++a)
                s->Params(a)->SetStoredValue(Variant::null());
        if (TfsCustomHelper* helper = item.Helper) {
            helper->ParentRef = previous;
            helper->ParentValue = value;
            helper->Prog = Program;
        }
        try {
            if (last && written) {
                s->WriteValue(*written);
            } else {
                s->NeedResult = last ? NeedResult : true;
                value = s->ReadValue();
            }
        } catch (...) {
            if (recursive)
                proc->RestoreLocals();
            throw;
        }
        // By-reference results are taken from the parameters, which the
        // restore of a recursive call's locals is about to overwrite, and
        // written back only after it: the argument is often a local of the
        // caller itself (Rec(s) inside Rec), and must end up with what the
        // callee wrote, not with the value saved before the call.
        const size_t results = stack.size();
        for (size_t a = 0; a < argCount; ++a) {
            TfsParamItem* p = s->Params(int(a));
            if (p->IsVarParam && !item.Args[a]->IsReadOnly)
                stack.push_back(p->StoredValue());
        }
        if (recursive)
            proc->RestoreLocals();
        for (size_t a = 0, r = results; a < argCount; ++a) {
            if (s->Params(int(a))->IsVarParam && !item.Args[a]->IsReadOnly) {
                // A copy: writing may call procedures that grow the stack.
                const Variant result = stack[r++];
                item.Args[a]->WriteValue(result);
            }
        }
        previous = s;
    }
    return value;
}

bool TfsDesignator::callIntForm(int32_t& result)
{
    TfsDesignatorItem& item = *Items.front();
    TfsProcVariable* proc = item.Proc;
    if (proc->IntState == TfsProcVariable::IntFormState::None || item.Args.size() != size_t(proc->ParamCount()))
        return false;
    TfsIntFunction* form = TfsIntFunction::Of(*proc);
    if (!form)
        return false;
    // Arguments that are Integers now and whose reading runs nothing; the
    // statements would notify a run-line handler, so none may listen.
    int32_t args[TfsIntFunction::kMaxParams];
    for (size_t a = 0; a < item.Args.size(); ++a)
        if (!item.Args[a]->Root()->TryInt(args[a]))
            return false;
    TfsScript* program = proc->Program();
    if (program->RunLineListened())
        return false;
    TfsScript* outermost = program;
    while (outermost->Parent())
        outermost = outermost->Parent();
    // The parameters and Result keep what they held: a function's locals are
    // set anew by every call (and restored after a nested one) before the
    // language can read them.
    if (!form->Run(args, outermost->CallDepth, outermost->Budget, result)) {
        // Given up: the statements run this call, and every later one, so a
        // call that gives up deep down is not tried again at every level.
        proc->IntState = TfsProcVariable::IntFormState::None;
        return false;
    }
    // The flags as the statements leave them.
    proc->NeedResult = NeedResult;
    program->ExitFlag = false;
    program->Terminated = false;
    program->IsRunning = false;
    return true;
}

// What walk does for one procedure call, without the generality of chains,
// helpers and by-reference results; the arguments wait on the native stack.
Variant TfsDesignator::callProcedure()
{
    int32_t value = 0;
    if (callIntForm(value))
        return Variant(value);
    TfsDesignatorItem& item = *Items.front();
    TfsProcVariable* proc = item.Proc;
    const size_t argCount = std::min(item.Args.size(), size_t(proc->ParamCount()));
    alignas(Variant) unsigned char storage[kMaxDirectArgs * sizeof(Variant)];
    struct Values {
        Variant* at[kMaxDirectArgs];
        size_t made = 0;
        ~Values()
        {
            while (made > 0)
                at[--made]->~Variant();
        }
    } values;
    // Every argument is evaluated before any parameter is written (see walk);
    // a plain variable or constant is copied without the chain of reads.
    while (values.made < argCount) {
        void* slot = storage + values.made * sizeof(Variant);
        const TfsExpressionNode* root = item.Args[values.made]->Root();
        if (const Variant* plain = root->Peek())
            values.at[values.made] = new (slot) Variant(*plain);
        else
            values.at[values.made] = new (slot) Variant(item.Args[values.made]->ReadValue());
        ++values.made;
    }
    const bool recursive = proc->Executing;
    if (recursive)
        proc->SaveLocals();
    for (size_t a = 0; a < argCount; ++a)
        proc->Params(int(a))->TakeValue(std::move(*values.at[a]));
    proc->NeedResult = NeedResult;
    if (!recursive)
        return proc->ReadValue();
    Variant result;
    try {
        // RestoreLocals puts the caller's Result back, so the callee's may be taken.
        result = proc->Invoke(true);
    } catch (...) {
        proc->RestoreLocals();
        throw;
    }
    proc->RestoreLocals();
    return result;
}

Variant TfsDesignator::ReadValue()
{
    switch (DesignatorKind) {
    case CallKind:
        return callProcedure();
    case VariableKind:
        return Items.front()->Ref->ReadValue();
    case StringKind: {
        // The text is read before its index, as the chain runs left to right.
        const QString text = Items.front()->Ref->ReadValue().toString();
        return Variant(CharAt(text, Items.back()->Args[0]->ReadValue().toInt()));
    }
    case ArrayKind: {
        auto* helper = static_cast<TfsArrayHelper*>(Items.back()->Ref);
        const auto element = [helper](const Variant& array) {
            if (!array.isArray())
                notIndexable();
            const std::vector<int> indices = helper->Indices();
            return indices.empty() ? Variant::null() : array.element(indices);
        };
        if (!indicesPure_) {
            // An index that calls a function may change the array: the element
            // comes from the array as it was, the variable being read first.
            const Variant array = Items.front()->Ref->StoredValue();
            setIndices(*helper, Items.back()->Args);
            return element(array);
        }
        setIndices(*helper, Items.back()->Args);
        return element(Items.front()->Ref->StoredValue());
    }
    default:
        return walk(nullptr);
    }
}

void TfsDesignator::WriteValue(const Variant& value)
{
    switch (DesignatorKind) {
    case VariableKind:
        Items.front()->Ref->WriteValue(value);
        return;
    case StringKind: {
        TfsCustomVariable* v = Items.front()->Ref;
        const int index = Items.back()->Args[0]->ReadValue().toInt();
        v->WriteValue(Variant(WithCharAt(v->ReadValue().toString(), index, value.toString())));
        return;
    }
    case ArrayKind: {
        auto* helper = static_cast<TfsArrayHelper*>(Items.back()->Ref);
        setIndices(*helper, Items.back()->Args);
        const std::vector<int> indices = helper->Indices();
        Variant& array = Items.front()->Ref->StoredValueRef();
        if (!array.isArray())
            notIndexable();
        if (!indices.empty())
            array.setElement(indices, value);
        return;
    }
    default:
        walk(&value);
    }
}

TfsDeferredDesignator::TfsDeferredDesignator(TfsScript* program, Resolver resolve)
    : TfsDesignator(program), resolve_(std::move(resolve))
{
    TypeName = QStringLiteral("Variant");
}

TfsDesignator& TfsDeferredDesignator::resolved()
{
    if (!resolved_)
        resolved_ = resolve_();
    return *resolved_;
}

Variant TfsDeferredDesignator::ReadValue()
{
    TfsDesignator& d = resolved();
    d.NeedResult = NeedResult;
    return d.ReadValue();
}

void TfsDeferredDesignator::WriteValue(const Variant& value)
{
    resolved().WriteValue(value);
}

TfsArrayHelper::TfsArrayHelper(const QString& name, int dimensions, TfsVarType elementType,
                               const QString& elementTypeName)
    : TfsCustomHelper(name, elementType, elementTypeName), Dimensions(dimensions)
{
    for (int i = 0; i < dimensions; ++i)
        Add(std::make_unique<TfsParamItem>(QStringLiteral("Index%1").arg(i), fvtInt, QStringLiteral("Integer"),
                                           i > 0, false));
}

std::vector<int> TfsArrayHelper::Indices() const
{
    std::vector<int> indices;
    for (int i = 0; i < ParamCount(); ++i) {
        const Variant& v = Params(i)->StoredValue();
        if (v.isNull() || v.isEmpty())
            break;
        indices.push_back(v.toInt());
    }
    // Only one to three dimensions are addressed.
    if (indices.size() > 3)
        indices.clear();
    return indices;
}

// The helper also indexes Variants that held no value when the program was
// compiled, so what they hold now decides, as it would have then: a text
// gives or takes one character, an array one element. A wrong number of
// indices raises; only more than three indices, which the helper does not
// address, read as Null and ignore writes.
Variant TfsArrayHelper::ReadValue()
{
    const std::vector<int> indices = Indices();
    if (ParentValue.isString())
        return Variant(CharAt(ParentValue.toString(), characterIndex(indices)));
    if (!ParentValue.isArray())
        notIndexable();
    if (indices.empty())
        return Variant::null();
    return ParentValue.element(indices);
}

void TfsArrayHelper::WriteValue(const Variant& value)
{
    const std::vector<int> indices = Indices();
    if (ParentValue.isString()) {
        const QString changed = WithCharAt(ParentValue.toString(), characterIndex(indices), value.toString());
        if (ParentRef)
            ParentRef->WriteValue(Variant(changed));
        return;
    }
    if (!ParentValue.isArray())
        notIndexable();
    if (indices.empty())
        return;
    Variant changed = ParentValue;
    ParentValue = Variant();
    changed.setElement(indices, value);
    if (ParentRef)
        ParentRef->WriteValue(changed);
}

TfsStringHelper::TfsStringHelper() : TfsCustomHelper(QStringLiteral("__StringHelper"), fvtChar, QStringLiteral("Char"))
{
    Add(std::make_unique<TfsParamItem>(QStringLiteral("Index"), fvtInt, QStringLiteral("Integer"), false, false));
}

Variant TfsStringHelper::ReadValue()
{
    return Variant(CharAt(ParentValue.toString(), Params(0)->StoredValue().toInt()));
}

void TfsStringHelper::WriteValue(const Variant& value)
{
    const QString changed = WithCharAt(ParentValue.toString(), Params(0)->StoredValue().toInt(), value.toString());
    if (ParentRef)
        ParentRef->WriteValue(Variant(changed));
}
