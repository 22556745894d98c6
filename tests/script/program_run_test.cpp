// Programs compiled and run end to end: expressions, statements, procedures,
// the compile-time checks of the program tree builder and run control.
#include "core/exception.h"
#include "script/class_members.h"
#include "script/proc_variable.h"
#include "script/script.h"

#include <gtest/gtest.h>

#include <ostream>

// Failures show texts, not their UTF-16 units.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// When compiled is false, error and errorPos come from the compiler; otherwise error holds a
// run-time Exception's message or stays empty, and printed keeps what Print received before the
// run stopped.
struct RunResult {
    bool compiled = false;
    QString error;    // compile error, or the run-time error's message
    QString errorPos;
    QStringList printed;
};

// Compiles `code` in `language` with a Print procedure that collects its
// argument's text, and runs the main block.
RunResult runScript(const QString& language, const QString& code, TfsScript* script = nullptr)
{
    TfsScript local;
    // A caller passes its own script in order to set handlers before the build or to inspect
    // symbols afterwards; otherwise a local script lives only for this call.
    TfsScript& s = script ? *script : local;
    RunResult r;
    s.LoadLibraryModules();
    s.DefineMethod(QStringLiteral("procedure Print(Value: Variant)"),
                   [&r](Persistent*, const ClassInfo*, const QString&, std::vector<Variant>& params) {
                       r.printed << params.at(0).toString();
                       return Variant();
                   });
    s.SyntaxType = language;
    s.Lines = code.split(u'\n');
    r.compiled = s.CompileProgram();
    // On a compile failure the program is not run, and the compiler's position is copied for the
    // caller's checks.
    if (!r.compiled) {
        r.error = s.ErrorMsg;
        r.errorPos = s.ErrorPos;
        return r;
    }
    try {
        s.RunProgram();
    } catch (const Exception& e) {
        r.error = e.message();
    }
    return r;
}

struct ProgramCase {
    const char* language;
    const char* code;
    QStringList printed;
    const char* why;
};

TEST(ProgramRun, Expressions)
{
    // Worked values: 2 + 3 * 4 is 14 because * binds first; 10 - 4 - 3 is 3 because equal levels
    // go left to right; 7 / 2 gives 3.5 while 7 div 2 gives 3; 2147483647 + 1 prints 2147483648
    // instead of wrapping to a negative number.
    const ProgramCase cases[] = {
        {"PascalScript", "begin Print(2 + 3 * 4); Print((2 + 3) * 4); Print(10 - 4 - 3); Print(-2 * 3) end.",
         {"14", "20", "3", "-6"}, "multiplication binds tighter, equal levels go left to right"},
        {"PascalScript", "begin Print(7 / 2); Print(7 div 2); Print(7 mod 2) end.", {"3.5", "3", "1"},
         "/ is Float, div and mod are integer"},
        {"PascalScript", "var a, b: Boolean; begin a := False; b := True; Print(not a and b) end.", {"True"},
         "not binds tighter than and"},
        {"PascalScript", "var x: Integer; begin x := 3; Print(x in [1, 3..5]); Print(2 in [1, 3..5]) end.",
         {"True", "False"}, "set membership with a range"},
        {"PascalScript", "var v: Variant; begin v := Null; Print(v + 1 = Null); Print(v < 0) end.",
         {"True", "True"}, "Null + 1 is Null, which equals Null and is below every other value"},
        {"PascalScript", "var s: String; begin s := 'abc'; Print(s[2]); s[2] := 'x'; Print(s) end.", {"b", "axc"},
         "string indexing reads and writes one character"},
        {"PascalScript", "var a: array[1..3] of Integer; i: Integer;\nbegin for i := 1 to 3 do a[i] := i * i; "
                         "Print(a[1] + a[2] + a[3]) end.",
         {"14"}, "array elements"},
        {"PascalScript", "var i, j: Int64; begin i := StrToInt64('5000000000'); j := i + 1; Print(j); "
                         "for i := 1 to 2 do Print(i) end.",
         {"5000000001", "1", "2"}, "an Int64 variable takes 64-bit and Integer values and counts a loop"},
        {"PascalScript", "var i: Int64; f: Double; begin i := 5; f := i * 1.5; Print(f); f := 0.5 + i; Print(f) end.",
         {"7.5", "5.5"}, "an Int64 with a float gives a float, on either side"},
        {"PascalScript", "var i: Int64; f: Double; begin i := 5000000000; f := i; Print(f / 2); Print(Sqrt(i div 5000)) end.",
         {"2500000000", "1000"}, "an Int64 is taken by a float variable and a float parameter"},
        {"PascalScript", "function F(a: Integer = 3; s: String = 'z'): String; begin Result := s + IntToStr(a) end;\n"
         "begin Print(F); Print(F(4)) end.", {"z3", "z4"}, "default values of parameters"},
        {"D++Ivoror", "{ int a[2][3]; a[1][2] = 4; Print(a[1, 2]); Print(a[1][2]); }", {"4", "4"},
         "a[i][j] is the element a[i, j] of a two-dimensional array"},
        {"PascalScript", "var a: array[0..2, 1..3] of Integer; begin a[1][2] := 5; Print(a[1, 2]) end.", {"5"},
         "also in PascalScript"},
        {"JScript", "var a[2, 2]; a[1][0] = 3; Print(a[1, 0]);", {"3"}, "and in JScript"},
        {"DaderOzovoz", "Dim a[2][2]\na[1][0] = 3\nPrint(a[1][0])", {"3"}, "and in DaderOzovoz"},
        {"PascalScript", "var m: array[0..1, 0..1] of Integer;\nbegin m[1, 0] := 5; Print(m[1, 0]) end.", {"5"},
         "two dimensions"},
        {"PascalScript", "var v1, v2: Variant; begin v1 := '1'; v2 := 2; Print(v1 + v2) end.", {"3"},
         "a Variant text plus a number adds numerically"},
        {"PascalScript", "begin Print(2147483647 + 1); Print($FF) end.", {"2147483648", "255"},
         "overflow promotes to Float; hexadecimal constants"},
        {"PascalScript", "begin Print(1.5 + 1) end.", {"2.5"}, "a real constant reads with a point whatever the locale"},
        {"JScript", "Print(7 % 3); Print(1 << 4); Print(!true); Print(5 == 5.0);", {"1", "16", "False", "True"},
         "C-like operators"},
        {"D++Ivoror", "{ int x = 6; Print(x * 7); }", {"42"}, "a typed variable with an initialiser"},
    };
    // Each case compiles in a fresh local script, so names declared in one case never reach
    // another.
    for (const ProgramCase& c : cases) {
        SCOPED_TRACE(c.why);
        const RunResult r = runScript(QString::fromUtf8(c.language), QString::fromUtf8(c.code));
        // A compile error and a run error both fail here; errorPos is set only for a compile
        // failure, so it prints empty after a run error.
        EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString() << " at " << r.errorPos.toStdString();
        EXPECT_EQ(r.printed, c.printed);
    }
}

TEST(ProgramRun, Statements)
{
    // Worked values: the step of -3 from 10 adds 10 + 7 + 4 + 1 = 22; the JScript odd sum is 1 + 3
    // + 5 + 7 + 9 = 25; G(84, 36) goes to G(36, 12) and then to G(12, 0), which gives 12; F(1,
    // F(2, 3)) is F(1, 23) = 10 + 23 = 33.
    const ProgramCase cases[] = {
        {"PascalScript", "var i: Integer; begin for i := 1 to 0 do Print(i); for i := 3 downto 1 do Print(i) end.",
         {"3", "2", "1"}, "an empty range runs nothing; downto counts down"},
        {"DaderOzovoz", "If 1 = 1 Then\n Sub S\n  Print(1)\n End Sub\nEnd If\nS", {"1"},
         "a Sub declared inside an If block is a procedure, not dropped"},
        {"DaderOzovoz", "For i = 1 To 2\n Function F(a)\n  Return a * 2\n End Function\nNext\nPrint(F(4))", {"8"},
         "also inside a loop"},
        {"JScript", "if (1) { function g() { Print(2); } }\ng();", {"2"}, "and a JScript function inside a block"},
        {"PascalScript", "var i, n: Integer; begin n := 3; for i := 1 to n do begin n := 10; Print(i) end; Print(i) end.",
         {"1", "2", "3", "3"}, "the count is fixed in advance; the variable keeps its last value"},
        {"PascalScript", "var i: Integer; begin i := 0; repeat i := i + 1; if i < 3 then continue; Print(i) until i >= 4 end.",
         {"3", "4"}, "continue in repeat goes to the condition"},
        {"PascalScript", "var i: Integer; begin i := 0; while True do begin i := i + 1; if i = 3 then break end; Print(i) end.",
         {"3"}, "break leaves while"},
        {"PascalScript", "begin case 4 of 1: Print('one'); 3..5: Print('mid') else Print('other') end end.", {"mid"},
         "case with a range selector"},
        {"PascalScript", "begin case 9 of 1: Print('one') else Print('other') end end.", {"other"}, "case else"},
        {"PascalScript",
         "var a: Variant; begin a := VarArrayCreate([0, 2], 12); a[0] := 'x'; a[1] := 5; Print(a[1]); Print(a[0]) end.",
         {"5", "x"}, "a Variant that gets its array at run time is indexed, not replaced whole"},
        {"PascalScript", "begin try Print(1 div 0) except Print(ExceptionClassName); Print(ExceptionMessage) end end.",
         {"EDivByZero", "Division by zero"}, "except gets the error's class and message"},
        {"PascalScript",
         "function F(n: Integer): Integer; begin if n <= 1 then Result := 1 else Result := n * F(n - 1) end;\n"
         "begin Print(F(10)) end.",
         {"3628800"}, "recursion keeps each call's locals"},
        {"PascalScript",
         "function G(a, b: Integer): Integer; begin if b = 0 then Result := a else Result := G(b, a mod b) end;\n"
         "begin Print(G(84, 36)) end.",
         {"12"}, "a recursive call's arguments read the parameters before any is replaced"},
        {"PascalScript", "function F(a, b: Integer): Integer; begin Result := a * 10 + b end;\nbegin Print(F(1, F(2, 3))) end.",
         {"33"}, "a call in an argument of the same function leaves the outer arguments alone"},
        {"PascalScript",
         "procedure P(var a: Integer; b: Integer); begin a := a + b; b := 0 end;\n"
         "var x, y: Integer; begin x := 1; y := 5; P(x, y); Print(x); Print(y) end.",
         {"6", "5"}, "var parameters are written back, value parameters are not"},
        {"PascalScript",
         "procedure P; begin try Print('body'); exit; Print('never') finally Print('finally') end; Print('after') end;\n"
         "begin P; Print('main') end.",
         {"body", "finally", "main"}, "exit in a finally-protected body runs the handler, then leaves the procedure"},
        {"PascalScript", "var x: Integer; procedure Q; var x: Integer; begin x := 5 end;\nbegin x := 1; Q; Print(X) end.",
         {"1"}, "a local shadows the global; names ignore case"},
        {"D++Ivoror", "{ variant v = 5; v++; Print(v); v--; v--; Print(v); }", {"6", "4"},
         "++ and -- on a Variant"},
        {"D++Ivoror", "{ int i; for (i = 0; i < 5; i++) { switch (i) { case 1: { Print(\"one\"); break; } "
                      "default: Print(i); } } }",
         {"0", "one", "2", "3", "4"}, "break in a switch leaves the switch, not the loop"},
        {"D++Ivoror", "int fib(int n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\n{ Print(fib(15)); }",
         {"610"}, "return gives the result and leaves"},
        {"JScript", "var s = 0; for (var i = 0; i < 10; i++) { if (i % 2 == 0) continue; s += i; } Print(s);",
         {"25"}, "continue in a C for loop still runs the step"},
        {"JScript", "var i = 0; do { i++; } while (i < 3); Print(i);", {"3"}, "do-while tests after the body"},
        {"DaderOzovoz", "dim s\ns = 0\nfor i = 10 to 1 step -3\ns = s + i\nnext\nPrint(s)", {"22"},
         "a negative step counts down to the end inclusive"},
    };
    for (const ProgramCase& c : cases) {
        SCOPED_TRACE(c.why);
        const RunResult r = runScript(QString::fromUtf8(c.language), QString::fromUtf8(c.code));
        EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString() << " at " << r.errorPos.toStdString();
        EXPECT_EQ(r.printed, c.printed);
    }
}

// A function that changes the variable on the other side of an operator: the
// operands are read in the order written, also where an assignment runs as a
// compound one.
TEST(ProgramRun, OperandsAreReadLeftToRight)
{
    // F, G and H each return a small value and change a global as a side effect; the printed
    // results show whether the global was read before or after the call.
    const char* pascalFunctions = "var x: Integer; s: String; a: array[0..1] of Integer;\n"
                                  "function F: Integer; begin x := 100; Result := 1 end;\n"
                                  "function G: String; begin s := 'xyz'; Result := '!' end;\n"
                                  "function H: Integer; begin a[1] := 100; Result := 1 end;\n";
    // Trace with x = 5: x + F reads 5, then F sets x to 100 and returns 1, which gives 6; F + x
    // runs F first, so it gives 1 + 100 = 101; s[F] reads 'abc' before F runs and takes index 1,
    // which gives 'a'.
    const ProgramCase cases[] = {
        {"PascalScript", "begin x := 5; x := x + F; Print(x); x := 5; x := x - F; Print(x) end.", {"6", "4"},
         "x := x + F runs as x += F and still reads x before F"},
        {"PascalScript", "begin x := 5; x := (x) * F; Print(x) end.", {"5"}, "brackets around the variable"},
        {"PascalScript", "begin x := 5; x := F + x; Print(x); x := 5; x := F * x; Print(x) end.", {"101", "100"},
         "x := F + x runs as x += F and still runs F before it reads x"},
        {"PascalScript", "begin s := 'abc'; s := s + G; Print(s) end.", {"abc!"}, "a text joined to itself"},
        {"PascalScript", "begin s := 'abc'; Print(s[F]) end.", {"a"}, "a text is read before its index"},
        {"PascalScript", "begin a[1] := 5; Print(a[H]); Print(a[1]) end.", {"5", "100"},
         "so is an array, when its index calls a function"},
        {"D++Ivoror", "int x;\nint F() { x = 100; return 1; }\n{ x = 5; x += F(); Print(x); x = 5; x *= F(); Print(x); }",
         {"6", "5"}, "a compound assignment reads its target first"},
    };
    for (const ProgramCase& c : cases) {
        SCOPED_TRACE(c.why);
        QString code = QString::fromUtf8(c.code);
        // Only PascalScript programs need the declarations; the D++Ivoror case declares its own x
        // and F.
        if (QString::fromUtf8(c.language) == u"PascalScript")
            code.prepend(QString::fromUtf8(pascalFunctions));
        const RunResult r = runScript(QString::fromUtf8(c.language), code);
        EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString() << " at " << r.errorPos.toStdString();
        EXPECT_EQ(r.printed, c.printed);
    }
}

TEST(ProgramRun, StrCatJoinsTexts)
{
    // Trace: t starts as empty text, so t & i joins and gives "1", "12", "123"; a and b hold the
    // numbers 1 and 2, so a & b adds them to 3.
    const ProgramCase cases[] = {
        {"DaderOzovoz", "dim t, i\nt = \"\"\nfor i = 1 to 3\nt = t & i\nnext\nPrint(t)", {"123"},
         "t = t & i joins, it is not run as t += i"},
        {"DaderOzovoz", "dim s as string\ns = \"n=\" & 5 & \" \" & true\nPrint(s)", {"n=5 True"},
         "a text on the left takes any value on the right, already when compiled"},
        {"DaderOzovoz", "dim a, b\na = 1\nb = 2\nPrint(a & b)", {"3"}, "a number on the left adds"},
    };
    for (const ProgramCase& c : cases) {
        SCOPED_TRACE(c.why);
        const RunResult r = runScript(QString::fromUtf8(c.language), QString::fromUtf8(c.code));
        EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString() << " at " << r.errorPos.toStdString();
        EXPECT_EQ(r.printed, c.printed);
    }
}

TEST(ProgramRun, IndexedVariantsFollowWhatTheyHold)
{
    // In the last case, if the two-dimensional a[1, 1] left its second index behind, b[1] would
    // read as b[1, 1] instead of reading the 5.
    const ProgramCase cases[] = {
        {"DaderOzovoz", "dim s : s = \"abc\" : Print(s[2])\ns[2] = \"x\"\nPrint(s)", {"b", "axc"},
         "a text in a Variant that had no value when compiled gives and takes one character"},
        {"JScript", "var s = \"abc\"; Print(s[2]); s[2] = \"x\"; Print(s);", {"b", "axc"}, "the same in JScript"},
        {"PascalScript",
         "var a, b: Variant; begin a := VarArrayCreate([0, 2, 0, 2], 12); b := VarArrayCreate([0, 2], 12);\n"
         "b[1] := 5; a[1, 1] := 3; Print(a[1, 1]); Print(b[1]) end.",
         {"3", "5"}, "b[1] does not take the second index of the a[1, 1] before it"},
    };
    for (const ProgramCase& c : cases) {
        SCOPED_TRACE(c.why);
        const RunResult r = runScript(QString::fromUtf8(c.language), QString::fromUtf8(c.code));
        EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString() << " at " << r.errorPos.toStdString();
        EXPECT_EQ(r.printed, c.printed);
    }

    struct ErrorCase {
        const char* language;
        const char* code;
        const char* message;
        const char* why;
    };
    // Each case compiles and then fails at run time; index 4 of "abc" lies past its three
    // characters.
    const ErrorCase errors[] = {
        {"DaderOzovoz", "dim a\nPrint(a[1])", "Array type required", "Null has no elements"},
        {"JScript", "var n = 5; n[1] = 2;", "Array type required", "nor has a number, and the write is not dropped"},
        {"JScript", "var s = \"abc\"; Print(s[4]);", "String index out of bounds", "no character past the text"},
        {"JScript", "var s = \"abc\"; Print(s[1, 1]);", "Too many actual parameters", "a text has one index"},
        {"PascalScript", "var a: Variant; begin a := VarArrayCreate([0, 2], 12); Print(a[1, 1]) end.",
         "Variant array index out of bounds", "two indices into one dimension"},
    };
    for (const ErrorCase& c : errors) {
        SCOPED_TRACE(c.why);
        const RunResult r = runScript(QString::fromUtf8(c.language), QString::fromUtf8(c.code));
        // These are run errors, so compilation must succeed and error holds the exception's
        // message.
        EXPECT_TRUE(r.compiled) << r.error.toStdString();
        EXPECT_EQ(r.error, QString::fromUtf8(c.message));
        EXPECT_TRUE(r.printed.isEmpty()) << "nothing is printed in place of the failed read";
    }
}

TEST(ProgramRun, ByReferenceParametersWriteBack)
{
    // Bubble sort trace: 3, 1, 4, 2 becomes 1, 3, 2, 4 after the first pass and 1, 2, 3, 4 after
    // the second; each swap writes both array elements back through the references.
    const ProgramCase cases[] = {
        {"D++Ivoror", "void inc2(int &x) { x = x + 2; }\nint p;\n{ p = 1; inc2(p); Print(p); }", {"3"},
         "& before a parameter name passes the argument by reference"},
        {"JScript", "function inc2(&x) { x = x + 2; }\nvar p = 1; inc2(p); Print(p);", {"3"},
         "the same in JScript"},
        {"D++Ivoror",
         "void swap(int &x, int &y) { int t = x; x = y; y = t; }\nint a[4]; int i, j;\n"
         "{ a[0] = 3; a[1] = 1; a[2] = 4; a[3] = 2;\n"
         "  for (i = 0; i < 3; i++) for (j = 0; j < 3 - i; j++) if (a[j] > a[j + 1]) swap(a[j], a[j + 1]);\n"
         "  Print(a[0]); Print(a[1]); Print(a[2]); Print(a[3]); }",
         {"1", "2", "3", "4"}, "array elements passed by reference are written back (a bubble sort)"},
        {"PascalScript",
         "procedure Rec(var s: String; n: Integer); begin s := s + '*'; if n > 1 then Rec(s, n - 1) end;\n"
         "var t: String; begin t := '<'; Rec(t, 4); Print(t + '>') end.",
         {"<****>"}, "through recursion the caller gets what the callee wrote, not its own saved value"},
        {"DaderOzovoz",
         "sub Rec(byref s, n)\ns = s + \"*\"\nif n > 1 then Rec(s, n - 1)\nend sub\n"
         "dim t\nt = \"<\"\nRec(t, 4)\nPrint(t + \">\")",
         {"<****>"}, "byref through recursion"},
        {"JScript", "function rec(&s, n) { s = s + \"*\"; if (n > 1) rec(s, n - 1); }\n"
                    "var t = \"<\"; rec(t, 4); Print(t + \">\");",
         {"<****>"}, "& through recursion"},
    };
    for (const ProgramCase& c : cases) {
        SCOPED_TRACE(c.why);
        const RunResult r = runScript(QString::fromUtf8(c.language), QString::fromUtf8(c.code));
        EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString() << " at " << r.errorPos.toStdString();
        EXPECT_EQ(r.printed, c.printed);
    }
}

TEST(ProgramRun, BreakInsideTryFinallyRunsTheHandler)
{
    // Trace: for i = 1 the program prints 1 and then f; for i = 2, break leaves the loop but the
    // finally still prints f; then done.
    const RunResult r = runScript(QStringLiteral("PascalScript"),
                            QStringLiteral("var i: Integer; begin for i := 1 to 5 do try if i = 2 then break; "
                                           "Print(i) finally Print('f') end; Print('done') end."));
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(r.printed, (QStringList{"1", "f", "f", "done"}));
}

TEST(ProgramRun, CompileErrors)
{
    struct Case {
        const char* language;
        const char* code;
        const char* message;
        const char* pos;
        const char* why;
    };
    // pos is the compiler's "line:column" text, checked only where it is given; nullptr leaves the
    // position unchecked.
    const Case cases[] = {
        {"PascalScript", "begin x := 1 end.", "Undeclared identifier: 'x'", nullptr, "declarations are required"},
        {"D++Ivoror", "{ y = 1; }", "Undeclared identifier: 'y'", nullptr, "also in D++Ivoror"},
        {"PascalScript", "var i: Integer; begin i := 'a' end.", "Incompatible types: 'Integer', 'String'", nullptr,
         "text to an Integer variable"},
        {"PascalScript", "var i: Integer; begin Print('a' + 1) end.", "Incompatible types", nullptr,
         "text plus number, at the operator"},
        {"PascalScript", "begin Print(True < False) end.", "Incompatible types", nullptr, "Booleans do not order"},
        {"PascalScript", "var i: Integer; begin with i do Print(1) end.", "Class type required", nullptr,
         "with needs an object"},
        {"PascalScript", "var a: Integer; a: String; begin end.", "Identifier redeclared: 'a'", nullptr,
         "one name once per program"},
        {"PascalScript", "var a: TNoSuchType; begin end.", "Unknown type: 'TNoSuchType'", nullptr,
         "an unregistered type name"},
        {"PascalScript", "procedure P(a: Integer); begin end; begin P end.", "Not enough actual parameters", nullptr,
         "a missing argument"},
        {"PascalScript", "procedure P; begin end; begin P(1) end.", "Too many actual parameters", nullptr,
         "an extra argument"},
        {"PascalScript", "begin True := False end.", "Left side cannot be assigned to", nullptr, "constants are read-only"},
        {"JScript", "g(); if (1) { function g() { } }", "Identifier redeclared: 'g'", "1:15",
         "a name used before a function of that name is declared inside a block"},
        {"PascalScript", "var i: Int64; begin i := 'a' end.", "Incompatible types: 'Int64', 'String'", nullptr,
         "text to an Int64 variable"},
        {"PascalScript", "var i, j: Int64; begin i := 5; j := i * 1.5 end.", "Incompatible types: 'Int64', 'Extended'",
         nullptr, "an Int64 times a float is a float, which an Int64 variable does not take"},
        {"PascalScript", "var s: String; begin for s := 1 to 2 do end.", "For loop variable must be numeric variable",
         nullptr, "for needs a number"},
        {"PascalScript", "const C = 1; begin for C := 1 to 3 do ; end.", "Left side cannot be assigned to", "1:25",
         "a constant cannot count a loop"},
        {"PascalScript", "var s: String; begin s.Foo := 1 end.", "Strings doesn't have properties or methods", nullptr,
         "strings have no members"},
        {"PascalScript", "var i: Integer; begin i[1] := 1 end.", "Array type required", nullptr,
         "only arrays index"},
        {"D++Ivoror", "{ int a[2]; a[1][0] = 4; }", "Too many actual parameters", nullptr,
         "a[i][j] gives a one-dimensional array two indices"},
        {"PascalScript", "function F(a: Integer = 'x'): Integer; begin Result := a end; begin end.",
         "Incompatible types: 'Integer', 'String'", "1:23", "a parameter's default value is checked as its type"},
        {"D++Ivoror", "void f(bool b = \"y\") { }\n{ }", "Incompatible types: 'Boolean', 'String'", "1:15",
         "and in D++Ivoror, whether or not a call leaves it out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const RunResult r = runScript(QString::fromUtf8(c.language), QString::fromUtf8(c.code));
        EXPECT_FALSE(r.compiled);
        EXPECT_EQ(r.error, QString::fromUtf8(c.message));
        if (c.pos) {
            EXPECT_EQ(r.errorPos, QString::fromUtf8(c.pos));
        }
    }
}

TEST(ProgramRun, IncludedUnitsAreBuiltUnderTheirOwnName)
{
    // Units other than lib and bad leave text unchanged; both unit texts end their lines with
    // \r\n.
    const auto unitText = [](const QString& unit, QString& text) {
        if (unit == u"lib")
            text = QStringLiteral("void Hello() {\r\n  Print(\"hi\");\r\n}\r\n{\r\n  Print(\"lib\");\r\n}\r\n");
        else if (unit == u"bad")
            text = QStringLiteral("int x;\r\n{\r\n  y = 2;\r\n}\r\n");
    };

    // Statements of a unit run, record their lines and report themselves
    // under the unit's name.
    TfsScript s;
    // The unit handler must be set on the script before runScript compiles, which is why the
    // script is passed in.
    s.OnGetUnit = [&](TfsScript&, const QString& unit, QString& text) { unitText(unit, text); };
    QStringList asked;
    s.OnGetILUnit = [&](TfsScript&, const QString& unit, QString&) { asked << unit; };
    QStringList ran;
    // Each statement that runs is recorded as unit|position; statements of the main program carry
    // an empty unit name, as in "|3:3".
    s.OnRunLine = [&](TfsScript&, const QString& unit, const QString& pos) { ran << unit + u'|' + pos; };
    const RunResult r = runScript(QStringLiteral("D++Ivoror"), QStringLiteral("#include \"lib\"\n{\n  Hello();\n}"), &s);
    ASSERT_TRUE(r.compiled) << r.error.toStdString();
    EXPECT_EQ(r.printed, (QStringList{"lib", "hi"}));
    EXPECT_EQ(asked, QStringList{"lib"}) << "the intermediate-text handler is asked by the unit's name";
    EXPECT_TRUE(ran.contains(QStringLiteral("lib|2:3"))) << ran.join(u' ').toStdString();
    EXPECT_TRUE(ran.contains(QStringLiteral("|3:3"))) << ran.join(u' ').toStdString();
    ASSERT_EQ(s.UnitLines().count(QStringLiteral("lib")), 1u);
    // UnitLines maps each unit name to a set of line numbers; for lib the expected set holds only
    // the unit's fifth line, its main block's Print.
    EXPECT_EQ(s.UnitLines().at(QStringLiteral("lib")), (std::set<int>{5}));

    // An error found while building a unit names the unit, at its position there.
    TfsScript failing;
    failing.OnGetUnit = [&](TfsScript&, const QString& unit, QString& text) { unitText(unit, text); };
    const RunResult e = runScript(QStringLiteral("D++Ivoror"), QStringLiteral("#include \"bad\"\n{ }"), &failing);
    EXPECT_FALSE(e.compiled);
    EXPECT_EQ(e.error, QStringLiteral("Undeclared identifier: 'y'"));
    // The position 3:3 lies inside bad's text, at the y of "  y = 2;", not in the including
    // program, and ErrorUnit names the unit.
    EXPECT_EQ(e.errorPos, QStringLiteral("3:3"));
    EXPECT_EQ(failing.ErrorUnit, QStringLiteral("bad"));
}

TEST(ProgramRun, UndeclaredNamesAreVariantsWhereDeclarationsAreOptional)
{
    // Both languages take the undeclared x as a Variant, so x * 3 with x = 2 prints 6.
    const std::pair<const char*, const char*> programs[] = {
        {"JScript", "x = 2;\nPrint(x * 3);"},
        {"DaderOzovoz", "x = 2\nPrint(x * 3)"},
    };
    for (const auto& [language, code] : programs) {
        SCOPED_TRACE(language);
        const RunResult r = runScript(QString::fromUtf8(language), QString::fromUtf8(code));
        EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
        EXPECT_EQ(r.printed, QStringList{"6"});
    }
}

TEST(ProgramRun, RunTimeErrorsPropagateAndLeaveTheProgramReusable)
{
    TfsScript s;
    // i is a variable set to 0, so the division by zero happens at run time, not when the program
    // compiles.
    RunResult r = runScript(QStringLiteral("PascalScript"), QStringLiteral("var i: Integer; begin i := 0; Print(1 div i) end."), &s);
    EXPECT_EQ(r.error, QStringLiteral("Division by zero"));
    EXPECT_FALSE(s.IsRunning) << "the running flag is cleared however the program ends";
    // Called outside runScript, the second run lets EDivByZero reach the test itself.
    EXPECT_THROW(s.RunProgram(), EDivByZero) << "and the program runs again";
}

TEST(ProgramRun, HostileProgramsGetErrorsInsteadOfExhaustingTheProcess)
{
    // P calls itself with no end condition, so it compiles, and the run stops with the nesting
    // limit's message.
    RunResult r = runScript(QStringLiteral("PascalScript"),
                            QStringLiteral("procedure P; begin P end; begin P end."));
    EXPECT_TRUE(r.compiled);
    EXPECT_EQ(r.error, QStringLiteral("Stack overflow: more than 1000 nested procedure calls"))
        << "endless recursion stops before the native stack runs out";

    r = runScript(QStringLiteral("PascalScript"),
                  QStringLiteral("var a: array[0..100000, 0..100000] of Integer; begin end."));
    EXPECT_FALSE(r.compiled);
    EXPECT_EQ(r.error, QStringLiteral("Array of more than 2097152 elements"));

    r = runScript(QStringLiteral("PascalScript"),
                  QStringLiteral("var s: String; begin s := 'abc'; Print(s[4]) end."));
    EXPECT_EQ(r.error, QStringLiteral("String index out of bounds")) << "no read past the text";

    r = runScript(QStringLiteral("PascalScript"),
                  QStringLiteral("var a: array[1..3] of Integer; begin a[4] := 1 end."));
    // Only a non-empty error is required for the write to a[4], which lies past the range 1..3.
    EXPECT_FALSE(r.error.isEmpty()) << "no write past the array";
}

TEST(ProgramRun, ShortCircuitSkipsTheRightSideOfBooleans)
{
    // calls counts each run of F; its result does not matter to the count.
    int calls = 0;
    TfsScript s;
    s.LoadLibraryModules();
    s.DefineMethod(QStringLiteral("function F: Boolean"),
                   [&calls](Persistent*, const ClassInfo*, const QString&, std::vector<Variant>&) {
                       ++calls;
                       return Variant(true);
                   });
    s.Lines = QStringList{QStringLiteral("var a: Boolean; v: Variant; r: Variant;"),
                          QStringLiteral("begin a := False; r := a and F; v := False; r := v and F end.")};
    ASSERT_TRUE(s.CompileProgram()) << s.ErrorMsg.toStdString();
    s.RunProgram();
    EXPECT_EQ(calls, 1) << "Boolean and Boolean skips F; a Variant operand evaluates both sides";
}

TEST(ProgramRun, StopProgramFromTheLineHandlerStopsAtTheNextStatement)
{
    TfsScript s;
    int lines = 0;
    // The handler's third call asks the script to stop: the for line is the first call, Print(1)
    // the second, and the stop takes effect before Print(2).
    s.OnRunLine = [&lines](TfsScript& sender, const QString&, const QString&) {
        if (++lines == 3)
            sender.StopProgram();
    };
    const RunResult r = runScript(QStringLiteral("PascalScript"),
                            QStringLiteral("var i: Integer; begin for i := 1 to 100 do Print(i) end."), &s);
    EXPECT_TRUE(r.error.isEmpty());
    EXPECT_EQ(r.printed, (QStringList{"1"})) << "the for line, Print(1), then the stop before Print(2)";
    EXPECT_FALSE(s.Terminated) << "cleared when the run ends";
}

TEST(ProgramRun, CallProcedureWithArgumentsAndByReference)
{
    TfsScript s;
    const RunResult r = runScript(QStringLiteral("PascalScript"),
                            QStringLiteral("function Twice(x: Integer): Integer; begin Result := x * 2 end;\n"
                                           "procedure Swap(var a, b: Variant); var t: Variant; begin t := a; a := b; b := t end;\n"
                                           "begin end."),
                            &s);
    ASSERT_TRUE(r.compiled) << r.error.toStdString();
    // The lookup of "twice" finds Twice whatever the case, the arguments go in a Variant array,
    // and 21 * 2 = 42.
    EXPECT_EQ(s.CallProcedure(QStringLiteral("twice"), Variant::arrayOf({Variant(21)})).toInt(), 42);
    // A name no procedure has gives a Null result.
    EXPECT_TRUE(s.CallProcedure(QStringLiteral("NoSuch")).isNull());
    Variant args = Variant::arrayOf({Variant(1), Variant(2)});
    // Swap takes var parameters, so CallProcedureByRef writes the swapped values back into the
    // elements of args.
    s.CallProcedureByRef(QStringLiteral("Swap"), args);
    EXPECT_EQ(args.element({0}).toInt(), 2);
    EXPECT_EQ(args.element({1}).toInt(), 1);
}

// Functions of Integers run in machine integers unless a run-line handler
// listens; every outcome, the ways out of 32 bits included, must be the one
// the statements give. Each program runs both ways.
TEST(ProgramRun, IntegerFunctionsAgreeWithTheStatementPath)
{
    // An error of "" expects a run without error; a function of "" skips the IntState check.
    struct IntCase {
        const char* language;
        const char* code;
        QStringList printed;
        // nullptr: what storing a value past 32 bits into an Integer gives is
        // only compared between the two ways, and `printed` is its start.
        const char* error;
        const char* function; // whose machine-integer form must have been tried
        const char* why;
    };
    const IntCase cases[] = {
        {"D++Ivoror", "int fib(int n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\n{ Print(fib(20)); }",
         {"6765"}, "", "fib", "double recursion"},
        {"PascalScript",
         "function Up(n: Integer): Integer;\nbegin if n = 0 then Result := 2147483646 else Result := Up(n - 1) + 1 end;\n"
         "begin Print(Up(1)); Print(Up(2)) end.",
         {"2147483647"}, nullptr, "Up", "a sum past 32 bits deep in the recursion leaves the integers"},
        {"PascalScript",
         "function D(a, b: Integer): Integer; begin Result := a div b end;\nbegin Print(D(7, 2)); Print(D(1, 0)) end.",
         {"3"}, "Division by zero", "D", "division by zero raises as in the statements"},
        {"PascalScript",
         "function Deep(n: Integer): Integer;\nbegin if n = 0 then Result := 0 else Result := Deep(n - 1) + 1 end;\n"
         "begin Print(Deep(998)); Print(Deep(5000)) end.",
         {"998"}, "Stack overflow: more than 1000 nested procedure calls", "Deep", "the depth limit holds"},
        {"PascalScript",
         "function U(n: Integer): Integer; begin if n > 0 then Result := n end;\nbegin Print(U(1)); Print(U(0)) end.",
         {"1", ""}, "", "U", "a result never set stays Empty"},
        {"PascalScript", "function R(n: Integer): Integer; begin Result := Result + n end;\nbegin Print(R(4)) end.",
         {"4"}, "", "R", "the result read before it is set is Empty"},
        {"PascalScript",
         "function P(n: Integer): Integer; begin n := n * 3; Result := n + 1 end;\nvar k: Integer;\n"
         "begin k := 5; Print(P(k)); Print(k) end.",
         {"16", "5"}, "", "P", "a parameter written in the body is the function's own copy"},
        {"PascalScript",
         "function Twice(n: Integer): Integer; begin Result := n * 2 end;\nvar v: Variant;\n"
         "begin v := '21'; Print(Twice(v)); v := 2147483647; Print(Twice(v)) end.",
         {"42"}, nullptr, "", "a text argument, and a product past 32 bits"},
        {"D++Ivoror",
         "int odd(int n) { if (n == 0) return 0; return even(n - 1); }\n"
         "int even(int n) { if (n == 0) return 1; return odd(n - 1); }\n{ Print(even(10)); Print(odd(7)); }",
         {"1", "1"}, "", "", "mutual recursion"},
        {"PascalScript",
         "function M(a, b: Integer): Integer;\nbegin if a < b then Result := -a mod b else Result := (a - b) * 2 shl 1 end;\n"
         "begin Print(M(-7, 3)); Print(M(9, 4)); Print(M(-2147483647 - 1, 0)) end.",
         {"1", "20"}, "Division by zero", "M", "unary minus, mod, shifts, and the one negation that leaves 32 bits"},
    };
    // Each program runs in plain, without a line handler, and again in listened, with one; both
    // runs must print the same texts and end with the same error.
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.why);
        const QString language = QString::fromLatin1(c.language);
        const QString code = QString::fromLatin1(c.code);
        TfsScript plain;
        const RunResult fast = runScript(language, code, &plain);
        ASSERT_TRUE(fast.compiled) << fast.error.toStdString();
        // An empty function name skips the check; otherwise the symbol must be a procedure
        // variable whose IntState has left Unknown after the plain run.
        if (*c.function) {
            auto* f = dynamic_cast<TfsProcVariable*>(plain.FindSymbol(QString::fromLatin1(c.function)));
            ASSERT_NE(f, nullptr);
            EXPECT_NE(f->IntState, TfsProcVariable::IntFormState::Unknown) << "the form was tried";
        }
        TfsScript listened;
        int lines = 0;
        listened.OnRunLine = [&lines](TfsScript&, const QString&, const QString&) { ++lines; };
        const RunResult slow = runScript(language, code, &listened);
        // A positive count shows that listened really ran with a line handler.
        EXPECT_GT(lines, 0);
        EXPECT_EQ(fast.printed, slow.printed);
        EXPECT_EQ(fast.error, slow.error);
        // Worked case: M(-7, 3) gives 7 mod 3 = 1; M(9, 4) gives (5 * 2) shl 1 = 20;
        // M(-2147483648, 0) divides by zero.
        if (c.error) {
            EXPECT_EQ(fast.printed, c.printed);
            EXPECT_EQ(fast.error, QString::fromLatin1(c.error));
        } else {
            // For the cases without an expected error, such as Up(2) going past 2147483647 or
            // Twice of 2147483647, only the prefix of the output is fixed.
            EXPECT_EQ(fast.printed.mid(0, c.printed.size()), c.printed);
            // An extra printed text or an error counts as one more outcome than the prefix, which
            // shows that the call past 32 bits produced something.
            EXPECT_GT(fast.printed.size() + int(!fast.error.isEmpty()), c.printed.size()) << "the edge case ran";
        }
    }
}

// Expressions of plain Integer variables are tried in machine integers
// first; at the edges of 32 bits they must give what the Variant operators
// give. A variable with a value handler is never read that way, so each
// program also runs with one (that keeps every stored value) to compare.
TEST(ProgramRun, IntegerShortcutsKeepTheVariantResults)
{
    // Print calls run in order from index 0: twelve in the two Print rows, r at 12, the div at 13,
    // the mod at 14 and the comparison at 15; b becomes 0 before the two try blocks, so the div's
    // message is Division by zero.
    const char* code =
        "var a, b, c, d: Integer; r: Variant;\n"
        "begin\n"
        "  a := 2147483647; b := 1; c := -2147483647 - 1; d := -1;\n"
        "  Print(a + b); Print(c - b); Print(a * 2); Print(-c); Print(c div d); Print(c mod d);\n"
        "  Print(a shl 1); Print(c shr 31); Print(a xor c); Print((a + b) * 0); Print(a > c); Print(c + 0 < a - 1);\n"
        "  r := a + b; Print(r); b := 0;\n"
        "  try Print(a div b) except Print(ExceptionMessage) end;\n"
        "  try Print(a mod b) except Print(ExceptionMessage) end;\n"
        "  if a + 1 > a then Print('wider') else Print('wrapped');\n"
        "end.";
    TfsScript fast;
    const RunResult plain = runScript(QStringLiteral("PascalScript"), QString::fromLatin1(code), &fast);
    ASSERT_TRUE(plain.compiled) << plain.error.toStdString();
    TfsScript handled;
    // Setting a value handler makes the handled run read its variables the Variant way, so its
    // output is the reference that the plain run must match.
    handled.OnGetVarValue = [](const QString&, TfsVarType, Variant&) { return Variant::null(); };
    const RunResult slow = runScript(QStringLiteral("PascalScript"), QString::fromLatin1(code), &handled);
    EXPECT_EQ(plain.error, slow.error);
    EXPECT_EQ(plain.printed, slow.printed);
    // 2147483647 + 1 must print as 2147483648, not wrapped to a negative value.
    EXPECT_EQ(plain.printed.value(0), QStringLiteral("2147483648")) << "a sum past 32 bits is not wrapped";
    EXPECT_EQ(plain.printed.value(13), QStringLiteral("Division by zero"));
    // a + 1 > a holds only if a + 1 is computed without wrapping, which prints wider.
    EXPECT_EQ(plain.printed.value(15), QStringLiteral("wider"));
}

} // namespace
