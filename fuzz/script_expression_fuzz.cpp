// Fuzz target for the expressions inside the brackets of a text object: the
// first byte picks the script language and the delimiters, the rest is the
// text, whose brackets are expanded by compiling and running each expression
// on a report whose script is prepared, as a text object's value is built.
// A clear error is the expected outcome for many inputs; crashes, sanitizer
// reports, stack overflows and oversized allocations are the findings.
//
// An expression can close its wrapper function and bring statements of its
// own, loops included. Each input is bounded twice: the report's script stops
// a program after kStepCap statements, and the script budget, charged on every
// round of a loop (with or without statements in its body) and every call,
// after kTimeLimit of script time.
#include "core/exception.h"
#include "report/bracket_expansion.h"
#include "report/report.h"
#include "script/run_budget.h"
#include "script/script.h"

#include <QCoreApplication>

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace {

constexpr int kStepCap = 20000;

const char* const kLanguages[] = {"PascalScript", "D++Ivoror", "DaderOzovoz", "JScript"};
const char* const kDelimiters[][2] = {{"[", "]"}, {"<", ">"}, {"<%", "%>"}, {"%", "%"}};

constexpr std::chrono::milliseconds kTimeLimit{200};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    SetErrorPresenter([](const QString&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QString language = QString::fromLatin1(kLanguages[data[0] % 4]);
    const auto& delimiters = kDelimiters[(data[0] >> 2) % 4];
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    TfrxReport report;
    report.EngineOptions().NewSilentMode = simSilent;
    report.ScriptLanguage = language;
    report.PrepareReportScript();
    int steps = 0;
    report.Script().OnRunLine = [&steps](TfsScript& running, const QString&, const QString&) {
        if (++steps > kStepCap)
            running.StopProgram();
    };
    report.ScriptBudget().TimeLimit = kTimeLimit;
    report.ScriptBudget().Start();
    try {
        ExpandText(text, QString::fromLatin1(delimiters[0]), QString::fromLatin1(delimiters[1]),
                   [&](const QString& expression) { return report.Calc(expression).toString(); });
    } catch (const Exception&) {
    }
    return 0;
}
