// What a running script is allowed: its time, its text sizes, its nesting, its
// cancel. A script that spins in any loop form of any language, or recurses
// without a loop, stops with an error that names the limit.
#include "core/exception.h"
#include "script/run_budget.h"
#include "script/class_members.h"
#include "script/script.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Compiles and runs `code`; the message of the error it ended with, or an
// empty text when it ended by itself.
QString runWithBudget(TfsRunBudget& budget, const char* language, const char* code)
{
    TfsScript s;
    s.LoadLibraryModules();
    s.Budget = &budget;
    s.SyntaxType = QString::fromLatin1(language);
    s.Lines = QString::fromUtf8(code).split(u'\n');
    EXPECT_TRUE(s.CompileProgram()) << s.ErrorMsg.toStdString() << " at " << s.ErrorPos.toStdString();
    budget.Start();
    try {
        s.RunProgram();
    } catch (const EScriptLimit& e) {
        return e.message();
    }
    return QString();
}

struct EndlessCase {
    const char* language;
    const char* code;
    const char* why;
};

TEST(RunBudget, EndlessLoopsOfEveryFormStopAtTheTimeLimit)
{
    const EndlessCase cases[] = {
        {"PascalScript", "begin while True do ; end.", "while with an empty body"},
        {"PascalScript", "begin repeat until False; end.", "repeat"},
        {"PascalScript", "var i, j: Integer; begin for i := 1 to 2000000000 do j := i; end.", "a for loop of two billion rounds"},
        {"PascalScript", "begin while True do try while True do ; except end; end.",
         "a handler around the loop does not swallow the stop"},
        {"PascalScript",
         "function F(n: Integer): Integer; begin if n = 0 then Result := 0 else Result := F(n - 1) + F(n - 1) end;\n"
         "var x: Integer; begin x := F(60); end.",
         "exponential recursion of the machine-integer form, without any loop"},
        {"PascalScript",
         "procedure P(n: Integer); begin if n > 0 then begin P(n - 1); P(n - 1) end end;\n"
         "begin P(60); end.",
         "exponential recursion through the statements"},
        {"D++Ivoror", "{ int i; for (i = 0; true; i++) { } }", "for"},
        {"D++Ivoror", "{ do { } while (true); }", "do-while"},
        {"JScript", "while (true) { }", "while"},
        {"DaderOzovoz", "while true\nwend", "while-wend"},
        {"DaderOzovoz", "dim i\nfor i = 1 to 2000000000\nnext", "for-next"},
        {"DaderOzovoz", "do\nloop while true", "do-loop"},
    };
    for (const EndlessCase& c : cases) {
        SCOPED_TRACE(c.why);
        TfsRunBudget budget;
        budget.TimeLimit = 200ms;
        const auto started = std::chrono::steady_clock::now();
        const QString error = runWithBudget(budget, c.language, c.code);
        EXPECT_TRUE(error.contains(QStringLiteral("time limit of 0.2 s"))) << error.toStdString();
        EXPECT_TRUE(budget.Exhausted());
        // Not a timing assertion on speed: only that it ended at all, well
        // before anything a person would call hanging.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
    }
}

TEST(RunBudget, ASpentBudgetStopsEveryLaterScriptAtOnceUntilStartedAgain)
{
    TfsRunBudget budget;
    budget.TimeLimit = 50ms;
    EXPECT_FALSE(runWithBudget(budget, "PascalScript", "begin while True do ; end.").isEmpty());
    // Run without Start: the next event of the same run must not get a new allowance.
    TfsScript s;
    s.LoadLibraryModules();
    s.Budget = &budget;
    s.Lines = QStringList{QStringLiteral("var i: Integer; begin for i := 1 to 10 do ; end.")};
    ASSERT_TRUE(s.CompileProgram());
    EXPECT_THROW(s.RunProgram(), EScriptLimit);
    budget.Start();
    EXPECT_NO_THROW(s.RunProgram());
}

TEST(RunBudget, ThePollStopsTheRunAsCancelled)
{
    TfsRunBudget budget;
    int polls = 0;
    budget.OnPoll = [&polls] { return ++polls == 3; };
    const QString error = runWithBudget(budget, "PascalScript", "begin while True do ; end.");
    EXPECT_EQ(error, QStringLiteral("Script stopped: the preparation was cancelled"));
    EXPECT_TRUE(budget.Cancelled());
    EXPECT_EQ(polls, 3);
}

TEST(RunBudget, OnlyTheTimeScriptsRunCounts)
{
    // The host's own work between two scripts is not charged to them.
    TfsRunBudget budget;
    budget.TimeLimit = 300ms;
    budget.Start();
    std::this_thread::sleep_for(400ms);
    TfsScript s;
    s.LoadLibraryModules();
    s.Budget = &budget;
    s.Lines = QStringList{QStringLiteral("var i: Integer; begin for i := 1 to 100000 do ; end.")};
    ASSERT_TRUE(s.CompileProgram());
    EXPECT_NO_THROW(s.RunProgram());
}

TEST(RunBudget, TextsThatDoubleStopWithAnErrorNotAnAllocationFailure)
{
    const EndlessCase cases[] = {
        {"PascalScript", "var s: String; i: Integer; begin s := 'x'; for i := 1 to 40 do s := s + s; end.", "+"},
        {"PascalScript", "var s: String; i: Integer; begin s := 'x'; for i := 1 to 40 do Insert(s, s, 1); end.", "Insert"},
        {"DaderOzovoz", "dim s, i\ns = \"x\"\nfor i = 1 to 40\ns = s & s\nnext", "the & of DaderOzovoz"},
        {"D++Ivoror", "{ string s = \"x\"; int i; for (i = 0; i < 40; i++) s += s; }", "+="},
    };
    for (const EndlessCase& c : cases) {
        SCOPED_TRACE(c.why);
        TfsRunBudget budget; // no time limit: the text size alone stops it
        const QString error = runWithBudget(budget, c.language, c.code);
        EXPECT_TRUE(error.startsWith(QStringLiteral("Out of memory: a text of 134217728 characters")))
            << error.toStdString();
    }
}

} // namespace

namespace {

struct NestingCase {
    const char* language;
    QString code;
    bool compiles;
    const char* why;
};

// A program that nests or chains beyond any real one compiles and runs, or
// is refused with a message; it never takes the process's stack.
TEST(ScriptLimits, DeepExpressionsAreRunOrRefusedNeverAStackOverflow)
{
    QString chain = QStringLiteral("1");
    for (int i = 1; i < 50000; ++i)
        chain += QStringLiteral(" + 1");
    const QString open(100000, u'(');
    const QString close(100000, u')');
    QString calls = QStringLiteral("0");
    for (int i = 0; i < 20000; ++i)
        calls = QStringLiteral("Abs(") + calls;
    calls += QString(20000, u')');
    // Blocks left open: the walker tries each failing block again as every
    // other kind of statement, and nested failures multiply.
    const QString openBlocks = QStringLiteral("{if (1) ").repeated(100) + u'x';
    const QString closedBlocks = QStringLiteral("{ int x = 0; ") + QStringLiteral("if (1) {").repeated(100)
        + QStringLiteral("x = 50000;") + QString(100, u'}') + QStringLiteral(" Print(x); }");
    const NestingCase cases[] = {
        {"PascalScript", QStringLiteral("var x: Integer; begin x := %1; Print(x) end.").arg(chain), true,
         "a 50 000-term chain leans left as deep as it is long"},
        {"D++Ivoror", QStringLiteral("{ int x = %1; Print(x); }").arg(chain), true, "the same in the C-like language"},
        {"JScript", QStringLiteral("var x = %1; Print(x);").arg(chain), true, "in JScript"},
        {"DaderOzovoz", QStringLiteral("dim x\nx = %1\nPrint(x)").arg(chain), true, "and in DaderOzovoz"},
        {"PascalScript", QStringLiteral("var x: Integer; begin x := %11%2; Print(x) end.").arg(open, close), false,
         "100 000 nested brackets"},
        {"JScript", QStringLiteral("var x = %11%2; Print(x);").arg(open, close), false, "the same in JScript"},
        {"PascalScript", QStringLiteral("var x: Integer; begin x := %1; Print(x) end.").arg(calls), false,
         "20 000 nested calls"},
        {"D++Ivoror", openBlocks, false, "100 blocks left open are refused at once, not tried for hours"},
        {"D++Ivoror", closedBlocks, true, "as many blocks closed again compile"},
    };
    for (const NestingCase& c : cases) {
        SCOPED_TRACE(c.why);
        TfsScript s;
        s.LoadLibraryModules();
        QStringList printed;
        s.DefineMethod(QStringLiteral("procedure Print(Value: Variant)"),
                       [&printed](Persistent*, const ClassInfo*, const QString&, std::vector<Variant>& params) {
                           printed << params.at(0).toString();
                           return Variant();
                       });
        s.SyntaxType = QString::fromLatin1(c.language);
        s.Lines = c.code.split(u'\n');
        const bool compiled = s.CompileProgram();
        EXPECT_EQ(compiled, c.compiles) << s.ErrorMsg.toStdString();
        if (!compiled) {
            EXPECT_FALSE(s.ErrorMsg.isEmpty());
            continue;
        }
        s.RunProgram();
        EXPECT_EQ(printed, QStringList{QStringLiteral("50000")});
    }
}

} // namespace
