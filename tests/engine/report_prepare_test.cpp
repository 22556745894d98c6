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
        report.EngineOptions().NewSilentMode = simSilent;
        auto* page = new TfrxReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        auto* band = new TfrxReportTitle(page);
        band->SetName(QStringLiteral("ReportTitle1"));
        band->SetBounds(0, 0, 700, 20);
        memo = new TfrxMemoView(band);
        memo->SetName(QStringLiteral("Memo1"));
        memo->SetBounds(0, 0, 200, 18);
        memo->SetText(QStringLiteral("text"));
        report.ScriptText = script;
    }
};

// Puts its own preview service in place for one test and the old one back.
struct PreviewSpy {
    std::function<void(TfrxReport*, bool)> saved = reportServices().showPreview;
    int shown = 0;
    bool prepare = false;
    int pagesWhenShown = -1;

    PreviewSpy()
    {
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
    SmallReport r({QStringLiteral("begin"), QStringLiteral("  Set('before', 1);"),
                   QStringLiteral("  Report.Terminated := True;"), QStringLiteral("  Set('after', 1);"),
                   QStringLiteral("end.")});
    r.report.EngineOptions().DestroyForms = false;
    EXPECT_FALSE(r.report.PrepareReport());
    EXPECT_EQ(r.report.PreviewPages()->Count(), 0) << "the engine does not run";
    EXPECT_GE(r.report.Variables().IndexOf(QStringLiteral("before")), 0);
    EXPECT_LT(r.report.Variables().IndexOf(QStringLiteral("after")), 0)
        << "the script stops at the statement that set Terminated";
}

} // namespace
