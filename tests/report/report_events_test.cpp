// The report's event dispatch: which script handlers run outside a run, and
// how a preview click reaches the view's handler and then the program.
#include "report/bands.h"
#include "report/memo_view.h"
#include "report/report.h"
#include "report/report_page.h"
#include "report/report_script_module.h"

#include <gtest/gtest.h>

namespace {

// Builds one report with a title band holding Memo1 and a script of two procedures. Both
// procedures write Memo1's text, so a test reads that text to learn which one ran.
struct ClickFixture {
    TfrxReport report;
    TfrxMemoView* memo = nullptr;

    ClickFixture()
    {
        RegisterReportScriptModule();
        auto* page = new TfrxReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        auto* band = new TfrxReportTitle(page);
        band->SetName(QStringLiteral("ReportTitle1"));
        memo = new TfrxMemoView(band);
        memo->SetName(QStringLiteral("Memo1"));
        report.ScriptText = QStringList{
            QStringLiteral("procedure Clicked(Sender: TfrxView; Button: Integer; Shift: Integer; var Modified: Boolean);"),
            QStringLiteral("begin"),
            QStringLiteral("  Memo1.AnsiText := 'clicked ' + IntToStr(Button);"),
            QStringLiteral("  Modified := True;"),
            QStringLiteral("end;"),
            QStringLiteral("procedure Notified(Sender: TfrxComponent);"),
            QStringLiteral("begin"),
            QStringLiteral("  Memo1.AnsiText := 'notified';"),
            QStringLiteral("end;"),
            QStringLiteral("begin end.")};
    }
};

TEST(ReportEvents, PreviewClickRunsTheViewsHandlerThenTheProgramsWithItsModifiedFlag)
{
    // An empty handler name leaves the event unhooked, and program records which of the report's
    // two callbacks fired.
    const struct {
        bool doubleClick;
        const char* clickHandler;
        const char* dblClickHandler;
        const char* text;
        bool modified;
        const char* program;
        const char* why;
    } cases[] = {
        {false, "Clicked", "", "clicked 1", true, "click", "a click runs OnPreviewClick, which marks the page changed"},
        {true, "", "Clicked", "clicked 1", true, "double", "a double click runs OnPreviewDblClick"},
        {true, "Clicked", "", "", false, "double", "a double click leaves OnPreviewClick alone"},
        {false, "", "", "", false, "click", "without a handler only the program is told"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ClickFixture f;
        f.memo->OnPreviewClick = QLatin1String(c.clickHandler);
        f.memo->OnPreviewDblClick = QLatin1String(c.dblClickHandler);
        ASSERT_TRUE(f.report.PrepareReportScript()) << f.report.Errors.Items().join(QLatin1Char('\n')).toStdString();
        QString program;
        bool programSaw = false;
        // Each callback copies the modified flag it receives, so a true there shows that the
        // script handler ran before the program was told.
        f.report.OnClickObject = [&](TfrxReportComponent*, int, int, bool& modified) {
            program = QStringLiteral("click");
            programSaw = modified;
        };
        f.report.OnDblClickObject = [&](TfrxReportComponent*, int, int, bool& modified) {
            program = QStringLiteral("double");
            programSaw = modified;
        };
        bool modified = false;
        // Button 1 makes the text clicked 1; the script does not read Shift.
        f.report.DoPreviewClick(f.memo, 1, 0, modified, c.doubleClick);
        // trimmed() drops any line break at the end of the text, so only the words are compared.
        EXPECT_EQ(f.memo->Text().trimmed(), QLatin1String(c.text));
        EXPECT_EQ(modified, c.modified);
        EXPECT_EQ(programSaw, c.modified) << "the program sees the flag the handler set";
        EXPECT_EQ(program, QLatin1String(c.program));
    }
}

TEST(ReportEvents, NotifyHandlersRunOutsideARunOnlyWhenAskedTo)
{
    ClickFixture f;
    ASSERT_TRUE(f.report.PrepareReportScript()) << f.report.Errors.Items().join(QLatin1Char('\n')).toStdString();
    // Without the third argument no handler runs, since no report run is in progress. Passing true
    // allows one to run, but an empty name still runs nothing.
    f.report.DoNotifyEvent(&f.report, QStringLiteral("Notified"));
    EXPECT_EQ(f.memo->Text().trimmed(), QString()) << "no run is in progress";
    f.report.DoNotifyEvent(&f.report, QString(), true);
    EXPECT_EQ(f.memo->Text().trimmed(), QString()) << "no handler named";
    f.report.DoNotifyEvent(&f.report, QStringLiteral("Notified"), true);
    EXPECT_EQ(f.memo->Text().trimmed(), QStringLiteral("notified"));
}

} // namespace
