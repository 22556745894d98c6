// PascalScript programs that the reference Pascal compiler (in the mode the test passes it) accepts or rejects are
// accepted or rejected the same way here. Each row is checked against both
// compilers, so the table also records what the outside compiler says.
//
// Only the common subset is compared. Outside it, and so not in the table:
// type sections, records and classes (the language declares no types of its
// own); `uses` naming quoted unit files rather than unit identifiers;
// bracket texts "<...>"; labels and goto (reserved words without statements);
// and everything decided when names are resolved or types compared, which
// happens after this stage (an undeclared name is a syntax-clean program
// here). Every accepted row therefore declares what it uses.
#include "script/il_parser.h"
#include "script/script.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "reference_compiler.h"

#include <gtest/gtest.h>

namespace {

struct Row {
    const char* program;
    bool accepted;
    const char* why;
};

const Row kRows[] = {
    {"begin end.", true, "the smallest program"},
    {"program P; var a: Integer; begin a := 1; end.", true, "program header and a variable"},
    {"var a, b: Integer; begin a := 1; b := a * 2 + 3 div 2 mod 5 - 1; end.", true, "arithmetic"},
    {"const N = 10; S = 'it''s'#13#10'x'; var i: Integer; begin for i := 1 to N do ; end.", true,
     "constants, string parts, an empty loop body"},
    {"procedure P(var X: Integer; const Y: Integer); begin X := Y; end;\n"
     "function F(A: Integer): Integer; begin Result := A; end;\n"
     "var i: Integer; begin P(i, 1); i := F(2); end.", true, "procedures and functions with parameter kinds"},
    {"procedure P; begin end; begin P(); P; end.", true, "calls with and without parentheses"},
    {"var i: Integer; begin if i = 1 then i := 2 else i := 3;\n"
     "case i of 1: i := 0; 2, 3..5: begin i := 1; end; else i := 9; i := 8; end; end.", true, "if and case"},
    {"var i: Integer; begin repeat i := i + 1; until i > 10; while i > 0 do i := i - 1;\n"
     "for i := 10 downto 1 do begin if i = 5 then break; continue; end; end.", true, "loops and jumps"},
    {"var i: Integer; begin try i := 1; finally i := 0; end; try i := 1 div i; except i := -1; end; end.", true,
     "both try forms"},
    {"var a: array[0..2, 1..3] of Integer; begin a[0, 1] := 5; a[1][2] := a[0, 1]; end.", true, "arrays"},
    {"var i: Integer; b: Boolean; begin b := (i in [1, 3..5]) and not (i = 2) or (i <> 3) xor (i >= 4);\n"
     "i := (i shl 2) shr 1; end.", true, "sets and logical operators"},
    {"begin ; ; end.", true, "empty statements"},
    {"begin { a } (* b *) // c\nend.", true, "all three comment forms"},
    {"var x: Double; i: Integer; begin i := $FF; x := 1.5e3 / 2; x := -x; end.", true, "hex and real numbers"},
    {"procedure Outer; procedure Inner; begin end; begin Inner; end; begin Outer; end.", true, "nested procedures"},
    {"procedure P; begin exit; end; begin P; end.", true, "exit"},
    {"begin end. text after the end", true, "nothing after the final point is read"},
    {"var a: Integer; begin a: = 1; end.", false, "':' and '=' apart are no assignment"},
    {"begin end", false, "no final point"},
    {"var a: Integer; begin a := 1 a := 2; end.", false, "a missing semicolon"},
    {"var begin end.", false, "an empty var section"},
    {"var a Integer; begin end.", false, "a declaration without a colon"},
    {"var a: Integer; begin if a = 1 a := 2; end.", false, "if without then"},
    {"var a: Integer; begin while a > 0 a := 0; end.", false, "while without do"},
    {"var i: Integer; begin for i := 1 on 5 do ; end.", false, "for without to"},
    {"var i: Integer; begin repeat i := 1; end.", false, "repeat without until"},
    {"var i: Integer; begin try i := 1; end; end.", false, "try without a handler"},
    {"var i: Integer; begin case i 1: ; end; end.", false, "case without of"},
    {"var i: Integer; begin i := (1; end.", false, "an unclosed parenthesis"},
    {"var i: Integer; begin i := ; end.", false, "an assignment without a value"},
    {"procedure P(a, b: Integer); begin end; begin P(1, ); end.", false, "a dangling comma in the arguments"},
    {"procedure P(a: Integer; ); begin end; begin end.", false, "a dangling semicolon in the parameters"},
    {"var a: array[5] of Integer; begin end.", false, "array bounds must be a range"},
    {"var s: String; begin s := 'abc; end.", false, "an unterminated string"},
    {"var a: Integer; begin if a = 1 then a := 2; else a := 3; end.", false, "a semicolon before else"},
    {"var a: Integer; a := 1;", false, "no main block"},
    {"begin { never closed end.", false, "an unterminated comment"},
    {"var a: Integer; begin a := 1 +; end.", false, "an operator without its operand"},
};

bool acceptedHere(const QString& program)
{
    TfsScript script;
    script.SyntaxType = QStringLiteral("PascalScript");
    script.Lines = program.split(u'\n');
    TfsILParser parser(&script);
    parser.LoadGrammar(script.SyntaxType);
    return parser.BuildIntermediate(script.Text());
}

} // namespace

TEST(ReferenceCompilerAgreement, AcceptsAndRejectsTheSameProgramsAsTheReferenceCompiler)
{
    const QString compiler = FindReferenceCompiler();
    if (compiler.isEmpty())
        GTEST_SKIP() << "no reference Pascal compiler is installed; the comparison needs it";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int n = 0;
    for (const Row& row : kRows) {
        const QString program = QString::fromUtf8(row.program);
        SCOPED_TRACE(QStringLiteral("%1: %2").arg(QLatin1String(row.why), program).toStdString());
        ++n;
        // -s stops after the assembler text: the verdict is all that matters.
        const CompilerResult compiled = CompileWithReferenceCompiler(
            compiler, dir, QStringLiteral("p%1").arg(n), program.toUtf8() + "\n",
            {QStringLiteral("-s"), QStringLiteral("-o") + dir.filePath(QStringLiteral("out%1").arg(n))}, 60000);
        ASSERT_TRUE(compiled.finished);
        const bool compilerAccepted = compiled.accepted;

        EXPECT_EQ(compilerAccepted, row.accepted) << "reference compiler: " << compiled.output.toStdString();
        EXPECT_EQ(acceptedHere(program), row.accepted);
    }
}
