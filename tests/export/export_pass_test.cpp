// The export pass over prepared pages: which pages and objects reach a
// filter and in what order, the end calls on every path, cancel and
// failure leaving no file behind, and the filter registry.
#include "export_fixture.h"

#include "core/exception.h"
#include "report/custom_export_filter.h"
#include "report/registries.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records every callback of the pass in log and writes each exported object's name, one per line,
// to the output.
class RecordingFilter : public TfrxCustomExportFilter {
public:
    using TfrxCustomExportFilter::TfrxCustomExportFilter;

    std::vector<std::string> log;
    std::vector<double> backgroundLefts;
    QString terminateAt; // object name at which the user "cancels"
    QString failAt;      // object name whose export raises an error
    // A cancel happens only on this page index; the default of -1 never matches, because pages
    // start at 0.
    int terminateOnPage = -1;
    QIODevice* out = nullptr;

    bool StartExport() override
    {
        log.push_back("start");
        // When no file name is usable, StartExport answers false; the no-file test shows the log
        // then holds only "start" and Export still succeeds.
        if (!PrepareFileName())
            return false;
        // All writes go through this device; the cancel test shows the target keeps its old
        // contents when the pass does not finish.
        out = &BeginOutput();
        return true;
    }
    void StartExportPage(TfrxReportPage*, int index) override
    {
        log.push_back("page " + std::to_string(index));
        currentPage = index;
    }
    void ExportComponent(TfrxComponent* component) override
    {
        const QString name = component->Name();
        log.push_back(name.toStdString());
        if (name == QStringLiteral("_pagebackground"))
            backgroundLefts.push_back(component->Left());
        // The name is written before the failure and cancel checks, so the failing object's line
        // is in output that is then discarded.
        out->write(name.toUtf8() + '\n');
        if (name == failAt)
            throw Exception(QStringLiteral("disk on fire"));
        if (name == terminateAt && currentPage == terminateOnPage)
            Report->SetTerminated(true);
    }
    void EndExportPage(TfrxReportPage*, int index) override { log.push_back("endpage " + std::to_string(index)); }
    void EndExport() override { log.push_back(Cancelled() ? "end cancelled" : "end"); }

    // The page indexes that were started.
    std::vector<int> pages() const
    {
        std::vector<int> result;
        for (const std::string& entry : log) {
            // This is a prefix test, so "endpage 0" does not match; "page 1" yields 1.
            if (entry.rfind("page ", 0) == 0)
                result.push_back(std::stoi(entry.substr(5)));
        }
        return result;
    }
    bool saw(const std::string& name) const { return std::find(log.begin(), log.end(), name) != log.end(); }

private:
    // Set by StartExportPage so ExportComponent knows which page it is in.
    int currentPage = -1;
};

struct PassTest : ::testing::Test {
    ExportFixture f;
    QTemporaryDir dir;
    // A filter built with these arguments stays out of frxExportFilters, as the registry test
    // shows, while a default-built one enters it.
    RecordingFilter filter{nullptr, true};

    void SetUp() override
    {
        filter.ShowDialog = false;
        filter.ShowProgress = false;
        // The file goes into a fresh temporary directory, so entries() sees only what the pass
        // leaves there.
        filter.FileName = dir.filePath(QStringLiteral("out.txt"));
    }
    // Hidden files are listed as well, so a leftover temporary file would still be seen.
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
};

} // namespace

TEST_F(PassTest, PageRangesSelectPagesOnceEach)
{
    struct Case {
        const char* range;
        std::vector<int> pages;
        const char* why;
    };
    // Ranges are written with page numbers from 1 while the log holds indexes from 0: "2-3,3"
    // gives indexes 1 and 2, and "4-" over five pages gives 3 and 4.
    const Case cases[] = {
        {"", {0, 1, 2, 3, 4}, "an empty range is every page"},
        {"2-3,3", {1, 2}, "a page named twice is exported once"},
        {"4-", {3, 4}, "an open range runs to the last page"},
        {"3-1", {}, "a reversed range selects nothing"},
        {"7", {}, "a page beyond the report selects nothing"},
    };
    // The pages are added once; each case only clears the log and sets a new range.
    f.addPages(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        filter.log.clear();
        filter.PageRange = QString::fromLatin1(c.range);
        EXPECT_TRUE(f.report.Export(&filter));
        EXPECT_EQ(filter.pages(), c.pages);
        // The file is started and finished even when no page is selected.
        EXPECT_EQ(filter.log.front(), "start");
        EXPECT_EQ(filter.log.back(), "end");
    }
}

TEST_F(PassTest, ObjectsArriveBackgroundFirstThenEachBandBeforeItsObjects)
{
    f.addPages(1);
    ASSERT_TRUE(f.report.Export(&filter));
    const std::vector<std::string> expected = {"start",      "page 0",      "_pagebackground", "PageHeader1",
                                               "HeaderMemo", "MasterData1", "DataMemo",        "PageFooter1",
                                               "FooterMemo", "endpage 0",   "end"};
    EXPECT_EQ(filter.log, expected);
}

TEST_F(PassTest, SuppressedHeadersAndFootersStayOnFirstAndLastPage)
{
    struct Case {
        int pages;
        std::vector<bool> header, footer;
        const char* why;
    };
    const Case cases[] = {
        {3, {true, false, false}, {false, false, true}, "header on the first page only, footer on the last only"},
        {1, {true}, {true}, "a single page is first and last: it keeps both"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case needs its own page count, so it builds its own report and filter instead of
        // using the shared ones.
        ExportFixture local;
        local.addPages(c.pages);
        RecordingFilter r(nullptr, true);
        r.ShowDialog = false;
        r.FileName = dir.filePath(QStringLiteral("s.txt"));
        r.SuppressPageHeadersFooters = true;
        ASSERT_TRUE(local.report.Export(&r));
        std::vector<bool> header, footer;
        // Each "page" entry opens a new slot in both vectors, and band names found after it are
        // marked in that slot.
        int page = -1;
        for (const std::string& entry : r.log) {
            if (entry.rfind("page ", 0) == 0) {
                page = std::stoi(entry.substr(5));
                header.push_back(false);
                footer.push_back(false);
            }
            if (entry == "PageHeader1")
                header[size_t(page)] = true;
            if (entry == "PageFooter1")
                footer[size_t(page)] = true;
        }
        EXPECT_EQ(header, c.header);
        EXPECT_EQ(footer, c.footer);
    }
}

TEST_F(PassTest, DataOnlyPassesOnlyObjectsOfDataBands)
{
    f.addPages(1);
    filter.DataOnly = true;
    ASSERT_TRUE(f.report.Export(&filter));
    // Neither the background nor any band appears, and neither do the header and footer objects.
    const std::vector<std::string> expected = {"start", "page 0", "DataMemo", "endpage 0", "end"};
    EXPECT_EQ(filter.log, expected);
}

TEST_F(PassTest, MirroredMarginsPlaceOddPagesWithTheRightMargin)
{
    // MirrorMargins is set after the fixture was built, so the store is cleared and started again
    // from the source page before pages are added.
    f.page->MirrorMargins = true;
    f.store().Clear();
    f.store().Initialize();
    f.store().AddSourcePage(f.page);
    f.addPages(2);
    ASSERT_TRUE(f.report.Export(&filter));
    ASSERT_EQ(filter.backgroundLefts.size(), 2u);
    // Page index 0 starts at the left margin of 10 and index 1 at the right margin of 20, each
    // scaled by the same factor.
    EXPECT_NEAR(filter.backgroundLefts[0], 10 * 3.77953, 1e-6);
    EXPECT_NEAR(filter.backgroundLefts[1], 20 * 3.77953, 1e-6);
}

TEST_F(PassTest, WithoutFileOrStreamNothingIsWrittenAndThePassSucceeds)
{
    f.addPages(1);
    filter.FileName.clear();
    EXPECT_TRUE(f.report.Export(&filter));
    // StartExport returned false, so no page or end call follows it.
    const std::vector<std::string> expected = {"start"};
    EXPECT_EQ(filter.log, expected);
    EXPECT_TRUE(entries().isEmpty());
}

TEST_F(PassTest, FinishedFileReplacesTheTargetAndIsListed)
{
    f.addPages(2);
    QFile old(filter.FileName);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The old contents must be replaced completely: the new file starts with the names written by
    // the pass.
    old.write("old");
    old.close();
    ASSERT_TRUE(f.report.Export(&filter));
    QFile written(filter.FileName);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().startsWith("_pagebackground\nPageHeader1\n"));
    EXPECT_EQ(filter.OutputFiles, QStringList{filter.FileName});
    // OutputFiles lists the target, and the directory holds only that one file.
    EXPECT_EQ(entries(), QStringList{QStringLiteral("out.txt")});
}

TEST_F(PassTest, CancelAndFailureRunTheEndCallsAndLeaveTheOldFile)
{
    struct Case {
        const char* terminateAt;
        const char* failAt;
        bool errorListed;
        const char* why;
    };
    const Case cases[] = {
        {"DataMemo", "", false, "a cancel is reported as cancelled, not as success"},
        {"", "DataMemo", true, "a failing object fails the pass and its message is listed"},
    };
    // With three pages, the cancel case stops on page 1 and the failure case stops on page 0, so
    // neither reaches page 2.
    f.addPages(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        QFile old(filter.FileName);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        // The error list is cleared so the check below sees only the messages from this case.
        f.report.Errors.Clear();
        filter.log.clear();
        filter.terminateAt = QString::fromLatin1(c.terminateAt);
        // Only the cancel case uses this, because its failAt is empty.
        filter.terminateOnPage = 1;
        filter.failAt = QString::fromLatin1(c.failAt);
        EXPECT_FALSE(f.report.Export(&filter));
        // The page that was begun is ended, and the file is closed.
        EXPECT_TRUE(filter.saw(c.errorListed ? "endpage 0" : "endpage 1"));
        EXPECT_EQ(filter.log.back(), "end cancelled");
        EXPECT_FALSE(filter.saw("page 2"));
        // The message names the object it came from.
        EXPECT_EQ(f.report.Errors.Contains(QStringLiteral("DataMemo: disk on fire")), c.errorListed);
        QFile kept(filter.FileName);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "old");
        EXPECT_EQ(entries(), QStringList{QStringLiteral("out.txt")}) << "no temporary file is left behind";
    }
}

TEST_F(PassTest, BadRangeTextFailsWithAConversionMessage)
{
    f.addPages(2);
    filter.PageRange = QStringLiteral("1,a");
    EXPECT_FALSE(f.report.Export(&filter));
    EXPECT_FALSE(f.report.Errors.IsEmpty());
    // The range is rejected before StartExport, so no callback at all is logged.
    EXPECT_TRUE(filter.log.empty());
}

TEST_F(PassTest, CurrentPageOnlyTakesThePreviewPage)
{
    f.addPages(3);
    // Setting CurPreviewPage to 2 selects page index 1, and the filter's range is set to "2".
    f.store().CurPreviewPage = 2;
    filter.CurrentPageOnly = true;
    ASSERT_TRUE(f.report.Export(&filter));
    EXPECT_EQ(filter.pages(), std::vector<int>{1});
    EXPECT_EQ(filter.PageRange, "2");
}

TEST_F(PassTest, SubordinateFilterWritesToATemporaryNameAfterTheReport)
{
    f.addPages(1);
    f.report.FileName = QStringLiteral("/somewhere/Протокол.fr3");
    filter.Subordinate = true;
    filter.FileExtension = QStringLiteral(".txt");
    ASSERT_TRUE(f.report.Export(&filter));
    // The name is made from the temporary directory, the base name of the report file and
    // FileExtension.
    EXPECT_EQ(filter.FileName, QDir::tempPath() + QStringLiteral("/Протокол.txt"));
    EXPECT_TRUE(QFile::exists(filter.FileName));
    // The file lies outside the test's own directory, so it is removed here.
    QFile::remove(filter.FileName);
}

TEST_F(PassTest, DialogCancelTouchesNothing)
{
    f.addPages(1);
    // A dialog answering 2 for this class makes Export return false before StartExport; it is
    // cleared afterwards so later tests open no dialog.
    SetExportDialog(QStringLiteral("TfrxCustomExportFilter"), [](TfrxCustomExportFilter&) { return 2; });
    filter.ShowDialog = true;
    EXPECT_FALSE(f.report.Export(&filter));
    SetExportDialog(QStringLiteral("TfrxCustomExportFilter"), {});
    EXPECT_TRUE(filter.log.empty());
    EXPECT_TRUE(entries().isEmpty());
}

TEST(ExportRegistry, FiltersEnterInOrderAndLeaveWhenDestroyed)
{
    // The counts are taken relative to before, so filters created elsewhere do not matter.
    const int before = frxExportFilters().Count();
    auto first = std::make_unique<RecordingFilter>();
    RecordingFilter second;
    RecordingFilter hidden(nullptr, true);
    ASSERT_EQ(frxExportFilters().Count(), before + 2);
    EXPECT_EQ(frxExportFilters().Items(before), first.get());
    EXPECT_EQ(frxExportFilters().Items(before + 1), &second);
    // Destroying the first filter removes it, and the second moves into its place.
    first.reset();
    EXPECT_EQ(frxExportFilters().Count(), before + 1);
    EXPECT_EQ(frxExportFilters().Items(before), &second);
}
