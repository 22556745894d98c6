// Fuzz target for the expressions inside the brackets of a text object: the
// first byte picks the script language and the delimiters, the rest is the
// text, whose brackets are expanded by compiling and running each expression
// on a report whose script is prepared, as a text object's value is built.
// A clear error is the expected outcome for many inputs; crashes, sanitizer
// reports, stack overflows and oversized allocations are the findings.
//
// An expression can close its wrapper function and bring statements of its
// own, loops included. The target keeps each input bounded by itself: the
// report's script stops every program after kStepCap statements, and texts
// that could hold a loop whose body runs no statement (which nothing here
// would stop) are compiled but not run.
#include "core/exception.h"
#include "report/bracket_expansion.h"
#include "report/expression_cache.h"
#include "report/report.h"
#include "script/script.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <cstddef>
#include <cstdint>

namespace {

constexpr int kStepCap = 20000;

const char* const kLanguages[] = {"PascalScript", "D++Ivoror", "DaderOzovoz", "JScript"};
const char* const kDelimiters[][2] = {{"[", "]"}, {"<", ">"}, {"<%", "%>"}, {"%", "%"}};

bool MayLoop(const QString& text)
{
    // Any letter next to the keyword keeps it from counting, so that "Format"
    // still runs; the boundaries are ASCII so that no identifier character of
    // the extended set hides a keyword from this test.
    static const QRegularExpression loop(
        QStringLiteral("(?<![A-Za-z0-9_])(while|for|repeat|until|loop|goto|do)(?![A-Za-z0-9_])"),
        QRegularExpression::CaseInsensitiveOption);
    return loop.match(text).hasMatch();
}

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
    const bool run = !MayLoop(text);
    try {
        ExpandText(text, QString::fromLatin1(delimiters[0]), QString::fromLatin1(delimiters[1]),
                   [&](const QString& expression) {
                       if (!run) {
                           TfsScript compileOnly(&report.Script());
                           compileOnly.SyntaxType = language;
                           compileOnly.Lines = TfrxExpressionCache::WrapperProgram(language, 0, expression)
                                                   .split(QStringLiteral("\r\n"));
                           compileOnly.CompileProgram();
                           return QString();
                       }
                       return report.Calc(expression).toString();
                   });
    } catch (const Exception&) {
    }
    return 0;
}
