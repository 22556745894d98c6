// The machine-integer form of a script function: one whose parameters and
// result are declared Integer and whose body only assigns, tests and returns
// integer arithmetic of them, calling other such functions (itself
// included). Such a body has no effect but its result, so a call runs it on
// plain 32-bit integers, without Variants, line notification or saved locals,
// and gives up as a whole (leaving the call to the statements) wherever the
// Variant rules would leave 32-bit integers or raise: an overflow, a division
// by zero, a read of the result before it is set, the call-depth limit.
// It runs no statements, so the run budget a loop round or a procedure call
// is charged is charged here per call of a form.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class TfsExpressionNode;
class TfsProcVariable;
class TfsRunBudget;
class TfsStatement;

class TfsIntFunction {
public:
    static constexpr int kMaxParams = 8;

    struct Expr;
    struct Stmt;

    TfsIntFunction();
    ~TfsIntFunction();

    // The form of `proc`, made on first use and kept by the procedure; nullptr
    // when the function does not qualify.
    static TfsIntFunction* Of(TfsProcVariable& proc);

    int ParamCount() const { return paramCount_; }
    // Runs with `args` (ParamCount values). `depth` is the number of script
    // calls already in progress; false when the run gave up. A spent
    // `budget` (may be null) raises EScriptLimit as the statements would.
    bool Run(const int32_t* args, int depth, TfsRunBudget* budget, int32_t& result) const;

private:
    bool build(TfsProcVariable& proc);

    int paramCount_ = 0;
    std::vector<Stmt> body_;
};
