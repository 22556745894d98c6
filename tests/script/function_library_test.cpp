// The core function library as scripts see it: every function registered
// under its declaration, the values and errors of conversions, strings, math
// and dates, by-reference parameters written back, and the platform paths
// (messages, automation, random numbers) in all four languages.
#include "core/exception.h"
#include "core/format_settings.h"
#include "script/class_members.h"
#include "script/message_presenter.h"
#include "script/script.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Holds the outcome of one script run. error is empty when the script compiled and ran without an
// Exception, and printed keeps whatever Print received before any failure, in call order.
struct ScriptRun {
    QString error; // compile error or the run-time error's message
    // Each Print call appends its argument's toString() form; under the fixture's settings, 2.5
    // prints as 2,5.
    QStringList printed;
};

// Compiles and runs code in a new TfsScript with the library modules loaded plus a Print
// procedure. A compile failure returns at once with "compile: ", the message, " at " and the
// position, so nothing runs. A run-time Exception leaves its message in error, while other
// exception types are not caught here.
ScriptRun runScript(const QString& language, const QString& code)
{
    TfsScript s;
    ScriptRun r;
    s.LoadLibraryModules();
    // The lambda holds r by reference; this works because the script, and the lambda with it, ends
    // when runScript returns, and Print can only be called during RunProgram.
    s.DefineMethod(QStringLiteral("procedure Print(Value: Variant)"),
                   [&r](Persistent*, const ClassInfo*, const QString&, std::vector<Variant>& params) {
                       // Reads the one parameter the declaration gives Print.
                       r.printed << params.at(0).toString();
                       return Variant();
                   });
    s.SyntaxType = language;
    // Lines are split on \n only, and error positions read as line:column. For example, IIF in
    // "begin Print(IIF(" is reported at 1:13, the first character after the twelve of "begin
    // Print(".
    s.Lines = code.split(u'\n');
    if (!s.CompileProgram()) {
        r.error = QStringLiteral("compile: ") + s.ErrorMsg + QStringLiteral(" at ") + s.ErrorPos;
        return r;
    }
    try {
        s.RunProgram();
    } catch (const Exception& e) {
        r.error = e.message();
    }
    return r;
}

// Settings every expectation below is written for: comma decimals, dotted dates.
class FunctionLibrary : public ::testing::Test {
protected:
    // Starts from the invariant settings and sets comma decimals, blank thousands, day.month.year
    // dates and a 24-hour long time. This makes the expected texts independent of the machine's
    // locale.
    void SetUp() override
    {
        // saved_ takes its own copy of the process-wide settings before anything below changes
        // them, so TearDown can put back exactly what the next test expects.
        saved_ = formatSettings();
        FormatSettings& s = formatSettings();
        s = FormatSettings::invariant();
        s.DecimalSeparator = QLatin1Char(',');
        s.ThousandSeparator = QLatin1Char(' ');
        s.DateSeparator = QLatin1Char('.');
        s.ShortDateFormat = QStringLiteral("dd.mm.yyyy");
        s.LongTimeFormat = QStringLiteral("hh:nn:ss");
    }
    void TearDown() override { formatSettings() = saved_; }

    // Wraps the expression as "begin Print(...) end." and returns the first printed text, or
    // "error: " and the message. A compile failure therefore reads "error: compile: ...", and
    // value(0) gives an empty text if nothing was printed.
    static QString pascal(const QString& expression)
    {
        const ScriptRun r = runScript(QStringLiteral("PascalScript"), QStringLiteral("begin Print(") + expression +
                                                                    QStringLiteral(") end."));
        return r.error.isEmpty() ? r.printed.value(0) : QStringLiteral("error: ") + r.error;
    }

private:
    FormatSettings saved_;
};

// Each name must resolve to a method helper whose stored declaration and category match exactly,
// including the trailing semicolon some declarations carry.
TEST_F(FunctionLibrary, EveryFunctionIsRegisteredUnderItsDeclaration)
{
    struct Entry {
        const char* declaration;
        const char* category;
    };
    const Entry entries[] = {
        {"function IntToStr(i: Integer): String", "ctConv"},
        {"function FloatToStr(e: Extended): String", "ctConv"},
        {"function DateToStr(e: Extended): String", "ctConv"},
        {"function TimeToStr(e: Extended): String", "ctConv"},
        {"function DateTimeToStr(e: Extended): String", "ctConv"},
        {"function BoolToStr(B: Boolean): string;", "ctConv"},
        {"function VarToStr(v: Variant): String", "ctConv"},
        {"function StrToInt(s: String): Integer", "ctConv"},
        {"function StrToInt64(s: String): Int64", "ctConv"},
        {"function StrToFloat(s: String): Extended", "ctConv"},
        {"function StrToDate(s: String): Extended", "ctConv"},
        {"function StrToTime(s: String): Extended", "ctConv"},
        {"function StrToDateTime(s: String): Extended", "ctConv"},
        {"function StrToBool(const S: string): Boolean;", "ctConv"},
        {"function Format(Fmt: String; Args: array): String", "ctFormat"},
        {"function FormatFloat(Fmt: String; Value: Extended): String", "ctFormat"},
        {"function FormatDateTime(Fmt: String; DateTime: TDateTime): String", "ctFormat"},
        {"function FormatMaskText(EditMask: string; Value: string): string", "ctFormat"},
        {"function EncodeDate(Year, Month, Day: Word): TDateTime", "ctDate"},
        {"procedure DecodeDate(Date: TDateTime; var Year, Month, Day: Word)", "ctDate"},
        {"function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime", "ctDate"},
        {"procedure DecodeTime(Time: TDateTime; var Hour, Min, Sec, MSec: Word)", "ctDate"},
        {"function Date: TDateTime", "ctDate"},
        {"function Time: TDateTime", "ctDate"},
        {"function Now: TDateTime", "ctDate"},
        {"function DayOfWeek(aDate: TDateTime): Integer", "ctDate"},
        {"function IsLeapYear(Year: Word): Boolean", "ctDate"},
        {"function DaysInMonth(nYear, nMonth: Integer): Integer", "ctDate"},
        {"function Length(s: Variant): Integer", "ctString"},
        {"function Copy(s: String; from, count: Integer): String", "ctString"},
        {"function Pos(substr, s: String): Integer", "ctString"},
        {"procedure Delete(var s: String; from, count: Integer)", "ctString"},
        {"procedure DeleteStr(var s: String; from, count: Integer)", "ctString"},
        {"procedure Insert(s: String; var s2: String; pos: Integer)", "ctString"},
        {"function Uppercase(s: String): String", "ctString"},
        {"function Lowercase(s: String): String", "ctString"},
        {"function Trim(s: String): String", "ctString"},
        {"function NameCase(s: String): String", "ctString"},
        {"function CompareText(s, s1: String): Integer", "ctString"},
        {"function Chr(i: Integer): Char", "ctString"},
        {"function Ord(ch: Char): Integer", "ctString"},
        {"procedure SetLength(var S: Variant; L: Integer)", "ctString"},
        {"function Round(e: Extended): Integer", "ctMath"},
        {"function Trunc(e: Extended): Integer", "ctMath"},
        {"function Int(e: Extended): Integer", "ctMath"},
        {"function Frac(X: Extended): Extended", "ctMath"},
        {"function Sqrt(e: Extended): Extended", "ctMath"},
        {"function Abs(e: Extended): Extended", "ctMath"},
        {"function Sin(e: Extended): Extended", "ctMath"},
        {"function Cos(e: Extended): Extended", "ctMath"},
        {"function ArcTan(X: Extended): Extended", "ctMath"},
        {"function Tan(X: Extended): Extended", "ctMath"},
        {"function Exp(X: Extended): Extended", "ctMath"},
        {"function Ln(X: Extended): Extended", "ctMath"},
        {"function Pi: Extended", "ctMath"},
        {"procedure Inc(var i: Integer; incr: Integer = 1)", "ctOther"},
        {"procedure Dec(var i: Integer; decr: Integer = 1)", "ctOther"},
        {"procedure RaiseException(Param: String)", "ctOther"},
        {"procedure ShowMessage(Msg: Variant)", "ctOther"},
        {"procedure Randomize", "ctOther"},
        {"function Random: Extended", "ctOther"},
        {"function ValidInt(cInt: String): Boolean", "ctOther"},
        {"function ValidFloat(cFlt: String): Boolean", "ctOther"},
        {"function ValidDate(cDate: String): Boolean", "ctOther"},
        {"function ExtractFilePath(const FileName: string): string;", "ctOther"},
        {"function CreateOleObject(ClassName: String): Variant", "ctOther"},
        {"function VarArrayCreate(Bounds: Array; Typ: Integer): Variant", "ctOther"},
        {"function VarType(V: Variant): Integer", "ctOther"},
    };
    TfsScript s;
    s.LoadLibraryModules();
    for (const Entry& e : entries) {
        const QString declaration = QString::fromLatin1(e.declaration);
        SCOPED_TRACE(e.declaration);
        // Takes the second blank-separated word and cuts it at the first '(', ':' or ';'.
        // "function BoolToStr(B: Boolean): string;" gives "BoolToStr(B:" and then "BoolToStr",
        // "function Pi: Extended" gives "Pi", and "procedure Randomize" stays "Randomize".
        const QString name = declaration.section(u' ', 1, 1).section(u'(', 0, 0).section(u':', 0, 0).section(u';', 0, 0);
        // dynamic_cast gives null for a missing symbol or one that is not a method helper, and the
        // ASSERT then ends the whole test at that entry.
        auto* m = dynamic_cast<TfsMethodHelper*>(s.FindSymbol(name));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->Syntax, declaration);
        EXPECT_EQ(m->Category, QString::fromLatin1(e.category));
    }
}

// One expression case for pascal(): the expected printed text, or the expected error text, and the
// reason shown in the failure trace.
struct ValueCase {
    const char* expression; // PascalScript
    const char* result;     // printed text, or "error: " and the message
    const char* why;
};

// Every case runs under the fixture's settings, so numbers read and write with a comma and dates
// as dd.mm.yyyy. A conversion that fails reaches the expectation as "error: " followed by the
// Exception's message naming the text.
TEST_F(FunctionLibrary, ConversionsReadAndWriteTextInTheLocaleSettings)
{
    const ValueCase cases[] = {
        {"IntToStr(-42)", "-42", "plain decimal"},
        {"IntToStr(StrToInt64('5000000000'))", "5000000000", "64-bit values are not cut to 32 bits"},
        {"FloatToStr(2.5)", "2,5", "the locale decimal separator"},
        {"FloatToStr(1/3)", "0,333333333333333", "15 significant digits"},
        {"FloatToStr(1E20)", "1E20", "large values switch to exponent form"},
        {"BoolToStr(True)", "-1", "True is -1"},
        {"BoolToStr(False)", "0", ""},
        {"VarToStr(Null)", "", "Null is the empty text"},
        {"StrToInt(' $1F ')", "31", "hexadecimal with blanks around"},
        {"StrToInt('12a')", "error: '12a' is not a valid integer value", "the message names the text"},
        {"StrToInt('3000000000')", "error: '3000000000' is not a valid integer value", "outside 32 bits"},
        {"StrToFloat('1,5') * 2", "3", "comma decimals read back"},
        {"StrToFloat('1.5')", "error: '1.5' is not a valid floating point value", "the other separator is wrong here"},
        {"StrToDate('29.02.2020')", "29.02.2020", "the short date order"},
        {"StrToDate('30.02.2020')", "error: '30.02.2020' is not a valid date", "an impossible day"},
        {"StrToDate('10:15')", "error: '10:15' is not a valid date", "a time is not a date"},
        {"TimeToStr(StrToTime('10:15:30'))", "10:15:30", ""},
        {"StrToTime('01.02.2020')", "error: '01.02.2020' is not a valid time", "a date is not a time"},
        {"StrToDateTime('01.02.2020 10:15')", "01.02.2020 10:15:00", "date and time"},
        {"StrToBool('True')", "True", "the word True"},
        {"StrToBool('0')", "False", "numbers convert too"},
        {"StrToBool('yes')", "error: 'yes' is not a valid boolean value", "the message names the text"},
        {"DateToStr(-1.25)", "29.12.1899", "negative values count back from the base day"},
        {"DateTimeToStr(43831)", "01.01.2020", "no time part, no time text"},
    };
    for (const ValueCase& c : cases) {
        // Joining the expression and its reason into the trace lets a failure name its case.
        SCOPED_TRACE(std::string(c.expression) + " — " + c.why);
        EXPECT_EQ(pascal(QString::fromUtf8(c.expression)).toStdString(), c.result);
    }
}

// Only the long time format is switched here, to a 12-hour clock, and TearDown restores it.
// StrToTime('12:30 AM') * 48 is 1 because half past midnight is 1/48 of a day, and '1:00 pm' * 24
// is 13.
TEST_F(FunctionLibrary, TimesOfATwelveHourClockReadBack)
{
    formatSettings().LongTimeFormat = QStringLiteral("h:nn:ss ampm");
    const ValueCase cases[] = {
        {"TimeToStr(EncodeTime(15, 4, 5, 0))", "3:04:05 PM", "the clock of the settings"},
        {"StrToTime(TimeToStr(EncodeTime(15, 4, 5, 0))) = EncodeTime(15, 4, 5, 0)", "True", "a time text reads back"},
        {"StrToTime('12:30 AM') * 48", "1", "half past midnight"},
        {"StrToTime('1:00 pm') * 24", "13", "the word in any case"},
        {"StrToDateTime('01.02.2020 3:04 PM') = EncodeDate(2020, 2, 1) + EncodeTime(15, 4, 0, 0)", "True", ""},
        {"StrToDate('3:04 PM')", "error: '3:04 PM' is not a valid date", "a time is not a date"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(std::string(c.expression) + " — " + c.why);
        EXPECT_EQ(pascal(QString::fromUtf8(c.expression)).toStdString(), c.result);
    }
}

// Copy('Протокол', 5, 100) keeps characters 5 to 8 of the eight. Round sends halves to the even
// neighbour, so 2.5 becomes 2, -2.5 becomes -2 and 3.5 becomes 4. Chr and Ord work on codes from 0
// to 65535, so Ord('Я') is 1071 and 70000 is refused.
TEST_F(FunctionLibrary, StringAndMathFunctions)
{
    const ValueCase cases[] = {
        {"Copy('Протокол', 5, 100)", "окол", "clipped to the string"},
        {"Copy('abc', 4, 1)", "", "from beyond the end"},
        {"Copy('abc', -3, 2)", "ab", "a start before the text starts at its first character"},
        {"Pos('', 'abc')", "0", "an empty substring is not found"},
        {"Pos('c', 'abcabc')", "3", "the first occurrence"},
        {"Length(12345)", "5", "the length of the value's text"},
        {"Length(Null)", "0", ""},
        {"Length(VarArrayCreate([0, 9], varVariant))", "10", "element count of an array"},
        {"Uppercase('привет')", "ПРИВЕТ", "not only Latin letters"},
        {"Trim(#9' a b '#13#10)", "a b", "control characters go too"},
        {"NameCase('IVAN petrov')", "Ivan Petrov", ""},
        {"CompareText('abc', 'ABC')", "0", "case is ignored"},
        {"CompareText('abc', 'abd') < 0", "True", ""},
        {"Chr(1048) + Chr(65)", "ИA", "character codes are Unicode"},
        {"Chr(70000)", "error: Chr: character code 70000 is outside 0..65535", "no wrapped-around character"},
        {"Ord('Я')", "1071", ""},
        {"Ord('')", "0", "an empty text has no code to report"},
        {"Round(2.5)", "2", "halves to even"},
        {"Round(-2.5)", "-2", ""},
        {"Round(3.5)", "4", ""},
        {"Round(1E10)", "10000000000", "beyond 32 bits stays exact"},
        {"Trunc(-2.7)", "-2", "toward zero"},
        {"Int(2.7) + 0.5", "2,5", "a float value"},
        {"Frac(-2.75)", "-0,75", "keeps the sign"},
        {"Sqrt(-1)", "error: Invalid floating point operation", "no NaN"},
        {"Ln(0)", "error: Floating point division by zero", ""},
        {"Ln(-1)", "error: Invalid floating point operation", ""},
        {"Exp(1000)", "error: Floating point overflow", "no infinity"},
        {"Abs(-3)", "3", ""},
        {"Pi", "3,14159265358979", ""},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(std::string(c.expression) + " — " + c.why);
        EXPECT_EQ(pascal(QString::fromUtf8(c.expression)).toStdString(), c.result);
    }
}

// EncodeTime(6, 0, 0, 0) * 4 is 1 because six hours are a quarter day. In '%*d|%-*s|', the width 4
// right-aligns 7 as "   7" and the width 3 left-aligns 'a' as "a  ". The '/' of a date mask comes
// out as the fixture's '.', which is why both mask inputs give 12.05.2020.
TEST_F(FunctionLibrary, DatesAndFormats)
{
    const ValueCase cases[] = {
        {"EncodeDate(2020, 2, 29)", "29.02.2020", "a date value prints as a date"},
        {"EncodeDate(2019, 2, 29)", "error: Invalid argument to date encode", ""},
        {"EncodeDate(2020, 70000, 1)", "error: Invalid argument to date encode", "no wrap-around of Word parts"},
        {"EncodeTime(25, 0, 0, 0)", "error: Invalid argument to time encode", ""},
        {"EncodeTime(6, 0, 0, 0) * 4", "1", "a fraction of a day"},
        {"DayOfWeek(EncodeDate(2026, 12, 13))", "1", "Sunday is 1"},
        {"DayOfWeek(EncodeDate(2026, 12, 12))", "7", "Saturday is 7"},
        {"IsLeapYear(1900)", "False", "centuries are not leap years"},
        {"IsLeapYear(2000)", "True", "unless divisible by 400"},
        {"DaysInMonth(2000, 2)", "29", ""},
        {"DaysInMonth(1900, 2)", "28", ""},
        {"DaysInMonth(2020, 13)", "error: DaysInMonth: month 13 is outside 1..12", "no read beyond the month table"},
        {"DaysInMonth(0, 1)", "error: DaysInMonth: year 0 is outside 1..9999", ""},
        {"Date = Trunc(Now)", "True", "today has no time part"},
        {"(Time >= 0) and (Time < 1)", "True", ""},
        {"Format('%d|%5.2f|%s|%x', [42, 3.14159, 'ab', 255])", "42| 3,14|ab|FF", "the formatting kernel"},
        {"Format('%d', ['x'])", "error: Format '%d' invalid or incompatible with argument", "a mismatch"},
        {"Format('%*d|%-*s|', [4, 7, 3, 'a'])", "   7|a  |", "widths from the arguments"},
        {"Length(Format('%*d', [2000000000, 1])) = Length(Format('%2000000000d', [1]))", "True",
         "a width from the arguments stops where a written one does, not at gigabytes of blanks"},
        {"Length(Format('%.*d', [StrToInt64('5000000000'), 1]))", "1048576", "also a precision, even a 64-bit one"},
        {"FormatFloat('#,##0.00', 1234.5)", "1 234,50", "locale separators"},
        {"FormatFloat('0.00', 1.005)", "1,01", "the decimal text rounds half away from zero"},
        {"FormatFloat(';;', -2.5)", "-2,5", "an empty positive section gives the general form"},
        {"FormatFloat(';0', 0)", "0", "also for zero"},
        {"FormatDateTime('dd.mm.yyyy hh:nn', EncodeDate(2020, 1, 2) + EncodeTime(3, 4, 0, 0))", "02.01.2020 03:04", ""},
        {"FormatMaskText('(000) 000-0000;0', '5551234567')", "(555) 123-4567", "literals put between characters"},
        {"FormatMaskText('00/00/0000;1', '12.05.2020')", "12.05.2020", "saved literals are not repeated"},
        {"FormatMaskText('00/00/0000;1', '12052020')", "12.05.2020", "missing saved literals are put in"},
        {"FormatMaskText('>LL-00;0', 'ab12')", "AB-12", "case directives"},
        {"FormatMaskText('000-000;0', '12')", "12 -   ", "missing characters are blanks"},
        {"FormatMaskText('!000;0', '12')", " 12", "a right-aligned mask fills from the end"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(std::string(c.expression) + " — " + c.why);
        EXPECT_EQ(pascal(QString::fromUtf8(c.expression)).toStdString(), c.result);
    }
}

// VarType results combine a flag with an element type: 8195 is the varArray flag 8192 plus
// varInteger 3, and and-ing with varArray leaves 8192. IIF fails at compile time, so its case
// shows the "compile:" form of the error text.
TEST_F(FunctionLibrary, OtherFunctions)
{
    const ValueCase cases[] = {
        {"ValidInt('12')", "True", ""},
        {"ValidInt('1.2')", "False", ""},
        {"ValidFloat('1,2')", "True", ""},
        {"ValidFloat('abc')", "False", ""},
        {"ValidDate('31.12.2020')", "True", ""},
        {"ValidDate('31.13.2020')", "False", ""},
        {"ExtractFilePath('C:\\data\\file.ini')", "C:\\data\\", ""},
        {"ExtractFilePath('/home/op/file.ini')", "/home/op/", "folders of this system"},
        {"ExtractFilePath('file.ini')", "", ""},
        {"VarType(1)", "3", "varInteger"},
        {"VarType('a')", "8", "a literal is a wide string"},
        {"VarType(Null)", "1", ""},
        {"VarType(VarArrayCreate([1, 2], varInteger)) and varArray", "8192", ""},
        {"VarType(VarArrayCreate([1, 2], varInteger))", "8195", "varArray with the element type"},
        {"VarType([1, 'a'])", "8204", "the values of a set are a Variant array"},
        {"VarArrayCreate([0, 1, 2], varVariant)", "error: VarArrayCreate: the bounds must be an array of low, high pairs",
         "an odd number of bounds"},
        {"VarArrayCreate([0, 100000000], varVariant)", "error: VarArrayCreate: more than 2097152 elements",
         "a mistyped bound does not exhaust memory"},
        {"IIF(True, 1, 2)", "error: compile: Undeclared identifier: 'IIF' at 1:13", "IIF belongs to the report module"},
        {"CreateOleObject('Excel.Application')",
         "error: CreateOleObject('Excel.Application'): automation objects are not supported on this system", ""},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(std::string(c.expression) + " — " + c.why);
        EXPECT_EQ(pascal(QString::fromUtf8(c.expression)).toStdString(), c.result);
    }
}

// Builds a 300-character string by 300 concatenations; a formatted length of 301 (the string plus
// the bar) shows no cut at 255.
TEST_F(FunctionLibrary, FormatKeepsTextsLongerThan255Characters)
{
    const ScriptRun r = runScript(QStringLiteral("PascalScript"), QStringLiteral(
        "var s: String; i: Integer; begin s := ''; for i := 1 to 300 do s := s + 'x';\n"
        "  Print(Length(Format('%s|', [s]))) end."));
    ASSERT_EQ(r.error, QString());
    EXPECT_EQ(r.printed, QStringList({"301"}));
}

// Formats that give many characters for few stop where a script's texts stop
// (64 Mi characters), with an error instead of gigabytes: seventy Format fields
// of 1 Mi characters each, or FormatDateTime's 'c' (a whole date and time)
// four million times.
TEST_F(FunctionLibrary, FormattedResultsStopAtTheLongestScriptText)
{
    // The first Format has seventy fields of 1048576 characters, 73400320 in all, which is over
    // 67108864 and raises. Each '%1048576d' is nine characters, so Copy(f, 1, 54) keeps six
    // fields, giving 6291456.
    const ScriptRun r = runScript(QStringLiteral("PascalScript"), QStringLiteral(
        "var a: Variant; f: String; i: Integer;\n"
        "begin a := VarArrayCreate([0, 69], varVariant); f := '';\n"
        "  for i := 0 to 69 do begin a[i] := i; f := f + '%1048576d' end;\n"
        "  try Print(Length(Format(f, a))) except Print(ExceptionClassName + ': ' + ExceptionMessage) end;\n"
        "  Print(Length(Format(Copy(f, 1, 54), a)));\n"
        "  f := 'c'; for i := 1 to 22 do f := f + f;\n"
        "  try Print(Length(FormatDateTime(f, 1.5))) except Print(ExceptionClassName + ': ' + ExceptionMessage) end;\n"
        "  Print(Length(FormatDateTime(Copy(f, 1, 1000), 1.5))) end."));
    ASSERT_EQ(r.error, QString());
    // Doubling 'c' 22 times gives 4194304 'c's, which is too long a result. The first 1000 'c's
    // give 1000 texts of 19 characters, "31.12.1899 12:00:00" for the value 1.5, making 19000.
    EXPECT_EQ(r.printed, QStringList({"EConvertError: Format: the result is longer than 67108864 characters", "6291456",
                                      "EConvertError: FormatDateTime: the result is longer than 67108864 characters",
                                      "19000"}));
}

// Calls VarArrayCreate through its method helper without a script. The bounds [0, 1, 1, 2] are
// read as low/high pairs, giving rows 0..1 and columns 1..2. With varDouble each element starts as
// 0.0, and after only the type parameter is changed to varVariant, an element starts Empty.
TEST_F(FunctionLibrary, TypedArraysStartWithTheirTypesZero)
{
    TfsScript s;
    s.LoadLibraryModules();
    auto* create = dynamic_cast<TfsMethodHelper*>(s.FindSymbol(QStringLiteral("VarArrayCreate")));
    ASSERT_NE(create, nullptr);
    create->Params(0)->SetValue(Variant::arrayOf({Variant(0), Variant(1), Variant(1), Variant(2)}));
    create->Params(1)->SetValue(Variant(int(varDouble)));
    const Variant a = create->Value();
    ASSERT_EQ(a.dimCount(), 2);
    EXPECT_EQ(a.lowBound(2), 1);
    EXPECT_EQ(a.highBound(2), 2);
    for (int i = 0; i <= 1; ++i)
        for (int j = 1; j <= 2; ++j)
            EXPECT_TRUE(a.element({i, j}).identical(Variant(0.0))) << i << "," << j;

    create->Params(1)->SetValue(Variant(int(varVariant)));
    EXPECT_TRUE(create->Value().element({1, 2}).isEmpty()) << "Variant elements stay Empty";
}

// In an Integer array, 2.5 is stored as 2 (halves to even) and '7' becomes Integer 7 with VarType
// 3. Assigning 'x' raises EVariantError and leaves 7 in place. After SetLength to 3 the array
// keeps type 8195, and the new element starts as Integer 0.
TEST_F(FunctionLibrary, TypedArraysKeepTheirElementsInTheirType)
{
    const ScriptRun r = runScript(QStringLiteral("PascalScript"), QStringLiteral(
        "var a: Variant;\n"
        "begin a := VarArrayCreate([0, 1], varInteger);\n"
        "  a[0] := 2.5; Print(a[0]); a[1] := '7'; Print(VarType(a[1]));\n"
        "  try a[1] := 'x' except Print(ExceptionClassName) end; Print(a[1]);\n"
        "  SetLength(a, 3); Print(VarType(a)); Print(VarType(a[2])); Print(a[2]);\n"
        "end."));
    ASSERT_EQ(r.error, QString());
    EXPECT_EQ(r.printed, QStringList({"2", "3", "EVariantError", "7", "8195", "3", "0"}));
}

// Each var parameter must change the caller's variable. Delete(s, 2, 3) turns abcdef into aef,
// DeleteStr from beyond the end changes nothing, Insert at 100 appends, Dec(x, 10) takes 9 to -1,
// SetLength(s, 4) pads with blanks, and shortening the array to two keeps a[2] as 7.
TEST_F(FunctionLibrary, ByReferenceParametersReachTheCallersVariables)
{
    const ScriptRun r = runScript(QStringLiteral("PascalScript"), QStringLiteral(
        "var s: String; y, m, d, h, n, sec, ms: Word; x: Integer; v: Variant; a: array[1..3] of Integer;\n"
        "begin\n"
        "  DecodeDate(EncodeDate(2024, 2, 29), y, m, d); Print(y); Print(m); Print(d);\n"
        "  DecodeTime(EncodeTime(13, 14, 15, 16), h, n, sec, ms); Print(h); Print(n); Print(sec); Print(ms);\n"
        "  s := 'abcdef'; Delete(s, 2, 3); Print(s); DeleteStr(s, 10, 1); Print(s);\n"
        "  Insert('XY', s, 2); Print(s); Insert('!', s, 100); Print(s);\n"
        "  x := 5; Inc(x); Print(x); Inc(x, 3); Print(x); Dec(x, 10); Print(x); Dec(x); Print(x);\n"
        "  s := 'abc'; SetLength(s, 2); Print(s); SetLength(s, 4); Print(s + '|');\n"
        "  a[2] := 7; SetLength(a, 2); Print(Length(a)); Print(a[2]);\n"
        "  v := Now; Print(ValidDate(v));\n"
        "end."));
    ASSERT_EQ(r.error, QString());
    EXPECT_EQ(r.printed, QStringList({"2024", "2", "29", "13", "14", "15", "16", "aef", "aef", "aXYef", "aXYef!", "6",
                                      "9", "-1", "-2", "ab", "ab  |", "2", "7", "True"}));
}

// Both RaiseException's own text and a library conversion error, the latter as EConvertError, are
// caught by the script's except blocks, so runScript itself records no error.
TEST_F(FunctionLibrary, ErrorsReachTheScriptsExceptHandler)
{
    const ScriptRun r = runScript(QStringLiteral("PascalScript"), QStringLiteral(
        "begin\n"
        "  try RaiseException('stop here') except Print(ExceptionMessage) end;\n"
        "  try StrToFloat('x') except Print(ExceptionClassName + ': ' + ExceptionMessage) end;\n"
        "end."));
    ASSERT_EQ(r.error, QString());
    EXPECT_EQ(r.printed, QStringList({"stop here", "EConvertError: 'x' is not a valid floating point value"}));
}

// The same three calls are written in each syntax. In every one, Insert must write back into s,
// and Format must use the fixture's comma, giving 3,1 for Pi.
TEST_F(FunctionLibrary, EveryLanguageReachesTheLibrary)
{
    struct LanguageCase {
        const char* language;
        const char* code;
        QStringList printed;
    };
    const LanguageCase cases[] = {
        {"PascalScript",
         "var s: String; begin s := 'x'; Insert('ab', s, 1); Print(s); Print(Format('%.1f', [Pi])); "
         "Print(Copy(UpperCase('abc'), 2, 1)) end.",
         {"abx", "3,1", "B"}},
        {"D++Ivoror",
         "{ string s = \"x\"; Insert(\"ab\", s, 1); Print(s); Print(Format(\"%.1f\", [Pi])); "
         "Print(Copy(UpperCase(\"abc\"), 2, 1)); }",
         {"abx", "3,1", "B"}},
        {"DaderOzovoz",
         "s = \"x\"\nInsert(\"ab\", s, 1)\nPrint(s)\nPrint(Format(\"%.1f\", [Pi]))\nPrint(Copy(UpperCase(\"abc\"), 2, 1))",
         {"abx", "3,1", "B"}},
        {"JScript",
         "var s = \"x\"; Insert(\"ab\", s, 1); Print(s); Print(Format(\"%.1f\", [Pi])); "
         "Print(Copy(UpperCase(\"abc\"), 2, 1));",
         {"abx", "3,1", "B"}},
    };
    for (const LanguageCase& c : cases) {
        SCOPED_TRACE(c.language);
        const ScriptRun r = runScript(QString::fromLatin1(c.language), QString::fromUtf8(c.code));
        EXPECT_EQ(r.error, QString());
        EXPECT_EQ(r.printed, c.printed);
    }
}

// The first run shows both messages through the presenter, with 2.5 formatted as 2,5 under the
// fixture's settings. With the presenter removed, ShowMessage does nothing and the script goes on
// to print 1 with no error.
TEST_F(FunctionLibrary, ShowMessageGoesThroughThePresenterAndIsSilentWithoutOne)
{
    QStringList shown;
    SetMessagePresenter([&shown](const QString& text) { shown << text; });
    runScript(QStringLiteral("PascalScript"), QStringLiteral("begin ShowMessage('Готово'); ShowMessage(2.5) end."));
    // The presenter holds shown by reference, so it is removed before this test ends and later
    // scripts cannot reach the local list.
    SetMessagePresenter({});
    EXPECT_EQ(shown, QStringList({"Готово", "2,5"}));
    const ScriptRun r = runScript(QStringLiteral("PascalScript"), QStringLiteral("begin ShowMessage('x'); Print(1) end."));
    EXPECT_EQ(r.error, QString());
    EXPECT_EQ(r.printed, QStringList({"1"}));
}

// All 2000 draws must fall in [0, 1), and they must spread far enough that the smallest is under
// 0.05 and the largest over 0.95. lo and hi start at the opposite ends of the interval, so the
// first draw moves both.
TEST_F(FunctionLibrary, RandomNumbersStayInTheUnitInterval)
{
    const ScriptRun r = runScript(QStringLiteral("PascalScript"), QStringLiteral(
        "var i, bad: Integer; x, lo, hi: Double;\n"
        "begin Randomize; bad := 0; lo := 1; hi := 0;\n"
        "  for i := 1 to 2000 do begin x := Random; if (x < 0) or (x >= 1) then bad := bad + 1;\n"
        "    if x < lo then lo := x; if x > hi then hi := x end;\n"
        "  Print(bad); Print(lo < 0.05); Print(hi > 0.95) end."));
    ASSERT_EQ(r.error, QString());
    EXPECT_EQ(r.printed, QStringList({"0", "True", "True"}));
}

} // namespace
