/*
 * Runs the statement tree of a compiled program. Each statement's Run first calls notify, which
 * reports the line to any listener and makes the statement return once the script is terminated;
 * then it does its own work, usually through RunList over its child statements. Control flow
 * travels through flags on the shared TfsScript: break, continue and exit are set by their
 * statements, and RunList stops its walk as soon as any of them is set. Each loop clears continue
 * after a round and break when it ends, while exit is left set so that it unwinds every enclosing
 * list. Loops charge the script's run budget once per round when there is one.
 */
#include "script/statement.h"

#include "core/exception.h"
#include "script/designator.h"
#include "script/expression.h"
#include "script/run_budget.h"
#include "script/script.h"
#include "script/variant_ops.h"

#include <typeinfo>

namespace {

// The class name scripts see for an error: the exception types keep the
// names of the error classes scripts test for.
QString errorClassName(const Exception& e)
{
    // The first matching test wins, so a type tested here takes precedence over any base of it
    // tested further down; anything else derived from Exception is reported as plain "Exception".
    if (dynamic_cast<const EDivByZero*>(&e))
        return QStringLiteral("EDivByZero");
    if (dynamic_cast<const EZeroDivide*>(&e))
        return QStringLiteral("EZeroDivide");
    if (dynamic_cast<const EInvalidOp*>(&e))
        return QStringLiteral("EInvalidOp");
    if (dynamic_cast<const EVariantError*>(&e))
        return QStringLiteral("EVariantError");
    if (dynamic_cast<const EConvertError*>(&e))
        return QStringLiteral("EConvertError");
    if (dynamic_cast<const EIntOverflow*>(&e))
        return QStringLiteral("EIntOverflow");
    return QStringLiteral("Exception");
}

} // namespace

TfsStatement::TfsStatement(TfsScript* program, const QString& sourcePos, const QString& unitName)
    : Program(program), SourcePos(sourcePos), UnitName(unitName)
{
}

void TfsStatement::Run()
{
    RunList();
}

void TfsStatement::RunList()
{
    TfsScript* p = Program;
    const int n = Count();
    // Count is read once. Terminated is checked before each child, so a stop takes effect between
    // statements. A set break, continue or exit flag ends the walk and stays set for the enclosing
    // loop, try or routine to act on.
    for (int i = 0; i < n; ++i) {
        if (p->Terminated)
            return;
        static_cast<TfsStatement*>(Item(i))->Run();
        if (p->BreakFlag || p->ContinueFlag || p->ExitFlag)
            return;
    }
}

// Every statement passes here, so the usual case (no handler anywhere) costs
// a short walk up the parent chain and no call.
inline bool TfsStatement::notify()
{
    TfsScript* p = Program;
    if (p->RunLineListened())
        p->NotifyRunLine(UnitName, SourcePos);
    return !p->Terminated;
}

TfsAssignmentStmt::~TfsAssignmentStmt() = default;

void TfsAssignmentStmt::Optimize()
{
    // Either pointer stays null when the designator or expression is not that simple form; the
    // read and write helpers below then fall back to the full designator or expression.
    Target = Designator->PlainVariable();
    Source = Expression->SingleSymbol();
}

Variant TfsAssignmentStmt::readTarget()
{
    return Target ? Target->ReadValue() : Designator->ReadValue();
}

void TfsAssignmentStmt::writeTarget(Variant&& value)
{
    // A plain variable takes the value by move; any other designator gets it through WriteValue.
    if (Target)
        Target->TakeValue(std::move(value));
    else
        Designator->WriteValue(value);
}

Variant TfsAssignmentStmt::readSource()
{
    return Source ? Source->ReadValue() : Expression->ReadValue();
}

void TfsAssignmentStmt::Run()
{
    if (!notify())
        return;
    // When the source is one symbol whose stored value can be used as is, and the target is a
    // plain variable, the value is copied straight across without a temporary.
    const Variant* plain = Source ? Source->StoredIfPlain() : nullptr;
    if (plain && Target)
        Target->WriteValue(*plain);
    else
        writeTarget(readSource());
}

void TfsAssignmentStmt::runCompound(TfsOperatorCode op)
{
    if (!notify())
        return;
    // Both sides are used in place when reading neither runs anything.
    const Variant* target = Target ? Target->StoredIfPlain() : nullptr;
    // The source is only looked at when the target is plain, so source is non-null only when both
    // can be used in place. For example, x += 1 with x a variable applies opPlus to the two stored
    // values directly.
    const Variant* source = target && Source ? Source->StoredIfPlain() : nullptr;
    if (source) {
        writeTarget(VariantOperation(op, *target, *source));
        return;
    }
    // The operands are read in the order they were written, the target first
    // unless the assignment was e + x: a function in the one read first that
    // changes the other is seen as it would be without the compound form.
    if (SourceFirst) {
        // For example, x := f() + x run as x += f(): f() runs first, so readTarget then sees any
        // change f() made to x.
        const Variant source = readSource();
        writeTarget(VariantOperation(op, readTarget(), source));
        return;
    }
    // Otherwise the target is read and held before the source runs, so a change the source makes
    // to the target does not alter the first operand.
    const Variant before = readTarget();
    writeTarget(VariantOperation(op, before, readSource()));
}

void TfsAssignPlusStmt::Run()
{
    runCompound(opPlus);
}

void TfsAssignMinusStmt::Run()
{
    runCompound(opMinus);
}

void TfsAssignMulStmt::Run()
{
    runCompound(opMul);
}

void TfsAssignDivStmt::Run()
{
    runCompound(opDivFloat);
}

TfsCallStmt::~TfsCallStmt() = default;

void TfsCallStmt::Run()
{
    if (!notify())
        return;
    // Without a modifier, the designator is run for its effect and its result is marked as not
    // needed and dropped.
    if (Modificator.isEmpty()) {
        Designator->NeedResult = false;
        Designator->ReadValue();
        return;
    }
    const Variant v = Designator->ReadValue();
    // One is added for "+" and subtracted for any other modifier, and the result is written back
    // through the same designator; for example, i++ with i = 4 leaves 5.
    Designator->WriteValue(VariantOperation(Modificator == u"+" ? opPlus : opMinus, v, Variant(1)));
}

TfsIfStmt::TfsIfStmt(TfsScript* program, const QString& sourcePos, const QString& unitName)
    : TfsStatement(program, sourcePos, unitName), ElseStmt(std::make_unique<TfsStatement>(program, sourcePos, unitName))
{
}

TfsIfStmt::~TfsIfStmt() = default;

void TfsIfStmt::Run()
{
    if (!notify())
        return;
    // ElseStmt is made in the constructor and is an empty list when there is no else part, so this
    // branch needs no null check.
    if (Condition->IsTrue())
        RunList();
    else
        ElseStmt->RunList();
}

TfsCaseSelector::~TfsCaseSelector() = default;

TfsCaseStmt::TfsCaseStmt(TfsScript* program, const QString& sourcePos, const QString& unitName)
    : TfsStatement(program, sourcePos, unitName), ElseStmt(std::make_unique<TfsStatement>(program, sourcePos, unitName))
{
}

TfsCaseStmt::~TfsCaseStmt() = default;

void TfsCaseStmt::Run()
{
    // The selector value is read once, before the line notification, and every selector's set is
    // tested against that one value.
    const Variant value = Condition->ReadValue();
    if (!notify())
        return;
    for (int i = 0; i < Count(); ++i) {
        auto* selector = static_cast<TfsCaseSelector*>(Item(i));
        // Selectors are tried in order and only the first whose set contains the value runs; if
        // none matches, the else list runs.
        if (selector->SetExpression->Contains(value)) {
            selector->Run();
            // Clearing the flag keeps a break that ends a C-like case from also leaving the loop
            // around it; without BreakEndsCase, the break passes on to that loop.
            if (BreakEndsCase)
                Program->BreakFlag = false;
            return;
        }
    }
    ElseStmt->RunList();
    if (BreakEndsCase)
        Program->BreakFlag = false;
}

TfsRepeatStmt::~TfsRepeatStmt() = default;

void TfsRepeatStmt::Run()
{
    if (!notify())
        return;
    TfsScript* p = Program;
    TfsRunBudget* budget = p->RunBudget();
    // The body runs before the condition is first tested, so it always runs at least once.
    for (;;) {
        if (budget)
            budget->Charge();
        RunList();
        if (p->BreakFlag || p->ExitFlag || p->Terminated)
            break;
        // Continue only cuts the body short; it is cleared here so that the condition is still
        // tested.
        p->ContinueFlag = false;
        const bool c = Condition->IsTrue();
        // By default the loop ends when the condition is true; with InverseCondition it ends when
        // the condition is false.
        if (InverseCondition ? !c : c)
            break;
    }
    // Break is consumed by this loop; exit is left set so that it keeps unwinding outward.
    p->BreakFlag = false;
}

TfsWhileStmt::~TfsWhileStmt() = default;

void TfsWhileStmt::Run()
{
    if (!notify())
        return;
    TfsScript* p = Program;
    TfsRunBudget* budget = p->RunBudget();
    while (!p->Terminated && Condition->IsTrue()) {
        if (budget)
            budget->Charge();
        RunList();
        if (p->BreakFlag || p->ExitFlag)
            break;
        p->ContinueFlag = false;
    }
    p->BreakFlag = false;
}

TfsForStmt::~TfsForStmt() = default;

void TfsForStmt::Run()
{
    // Both bounds are read and converted to int once, before notification, so later changes to
    // what they read cannot change the number of rounds.
    const int first = BeginValue->ReadValue().toInt();
    const int last = EndValue->ReadValue().toInt();
    if (!notify())
        return;
    TfsScript* p = Program;
    TfsRunBudget* budget = p->RunBudget();
    // The count is fixed before the first round; 64 bits hold it for any pair of bounds.
    const int64_t rounds = Down ? int64_t(first) - last + 1 : int64_t(last) - first + 1;
    // With first 1 and last 3 there are 3 rounds, and Down from 3 to 1 also gives 3. Upward from 5
    // to 1 gives -3 and runs no round. With first INT_MIN and last INT_MAX the count is 2^32, more
    // than an int holds.
    for (int64_t k = 0; k < rounds; ++k) {
        if (budget)
            budget->Charge();
        // The value is computed from k each round and written straight into storage, so an
        // assignment to the variable inside the body does not change which values follow.
        Variable->StoredValueRef() = Variant(int(Down ? first - k : first + k));
        RunList();
        if (p->BreakFlag || p->ExitFlag || p->Terminated)
            break;
        p->ContinueFlag = false;
    }
    p->BreakFlag = false;
}

TfsVbForStmt::~TfsVbForStmt() = default;

void TfsVbForStmt::Run()
{
    Variant current = BeginValue->ReadValue();
    const Variant last = EndValue->ReadValue();
    const Variant step = Step ? Step->ReadValue() : Variant(1);
    if (!notify())
        return;
    TfsScript* p = Program;
    TfsRunBudget* budget = p->RunBudget();
    // The direction comes from the sign of the step; a step of 0 counts as upward.
    const bool up = VariantCompare(step, Variant(0)) >= 0;
    // For example, 1 to 10 step 3 visits 1, 4, 7 and 10, and 5 to 1 step -2 visits 5, 3 and 1.
    while (!p->Terminated && (up ? VariantCompare(current, last) <= 0 : VariantCompare(current, last) >= 0)) {
        if (budget)
            budget->Charge();
        Variable->WriteValue(current);
        RunList();
        if (p->BreakFlag || p->ExitFlag)
            break;
        p->ContinueFlag = false;
        // The step is added to the local copy, not to the variable, so changes the body makes to
        // the variable do not steer the loop.
        current = VariantOperation(opPlus, current, step);
    }
    p->BreakFlag = false;
}

TfsCppForStmt::TfsCppForStmt(TfsScript* program, const QString& sourcePos, const QString& unitName)
    : TfsStatement(program, sourcePos, unitName),
      FirstStmt(std::make_unique<TfsStatement>(program, sourcePos, unitName)),
      SecondStmt(std::make_unique<TfsStatement>(program, sourcePos, unitName))
{
}

TfsCppForStmt::~TfsCppForStmt() = default;

void TfsCppForStmt::Run()
{
    if (!notify())
        return;
    TfsScript* p = Program;
    TfsRunBudget* budget = p->RunBudget();
    // The initialiser list runs once, after notification and before the first test.
    FirstStmt->RunList();
    // A missing condition counts as true, so such a loop ends only through break, exit or
    // termination.
    while (!p->Terminated && (!Condition || Condition->IsTrue())) {
        if (budget)
            budget->Charge();
        RunList();
        if (p->BreakFlag || p->ExitFlag)
            break;
        p->ContinueFlag = false;
        // The step list runs after every completed or continued round, but not after a break or
        // exit.
        SecondStmt->RunList();
    }
    p->BreakFlag = false;
}

TfsTryStmt::TfsTryStmt(TfsScript* program, const QString& sourcePos, const QString& unitName)
    : TfsStatement(program, sourcePos, unitName),
      ExceptStmt(std::make_unique<TfsStatement>(program, sourcePos, unitName))
{
}

TfsTryStmt::~TfsTryStmt() = default;

void TfsTryStmt::Run()
{
    if (!notify())
        return;
    TfsScript* p = Program;
    // In an except block, an Exception from the body is caught and handled here and is not
    // rethrown; anything not derived from Exception passes through.
    if (IsExcept) {
        try {
            RunList();
        } catch (const EScriptLimit&) {
            throw;
        } catch (const Exception& e) {
            // The handler reads the error through these two variables, which TfsSysFunctions
            // defines.
            p->SetVariableValue(QStringLiteral("ExceptionClassName"), Variant(errorClassName(e)));
            p->SetVariableValue(QStringLiteral("ExceptionMessage"), Variant(e.message()));
            ExceptStmt->RunList();
        }
        return;
    }
    // In a finally block, the handler runs both when the body finishes and when it throws. Exit is
    // cleared while the handler runs, since RunList would otherwise stop at once, and is put back
    // afterwards.
    const auto runHandler = [&] {
        const bool exitFlag = p->ExitFlag;
        p->ExitFlag = false;
        ExceptStmt->RunList();
        p->ExitFlag = exitFlag;
    };
    try {
        RunList();
    } catch (...) {
        // The break and continue of the body wait until the handler has run.
        const bool breakFlag = p->BreakFlag;
        const bool continueFlag = p->ContinueFlag;
        p->BreakFlag = p->ContinueFlag = false;
        runHandler();
        p->BreakFlag = breakFlag;
        p->ContinueFlag = continueFlag;
        throw;
    }
    const bool breakFlag = p->BreakFlag;
    const bool continueFlag = p->ContinueFlag;
    p->BreakFlag = p->ContinueFlag = false;
    runHandler();
    // A break or continue from either the body or the handler survives, so either one still
    // reaches the enclosing loop.
    p->BreakFlag = p->BreakFlag || breakFlag;
    p->ContinueFlag = p->ContinueFlag || continueFlag;
}

void TfsBreakStmt::Run()
{
    // Break and continue only set their flag, without notification; the lists and loops around
    // them act on it.
    Program->BreakFlag = true;
}

void TfsContinueStmt::Run()
{
    Program->ContinueFlag = true;
}

void TfsExitStmt::Run()
{
    // A terminated program returns here without setting the exit flag.
    if (notify())
        Program->ExitFlag = true;
}

TfsWithStmt::~TfsWithStmt() = default;

void TfsWithStmt::Run()
{
    RunList();
    Variable->SetStoredValue(Designator->ReadValue());
}
