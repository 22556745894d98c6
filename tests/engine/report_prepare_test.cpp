// Running a report from the outside: what PrepareReport answers and leaves
// behind, how its errors reach the program, and when ShowReport brings the
// preview up (before preparing, or only after a preparation that worked).
#include "engine_fixture.h"

#include "report/report_services.h"

#include <gtest/gtest.h>

namespace {

// A one-page report with a title band and one text object, its script in
// PascalScript; the design is restored after every run.
struct SmallReport {
    TfrxReport report;
    TfrxMemoView* memo = nullptr;

    explicit SmallReport(const QStringList& script = {QStringLiteral("begin"), QStringLiteral("end.")})
    {
        RegisterEngineServices();
        // Silent mode is the default for these tests; the error test switches to simReThrow so
        // that failures leave PrepareReport as exceptions.
        report.EngineOptions().NewSilentMode = simSilent;
        auto* page = new TfrxReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        auto* band = new TfrxReportTitle(page);
        band->SetName(QStringLiteral("ReportTitle1"));
        band->SetBounds(0, 0, 700, 20);
        memo = new TfrxMemoView(band);
        memo->SetName(QStringLiteral("Memo1"));
        memo->SetBounds(0, 0, 200, 18);
        // The design keeps Memo1 at left 0 and visible; the error test checks these values after a
        // script has moved it to 300 and hidden it.
        memo->SetText(QStringLiteral("text"));
        report.ScriptText = script;
    }
};

// Puts its own preview service in place for one test and the old one back.
struct PreviewSpy {
    // The old service is captured when the member is initialised, before the constructor body
    // replaces it, so the destructor can put it back.
    std::function<void(TfrxReport*, bool)> saved = reportServices().showPreview;
    int shown = 0;
    bool prepare = false;
    // This stays at -1 when the preview was never opened.
    int pagesWhenShown = -1;

    PreviewSpy()
    {
        // Each call counts one opening, keeps the flag ShowReport passed, and records how many
        // prepared pages existed when the preview came up.
        reportServices().showPreview = [this](TfrxReport* report, bool prepareInWindow) {
            ++shown;
            prepare = prepareInWindow;
            pagesWhenShown = report->PreviewPages()->Count();
        };
    }
    ~PreviewSpy() { reportServices().showPreview = saved; }
};

TEST(ReportPrepare, TerminatedFromTheScriptStopsTheScriptAndTheRun)
{
    // The script sets one variable, sets Terminated, then sets another, so the variable list shows
    // where the script stopped.
    SmallReport r({QStringLiteral("begin"), QStringLiteral("  Set('before', 1);"),
                   QStringLiteral("  Report.Terminated := True;"), QStringLiteral("  Set('after', 1);"),
                   QStringLiteral("end.")});
    r.report.EngineOptions().DestroyForms = false;
    // A terminated run makes PrepareReport answer false.
    EXPECT_FALSE(r.report.PrepareReport());
    EXPECT_EQ(r.report.PreviewPages()->Count(), 0) << "the engine does not run";
    EXPECT_GE(r.report.Variables().IndexOf(QStringLiteral("before")), 0);
    EXPECT_LT(r.report.Variables().IndexOf(QStringLiteral("after")), 0)
        << "the script stops at the statement that set Terminated";
}

TEST(ReportPrepare, ErrorsOfARunAreListedTogetherAndTheDesignComesBack)
{
    // Every failure message starts with this heading followed by the error, so the check below
    // matches their concatenation as a prefix.
    const QString clErrors = QStringLiteral("Были обнаружены следующие ошибки:\r\n");
    const QString change = QStringLiteral("  Memo1.Left := 300; Memo1.Visible := False;");
    // An empty missingDataSet adds no data set, and an empty error means the run must succeed.
    const struct {
        QStringList script;
        const char* missingDataSet;
        QString error;
        const char* why;
    } cases[] = {
        {{QStringLiteral("begin"), change, QStringLiteral("end.")}, "", QString(),
         "a script may change objects freely: the design is the same afterwards"},
        {{QStringLiteral("begin"), change, QStringLiteral("end.")}, "Rows",
         QStringLiteral("Набор данных \"Rows\" не найден"), "an unknown data set stops the run before the script"},
        {{QStringLiteral("begin"), change, QStringLiteral("  x := ;"), QStringLiteral("end.")}, "",
         QStringLiteral("Ошибка в скрипте 3:8: "), "a script that does not compile is named with its position"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        SmallReport r(c.script);
        // Errors are raised out of PrepareReport here, so the catch below receives the message.
        r.report.EngineOptions().NewSilentMode = simReThrow;
        // Only the first character is tested, so an empty literal adds no data set.
        if (*c.missingDataSet)
            r.report.DataSets().Add()->DataSetBinding().SetDataSetName(QLatin1String(c.missingDataSet));
        QString raised;
        try {
            // When PrepareReport throws, this comparison is never reached and only the message is
            // checked.
            EXPECT_EQ(r.report.PrepareReport(), c.error.isEmpty());
        } catch (const Exception& e) {
            raised = e.message();
        }
        if (c.error.isEmpty()) {
            EXPECT_TRUE(raised.isEmpty()) << raised.toStdString();
            EXPECT_GT(r.report.PreviewPages()->Count(), 0);
        } else {
            EXPECT_TRUE(raised.startsWith(clErrors + c.error)) << raised.toStdString();
            EXPECT_EQ(r.report.PreviewPages()->Count(), 0) << "the engine does not run";
        }
        // The check runs in every case, including a successful run, so the script's changes to
        // Memo1 must be undone whether or not the engine ran.
        const auto* memo = dynamic_cast<TfrxMemoView*>(r.report.FindObject(QStringLiteral("Memo1")));
        ASSERT_NE(memo, nullptr);
        EXPECT_EQ(memo->Left(), 0);
        EXPECT_TRUE(memo->Visible());
    }
}

TEST(ReportPrepare, ShowReportPreparesFirstOnlyWithOldStyleProgress)
{
    const QStringList broken{QStringLiteral("begin"), QStringLiteral("  x := ;"), QStringLiteral("end.")};
    const struct {
        bool oldStyle;
        bool scriptCompiles;
        int shown;
        bool prepareInWindow;
        bool pagesBeforeShowing;
        const char* why;
    } cases[] = {
        {false, true, 1, true, false, "the preview opens at once and prepares once it is on screen"},
        {false, false, 1, true, false, "a broken script is found in the preview, which is open already"},
        {true, true, 1, false, true, "old-style progress prepares first, then shows the pages"},
        {true, false, 0, false, false, "old-style progress shows nothing after a failed preparation"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // A fresh report for each case keeps a broken script from carrying over into the next
        // case.
        SmallReport r;
        if (!c.scriptCompiles)
            r.report.ScriptText = broken;
        r.report.OldStyleProgress = c.oldStyle;
        // The spy is made after the report and is destroyed at the end of each pass of the loop,
        // which restores the previous preview service.
        PreviewSpy spy;
        r.report.ShowReport();
        EXPECT_EQ(spy.shown, c.shown);
        // After a failed old-style run the spy keeps its defaults, so its fields are compared only
        // when the preview was opened.
        if (spy.shown) {
            EXPECT_EQ(spy.prepare, c.prepareInWindow);
            // A positive page count at opening means preparation had already run before the
            // preview appeared.
            EXPECT_EQ(spy.pagesWhenShown > 0, c.pagesBeforeShowing);
        }
    }
}

} // namespace
