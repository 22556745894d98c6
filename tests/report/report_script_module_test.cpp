// The report's library module as report scripts see it: unit constants and
// enumerations, report objects read and written through their published
// properties, the lists and collections scripts walk, the date parts, IIF,
// the aggregates and engine members handed to the report's engine, and
// ShowMessage obeying the silent mode.
#include "core/exception.h"
#include "report/custom_engine.h"
#include "report/custom_outline.h"
#include "report/custom_preview_pages.h"
#include "report/data_band.h"
#include "report/memo_view.h"
#include "report/report.h"
#include "report/report_page.h"
#include "report/report_script_module.h"
#include "report/report_services.h"
#include "script/message_presenter.h"
#include "script/script.h"

#include <QTemporaryDir>

#include <ostream>

#include <gtest/gtest.h>

// Failures show texts, not their UTF-16 units.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// An engine that records what scripts ask of it.
class RecordingEngine : public TfrxCustomEngine {
public:
    // Each request a script makes of this engine, in call order, as one text per call, so a test
    // compares the whole sequence with one list.
    QStringList calls;
    bool Run() override { return true; }
    bool Running() const override { return true; }
    double CurX() const override { return 0; }
    void SetCurX(double) override {}
    // CurY is the only position that reports a stored value; scripts read it directly, and the
    // outline takes it as an item's top.
    double CurY() const override { return curY; }
    void SetCurY(double value) override { curY = value; }
    int CurColumn() const override { return 1; }
    void SetCurColumn(int) override {}
    int CurVColumn() const override { return 0; }
    void SetCurVColumn(int) override {}
    double PageHeight() const override { return 1000; }
    void SetPageHeight(double) override {}
    double PageWidth() const override { return 700; }
    void SetPageWidth(double) override {}
    bool DoublePass() const override { return false; }
    bool FinalPass() const override { return true; }
    void SetFinalPass(bool) override {}
    int TotalPages() const override { return 0; }
    void SetTotalPages(int) override {}
    bool SecondScriptCall() const override { return false; }
    void SetSecondScriptCall(bool) override {}
    double StartDate() const override { return 0; }
    double StartTime() const override { return 0; }
    void EndPage() override {}
    void NewColumn() override { calls << QStringLiteral("NewColumn"); }
    void NewPage() override { calls << QStringLiteral("NewPage"); }
    // A band passed as an object and a band named by its class both record "ShowBand " plus a
    // name, so the two forms read alike in calls.
    void ShowBand(TfrxBand* band) override { calls << QStringLiteral("ShowBand ") + band->Name(); }
    void ShowBandByClass(const QString& className) override { calls << QStringLiteral("ShowBand ") + className; }
    double HeaderHeight() override { return 0; }
    double FooterHeight() override { return 0; }
    // A fixed value the engine test expects ShowMessage to print as "123.5".
    double FreeSpace() override { return 123.5; }
    // Records the function name, the expression, the band's name or "-" when no band is given, and
    // the flags. The result is always 42. For example, COUNT with no arguments records "COUNT(, -,
    // 0)".
    Variant AggregateValue(const QString& functionName, const QString& expression, TfrxBand* band, int flags) override
    {
        calls << QStringLiteral("%1(%2, %3, %4)").arg(functionName, expression, band ? band->Name() : QStringLiteral("-"))
                     .arg(flags);
        return Variant(42);
    }
    // No test here reaches the aggregate list, so a call to it surfaces as an Exception rather
    // than returning an empty list.
    TfrxAggregateList& Aggregates() override { throw Exception(QStringLiteral("not used here")); }
    void StopReport() override { calls << QStringLiteral("StopReport"); }

    double curY = 10.4;
};

// Records AddItem with its text and top, LevelRoot and LevelUp. The other members return fixed
// values or do nothing.
class RecordingOutline : public TfrxCustomOutline {
public:
    QStringList calls;
    // The top is an int, so a fractional position arrives already cut to a whole number. For
    // example, CurY 10.4 is recorded as "AddItem … 10".
    void AddItem(const QString& text, int top) override { calls << QStringLiteral("AddItem %1 %2").arg(text).arg(top); }
    void LevelRoot() override { calls << QStringLiteral("LevelRoot"); }
    void LevelUp() override { calls << QStringLiteral("LevelUp"); }
    void LevelDown(int) override {}
    int Count() const override { return 0; }
    void GetItem(int, QString&, int&, int&) const override {}
    int GetCurPosition() const override { return -1; }
    void ShiftItems(int, int) override {}
};

// A store that keeps only anchors and the outline.
class RecordingPages : public TfrxCustomPreviewPages {
public:
    // Anchor texts in the order AddAnchor received them, duplicates kept.
    QStringList anchors;
    RecordingOutline outline;
    int Count() const override { return 0; }
    TfrxReportPage* Page(int) override { return nullptr; }
    QSizeF PageSize(int) override { return {}; }
    void Clear() override {}
    void Initialize() override {}
    void AddObject(TfrxComponent*) override {}
    void AddPage(TfrxReportPage*) override {}
    void AddSourcePage(TfrxReportPage*) override {}
    void AddToSourcePage(TfrxComponent*) override {}
    void StartPass() override {}
    void DropFirstPassPages() override {}
    void CutObjects(int) override {}
    void Finish() override {}
    void IncLogicalPageNumber() override {}
    void ResetLogicalPageNumber() override {}
    void PasteObjects(double, double) override {}
    void ShiftAnchors(int, int) override {}
    void AddPicture(TfrxComponent*) override {}
    bool BandExists(TfrxComponent*) override { return false; }
    int CurPosition() override { return 0; }
    int AnchorCursor() const override { return 0; }
    double LastY(double) override { return 0; }
    int LogicalPageNo() const override { return 1; }
    int LogicalTotalPages() const override { return 1; }
    void AddEmptyPage(int) override {}
    void DeletePage(int) override {}
    void ModifyPage(int, TfrxReportPage*) override {}
    void DrawPage(int, Canvas&, double, double, double, double) override {}
    void LoadFromStream(QIODevice&, bool) override {}
    void SaveToStream(QIODevice&) override {}
    bool LoadFromFile(const QString&, bool) override { return false; }
    void SaveToFile(const QString&) override {}
    void AddAnchor(const QString& text) override { anchors << text; }
    // A known anchor answers page 3 and an unknown one page 1, so a script that sees 3 proves its
    // AddAnchor reached this store.
    int GetAnchorPage(const QString& text) override { return anchors.contains(text) ? 3 : 1; }
    // Hands out the owned member, so the test reads pages->outline.calls after the run.
    TfrxCustomOutline& Outline() override { return outline; }
};

// A report with Page1 holding MasterData1 holding Memo1, whose script's
// ShowMessage calls are collected.
class ReportScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The module is registered before any script is prepared, so its constants, functions and
        // classes exist when run compiles. The names set below are the identifiers scripts use,
        // and the Cyrillic text checks that non-ASCII survives AnsiText.
        RegisterReportScriptModule();
        page->SetName(QStringLiteral("Page1"));
        band->SetName(QStringLiteral("MasterData1"));
        memo->SetName(QStringLiteral("Memo1"));
        memo->SetText(QStringLiteral("Протокол"));
        // Every ShowMessage that is not silenced lands in shown. TearDown clears the presenter so
        // a later test never writes into this destroyed fixture.
        SetMessagePresenter([this](const QString& text) { shown << text; });
    }
    void TearDown() override { SetMessagePresenter({}); }

    // Runs a PascalScript main block in the report's script; the error text, if any.
    QString run(const QString& code)
    {
        // Each '\n' starts a new script line.
        report.ScriptText = code.split(u'\n');
        // A failed compile returns the report's collected errors, one per line; a runtime
        // Exception returns its message; an empty result means the program compiled and ran.
        if (!report.PrepareReportScript())
            return report.Errors.Items().join(u'\n');
        try {
            report.Script().RunProgram();
        } catch (const Exception& e) {
            return e.message();
        }
        return QString();
    }

    // Members are built in declaration order, so the report exists before the page that takes it
    // as parent. The band then takes the page and the memo takes the band, giving the tree Page1 →
    // MasterData1 → Memo1.
    TfrxReport report;
    TfrxReportPage* page = new TfrxReportPage(&report);
    TfrxMasterData* band = new TfrxMasterData(page);
    TfrxMemoView* memo = new TfrxMemoView(band);
    QStringList shown;
};

TEST_F(ReportScript, ConstantsAndEnumerations)
{
    // An expression handed to ShowMessage, the text it must show, and a note printed with a
    // failure.
    struct Case {
        const char* expression;
        const char* shown;
        const char* why;
    };
    const Case cases[] = {
        {"fr1cm", "37.7953", "unit sizes are the report's own"},
        {"fr01cm * 10 = fr1cm", "True", ""},
        {"fr1CharY", "17", ""},
        {"clTransparent", "536870911", "no colour"},
        {"crHand", "150", ""},
        {"haCenter", "2", "enumerations count from 0"},
        {"vaBottom", "1", "in the model's order: top, bottom, centre"},
        {"smMaxHeight", "2", ""},
        {"fftString", "1", "the field types"},
        {"fkNumeric", "1", ""},
        {"ftLeft", "1", "set members are bits"},
        {"ftBottom", "8", ""},
        {"pbExport", "8", ""},
        {"fsxItalic", "2", "dot-matrix styles exist for scripts written for them"},
        {"csPlus", "3", "the check box's marks"},
        {"usMinus", "3", ""},
        {"DayOf(EncodeDate(2026, 12, 12)) * 10000 + MonthOf(EncodeDate(2026, 12, 12)) * 100 + "
         "YearOf(EncodeDate(2026, 12, 12)) - 2026",
         "121200", "date parts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.expression) + " — " + c.why);
        shown.clear();
        // Each expression becomes the whole argument of one ShowMessage in a main block, and must
        // compile and run without error.
        EXPECT_EQ(run(QStringLiteral("begin ShowMessage(") + QString::fromUtf8(c.expression) + QStringLiteral(") end.")),
                  QString());
        // value(0) yields an empty text when nothing was shown, so a silent failure compares
        // unequal instead of indexing past the list.
        EXPECT_EQ(shown.value(0).toStdString(), c.shown);
    }
}

TEST_F(ReportScript, ObjectsAreReadAndWrittenThroughTheirProperties)
{
    // Expected trace: Left 20 is relative to the band, so AbsLeft minus the band's AbsLeft is 20.
    // AnsiText ends with "\r\n". Objects lists only the page's direct child, MasterData1, while
    // AllObjects counts band and memo, 2. The first Terminated shows False; setting it stops the
    // script, so 16 messages appear and the last ShowMessage never runs.
    const QString error = run(QStringLiteral(
        "var i: Integer;\n"
        "begin\n"
        "  Memo1.Font.Size := 14; ShowMessage(Memo1.Font.Size);\n"
        "  Memo1.Left := 20; ShowMessage(Memo1.AbsLeft - MasterData1.AbsLeft);\n"
        "  ShowMessage(Memo1.AnsiText); Memo1.AnsiText := 'Дата'; \n"
        "  ShowMessage(Report.Calc('1 + 2'));\n"
        "  for i := 0 to Page1.Objects.Count - 1 do ShowMessage(TfrxComponent(Page1.Objects[i]).Name);\n"
        "  ShowMessage(Page1.AllObjects.Count);\n"
        "  ShowMessage(Memo1.Parent.Name); ShowMessage(Memo1.Page.Name);\n"
        "  ShowMessage(Page1.FindObject('Memo1').Name);\n"
        "  Memo1.SetBounds(1, 2, 30, 40); ShowMessage(Memo1.Width);\n"
        "  Report.Variables['Total'] := 7; ShowMessage(Report.Variables['Total']);\n"
        "  frxGlobalVariables['Shared'] := 'x'; ShowMessage(frxGlobalVariables['Shared']);\n"
        "  ShowMessage(Report.Styles.Count);\n"
        "  ShowMessage(Report.PagesCount); ShowMessage(TfrxReportPage(Report.Pages[0]).Name);\n"
        "  ShowMessage(Report.Terminated); Report.Terminated := True; ShowMessage('the script stopped before this');\n"
        "end."));
    EXPECT_EQ(error, QString());
    EXPECT_EQ(shown, QStringList({"14", "20", "Протокол\r\n", "3", "MasterData1", "2", "MasterData1", "Page1", "Memo1",
                                  "30", "7", "x", "0", "1", "Page1", "False"}));
    EXPECT_EQ(memo->Font().Size(), 14);
    EXPECT_EQ(memo->Text(), QStringLiteral("Дата\r\n"));
    EXPECT_EQ(report.Variables().Get(QStringLiteral("Total")).toInt(), 7);
    EXPECT_TRUE(report.Terminated());
    // Only Page1 sits in Pages, at index 0, so index 1 raises with the index in the message.
    EXPECT_EQ(run(QStringLiteral("begin ShowMessage(TfrxReportPage(Report.Pages[1]).Name) end.")),
              QStringLiteral("List index out of bounds (1)"));
}

// One program in four languages: set size 12, show it plus fr1in, and show DayOf of a date serial.
// The expected 108 means fr1in adds 96 to 12, and DayOf must give 1 in every language.
TEST_F(ReportScript, EveryLanguageReachesReportObjects)
{
    struct LanguageCase {
        const char* language;
        const char* code;
    };
    const LanguageCase cases[] = {
        {"PascalScript", "begin Memo1.Font.Size := 12; ShowMessage(Memo1.Font.Size + fr1in); ShowMessage(DayOf(43831)) end."},
        {"D++Ivoror", "{ Memo1.Font.Size = 12; ShowMessage(Memo1.Font.Size + fr1in); ShowMessage(DayOf(43831)); }"},
        {"DaderOzovoz", "Memo1.Font.Size = 12\nShowMessage(Memo1.Font.Size + fr1in)\nShowMessage(DayOf(43831))"},
        {"JScript", "Memo1.Font.Size = 12; ShowMessage(Memo1.Font.Size + fr1in); ShowMessage(DayOf(43831));"},
    };
    for (const LanguageCase& c : cases) {
        SCOPED_TRACE(c.language);
        shown.clear();
        // Reset to 10 each round so the final 12 proves that round's language made the assignment.
        memo->Font().SetSize(10);
        // Set before run so PrepareReportScript compiles this round's code in this language.
        report.ScriptLanguage = QString::fromLatin1(c.language);
        EXPECT_EQ(run(QString::fromUtf8(c.code)), QString());
        EXPECT_EQ(shown, QStringList({"108", "1"}));
        EXPECT_EQ(memo->Font().Size(), 12);
    }
}

// A Cyrillic variable, declared as each language declares it, holds 41 and shows 41 + 1.
TEST_F(ReportScript, NamesOfEveryLanguageMayBeCyrillic)
{
    struct LanguageCase {
        const char* language;
        const char* code;
    };
    const LanguageCase cases[] = {
        {"PascalScript", "var Счётчик: Integer; begin Счётчик := 41; ShowMessage(Счётчик + 1) end."},
        {"D++Ivoror", "int Счётчик = 41; { ShowMessage(Счётчик + 1); }"},
        {"DaderOzovoz", "Dim Счётчик\nСчётчик = 41\nShowMessage(Счётчик + 1)"},
        {"JScript", "var Счётчик = 41; ShowMessage(Счётчик + 1);"},
    };
    for (const LanguageCase& c : cases) {
        SCOPED_TRACE(c.language);
        shown.clear();
        report.ScriptLanguage = QString::fromLatin1(c.language);
        EXPECT_EQ(run(QString::fromUtf8(c.code)), QString());
        EXPECT_EQ(shown, QStringList({"42"}));
    }
}

TEST_F(ReportScript, StringListsAreCreatedFilledSavedAndFreed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    report.Styles().Add()->SetName(QStringLiteral("Заголовок"));
    // Trace: Add b, Add a and Insert c at 0 give c,b,a. IndexOf('A') finds a at 2, so the search
    // ignores case. Delete(1) leaves c,a. Text 'x'#13#10'y' makes 2 lines, and AddObject puts m at
    // index 2. After saving, clearing and loading, l[2] is still m. GetList leaves only the style
    // name, so it replaces the list rather than appending.
    const QString error = run(QStringLiteral(
        "var l: TStringList;\n"
        "begin\n"
        "  l := TStringList.Create;\n"
        "  l.Add('b'); l.Add('a'); l.Insert(0, 'c'); ShowMessage(l.Count); ShowMessage(l[0]); ShowMessage(l.Strings[2]);\n"
        "  ShowMessage(l.IndexOf('A')); l.Delete(1); ShowMessage(l.Text);\n"
        "  l.Text := 'x'#13#10'y'; ShowMessage(l.Count);\n"
        "  l.AddObject('m', Memo1); ShowMessage(TfrxComponent(l.Objects[2]).Name);\n"
        "  l[0] := 'Протокол'; l.SaveToFile('") + path + QStringLiteral("'); l.Clear; ShowMessage(l.Count);\n"
        "  l.LoadFromFile('") + path + QStringLiteral("'); ShowMessage(l[0] + '/' + l[2]);\n"
        "  Report.Styles.GetList(l); ShowMessage(l.Text);\n"
        "  l.Free;\n"
        "end."));
    EXPECT_EQ(error, QString()) << error.toStdString();
    EXPECT_EQ(shown, QStringList({"3", "c", "a", "2", "c\r\na\r\n", "2", "Memo1", "0", "Протокол/m", "Заголовок\r\n"}));

    // A new list is empty, so deleting index 0 raises with that index.
    EXPECT_EQ(run(QStringLiteral("var l: TStringList; begin l := TStringList.Create; l.Delete(0) end.")),
              QStringLiteral("List index out of bounds (0)"));
    // A script may free its own lists but not a report object; the refusal leaves Memo1 in the
    // report, as the next check shows.
    EXPECT_EQ(run(QStringLiteral("begin Memo1.Free end.")),
              QStringLiteral("TfrxMemoView is freed by its owner, not by a script"));
    EXPECT_EQ(report.FindObject(QStringLiteral("Memo1")), memo) << "the report keeps its object";
}

TEST_F(ReportScript, VariableListsAndArraysOfTheScriptsOwn)
{
    // Both key forms ignore case, Cyrillic too, so 'СЧЕТЧИК' reads 'Счетчик'. In the array, the
    // integer 1 and the text '1' name one entry, as do 'k' and 'K'. A missing key reads as Null,
    // not as an error.
    const QString error = run(QStringLiteral(
        "var v: TfrxVariables; a: TfrxArray;\n"
        "begin\n"
        "  v := TfrxVariables.Create; v['Счетчик'] := 5; ShowMessage(v['СЧЕТЧИК']); ShowMessage(VarType(v['x']) = varNull);\n"
        "  a := TfrxArray.Create; a[1] := 'one'; a['k'] := 2; ShowMessage(a['1']); ShowMessage(a['K']);\n"
        "  ShowMessage(VarType(a[7]) = varNull);\n"
        "  v.Free; a.Free;\n"
        "end."));
    EXPECT_EQ(error, QString()) << error.toStdString();
    EXPECT_EQ(shown, QStringList({"5", "True", "one", "2", "True"}));
    // The script's own TfrxVariables stays apart from Report.Variables, so the same name is absent
    // there.
    EXPECT_TRUE(report.Variables().Get(QStringLiteral("Счетчик")).isNull()) << "the report's variables are apart";
}

TEST_F(ReportScript, TextObjectLinesAreAListOfItsText)
{
    // "a\r\nb" splits into two lines, a and b.
    memo->SetText(QStringLiteral("a\r\nb"));
    // Trace: Add gives a,b,Итог; Delete(0) gives b,Итог; Lines[0] := 'c' gives c,Итог; AddObject
    // adds d at index 2 carrying Memo1. Each step edits the memo's own lines.
    const QString error = run(QStringLiteral(
        "begin\n"
        "  ShowMessage(Memo1.Lines.Count); ShowMessage(Memo1.Lines[1]);\n"
        "  Memo1.Lines.Add('Итог'); Memo1.Lines.Delete(0); Memo1.Lines[0] := 'c';\n"
        "  Memo1.Lines.AddObject('d', Memo1); ShowMessage(TfrxComponent(Memo1.Lines.Objects[2]).Name);\n"
        "end."));
    EXPECT_EQ(error, QString()) << error.toStdString();
    EXPECT_EQ(shown, QStringList({"2", "b", "Memo1"}));
    EXPECT_EQ(memo->Memo(), QStringList({"c", "Итог", "d"})) << "the object's own text changed";

    // The text is changed from C++ between runs, and the next script's Lines shows the new two
    // lines.
    memo->SetText(QStringLiteral("x"));
    EXPECT_EQ(run(QStringLiteral("begin Memo1.Lines.Text := 'p'#13#10'q'; ShowMessage(Memo1.Lines.Count) end.")),
              QString());
    EXPECT_EQ(memo->Memo(), QStringList({"p", "q"}));
    EXPECT_EQ(shown.last(), QStringLiteral("2")) << "a text changed elsewhere is what the list shows";
}

// The published Memo is the same list of lines as Lines: a string list,
// not a text, so a script reaches its members.
TEST_F(ReportScript, PublishedMemoIsTheListOfLines)
{
    memo->SetText(QStringLiteral("a"));
    // Add on Memo grows the memo's lines from "a" to a,b.
    EXPECT_EQ(run(QStringLiteral("begin Memo1.Memo.Add('b'); ShowMessage(Memo1.Memo.Count); "
                                 "ShowMessage(Memo1.Memo[1]) end.")),
              QString());
    EXPECT_EQ(shown, QStringList({"2", "b"}));
    EXPECT_EQ(run(QStringLiteral("begin Memo1.Memo.Text := 'p'#13#10'q' end.")), QString());
    EXPECT_EQ(memo->Memo(), QStringList({"p", "q"}));
    // Assigning one string-list property to the other compiles and runs without error.
    EXPECT_EQ(run(QStringLiteral("begin Memo1.Memo := Memo1.Lines end.")), QString()) << "a list takes a list";
}

// A Boolean property takes True only from a value equal to True, as "="
// compares: 1 converts to True but is not equal to it, 'True' is.
TEST_F(ReportScript, BooleanPropertiesTakeOnlyValuesEqualToTrue)
{
    // 1 and 'no Boolean' leave WordWrap False without raising; -1, 'True' and True set it True.
    const struct {
        const char* value;
        bool wrap;
    } cases[] = {{"1", false}, {"-1", true}, {"'True'", true}, {"'no Boolean'", false}, {"True", true}};
    for (const auto& c : cases) {
        // Each case starts from the opposite value, so the result proves the script wrote it. A
        // value that is not equal to True therefore sets False rather than leaving True in place.
        memo->WordWrap = !c.wrap;
        EXPECT_EQ(run(QStringLiteral("var v: Variant; begin v := %1; Memo1.WordWrap := v end.").arg(QLatin1String(c.value))),
                  QString())
            << c.value;
        EXPECT_EQ(memo->WordWrap, c.wrap) << c.value;
    }
}

// The handler names an object publishes are texts a script reads and writes.
TEST_F(ReportScript, HandlerNamesAreTextProperties)
{
    // Set from C++, read by the script; the script's assignment must reach the C++ field.
    memo->OnBeforePrint = QStringLiteral("Before");
    EXPECT_EQ(run(QStringLiteral("begin ShowMessage(Memo1.OnBeforePrint); Memo1.OnAfterData := 'Filled' end.")),
              QString());
    EXPECT_EQ(shown, QStringList({"Before"}));
    EXPECT_EQ(memo->OnAfterData, QStringLiteral("Filled"));
}

TEST_F(ReportScript, ListIndexOutsideTheListIsAnError)
{
    // Page1 holds one object, so index 5 is out of range and the message carries 5.
    EXPECT_EQ(run(QStringLiteral("begin ShowMessage(TfrxComponent(Page1.Objects[5]).Name) end.")),
              QStringLiteral("List index out of bounds (5)"));
}

TEST_F(ReportScript, ShowMessageIsSilentInSilentMode)
{
    // simSilent drops the message. Switching back to simMessageBoxes on the same report shows the
    // next one.
    report.EngineOptions().NewSilentMode = simSilent;
    EXPECT_EQ(run(QStringLiteral("begin ShowMessage('hidden') end.")), QString());
    EXPECT_TRUE(shown.isEmpty());
    report.EngineOptions().NewSilentMode = simMessageBoxes;
    EXPECT_EQ(run(QStringLiteral("begin ShowMessage('shown') end.")), QString());
    EXPECT_EQ(shown, QStringList({"shown"}));
}

TEST_F(ReportScript, DialogPagesAreNotShown)
{
    // The call fails at run time with a message naming dialogs, which the test finds as a
    // substring.
    const QString error = run(QStringLiteral("var d: TfrxDialogPage; begin d := nil; d.ShowModal end."));
    EXPECT_TRUE(error.contains(QStringLiteral("shows no report dialogs"))) << error.toStdString();
}

TEST_F(ReportScript, EngineMembersAndAggregatesAskTheReportsEngine)
{
    // The report's factories are replaced with ones that keep a raw pointer to what they build,
    // while the unique_ptr hands ownership to the report. The saved copy is put back at the end.
    const ReportServices saved = reportServices();
    RecordingEngine* engine = nullptr;
    RecordingPages* pages = nullptr;
    reportServices().makePreviewPages = [&pages](TfrxReport*) {
        auto p = std::make_unique<RecordingPages>();
        pages = p.get();
        return p;
    };
    reportServices().makeEngine = [&engine](TfrxReport*) {
        auto e = std::make_unique<RecordingEngine>();
        engine = e.get();
        return e;
    };
    ScriptEngineObject(); // the stand-in exists beside the report's own engine object
    report.ScriptText = QStringList{QStringLiteral("begin end.")};
    // A trivial program prepares the report's script; the engine and pages pointers are only
    // checked after the run.
    ASSERT_TRUE(report.PrepareReportScript());
    TfsScript& script = report.Script();
    // Objects are defined under new names in the prepared script, and new Lines are then compiled
    // in it, so these names stand beside the report's own.
    script.DefineObject(QStringLiteral("EngineStandIn"), ScriptEngineObject());
    script.DefineObject(QStringLiteral("OutlineStandIn"), ScriptOutlineObject());
    // Trace: ShowBand takes an object and a class name. FreeSpace and CurY show 123.5 and 10.4.
    // StopReport is only recorded, so the calls after it still run. Anchors go to the preview
    // pages, whose answer 3 confirms it. AddItem takes the engine's CurY as the item's top.
    script.Lines = QStringList{QStringLiteral(
        "begin EngineStandIn.NewPage; EngineStandIn.NewColumn; EngineStandIn.ShowBand(MasterData1);\n"
        "  EngineStandIn.ShowBand('TfrxReportTitle'); ShowMessage(EngineStandIn.FreeSpace);\n"
        "  ShowMessage(EngineStandIn.CurY); EngineStandIn.StopReport;\n"
        "  EngineStandIn.AddAnchor('Итоги'); ShowMessage(EngineStandIn.GetAnchorPage('Итоги'));\n"
        "  OutlineStandIn.AddItem('Раздел'); OutlineStandIn.LevelUp; OutlineStandIn.LevelRoot end.")};
    ASSERT_TRUE(script.CompileProgram()) << script.ErrorMsg.toStdString();
    EXPECT_NO_THROW(script.RunProgram());
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->calls, QStringList({"NewPage", "NewColumn", "ShowBand MasterData1", "ShowBand TfrxReportTitle",
                                          "StopReport"}));
    EXPECT_EQ(shown, QStringList({"123.5", "10.4", "3"}));
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->anchors, QStringList({"Итоги"}));
    EXPECT_EQ(pages->outline.calls, QStringList({"AddItem Раздел 10", "LevelUp", "LevelRoot"}))
        << "an outline item points at where the engine stands";

    // The module's aggregate functions, as a script without the report's macro versions calls them.
    TfsScript child(&script);
    child.LoadLibraryModules();
    // SUM names its band as text and passes flags 3; COUNT passes nothing, which arrives as an
    // empty expression, no band and flags 0. Both show the engine's 42.
    child.Lines = QStringList{QStringLiteral("begin ShowMessage(SUM('<x>', 'MasterData1', 3)); ShowMessage(COUNT) end.")};
    ASSERT_TRUE(child.CompileProgram()) << child.ErrorMsg.toStdString();
    // Cleared so only the child's calls and messages are compared.
    engine->calls.clear();
    shown.clear();
    EXPECT_NO_THROW(child.RunProgram());
    EXPECT_EQ(engine->calls, QStringList({"SUM(<x>, MasterData1, 3)", "COUNT(, -, 0)"}));
    EXPECT_EQ(shown, QStringList({"42", "42"}));

    // An unknown band name compiles and raises only when SUM runs.
    child.Lines = QStringList{QStringLiteral("begin ShowMessage(SUM('<x>', 'NoSuchBand')) end.")};
    ASSERT_TRUE(child.CompileProgram());
    try {
        child.RunProgram();
        ADD_FAILURE() << "an unknown band raises";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("There is no band named \"NoSuchBand\""));
    }
    reportServices() = saved;
}

TEST(ReportModuleWithoutReport, FunctionsThatNeedNoReportWork)
{
    // A script outside any report still gets the module: IIF and the date parts work, while SUM
    // raises.
    RegisterReportScriptModule();
    TfsScript s;
    s.LoadLibraryModules();
    QStringList shown;
    SetMessagePresenter([&shown](const QString& text) { shown << text; });
    // IIF's false branch shows "no" and YearOf shows 1900; both messages precede the failing SUM.
    s.Lines = QStringList{QStringLiteral(
        "begin ShowMessage(IIF(1 > 2, 'yes', 'no')); ShowMessage(YearOf(EncodeDate(1900, 3, 1)));\n"
        "  ShowMessage(SUM('<x>')) end.")};
    ASSERT_TRUE(s.CompileProgram()) << s.ErrorMsg.toStdString();
    try {
        s.RunProgram();
        ADD_FAILURE() << "an aggregate outside a report raises";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("This script does not belong to a report"));
    }
    // Cleared before the check because the presenter captures the local shown.
    SetMessagePresenter({});
    EXPECT_EQ(shown, QStringList({"no", "1900"}));
}

} // namespace
