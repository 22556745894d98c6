/*
 * Turns a qualifying Integer script function into a small tree of Expr and Stmt nodes and runs
 * that tree on plain 32-bit integers. Of builds the form once per procedure and records the
 * outcome in the procedure's state. build checks the signature and symbol table, then Builder
 * walks the statement list and refuses the whole function at the first construct it does not
 * model. Run fills a Frame with the arguments and an unset Result, and executes it through run,
 * compare and eval. Any false return along that path gives up the whole call; calls between forms
 * recurse through Run with the depth raised by one.
 */
#include "script/int_function.h"

#include "script/designator.h"
#include "script/expression.h"
#include "script/proc_variable.h"
#include "script/run_budget.h"
#include "script/script.h"
#include "script/statement.h"
#include "script/variant_ops.h"

#include <typeinfo>

namespace {

// Expressions nest at most this deep in the integer form; a deeper one (a
// long operator chain) keeps its function out of it, so neither building nor
// running the form recurses without bound.
constexpr int kMaxExprDepth = 64;

// The check is a range, so every operator code from opGreat to opEq counts; compare maps opGreat,
// opLess, opLessEq, opGreatEq and opNonEq, and treats any other code in that range as equality.
bool isIntComparison(TfsOperatorCode op)
{
    return op >= opGreat && op <= opEq;
}

} // namespace

// Const uses value, Slot uses slot, Step and Compare use op with their operands, and Call uses
// callee with one operand per argument.
struct TfsIntFunction::Expr {
    enum Kind { Const, Slot, Step, Compare, Call };
    Kind kind = Const;
    TfsOperatorCode op = opNone;
    int32_t value = 0;
    int slot = 0;
    const TfsIntFunction* callee = nullptr;
    // Step and Compare: the operands (one for unary minus); Call: the arguments.
    std::vector<Expr> operands;
};

// Assign writes expr into slot; If evaluates expr as a Compare and runs then or otherwise in the
// same frame; Exit ends the whole body.
struct TfsIntFunction::Stmt {
    enum Kind { Assign, If, Exit };
    Kind kind = Exit;
    int slot = 0;
    Expr expr; // the value assigned, or the condition
    std::vector<Stmt> then;
    std::vector<Stmt> otherwise;
};

namespace {

using Expr = TfsIntFunction::Expr;
using Stmt = TfsIntFunction::Stmt;

// Builds the form of one function from its statements and expression trees.
class Builder {
public:
    // self_ lets a call to proc itself refer to the form still under construction, which Of cannot
    // return yet.
    Builder(TfsProcVariable& proc, const TfsIntFunction* self) : proc_(proc), self_(self) {}

    // Statements are appended in source order; one that cannot be translated fails the whole list,
    // and with it the form.
    bool list(const TfsStatement& list, std::vector<Stmt>& out)
    {
        for (int i = 0; i < list.Count(); ++i)
            if (!statement(*static_cast<const TfsStatement*>(list.Item(i)), out))
                return false;
        return true;
    }

private:
    // The slot of a parameter (0..n-1) or of Result (n); -1 for anything else.
    int slotOf(const TfsCustomVariable* v) const
    {
        if (v == proc_.RefItem)
            return proc_.ParamCount();
        for (int i = 0; i < proc_.ParamCount(); ++i)
            if (v == proc_.Params(i))
                return i;
        return -1;
    }

    bool statement(const TfsStatement& s, std::vector<Stmt>& out)
    {
        // Exact type matching, so a subclass of one of these statement types is refused rather
        // than treated as its base.
        const std::type_info& type = typeid(s);
        // A plain TfsStatement is flattened into the same output list, so nesting does not appear
        // in the form.
        if (type == typeid(TfsStatement))
            return list(s, out); // a compound statement runs as its items would
        Stmt stmt;
        if (type == typeid(TfsExitStmt)) {
            stmt.kind = Stmt::Exit;
        } else if (type == typeid(TfsAssignmentStmt)) {
            const auto& a = static_cast<const TfsAssignmentStmt&>(s);
            stmt.kind = Stmt::Assign;
            // An assignment to anything other than a parameter or Result gives -1 and refuses the
            // function.
            stmt.slot = slotOf(a.Target);
            if (stmt.slot < 0 || !a.Expression || !expr(a.Expression->Root(), 0, stmt.expr))
                return false;
        } else if (type == typeid(TfsIfStmt)) {
            const auto& f = static_cast<const TfsIfStmt&>(s);
            stmt.kind = Stmt::If;
            if (!f.Condition || !condition(f.Condition->Root(), stmt.expr) || !list(f, stmt.then)
                || !list(*f.ElseStmt, stmt.otherwise))
                return false;
        } else {
            return false;
        }
        out.push_back(std::move(stmt));
        return true;
    }

    bool condition(const TfsExpressionNode* node, Expr& out)
    {
        // A condition must be a comparison at its top node; its operands start at depth 1.
        const auto* op = dynamic_cast<const TfsOperatorNode*>(node);
        if (!op || !isIntComparison(op->Op) || !op->Left || !op->Right)
            return false;
        out.kind = Expr::Compare;
        out.op = op->Op;
        out.operands.resize(2);
        return expr(op->Left.get(), 1, out.operands[0]) && expr(op->Right.get(), 1, out.operands[1]);
    }

    bool expr(const TfsExpressionNode* node, int depth, Expr& out)
    {
        // This depth limit keeps both this recursive build and eval's recursion bounded.
        if (!node || depth > kMaxExprDepth)
            return false;
        // Only an exact operand node holding an Integer becomes a constant; floats, texts and
        // other constants refuse the function.
        if (typeid(*node) == typeid(TfsOperandNode)) {
            const Variant* v = node->Peek();
            if (!v || v->type() != varInteger)
                return false;
            out.kind = Expr::Const;
            out.value = int32_t(v->rawInteger());
            return true;
        }
        if (const auto* d = dynamic_cast<const TfsDesignatorNode*>(node)) {
            // A designator with a variable is a read that must be a parameter or Result; one
            // without a variable is tried as a call.
            if (d->Var) {
                out.kind = Expr::Slot;
                out.slot = slotOf(d->Var);
                return out.slot >= 0;
            }
            return call(*d->Designator, depth, out);
        }
        const auto* op = dynamic_cast<const TfsOperatorNode*>(node);
        if (!op || op->StrCat || op->ShortCircuit || !op->Left)
            return false;
        switch (op->Op) {
        // Bracket and no-op nodes add no Expr of their own: they translate their single left
        // operand into the same out.
        case opNone: case opLeftBracket: case opRightBracket:
            return !op->Right && expr(op->Left.get(), depth + 1, out);
        // Unary minus has one operand; at run time eval leaves the second operand 0 and passes the
        // operator to IntegerStep.
        case opUnMinus:
            out.kind = Expr::Step;
            out.op = op->Op;
            out.operands.resize(1);
            return !op->Right && expr(op->Left.get(), depth + 1, out.operands[0]);
        case opPlus: case opMinus: case opMul: case opDivInt: case opMod: case opAnd: case opOr: case opXor:
        case opShl: case opShr:
            out.kind = Expr::Step;
            out.op = op->Op;
            out.operands.resize(2);
            return op->Right && expr(op->Left.get(), depth + 1, out.operands[0])
                && expr(op->Right.get(), depth + 1, out.operands[1]);
        default:
            return false;
        }
    }

    bool call(const TfsDesignator& d, int depth, Expr& out)
    {
        // Only call designators qualify. The argument count must equal the callee's ParamCount, so
        // no argument may be left out.
        if (d.DesignatorKind != TfsDesignator::CallKind)
            return false;
        const TfsDesignatorItem& item = *d.Items.front();
        TfsProcVariable* callee = item.Proc;
        // Itself, or a function whose form is complete: a form still being
        // built may yet fail and must not be referred to.
        const TfsIntFunction* form = callee == &proc_ ? self_ : TfsIntFunction::Of(*callee);
        if (!form || item.Args.size() != size_t(form->ParamCount()))
            return false;
        out.kind = Expr::Call;
        out.callee = form;
        out.operands.resize(item.Args.size());
        for (size_t a = 0; a < item.Args.size(); ++a)
            if (!expr(item.Args[a]->Root(), depth + 1, out.operands[a]))
                return false;
        return true;
    }

    TfsProcVariable& proc_;
    const TfsIntFunction* self_;
};

// One run of a form: the parameters, then Result.
struct Frame {
    // values holds the parameters, then Result at index resultSlot; kMaxParams + 1 entries cover
    // the largest allowed function.
    int32_t values[TfsIntFunction::kMaxParams + 1];
    bool resultSet;
    int depth;
    int resultSlot;
    TfsRunBudget* budget;
};

// Next continues with the following statement, Exit ends the body normally, and GiveUp abandons
// the run.
enum class Flow { Next, Exit, GiveUp };

bool eval(const Expr& e, const Frame& f, int32_t& out);

// Constants and parameters, the usual operands, without a call.
inline bool operand(const Expr& e, const Frame& f, int32_t& out)
{
    if (e.kind == Expr::Const) {
        out = e.value;
        return true;
    }
    if (e.kind == Expr::Slot && e.slot != f.resultSlot) {
        out = f.values[e.slot];
        return true;
    }
    return eval(e, f, out);
}

bool compare(const Expr& e, const Frame& f, bool& out)
{
    int32_t a = 0;
    int32_t b = 0;
    if (!operand(e.operands[0], f, a) || !operand(e.operands[1], f, b))
        return false;
    switch (e.op) {
    case opGreat: out = a > b; break;
    case opLess: out = a < b; break;
    case opLessEq: out = a <= b; break;
    case opGreatEq: out = a >= b; break;
    case opNonEq: out = a != b; break;
    default: out = a == b; break;
    }
    return true;
}

bool eval(const Expr& e, const Frame& f, int32_t& out)
{
    switch (e.kind) {
    case Expr::Const:
        out = e.value;
        return true;
    case Expr::Slot:
        // Result is Empty until set: not an Integer.
        if (e.slot == f.resultSlot && !f.resultSet)
            return false;
        out = f.values[e.slot];
        return true;
    case Expr::Step: {
        int32_t a = 0;
        int32_t b = 0;
        // A one-operand Step, which is unary minus, leaves b at 0.
        if (!operand(e.operands[0], f, a) || (e.operands.size() > 1 && !operand(e.operands[1], f, b)))
            return false;
        // The compiler builtins return true on overflow, and an overflow gives up. For example,
        // 2147483647 + 1 gives up. Other operators rely on IntegerStep's own false return.
        if (e.op == opPlus)
            return !__builtin_add_overflow(a, b, &out);
        if (e.op == opMinus)
            return !__builtin_sub_overflow(a, b, &out);
        return IntegerStep(e.op, a, b, out);
    }
    // Compare nodes occur only as If conditions and are evaluated by compare, never as values.
    case Expr::Compare:
        return false;
    case Expr::Call: {
        // build caps ParamCount at kMaxParams, and call requires the argument count to equal the
        // callee's ParamCount, so the operands fit this array.
        int32_t args[TfsIntFunction::kMaxParams];
        for (size_t a = 0; a < e.operands.size(); ++a)
            if (!operand(e.operands[a], f, args[a]))
                return false;
        // f.depth is already this run's depth plus one, so each nested form call counts toward
        // kMaxCallDepth.
        return e.callee->Run(args, f.depth, f.budget, out);
    }
    }
    return false;
}

Flow run(const std::vector<Stmt>& list, Frame& f)
{
    for (const Stmt& s : list) {
        switch (s.kind) {
        case Stmt::Exit:
            return Flow::Exit;
        case Stmt::Assign: {
            int32_t v = 0;
            if (!operand(s.expr, f, v))
                return Flow::GiveUp;
            f.values[s.slot] = v;
            if (s.slot == f.resultSlot)
                f.resultSet = true;
            break;
        }
        case Stmt::If: {
            bool c = false;
            if (!compare(s.expr, f, c))
                return Flow::GiveUp;
            // Exit or GiveUp from a branch propagates out of every enclosing list, so an exit
            // inside an if ends the function.
            const Flow flow = run(c ? s.then : s.otherwise, f);
            if (flow != Flow::Next)
                return flow;
            break;
        }
        }
    }
    return Flow::Next;
}

} // namespace

TfsIntFunction::TfsIntFunction() = default;
TfsIntFunction::~TfsIntFunction() = default;

// The Building state makes a lookup of this procedure during its own build return nullptr, so a
// call between two functions that are both still being built refuses. None records a refusal, so
// it is never retried.
TfsIntFunction* TfsIntFunction::Of(TfsProcVariable& proc)
{
    using State = TfsProcVariable::IntFormState;
    if (proc.IntState == State::Unknown) {
        proc.IntState = State::Building;
        auto form = std::make_unique<TfsIntFunction>();
        if (form->build(proc)) {
            proc.IntForm = std::move(form);
            proc.IntState = State::Ready;
        } else {
            proc.IntState = State::None;
        }
    }
    return proc.IntState == State::Ready ? proc.IntForm.get() : nullptr;
}

bool TfsIntFunction::build(TfsProcVariable& proc)
{
    // An Integer function of Integer value parameters, with no symbols of its
    // own but those and Result (no local variables, no nested procedures).
    TfsCustomVariable* result = proc.RefItem;
    // Result must be exactly a plain, writable Integer variable with no getter, and the parameter
    // count must fit a Frame.
    if (!proc.IsFunc || !result || typeid(*result) != typeid(TfsVariable) || result->Typ != fvtInt
        || result->IsReadOnly || result->OnGetVarValue || proc.ParamCount() > kMaxParams)
        return false;
    for (int i = 0; i < proc.ParamCount(); ++i) {
        const TfsParamItem* p = proc.Params(i);
        // An optional parameter that a call leaves out keeps its value from
        // the call before, which this form does not keep.
        if (p->Typ != fvtInt || p->IsVarParam || p->IsReadOnly || p->IsOptional || p->OnGetVarValue)
            return false;
    }
    TfsScript& program = *proc.Program();
    // The program may hold no symbols other than Result and parameter references, so any local
    // variable or nested procedure refuses the function.
    for (int i = 0; i < program.SymbolCount(); ++i) {
        const TfsItemList* symbol = program.SymbolAt(i);
        if (symbol != result && !dynamic_cast<const TfsParamReference*>(symbol))
            return false;
    }
    // This must be set before the body is built, because a self-call in Builder::call checks its
    // argument count against this form's ParamCount.
    paramCount_ = proc.ParamCount();
    return Builder(proc, this).list(program.MainStatement(), body_);
}

bool TfsIntFunction::Run(const int32_t* args, int depth, TfsRunBudget* budget, int32_t& result) const
{
    // Reaching the call-depth limit gives up, leaving the statements to handle the call.
    if (depth >= TfsProcVariable::kMaxCallDepth)
        return false;
    // The budget is charged once per form call, before the body runs.
    if (budget)
        budget->Charge();
    Frame f;
    for (int i = 0; i < paramCount_; ++i)
        f.values[i] = args[i];
    // Result starts at 0 but unset, so reading it before an assignment gives up.
    f.values[paramCount_] = 0;
    f.resultSet = false;
    f.depth = depth + 1;
    f.resultSlot = paramCount_;
    f.budget = budget;
    // A body that finishes without assigning Result also gives up.
    if (run(body_, f) == Flow::GiveUp || !f.resultSet)
        return false;
    result = f.values[paramCount_];
    return true;
}
