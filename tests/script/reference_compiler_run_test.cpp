// PascalScript programs print the same lines here as when the reference Pascal compiler
// (in the mode the test passes it) compiles and runs them with a Print procedure over VarToStr.
//
// Kept out of the table because the engine means something else on purpose:
// 32-bit overflow (the reference compiler wraps, the engine goes on in Float); Empty in
// arithmetic (an unassigned Variant counts as 0 here); `/` of two integers
// assigned to an Integer (rejected here at compile time); texts of floats
// with more than 15 significant digits (the reference compiler prints 17).
#include "core/exception.h"
#include "script/class_members.h"
#include "script/script.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "reference_compiler.h"

#include <gtest/gtest.h>

namespace {

// A row pairs a program body with a short reason, and the test shows that reason through
// SCOPED_TRACE when the row's output differs.
struct Row {
    const char* program;
    const char* why;
};

// Each program is only the part after the program header: declarations, then a main block that
// ends in "end.". The test adds the header, the uses clause and Print before the reference
// compiler sees it, and the engine gets it as it stands. A row that relies on one of the meanings
// the engine keeps on purpose would make the two outputs differ.
const Row kRows[] = {
    {"var a, b: Integer; begin a := 17; b := 5; Print(a div b); Print(a mod b); Print(a * b - 3); Print(-a div b);\n"
     "Print(-a mod b); Print(a shl 3); Print(a and 12); Print(a or 8); Print(a xor 3) end.",
     "integer arithmetic"},
    {"var x: Double; begin x := 7 / 2; Print(x); x := x * 3; Print(x); Print(1.25 + 2); Print(-x / 4) end.",
     "float arithmetic"},
    {"var i, s: Integer; begin s := 0; for i := 1 to 10 do s := s + i; Print(s);\n"
     "for i := 5 downto 1 do s := s - i; Print(s); Print(i);\n"
     "while s > 30 do s := s - 7; Print(s); repeat s := s + 3 until s > 50; Print(s) end.",
     "loops of every kind"},
    {"var i: Integer; begin for i := 1 to 5 do try if i = 3 then break; Print(i) finally Print(100 + i) end;\n"
     "Print(i) end.",
     "try-finally with break runs the handler"},
    {"var i: Integer; begin for i := 1 to 4 do begin if i mod 2 = 0 then continue; Print(i) end end.",
     "continue"},
    {"procedure Swap(var a, b: Integer); var t: Integer; begin t := a; a := b; b := t end;\n"
     "var x, y: Integer; begin x := 1; y := 2; Swap(x, y); Print(x); Print(y) end.",
     "var parameters"},
    {"procedure Rec(var s: String; n: Integer); begin s := s + '*'; if n > 1 then Rec(s, n - 1) end;\n"
     "var t: String; begin t := '<'; Rec(t, 4); Print(t + '>') end.",
     "a var parameter handed down through recursion"},
    {"function Fib(n: Integer): Integer; begin if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2) end;\n"
     "function Fact(n: Integer): Double; begin if n <= 1 then Result := 1 else Result := n * Fact(n - 1) end;\n"
     "begin Print(Fib(20)); Print(Fact(12)) end.",
     "recursion"},
    {"var Count: Integer;\nprocedure P; var count: Integer; begin count := 99; Print(COUNT) end;\n"
     "begin count := 1; P; Print(Count) end.",
     "a local shadows the global; names ignore case"},
    {"var s, t: String; begin s := 'abc' + 'def'; Print(s); Print(s[2]); s[1] := 'X'; Print(s);\n"
     "t := s + '!'; Print(t); Print('abc' < 'abd'); Print('b' > 'abc') end.",
     "string operations"},
    {"var i: Integer; begin for i := 0 to 6 do case i of 0: Print('zero'); 1, 2: Print('small');\n"
     "3..5: Print('mid') else Print('big') end end.",
     "case with lists and ranges"},
    {"var a, b: Boolean; begin a := 1 < 2; b := 3 > 4; Print(a and b); Print(a or b); Print(not b); Print(a xor b) end.",
     "Boolean logic"},
    {"function F(x: Integer): Integer; begin Result := 1; if x > 0 then exit; Result := 2 end;\n"
     "begin Print(F(1)); Print(F(0)) end.",
     "exit leaves the function with its result"},
    {"var a: array[1..5] of Integer; i, s: Integer; begin for i := 1 to 5 do a[i] := i * i; s := 0;\n"
     "for i := 5 downto 1 do s := s + a[i]; Print(s) end.",
     "arrays"},
    {"var i: Integer; begin try i := 0; Print(10 div i) except Print('caught') end; Print('after') end.",
     "an error caught by except"},
};

// Gives the lines the engine prints for one program, in order. A compile failure returns a single
// "compile error: " line instead of output, so it can never match the reference lines. A run-time
// Exception is appended as an "error: " line after whatever was printed before it.
QStringList runHere(const QString& program)
{
    TfsScript s;
    QStringList printed;
    s.LoadLibraryModules();
    // Print is defined on this script only, and its callback keeps a reference to printed. That
    // works because both live until this function returns. Each call adds the argument's
    // toString() text, which is meant to match VarToStr on the reference side.
    s.DefineMethod(QStringLiteral("procedure Print(Value: Variant)"),
                   [&printed](Persistent*, const ClassInfo*, const QString&, std::vector<Variant>& params) {
                       printed << params.at(0).toString();
                       return Variant();
                   });
    // Rows hold embedded '\n' characters, so the program is split into the engine's list of lines.
    s.Lines = program.split(u'\n');
    if (!s.CompileProgram())
        return {QStringLiteral("compile error: ") + s.ErrorMsg};
    try {
        s.RunProgram();
    } catch (const Exception& e) {
        printed << QStringLiteral("error: ") + e.message();
    }
    return printed;
}

} // namespace

// Each row is compiled by the reference compiler and the resulting executable is run. Its standard
// output, one line per Print, is the expected result for the engine.
TEST(ReferenceCompilerRunAgreement, ProgramsPrintWhatTheReferenceCompilerPrints)
{
    const QString compiler = FindReferenceCompiler();
    // A machine without the reference compiler skips the whole comparison rather than failing it.
    if (compiler.isEmpty())
        GTEST_SKIP() << "no reference Pascal compiler is installed; the comparison needs it";
    // All executables and sources go into one temporary directory, which is removed with the
    // object at the end of the test.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int n = 0;
    for (const Row& row : kRows) {
        const QString program = QString::fromUtf8(row.program);
        SCOPED_TRACE(QStringLiteral("%1: %2").arg(QLatin1String(row.why), program).toStdString());
        // Row names r1, r2, ... keep each row's program name and executable apart inside the
        // shared directory.
        const QString name = QStringLiteral("r%1").arg(++n);
        // The wrapper declares Print(v: Variant) as WriteLn(VarToStr(v)), so each Print in the row
        // writes one line. The row's declarations follow directly, so its own var, procedure and
        // function sections compile unchanged.
        const QByteArray source = "program " + name.toUtf8() + ";\nuses SysUtils, Variants;\n"
                                  "procedure Print(v: Variant); begin WriteLn(VarToStr(v)); end;\n"
                                  + program.toUtf8() + "\n";
        const CompilerResult compiled =
            CompileWithReferenceCompiler(compiler, dir, name, source, {QStringLiteral("-v0")}, 120000);
        // ASSERT rather than EXPECT: without a finished, accepted compile there is no executable
        // to run. The compiler's output is shown when it refuses the source.
        ASSERT_TRUE(compiled.finished);
        ASSERT_TRUE(compiled.accepted) << compiled.output.toStdString();

        QProcess run;
        run.start(dir.filePath(name), {});
        // Waits at most 60000 ms for the row's executable to finish.
        ASSERT_TRUE(run.waitForFinished(60000));
        QString expected = QString::fromUtf8(run.readAllStandardOutput());
        // CRLF line ends are reduced to LF, so the split gives the same lines on every platform.
        expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QStringList lines = expected.split(u'\n');
        // WriteLn ends the last line too, so splitting leaves one empty element at the end. It is
        // dropped; a program that prints nothing then gives an empty list.
        if (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();

        // Both sides are joined with '|' so that a mismatch shows the whole sequence of lines at
        // once, not just the first line that differs.
        EXPECT_EQ(runHere(program).join(u'|').toStdString(), lines.join(u'|').toStdString());
    }
}
