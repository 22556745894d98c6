// Times the script engine on four workloads: a PascalScript loop of ten
// million calls of an Integer function and the same loop calling a function
// of Variants, fib(30) in D++Ivoror, and one million runs of a compiled
// expression. Prints one line per workload with the processor seconds taken.
// Usage: script_bench [SCRIPT_FOLDER [EXPRESSION_RUNS]] (default: the bench/script
// sources and one million runs; smaller programs and counts suit a profiler).
#include "core/exception.h"
#include "script/class_members.h"
#include "script/script.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

QStringList readLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("cannot read ") + path);
    QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    return lines;
}

void prepare(TfsScript& s, const QString& language, const QStringList& lines)
{
    s.LoadLibraryModules();
    s.DefineMethod(QStringLiteral("procedure Print(Value: Variant)"),
                   [](Persistent*, const ClassInfo*, const QString&, std::vector<Variant>& params) {
                       std::printf("  printed %s\n", params.at(0).toString().toUtf8().constData());
                       return Variant();
                   });
    s.SyntaxType = language;
    s.Lines = lines;
    if (!s.CompileProgram())
        throw Exception(s.ErrorPos + QStringLiteral(": ") + s.ErrorMsg);
}

template <class F>
void timed(const char* name, F&& work)
{
    // Processor time, not wall time: the figures are compared with peers'
    // user times on a machine that may be busy with other work.
    const std::clock_t start = std::clock();
    work();
    std::printf("%-40s %.3f s\n", name, double(std::clock() - start) / CLOCKS_PER_SEC);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(VANTOR_BENCH_SCRIPTS);
    const int expressionRuns = argc > 2 ? std::atoi(argv[2]) : 1000000;
    try {
        TfsScript sum;
        prepare(sum, QStringLiteral("PascalScript"), readLines(folder + QStringLiteral("/sum.pas")));
        timed("PascalScript: 10M calls summing", [&] { sum.RunProgram(); });

        // The same loop through a function of Variants, which runs as
        // statements: the cost of a call that the integer form does not cover.
        TfsScript sumVariant;
        prepare(sumVariant, QStringLiteral("PascalScript"), readLines(folder + QStringLiteral("/sum_variant.pas")));
        timed("PascalScript: 10M calls, Variant function", [&] { sumVariant.RunProgram(); });

        TfsScript fib;
        prepare(fib, QStringLiteral("D++Ivoror"), readLines(folder + QStringLiteral("/fib.cpp")));
        timed("D++Ivoror: fib(30)", [&] { fib.RunProgram(); });

        TfsScript expr;
        prepare(expr, QStringLiteral("PascalScript"),
                {QStringLiteral("var a, b, c, r: Integer;"), QStringLiteral("begin r := (a + b) * 2 - c div 3 end.")});
        expr.SetVariableValue(QStringLiteral("b"), Variant(5));
        expr.SetVariableValue(QStringLiteral("c"), Variant(100));
        TfsCustomVariable* a = expr.FindSymbol(QStringLiteral("a"));
        timed("PascalScript: 1M runs of an expression", [&] {
            for (int i = 0; i < expressionRuns; ++i) {
                a->SetValue(Variant(i));
                expr.RunProgram();
            }
        });
        std::printf("  r = %s\n", expr.FindSymbol(QStringLiteral("r"))->Value().toString().toUtf8().constData());
    } catch (const Exception& e) {
        std::fprintf(stderr, "script_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
