/*
 * Tests how a report resolves names and fills text objects: LookupValue and EvaluateExpression on
 * TfrxReport, data set walking and lookup, GetData and ReplaceMarkers on TfrxMemoView, the
 * expression cache and script preparation. LookupReport and MemoFixture build a report with a user
 * data set, variables of each kind, system page counters and an OnGetValue provider. The tests
 * then check which source answers a name first, how suffixes and markers expand, and how failures
 * land in report.Errors. Several tests write to frxGlobalVariables, which the whole process
 * shares, and clear it afterwards so that other tests see it empty.
 */
#include "report/data_set.h"
#include "report/expression_cache.h"
#include "report/memo_view.h"
#include "report/report.h"
#include "report/report_page.h"

#include <gtest/gtest.h>

namespace {

// A report whose data set "Meters" has the fields Serial (text) and Flow
// (number) with a Null serial, and a variable of every kind.
struct LookupReport {
    TfrxReport report;
    TfrxUserDataSet* meters = new TfrxUserDataSet(&report);

    LookupReport()
    {
        meters->SetName(QStringLiteral("UserDataSet1"));
        meters->SetUserName(QStringLiteral("Meters"));
        meters->Fields = {QStringLiteral("Serial"), QStringLiteral("Flow")};
        // Only Flow gets a value; Serial is left Null, which the Serial lookup case below relies
        // on to show ConvertNulls giving 0.
        meters->OnGetValue = [](const QString& field, Variant& value) {
            if (field == QLatin1String("Flow"))
                value = Variant(2.5);
        };
        report.DataSets().Add()->DataSetBinding().SetDataSet(meters);
        report.Variables().Set(QStringLiteral("Nothing"), Variant::null());
        report.Variables().Set(QStringLiteral("Number"), Variant(7));
        report.Variables().Set(QStringLiteral("Lines"), Variant(QStringLiteral("a\r\nb")));
        report.Variables().Set(QStringLiteral("Blank"), Variant(QString()));
        // Alias holds the text "Number", which lookup evaluates as an expression, so Alias answers
        // 7, Number's value.
        report.Variables().Set(QStringLiteral("Alias"), Variant(QStringLiteral("Number")));
        report.SystemValues.CurrentPage = 2;
        report.SystemValues.TotalPages = 9;
        report.SystemValues.LogicalPageNo = 4;
        report.SystemValues.LogicalTotalPages = 5;
        report.SystemValues.CurLine = 6;
        report.SystemValues.CurLineThrough = 8;
    }
};

TEST(LookupValue, SourcesInOrder)
{
    LookupReport r;
    // "1+1" shows that a process-wide value comes back as its stored text, where a report
    // variable's text would be evaluated.
    frxGlobalVariables().Set(QStringLiteral("GlobalOnly"), Variant(QStringLiteral("1+1")));
    // CopyName0 is what CopyName# answers at lookup time; the marker test later pairs CopyNo 1
    // with CopyName1.
    frxGlobalVariables().Set(QStringLiteral("CopyName0"), Variant(QStringLiteral("Копия")));
    struct Case {
        QString name;
        std::optional<Variant> value;
        const char* why;
    };
    // U+017F, the long s, case-folds to 's', so it can match the final S of TOTALPAGES but never
    // the T that begins TotalPages.
    const Case cases[] = {
        {"meters.\"Flow\"", Variant(2.5), "a field, the data set's user name in any case"},
        {"Meters.\"Serial\"", Variant(0), "ConvertNulls turns a Null into 0 for a user data set's numeric fields"},
        {"Page#", Variant(3), "the prepared page index plus one"},
        {"page#", Variant(3), "system names in any case"},
        {"TotalPages#", Variant(9), "pages of the first pass"},
        {"Page", Variant(4), "the logical page number"},
        {"TOTALPAGES", Variant(5), "the logical page count"},
        {"Line", Variant(6), "the line within the band"},
        {"LINE#", Variant(8), "the line through the report"},
        {"Line##", std::nullopt, "a name one character longer than a system name"},
        {"Pag", std::nullopt, "a name one character shorter"},
        {"Lime#", std::nullopt, "a name of a system name's length"},
        {QStringLiteral("TOTALPAGE\u017F"), Variant(5), "a character that folds to a system name's letter counts as it"},
        {QStringLiteral("\u017FotalPages"), std::nullopt, "but not where the name has no such letter"},
        {"CopyName#", Variant(QStringLiteral("Копия")), "the first copy name from the process-wide variables"},
        {"Nothing", Variant::null(), "a Null variable answers Null"},
        {"NUMBER", Variant(7), "a number answers as it is"},
        {"Lines", Variant(QStringLiteral("a\r\nb")), "a text with a line break is not an expression"},
        {"Blank", Variant(QString()), "an empty text answers without compiling"},
        {"Alias", Variant(7), "a text is an expression, here naming another variable"},
        {"GlobalOnly", Variant(QStringLiteral("1+1")), "process-wide variables are never evaluated"},
        {"Unknown", std::nullopt, "nothing answers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const auto found = r.report.LookupValue(c.name);
        // Presence is asserted first, so that *c.value below is dereferenced only when both sides
        // hold a value.
        ASSERT_EQ(found.has_value(), c.value.has_value());
        if (found) {
            EXPECT_TRUE(found->identical(*c.value)) << found->toString().toStdString();
        }
    }
    // Removes GlobalOnly and CopyName0 so that later tests do not inherit them.
    frxGlobalVariables().Clear();
}

TEST(LookupValue, ProvidersAnswerBeforeVariables)
{
    LookupReport r;
    QStringList asked;
    // The provider records every name it is asked for, so the test can prove that Page# never
    // reaches it.
    r.report.OnGetValue = [&asked](const QString& name, Variant& value) {
        asked << name;
        // An empty text from the provider overrides the variable's 7: an empty result still counts
        // as an answer and stops the search.
        if (name == QLatin1String("Number"))
            value = Variant(QString());
    };
    r.report.OnNewGetValue = [](TfrxComponent*, const QString& name, Variant& value) {
        if (name == QLatin1String("Nothing"))
            value = Variant::null();
    };
    EXPECT_TRUE(r.report.LookupValue(QStringLiteral("Number"))->identical(Variant(QString())))
        << "an empty text from the provider answers";
    EXPECT_TRUE(r.report.LookupValue(QStringLiteral("Nothing"))->isNull()) << "so does Null";
    EXPECT_TRUE(r.report.LookupValue(QStringLiteral("Page#"))->identical(Variant(3)));
    EXPECT_FALSE(asked.contains(QStringLiteral("Page#"))) << "system variables come first";
}

TEST(LookupValue, VariablesThatNameEachOtherFailInsteadOfOverflowing)
{
    TfrxReport report;
    // Each value is a text naming the other variable, so evaluating A leads to B and back to A
    // without ever reaching a value; the lookup must end this chain with an Exception.
    report.Variables().Set(QStringLiteral("A"), Variant(QStringLiteral("B")));
    report.Variables().Set(QStringLiteral("B"), Variant(QStringLiteral("A")));
    EXPECT_THROW(report.EvaluateExpression(QStringLiteral("A")), Exception);
}

TEST(DataSet, WalksItsRange)
{
    TfrxUserDataSet dataSet;
    // reCount with RangeEndCount 2 limits the walk to two records, RecNo 0 and 1.
    dataSet.RangeEnd = reCount;
    dataSet.RangeEndCount = 2;
    int nexts = 0;
    dataSet.OnNext = [&nexts](TfrxDataSet*) { ++nexts; };
    dataSet.First();
    EXPECT_FALSE(dataSet.Eof());
    dataSet.Next();
    EXPECT_EQ(dataSet.RecNo(), 1);
    // This Next would step to a third record, past the count: Eof turns true while RecNo stays at
    // 1 and OnNext is not raised, so nexts counts only the first step.
    dataSet.Next();
    EXPECT_TRUE(dataSet.Eof());
    EXPECT_EQ(dataSet.RecNo(), 1) << "the count's end keeps the last record";
    EXPECT_EQ(nexts, 1) << "the step past the end raises no OnNext";
    EXPECT_EQ(dataSet.RecordCount(), 2);
    // A user name made only of blanks is rejected with an Exception.
    EXPECT_THROW(dataSet.SetUserName(QStringLiteral("  ")), Exception);
}

TEST(DataSet, HasFieldIgnoresLetterCase)
{
    TfrxUserDataSet dataSet;
    dataSet.Fields = QStringList{QStringLiteral("Counter"), QStringLiteral("Поверка")};
    struct Case {
        const char* name;
        bool has;
    };
    // "Count" is a prefix of "Counter" and must not match; the empty name matches no field.
    for (const Case c : {Case{"Counter", true}, Case{"COUNTER", true}, Case{"поверка", true}, Case{"Count", false},
                         Case{"", false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dataSet.HasField(QString::fromUtf8(c.name)), c.has);
    }
}

TEST(DataSet, ProcessWideListFindsDataSetsOfNoOtherReport)
{
    TfrxReport mine;
    TfrxReport other;
    auto* foreign = new TfrxUserDataSet(&other);
    foreign->SetUserName(QStringLiteral("Shared"));
    // foreign was created with other as its report, so mine must not find it, even though the name
    // matches in any case.
    EXPECT_EQ(mine.FindDataSet(nullptr, QStringLiteral("shared")), nullptr) << "another report's data set is not seen";
    auto* own = new TfrxUserDataSet(&mine);
    own->SetUserName(QStringLiteral("Shared"));
    EXPECT_EQ(mine.FindDataSet(nullptr, QStringLiteral("SHARED")), own);
    // AllDataSets is the process-wide list of data sets; deleting foreign must shrink it by one.
    const size_t before = AllDataSets().size();
    delete foreign;
    EXPECT_EQ(AllDataSets().size(), before - 1) << "a destroyed data set leaves the list";
}

// A text object on a report whose names all come from the provider.
struct MemoFixture {
    TfrxReport report;
    TfrxReportPage* page = new TfrxReportPage(&report);
    TfrxMemoView* memo = new TfrxMemoView(page);
    MemoFixture()
    {
        memo->SetName(QStringLiteral("Memo1"));
        // The provider answers every name these memo tests use, so none of them reaches variables
        // or data sets.
        report.OnGetValue = [](const QString& name, Variant& value) {
            if (name == QLatin1String("Flag"))
                value = Variant(true);
            else if (name == QLatin1String("Zero"))
                value = Variant(0);
            else if (name == QLatin1String("ZeroText"))
                value = Variant(QStringLiteral("0"));
            else if (name == QLatin1String("Sum"))
                value = Variant(3.14159);
            else if (name == QLatin1String("Null"))
                value = Variant::null();
            else if (name == QLatin1String("HeaderTop"))
                value = Variant(QStringLiteral("Протокол"));
            else if (name == QLatin1String("Checked"))
                value = Variant::fromDate(45356.5); // 5 March 2024, noon
            else if (name == QLatin1String("Odd #(1)"))
                value = Variant(QStringLiteral("whole"));
            else if (name == QLatin1String("TwoLines"))
                value = Variant(QStringLiteral("a\r\nb"));
            else if (name == QLatin1String("LineEnd"))
                value = Variant(QStringLiteral("a\r\n"));
        };
    }
    // GetData expands the memo's text in place, so fill returns the filled text, which ends with
    // "\r\n" after its last line in each case below.
    QString fill(const QString& text)
    {
        memo->SetText(text);
        memo->GetData();
        return memo->Text();
    }
};

TEST(MemoGetData, BracketsWithSuffixesAndZeros)
{
    MemoFixture f;
    struct Case {
        QString text;
        bool hideZeros;
        QString printed;
        const char* why;
    };
    // Worked cases: "#n%2,2f" makes 3.14159 numeric with pattern %2.2f and a comma, giving "3,14".
    // The suffix is split at " #", so Page# keeps its own '#' and answers 1 here, printed as
    // "1,00". "(1)" holds ')', so "Odd #(1)" is looked up whole as one name. [TotalPages#] stays
    // as a marker for ReplaceMarkers.
    const Case cases[] = {
        {"[HeaderTop]", false, "Протокол\r\n", "a provided name"},
        {"[Flag #bNo,Yes]", false, "Yes\r\n", "Boolean suffix"},
        {"[Null #bNo,Yes]", false, "\r\n", "Null prints nothing"},
        {"[Sum #n%2,2f]", false, "3,14\r\n", "the suffix's decimal mark"},
        {"[Page# #n%2,2f]", false, "1,00\r\n", "a suffix after a name that holds a '#'"},
        {"[Zero]", true, "\r\n", "HideZeros hides a numeric 0"},
        {"[ZeroText]", true, "0\r\n", "but not the text 0"},
        {"[Zero]", false, "0\r\n", "shown without HideZeros"},
        {"[Page#] of [TotalPages#]", false, "1 of [TotalPages#]\r\n", "the total waits for drawing"},
        {"[Checked #ddd.mm.yyyy]", false, "05.03.2024\r\n", "the letter after ' #' only picks the kind"},
        {"[Odd #(1)]", false, "whole\r\n", "a suffix holding ')' belongs to the expression"},
        {"[Flag #bNo,Yes] [HeaderTop #bNo,Yes]", false, "Yes Протокол\r\n", "each bracket has its own suffix"},
        {"plain", false, "plain\r\n", "a text without brackets stays"},
        {"[TwoLines]!", false, "a\r\nb!\r\n", "a value's line break makes two lines of one"},
        {"[LineEnd]", false, "a\r\n\r\n", "a value that ends a line leaves an empty one after it"},
        {"x\r\n[LineEnd]", false, "x\r\na\r\n\r\n", "in a text of several lines as well"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The same memo serves every row, so HideZeros is set afresh for each case.
        f.memo->HideZeros = c.hideZeros;
        EXPECT_EQ(f.fill(c.text), c.printed);
    }
    // With AllowExpressions off, GetData leaves the brackets as written.
    f.memo->AllowExpressions = false;
    EXPECT_EQ(f.fill(QStringLiteral("[HeaderTop]")), QStringLiteral("[HeaderTop]\r\n"))
        << "without expressions the brackets print";
}

TEST(MemoGetData, MarkersFilledAtDrawing)
{
    MemoFixture f;
    // ReplaceMarkers fills [CopyName#] from the process-wide variable numbered by CopyNo, which is
    // set to 1 below, hence CopyName1.
    frxGlobalVariables().Set(QStringLiteral("CopyName1"), Variant(QStringLiteral("Оригинал")));
    // fill leaves both markers in the text; only ReplaceMarkers, run after TotalPages and CopyNo
    // are set, fills them.
    f.fill(QStringLiteral("[totalpages#] [CopyName#]"));
    f.memo->TotalPages = 12;
    f.memo->CopyNo = 1;
    f.memo->ReplaceMarkers();
    EXPECT_EQ(f.memo->Text(), QStringLiteral("12 Оригинал\r\n"));
    frxGlobalVariables().Clear();

    struct Case {
        QString text;
        QString drawn;
        const char* why;
    };
    // The global variables were cleared above, so [CopyName#] finds no variable and prints empty;
    // each 13-character "[TotalPages#]" becomes "12".
    const Case cases[] = {
        {"[TOTALPAGES#][TotalPages#]", "1212\r\n", "markers side by side, any case"},
        {"[TotalPages#] of [TotalPages#", "12 of [TotalPages#\r\n", "a marker cut short stays"},
        {"[CopyName#]x", "x\r\n", "a copy name without its variable is empty"},
        {"]: [TotalPages#]", "]: 12\r\n", "a line that opens with a closing bracket"},
        {QStringLiteral("[TotalPages#]").repeated(200000), QStringLiteral("12").repeated(200000) + "\r\n",
         "a page drawn with hundreds of thousands of markers fills them in one pass"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        f.memo->SetText(c.text);
        f.memo->ReplaceMarkers();
        EXPECT_EQ(f.memo->Text(), c.drawn);
    }
}

TEST(MemoGetData, HighlightAndSuppressedRepeats)
{
    MemoFixture f;
    // The provider answers Flag with true, so the condition holds without a prepared script.
    f.memo->Highlight().Condition = QStringLiteral("Flag");
    f.fill(QStringLiteral("x"));
    EXPECT_TRUE(f.memo->Highlight().Active);
    // "Value > 3" refers to the object's value, 3.14159 from [Sum], and is evaluated after
    // PrepareReportScript.
    ASSERT_TRUE(f.report.PrepareReportScript());
    f.memo->Highlight().Condition = QStringLiteral("Value > 3");
    f.fill(QStringLiteral("[Sum]"));
    EXPECT_TRUE(f.memo->Highlight().Active) << "the condition sees the object's value";
    f.memo->Highlight().Condition.clear();
    // Active is forced on, and the empty condition must turn it off at the next fill.
    f.memo->Highlight().Active = true;
    f.fill(QStringLiteral("x"));
    EXPECT_FALSE(f.memo->Highlight().Active) << "recomputed at every filling";

    // With SuppressRepeated, a value equal to the last one printed yields an empty text, with no
    // line break either.
    f.memo->SuppressRepeated = true;
    QStringList printed;
    for (const char* v : {"A", "A", "B"})
        printed << f.fill(QString::fromLatin1(v));
    EXPECT_EQ(printed, QStringList({"A\r\n", "", "B\r\n"}));
    f.memo->LastValue = Variant(QString());
    EXPECT_EQ(f.fill(QStringLiteral("B")), QStringLiteral("B\r\n")) << "after the engine clears it the value prints again";
}

TEST(MemoGetData, FailedExpressionNamesTheObject)
{
    MemoFixture f;
    // CurObject supplies the "Memo1: " prefix of each message added to Errors.
    f.report.CurObject = QStringLiteral("Memo1");
    // "1 +" does not compile, so expanding [Bad] throws after [HeaderTop] has already been
    // replaced.
    f.report.Variables().Set(QStringLiteral("Bad"), Variant(QStringLiteral("1 +")));
    EXPECT_THROW(f.fill(QStringLiteral("[HeaderTop] [Bad]")), Exception);
    EXPECT_EQ(f.memo->Text(), QStringLiteral("Протокол [Bad]\r\n")) << "the text keeps what was expanded";
    ASSERT_EQ(f.report.Errors.Count(), 1);
    // Only the object prefix and the start of the expression error are pinned; the compiler's
    // detail after them is not.
    EXPECT_TRUE(f.report.Errors[0].startsWith(QStringLiteral("Memo1: Ошибка в выражении '1 +': ")))
        << f.report.Errors[0].toStdString();
}

TEST(ExpressionCache, CompilesEachTextOnce)
{
    TfrxReport report;
    struct Case {
        QString expression;
        Variant value;
        const char* why;
    };
    // The last two cases differ only in letter case; if the cache matched texts regardless of
    // case, 'ABC' would get the cached "abc".
    const Case cases[] = {
        {"1+2*3", Variant(7), "operators by priority"},
        {"'a' + 'b'", Variant(QStringLiteral("ab")), "texts join"},
        {"'abc'", Variant(QStringLiteral("abc")), "the lower-case text"},
        {"'ABC'", Variant(QStringLiteral("ABC")), "is not the upper-case one"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        QString error;
        // Calc reports failure through error; an empty error means the text compiled and ran.
        const Variant value = report.ExpressionCache().Calc(c.expression, error, &report.Script());
        EXPECT_EQ(error, QString());
        EXPECT_EQ(value.toString(), c.value.toString());
    }
    // Count is the number of compiled texts; "1+2*3" compiled above, so a thousand evaluations of
    // it must add none.
    const int compiled = report.ExpressionCache().Count();
    for (int i = 0; i < 1000; ++i)
        report.EvaluateExpression(QStringLiteral("1+2*3"));
    EXPECT_EQ(report.ExpressionCache().Count(), compiled) << "a known text is only run again";
}

TEST(ExpressionCache, ErrorsByRoute)
{
    TfrxReport report;
    report.CurObject = QStringLiteral("Memo1");
    // Division by zero fails at run time; it is recorded in Errors with the CurObject prefix and
    // thrown.
    EXPECT_THROW(report.EvaluateExpression(QStringLiteral("1/0")), Exception);
    ASSERT_EQ(report.Errors.Count(), 1);
    EXPECT_EQ(report.Errors[0], QStringLiteral("Memo1: Floating point division by zero"));

    // IgnoreDevByZero makes the same division evaluate without throwing.
    report.EngineOptions().IgnoreDevByZero = true;
    EXPECT_NO_THROW(report.EvaluateExpression(QStringLiteral("1/0"))) << "division by zero may be ignored";

    try {
        // An unknown name fails to compile; Calc wraps the compile message in its own prefix and
        // throws.
        report.Calc(QStringLiteral("HeaderBottom"));
        ADD_FAILURE() << "an unknown name does not compile";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Error in Calc expression:Ошибка в выражении 'HeaderBottom': ")))
            << e.message().toStdString();
    }
    EXPECT_EQ(report.Errors.Count(), 1) << "Calc leaves Errors alone";
    EXPECT_EQ(report.ExpressionCache().Count(), 1) << "only the division compiled; failures to compile are not cached";

    // Each language name is set on a fresh report, and "(1+2)*3" must give 9 under all four.
    for (const char* language : {"PascalScript", "D++Ivoror", "DaderOzovoz", "JScript"}) {
        SCOPED_TRACE(language);
        TfrxReport other;
        other.ScriptLanguage = QString::fromLatin1(language);
        EXPECT_EQ(other.EvaluateExpression(QStringLiteral("(1+2)*3")).toInt(), 9);
    }
}

} // namespace

namespace {

TEST(PrepareReportScript, ExpressionsSeeTheReportThroughGetAndSet)
{
    TfrxReport report;
    // V holds "2+3", which Get evaluates to 5, so "<V> * 2" gives 10.
    report.Variables().Set(QStringLiteral("V"), Variant(QStringLiteral("2+3")));
    report.ScriptText = QStringList{QStringLiteral("begin end.")};
    ASSERT_TRUE(report.PrepareReportScript()) << report.Errors.Items().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(report.EvaluateExpression(QStringLiteral("<V> * 2")).toInt(), 10) << "a variable through Get";
    // An unknown name in angle brackets gives Null and adds one message to Errors instead of
    // throwing.
    EXPECT_TRUE(report.EvaluateExpression(QStringLiteral("<Unknown>")).isNull());
    ASSERT_EQ(report.Errors.Count(), 1);
    EXPECT_EQ(report.Errors[0], QStringLiteral("Неизвестная переменная или поле БД: Unknown"));
    // Set creates the report variable W with value 4.
    report.EvaluateExpression(QStringLiteral("Set('W', 4)"));
    EXPECT_EQ(report.Variables().Get(QStringLiteral("W")).toInt(), 4);

    // "begin x := ; end." does not parse, so preparation fails; the script message may come first
    // or last in Errors.
    report.ScriptText = QStringList{QStringLiteral("begin x := ; end.")};
    EXPECT_FALSE(report.PrepareReportScript());
    EXPECT_TRUE(report.Errors.Items().last().startsWith(QStringLiteral("Ошибка в скрипте")) ||
                report.Errors.Items().first().startsWith(QStringLiteral("Ошибка в скрипте")));
}

// IIF takes its second text only when the condition equals True as "="
// compares, and its arguments are checked against its parameters like any
// function's.
TEST(PrepareReportScript, IifTakesTheTrueTextOnlyForAValueEqualToTrue)
{
    TfrxReport report;
    report.Variables().Set(QStringLiteral("One"), Variant(1));
    report.Variables().Set(QStringLiteral("MinusOne"), Variant(-1));
    // Yes holds the text "True", which compares equal to True; <Unknown> gives Null, which does
    // not, hence "n".
    report.Variables().Set(QStringLiteral("Yes"), Variant(QStringLiteral("True")));
    report.ScriptText = QStringList{QStringLiteral("begin end.")};
    ASSERT_TRUE(report.PrepareReportScript()) << report.Errors.Items().join(QLatin1Char('\n')).toStdString();
    const struct {
        const char* expression;
        const char* result;
    } cases[] = {
        {"IIF(1 = 1, 'y', 'n')", "y"},
        {"IIF(<One>, 'y', 'n')", "n"}, // 1 is not equal to True, though it converts to it
        {"IIF(<MinusOne>, 'y', 'n')", "y"},
        {"IIF(<Yes>, 'y', 'n')", "y"},
        {"IIF(<Unknown>, 'y', 'n')", "n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(report.EvaluateExpression(QString::fromUtf8(c.expression)).toString(), QString::fromUtf8(c.result))
            << c.expression;

    // Errors is emptied so that the count below sees only the IIF failure.
    report.Errors.Clear();
    // The integer 1 where IIF expects a Boolean fails the parameter check; the message names both
    // types.
    EXPECT_THROW(report.EvaluateExpression(QStringLiteral("IIF(1, 'y', 'n')")), Exception);
    ASSERT_EQ(report.Errors.Count(), 1);
    EXPECT_TRUE(report.Errors[0].contains(QStringLiteral("'Boolean', 'Integer'"))) << report.Errors[0].toStdString();
}

} // namespace

namespace {

// A data set whose field "Notes" is binary and holds the given bytes.
class BlobDataSet : public TfrxUserDataSet {
public:
    using TfrxUserDataSet::TfrxUserDataSet;
    // Each case overwrites notes before GetData; BlobBytes hands these bytes to the memo for the
    // field Notes.
    QByteArray notes;
    // This override marks Notes as binary, so the memo decodes BlobBytes into its text instead of
    // taking a Value.
    bool IsBlobField(const QString& field) override { return field == QLatin1String("Notes"); }
    QByteArray BlobBytes(const QString& field) override { return field == QLatin1String("Notes") ? notes : QByteArray(); }
};

TEST(MemoGetData, BinaryFieldLoadsAsText)
{
    TfrxReport report;
    auto* page = new TfrxReportPage(&report);
    auto* memo = new TfrxMemoView(page);
    auto* notes = new BlobDataSet(&report);
    notes->SetUserName(QStringLiteral("Notes"));
    notes->Fields = {QStringLiteral("Notes")};
    report.DataSets().Add()->DataSetBinding().SetDataSet(notes);
    memo->DataSetBinding().SetDataSet(notes);
    memo->DataField = QStringLiteral("Notes");
    struct Case {
        QByteArray bytes;
        int charset;
        bool useDefaultCharset;
        QString text;
        const char* why;
    };
    // Bytes that are not valid UTF-8 are decoded by the character set number given to the font,
    // unless UseDefaultCharset is set; the why texts name the code page each number reads.
    const Case cases[] = {
        {"\xD0\x9F\xD0\xB8", 1, false, "Пи", "valid UTF-8 reads as UTF-8"},
        {"\xEF\xBB\xBF" "ok", 1, false, "ok", "a byte-order mark is dropped"},
        {"\xCF\xE8", 204, false, "Пи", "other bytes are text of the font's character set (Cyrillic)"},
        {"\x8F\xA8", 255, false, "Пи", "the OEM character set reads code page 866"},
        {"\xCF\xE8", 238, false, "Ďč", "a Central European font reads code page 1250"},
        {"\xCF\xE8", 238, true, "Пи", "UseDefaultCharset reads the platform's page (1251) whatever the font's set"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        notes->notes = c.bytes;
        memo->Font().SetCharset(c.charset);
        memo->UseDefaultCharset = c.useDefaultCharset;
        memo->GetData();
        // trimmed drops the trailing line break, so only the decoded text is compared.
        EXPECT_EQ(memo->Text().trimmed(), c.text);
        EXPECT_TRUE(memo->Value.isEmpty() || memo->Value.isNull()) << "a binary field leaves Value alone";
    }
}

} // namespace

namespace {

TEST(DataSet, ObjectsForgetADataSetThatGoes)
{
    TfrxReport report;
    auto* page = new TfrxReportPage(&report);
    auto* memo = new TfrxMemoView(page);
    // meters is created without a report, so the test deletes it itself, and every binding to it
    // must then clear its pointer.
    auto* meters = new TfrxUserDataSet;
    meters->SetUserName(QStringLiteral("Meters"));
    memo->DataSetBinding().SetDataSet(meters);
    memo->DataField = QStringLiteral("Flow");
    page->DataSetBinding().SetDataSet(meters);
    ASSERT_TRUE(memo->HasDataField());
    delete meters;
    EXPECT_EQ(memo->DataSetBinding().DataSet(), nullptr) << "the program's data set went before the report";
    EXPECT_EQ(page->DataSetBinding().DataSet(), nullptr);
    EXPECT_EQ(memo->DataSetBinding().DataSetName(), QStringLiteral("Meters")) << "the name stays";
    // DataField still holds "Flow", but without a data set the memo no longer has a data field.
    EXPECT_FALSE(memo->HasDataField());
    memo->SetText(QStringLiteral("design"));
    // GetData then keeps the design text rather than reading a field.
    EXPECT_NO_THROW(memo->GetData());
    EXPECT_EQ(memo->Text(), QStringLiteral("design\r\n"));
}

} // namespace
