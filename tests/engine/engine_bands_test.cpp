/*
 * Checks the report engine's page layout against positions worked out independently: how bands
 * stack and move to new pages, groups and their totals, kept blocks, page and band columns,
 * splitting of tall bands, subreports, and run errors and restore. Each test builds a design
 * through the BandedReport fixture, binds RowData sets with `use`, calls `prepare`, and then reads
 * the placed bands per page through `bands`. Expected positions come either from `layOut`, which
 * stacks bands top to bottom and breaks only when one does not fit, or from loops written in the
 * test. `placedSpots` flattens the engine's result so that `expectSpots` can compare the two lists
 * entry by entry.
 */
#include "engine_fixture.h"

#include "report/custom_engine.h"
#include "report/custom_outline.h"
#include "report/subreport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Tolerance for comparing positions and heights. It absorbs floating-point drift from sums of band
// heights without hiding a misplaced band.
constexpr double kEps = 0.01;

// One band to lay out: the band's name and the height it takes on the page.
struct Item {
    QString name;
    double height;
};
// Where a band was placed: the zero-based page, the band's name, and its top within that page's
// printable area.
struct Spot {
    int page;
    QString name;
    double top;
};

// Bands in output order laid on pages of the given height, each band going
// to the next page when it does not fit below the previous one.
std::vector<Spot> layOut(const std::vector<Item>& items, double available)
{
    std::vector<Spot> spots;
    int page = 0;
    double y = 0;
    for (const Item& item : items) {
        // A band moves on only if it overruns the page and something already stands above it. A
        // band taller than the page therefore stays on an empty page instead of looping forever.
        // The 1e-9 lets a band that ends exactly at the bottom stay. For example, with room 100, a
        // band of 20 at y = 80 stays and one of 30 moves.
        if (y + item.height > available + 1e-9 && y > 0) {
            ++page;
            y = 0;
        }
        spots.push_back({page, item.name, y});
        y += item.height;
    }
    return spots;
}

// Lists the engine's placed bands page by page in the order `bands` returns them, in the same
// shape `layOut` produces.
std::vector<Spot> placedSpots(BandedReport& r)
{
    std::vector<Spot> spots;
    for (int p = 0; p < r.pageCount(); ++p)
        for (const auto& b : r.bands(p))
            spots.push_back({p, b.name, b.top});
    return spots;
}

// Sizes are asserted first so the indexed loop cannot read past either list. `SCOPED_TRACE` tags
// each failure with the index of the entry that differs.
void expectSpots(const std::vector<Spot>& actual, const std::vector<Spot>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i].page, expected[i].page);
        EXPECT_EQ(actual[i].name, expected[i].name);
        EXPECT_NEAR(actual[i].top, expected[i].top, kEps);
    }
}

// Four groups of 50 rows each must get a header, their rows and a footer, stacked with breaks
// wherever a band does not fit. Each footer shows the group's sum and record count.
TEST(EngineGroups, HeadersFootersAndTotalsPerGroup)
{
    BandedReport r;
    // 200 rows in groups of 50, so the group key goes 0, 1, 2, 3 and the values run from 1 to 200,
    // as the sums below assume.
    RowData rows(QStringLiteral("Rows"), 200, 50);
    r.use(rows);
    auto* header = r.band<TfrxGroupHeader>(QStringLiteral("GroupHeader1"), 50, 30);
    header->Condition = QStringLiteral("Rows.\"g\"");
    r.memo(header, QStringLiteral("GroupName"), QStringLiteral("[Rows.\"g\"]"));
    r.data(QStringLiteral("MasterData1"), 100, 20, rows);
    auto* footer = r.band<TfrxGroupFooter>(QStringLiteral("GroupFooter1"), 150, 25);
    // The footer memo prints the sum of the group's values, a space, then the count of its data
    // rows. The expected strings below follow this format.
    r.memo(footer, QStringLiteral("Total"), QStringLiteral("[SUM(<Rows.\"n\">)] [COUNT(MasterData1)]"));
    ASSERT_TRUE(r.prepare()) << r.errors().toStdString();

    // The output order the engine should follow: each group is header, 50 rows, footer, with
    // heights 30, 20 and 25.
    std::vector<Item> items;
    for (int g = 0; g < 4; ++g) {
        items.push_back({QStringLiteral("GroupHeader1"), 30});
        for (int k = 0; k < 50; ++k)
            items.push_back({QStringLiteral("MasterData1"), 20});
        items.push_back({QStringLiteral("GroupFooter1"), 25});
    }
    expectSpots(placedSpots(r), layOut(items, BandedReport::printableHeight()));

    // Footer and header texts are collected across all pages in page order, so a group split over
    // a page break still counts once.
    QStringList totals, names;
    for (int p = 0; p < r.pageCount(); ++p) {
        for (const auto& b : r.bands(p, QStringLiteral("GroupFooter1")))
            totals << b.text;
        for (const auto& b : r.bands(p, QStringLiteral("GroupHeader1")))
            names << b.text;
    }
    QStringList expected;
    for (int g = 0; g < 4; ++g) {
        // For group g the values are g*50+1 through g*50+50. For g = 0 that is 1..50, giving "1275
        // 50".
        int sum = 0;
        for (int n = g * 50 + 1; n <= g * 50 + 50; ++n)
            sum += n;
        expected << QStringLiteral("%1 50").arg(sum);
    }
    EXPECT_EQ(totals, expected);
    // Header texts are the group keys, which start at 0.
    EXPECT_EQ(names, (QStringList{"0", "1", "2", "3"}));
}

// With KeepTogether on the group header, a group that would be cut by a page break starts on the
// next page instead.
TEST(EngineGroups, KeepTogetherMovesAWholeGroup)
{
    BandedReport r;
    RowData rows(QStringLiteral("Rows"), 60, 10);
    r.use(rows);
    auto* header = r.band<TfrxGroupHeader>(QStringLiteral("GroupHeader1"), 50, 20);
    header->Condition = QStringLiteral("Rows.\"g\"");
    header->KeepTogether = true;
    r.data(QStringLiteral("MasterData1"), 100, 20, rows);
    r.band<TfrxGroupFooter>(QStringLiteral("GroupFooter1"), 150, 25);
    ASSERT_TRUE(r.prepare()) << r.errors().toStdString();

    // A group is 20 + 10 * 20 + 25 = 245 high: four fit on a page, and the
    // fifth, whose header and first rows would still fit, moves over whole.
    std::vector<Spot> expected;
    int page = 0;
    double y = 0;
    for (int g = 0; g < 6; ++g) {
        // This check is on the whole group's height, not on each band as in `layOut`. That is what
        // keeps the group together.
        if (y + 245 > BandedReport::printableHeight()) {
            ++page;
            y = 0;
        }
        expected.push_back({page, QStringLiteral("GroupHeader1"), y});
        y += 20;
        for (int k = 0; k < 10; ++k, y += 20)
            expected.push_back({page, QStringLiteral("MasterData1"), y});
        expected.push_back({page, QStringLiteral("GroupFooter1"), y});
        y += 25;
    }
    // Six groups at four per page give two pages.
    ASSERT_EQ(r.pageCount(), 2);
    expectSpots(placedSpots(r), expected);
}

// A kept group that cannot fit on any page is moved at most once and then breaks like an ordinary
// group.
TEST(EngineGroups, AKeptGroupTallerThanAPageBreaksAsUsual)
{
    BandedReport r;
    // 130 rows in groups of 60 give groups of 60, 60 and 10.
    RowData rows(QStringLiteral("Rows"), 130, 60);
    r.use(rows);
    auto* header = r.band<TfrxGroupHeader>(QStringLiteral("GroupHeader1"), 50, 20);
    header->Condition = QStringLiteral("Rows.\"g\"");
    header->KeepTogether = true;
    r.data(QStringLiteral("MasterData1"), 100, 20, rows);
    r.band<TfrxGroupFooter>(QStringLiteral("GroupFooter1"), 150, 25);
    ASSERT_TRUE(r.prepare()) << r.errors().toStdString();

    // A group of 20 + 60 * 20 + 25 = 1245 fits on no page. The second one,
    // begun below the first, still fits a page when the first break comes and
    // moves to a new page; at the next break it is let go and runs on like an
    // unkept group instead of moving from page to page, each row once.
    auto group = [](int rows) {
        std::vector<Item> items{{QStringLiteral("GroupHeader1"), 20}};
        for (int k = 0; k < rows; ++k)
            items.push_back({QStringLiteral("MasterData1"), 20});
        items.push_back({QStringLiteral("GroupFooter1"), 25});
        return items;
    };
    // The first group starts on page 0 and runs over several pages like an unkept group.
    std::vector<Spot> expected = layOut(group(60), BandedReport::printableHeight());
    std::vector<Item> rest = group(60);
    const std::vector<Item> last = group(10);
    // The second group and the short third one are laid out together from the top of a fresh page.
    // After its single move, the second group no longer forces breaks, so the third follows it
    // directly.
    rest.insert(rest.end(), last.begin(), last.end());
    // The page right after the first group's last page, where the moved second group begins.
    const int movedTo = expected.back().page + 1;
    for (Spot spot : layOut(rest, BandedReport::printableHeight())) {
        spot.page += movedTo;
        expected.push_back(spot);
    }
    // Four pages in all, which confirms the second group moved only once.
    ASSERT_EQ(r.pageCount(), 4);
    expectSpots(placedSpots(r), expected);
}

// An outline built during the run must have one root entry per group, each with its rows as
// children. Each entry records the page and top of the band that made it.
TEST(EngineGroups, OutlineNestsRowsUnderTheirGroups)
{
    BandedReport r;
    RowData rows(QStringLiteral("Rows"), 6, 3);
    r.use(rows);
    auto* header = r.band<TfrxGroupHeader>(QStringLiteral("GroupHeader1"), 50, 30);
    header->Condition = QStringLiteral("Rows.\"g\"");
    // The group's outline entry reads its text from the group key, and each row's entry reads its
    // text from the row value.
    header->OutlineText = QStringLiteral("Rows.\"g\"");
    r.data(QStringLiteral("MasterData1"), 100, 20, rows)->OutlineText = QStringLiteral("Rows.\"n\"");
    ASSERT_TRUE(r.prepare()) << r.errors().toStdString();

    // Each group is a 30-high header and three 20-high rows: 90 in all.
    TfrxCustomOutline& outline = r.report.PreviewPages()->Outline();
    // The outline is walked from the root level. The root should hold exactly one entry per group.
    outline.LevelRoot();
    ASSERT_EQ(outline.Count(), 2);
    for (int g = 0; g < 2; ++g) {
        SCOPED_TRACE(g);
        // Going back to the root on each pass is needed because the previous pass's `LevelDown`
        // left the cursor inside a group.
        outline.LevelRoot();
        QString text;
        // Starting from -1 makes it visible if `GetItem` fails to fill the values in.
        int page = -1, top = -1;
        outline.GetItem(g, text, page, top);
        EXPECT_EQ(text, QString::number(g));
        EXPECT_EQ(page, 0);
        EXPECT_EQ(top, g * 90);
        outline.LevelDown(g);
        ASSERT_EQ(outline.Count(), 3);
        for (int k = 0; k < 3; ++k) {
            outline.GetItem(k, text, page, top);
            // Row values run on across groups. For example, g = 1, k = 0 gives the value 4.
            EXPECT_EQ(text, QString::number(g * 3 + k + 1));
            // A child row's top is its group's top, plus the 30 of the header, plus 20 per earlier
            // row. For g = 1, k = 2 that is 90 + 30 + 40 = 160.
            EXPECT_EQ(top, g * 90 + 30 + k * 20);
        }
    }
}

// A kept master row moves to a new page with its detail rows, but only once. After the move the
// block breaks normally, so no row prints twice.
TEST(EngineGroups, AKeptMasterRowMovesWithItsDetailsOnce)
{
    BandedReport r;
    RowData masters(QStringLiteral("Masters"), 2);
    RowData details(QStringLiteral("Details"), 60);
    r.use(masters);
    r.use(details);
    // The master band stands at top 0 in the design, and the detail band sits below it at 50.
    auto* master = r.data(QStringLiteral("MasterData1"), 0, 20, masters);
    master->KeepTogether = true;
    r.memo(master, QStringLiteral("M"), QStringLiteral("[Masters.\"n\"]"));
    auto* detail = r.band<TfrxDetailData>(QStringLiteral("DetailData1"), 50, 20);
    // The detail band is bound straight to the details set with no link to the master. Each master
    // therefore prints all 60 details, as the expected list at the end assumes.
    detail->DataSetBinding().SetDataSet(&details.set);
    r.memo(detail, QStringLiteral("D"), QStringLiteral("[Details.\"n\"]"));
    ASSERT_TRUE(r.prepare()) << r.errors().toStdString();

    // 52 bands of 20 fit a page. The first master (never kept: nothing is
    // above it) fills page 1 and 9 rows of page 2; the second master's block
    // would be cut at the bottom of page 2, so it moves to page 3 whole and
    // is then no longer kept: its last 9 rows go to page 4.
    ASSERT_EQ(r.pageCount(), 4);
    // Rows are all 20 high, so the rows per page come from the printable height. The next assert
    // pins that value at 52.
    const int perPage = int(std::floor(BandedReport::printableHeight() / 20));
    ASSERT_EQ(perPage, 52);
    struct PageCase {
        int masters, details;
        const char* why;
    };
    // On pages 1 and 3, one master plus 51 details fill the 52 slots. Pages 2 and 4 hold the
    // remaining 60 - 51 = 9 details.
    const PageCase pages[] = {
        {1, 51, "the first master and as many details as fit"},
        {0, 9, "the rest of the first master's details, the second master gone"},
        {1, 51, "the second master moved whole to a fresh page"},
        {0, 9, "its remaining details"},
    };
    QStringList printed;
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(pages[p].why);
        EXPECT_EQ(int(r.bands(p, QStringLiteral("MasterData1")).size()), pages[p].masters);
        const auto rows = r.bands(p, QStringLiteral("DetailData1"));
        EXPECT_EQ(int(rows.size()), pages[p].details);
        // Every band's text is gathered in page order: master values 1 and 2, each followed by
        // detail values 1 to 60.
        for (const auto& b : r.bands(p))
            printed << b.text;
        const auto all = r.bands(p);
        // Bands on each page must sit one under another from the top with no gaps, at 0, 20, 40
        // and so on.
        for (size_t k = 0; k < all.size(); ++k)
            EXPECT_NEAR(all[k].top, double(k) * 20, kEps);
    }
    QStringList expected;
    for (int m = 1; m <= 2; ++m) {
        expected << QString::number(m);
        for (int d = 1; d <= 60; ++d)
            expected << QString::number(d);
    }
    EXPECT_EQ(printed, expected) << "every row once, in order";
}

// `HideIfSingleDataRecord` drops a group footer whose group has exactly one data record. An outer
// group counts all the records of the groups inside it.
TEST(EngineGroups, SingleRecordFootersHideWhenAsked)
{
    struct Case {
        int rows, groupSize;
        int outerSize; // records of an outer group around the groups; 0 for none
        int footers, outerFooters;
        const char* why;
    };
    const Case cases[] = {
        {3, 1, 0, 0, 0, "every group has one record"},
        {4, 2, 0, 2, 0, "groups of two keep their footers"},
        {5, 1, 3, 0, 2, "an outer group of several one-record groups keeps its footer"},
        {4, 1, 3, 0, 1, "an outer group of one record loses it"},
        {4, 2, 2, 2, 2, "an outer group of one group of two keeps it"},
    };
    // For example, 5 rows with outerSize 3 give outer groups {1,2,3} and {4,5}. Both have several
    // records, so both outer footers print, while every inner one-record footer hides. With 4 rows
    // the second outer group is {4} alone and loses its footer.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        BandedReport r;
        RowData rows(QStringLiteral("Rows"), c.rows, c.groupSize);
        r.use(rows);
        // The outer group bands are added only when an outer size is set. They stand in the design
        // above the inner group header, at 30 against 50.
        if (c.outerSize) {
            r.band<TfrxGroupHeader>(QStringLiteral("OuterHeader"), 30, 10)->Condition =
                QStringLiteral("(<Rows.\"n\"> - 1) div %1").arg(c.outerSize);
            r.band<TfrxGroupFooter>(QStringLiteral("OuterFooter"), 200, 25)->HideIfSingleDataRecord = true;
        }
        r.band<TfrxGroupHeader>(QStringLiteral("GroupHeader1"), 50, 30)->Condition = QStringLiteral("Rows.\"g\"");
        r.data(QStringLiteral("MasterData1"), 100, 20, rows);
        r.band<TfrxGroupFooter>(QStringLiteral("GroupFooter1"), 150, 25)->HideIfSingleDataRecord = true;
        ASSERT_TRUE(r.prepare()) << r.errors().toStdString();
        // Counts are read from the first page only.
        EXPECT_EQ(int(r.bands(0, QStringLiteral("GroupFooter1")).size()), c.footers);
        EXPECT_EQ(int(r.bands(0, QStringLiteral("OuterFooter")).size()), c.outerFooters);
    }
}

// `StartNewPage` on a data band or a group header breaks before each record or group except the
// first. `NewColumn` on a page without columns starts a new page.
TEST(EngineBreaks, StartNewPageAndNewColumnWithoutColumns)
{
    struct Case {
        bool onGroup;
        int rows, groupSize, pages;
        const char* why;
    };
    // With 3 rows in one group of 10, the data band breaks twice, giving 3 pages. With 4 rows in
    // groups of 2, the header breaks once, giving 2 pages.
    const Case cases[] = {
        {false, 3, 10, 3, "a data band breaks before every record but the first"},
        {true, 4, 2, 2, "a group header breaks before every group but the first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        BandedReport r;
        RowData rows(QStringLiteral("Rows"), c.rows, c.groupSize);
        r.use(rows);
        auto* header = r.band<TfrxGroupHeader>(QStringLiteral("GroupHeader1"), 50, 30);
        header->Condition = QStringLiteral("Rows.\"g\"");
        auto* data = r.data(QStringLiteral("MasterData1"), 100, 20, rows);
        (c.onGroup ? static_cast<TfrxBand*>(header) : data)->StartNewPage = true;
        ASSERT_TRUE(r.prepare()) << r.errors().toStdString();
        EXPECT_EQ(r.pageCount(), c.pages);
        for (int p = 0; p < r.pageCount(); ++p)
            EXPECT_NEAR(r.bands(p).front().top, 0, kEps);
    }

    // The second part builds the report by hand in `OnManualBuild`: the title, a column break,
    // then the title again.
    BandedReport r;
    auto* title = r.band<TfrxReportTitle>(QStringLiteral("Title"), 0, 40);
    TfrxCustomEngine* engine = r.report.Engine();
    r.report.OnManualBuild = [&](TfrxComponent*) {
        engine->ShowBand(title);
        engine->NewColumn();
        engine->ShowBand(title);
    };
    ASSERT_TRUE(r.prepare());
    // The page has no columns, so `NewColumn` must open a second page.
    EXPECT_EQ(r.pageCount(), 2) << "a page without columns starts a new page";
}

// The `[Line]` and `[Line#]` counters of a band must keep running across page breaks, including
// breaks the band causes and breaks taken by the row a child band follows.
TEST(EngineBreaks, BandsAfterABreakKeepTheirLineNumbers)
{
    enum Kind { DataStartsPage, GroupStartsPage, ChildOfAMovedRow };
    struct Case {
        Kind kind;
        const char* why;
    };
    const Case cases[] = {
        {DataStartsPage, "a data band numbers its records across the breaks it makes"},
        {GroupStartsPage, "a group header numbers its groups across the breaks it makes"},
        {ChildOfAMovedRow, "the child of a row that moved to a new page numbers it as the row does"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        BandedReport r;
        // A group size of 1 gives three groups, one per row, for the group case. The other cases
        // have a single group of all three rows.
        RowData rows(QStringLiteral("Rows"), 3, c.kind == GroupStartsPage ? 1 : 10);
        r.use(rows);
        r.band<TfrxPageHeader>(QStringLiteral("PageHeader1"), 0, 20);
        r.band<TfrxPageFooter>(QStringLiteral("PageFooter1"), 500, 20);
        auto* header = r.band<TfrxGroupHeader>(QStringLiteral("GroupHeader1"), 50, 30);
        header->Condition = QStringLiteral("Rows.\"g\"");
        // Rows of 600 take a page each.
        auto* data = r.data(QStringLiteral("MasterData1"), 100, c.kind == ChildOfAMovedRow ? 600 : 20, rows);
        // `numbered` is the band whose memo shows both counters. It is checked for one copy per
        // page.
        TfrxBand* numbered = data;
        if (c.kind == GroupStartsPage)
            numbered = header;
        if (c.kind == ChildOfAMovedRow) {
            auto* child = r.band<TfrxChild>(QStringLiteral("Child1"), 750, 20);
            data->SetChild(child);
            numbered = child;
        } else {
            // For the child case no flag is set, because the 600-high rows already force one page
            // per row.
            numbered->StartNewPage = true;
        }
        // Both counters must read the same number, and that number is the page number. On page 3,
        // for example, the text is "3 3".
        r.memo(numbered, QStringLiteral("Numbers"), QStringLiteral("[Line] [Line#]"));
        ASSERT_TRUE(r.prepare()) << r.errors().toStdString();
        ASSERT_EQ(r.pageCount(), 3);
        for (int p = 0; p < 3; ++p) {
            const auto placed = r.bands(p, numbered->Name());
            ASSERT_EQ(placed.size(), 1u);
            // The page header and footer take room on each page too, yet the counters are
            // unaffected.
            EXPECT_EQ(placed[0].text, QStringLiteral("%1 %1").arg(p + 1)) << "page " << p + 1;
        }
    }
}

// With two page columns, rows fill the first column to the page bottom, then the second, then the
// next page.
TEST(EngineBreaks, PageColumnsFillLeftToRight)
{
    BandedReport r;
    r.page->SetColumns(2);
    RowData rows(QStringLiteral("Rows"), 150);
    r.use(rows);
    r.memo(r.data(QStringLiteral("MasterData1"), 100, 20, rows), QStringLiteral("Row"), QStringLiteral("[Rows.\"n\"]"));
    ASSERT_TRUE(r.prepare()) << r.errors().toStdString();

    // The rows that fit one column, all rows being 20 high.
    const int perColumn = int(std::floor(BandedReport::printableHeight() / 20));
    // The second column's left edge: half of 210 - 20, in `fr01cm` units.
    const double secondColumn = (210 - 20) / 2.0 * fr01cm;
    ASSERT_EQ(r.pageCount(), 2);
    int row = 1;
    for (int p = 0; p < 2; ++p) {
        const auto data = r.bands(p, QStringLiteral("MasterData1"));
        for (size_t k = 0; k < data.size(); ++k, ++row) {
            SCOPED_TRACE(row);
            const int inPage = int(k);
            // On each page the first `perColumn` rows sit in the left column, and the rest
            // continue in the right column at the same tops again.
            EXPECT_NEAR(data[k].left, inPage < perColumn ? 0 : secondColumn, kEps);
            EXPECT_NEAR(data[k].top, (inPage % perColumn) * 20.0, kEps);
            EXPECT_EQ(data[k].text, QString::number(row));
        }
    }
    // After the loop, row has passed 150, which shows every row was placed once.
    EXPECT_EQ(row, 151);
}

// In each page column, the column header, its child and a header marked `ReprintOnNewPage` must
// repeat at the same tops below the page header.
TEST(EngineBreaks, EveryPageColumnRepeatsItsHeaders)
{
    BandedReport r;
    r.page->SetColumns(2);
    RowData rows(QStringLiteral("Rows"), 110);
    r.use(rows);
    r.band<TfrxPageHeader>(QStringLiteral("PageHeader1"), 0, 20);
    auto* columnHeader = r.band<TfrxColumnHeader>(QStringLiteral("ColumnHeader1"), 30, 15);
    columnHeader->SetChild(r.band<TfrxChild>(QStringLiteral("Child1"), 50, 5));
    r.band<TfrxHeader>(QStringLiteral("Header1"), 90, 10)->ReprintOnNewPage = true;
    r.data(QStringLiteral("MasterData1"), 100, 20, rows);
    ASSERT_TRUE(r.prepare()) << r.errors().toStdString();
    ASSERT_EQ(r.pageCount(), 2);

    // The first page fills both columns, the second only its first.
    const double secondColumn = (210 - 20) / 2.0 * fr01cm;
    // Expected left edges of the repeated bands on each page: two columns on the first page, one
    // on the second.
    const std::vector<std::vector<double>> columnsOnPage{{0, secondColumn}, {0}};
    const struct {
        const char* band;
        double top;
    } repeated[] = {{"ColumnHeader1", 20}, {"Child1", 35}, {"Header1", 40}};
    for (int p = 0; p < 2; ++p)
        for (const auto& band : repeated) {
            SCOPED_TRACE(testing::Message() << "page " << p << ", " << band.band);
            const auto placed = r.bands(p, QString::fromLatin1(band.band));
            ASSERT_EQ(placed.size(), columnsOnPage[size_t(p)].size());
            for (size_t k = 0; k < placed.size(); ++k) {
                EXPECT_NEAR(placed[k].left, columnsOnPage[size_t(p)][k], kEps);
                EXPECT_NEAR(placed[k].top, band.top, kEps);
            }
        }
    const auto second = r.bands(0, QStringLiteral("MasterData1"));
    // Data rows start at 50 below the headers, so a column holds floor((height - 50) / 20) rows.
    const int perColumn = int(std::floor((BandedReport::printableHeight() - 50) / 20));
    ASSERT_GT(int(second.size()), perColumn);
    // The row at index `perColumn` is the first one in the second column.
    EXPECT_NEAR(second[size_t(perColumn)].left, secondColumn, kEps);
    EXPECT_NEAR(second[size_t(perColumn)].top, 50, kEps) << "the second column's rows start below its headers";
}

// A data band with its own three columns places records across a row of columns before moving
// down. A footer must start below the last, partly filled row.
TEST(EngineBreaks, DataBandColumnsFillRowsAcross)
{
    BandedReport r;
    RowData rows(QStringLiteral("Rows"), 7);
    r.use(rows);
    auto* data = r.data(QStringLiteral("MasterData1"), 100, 20, rows);
    data->Columns = 3;
    data->ColumnWidth = 200;
    data->ColumnGap = 10;
    r.memo(data, QStringLiteral("Row"), QStringLiteral("[Rows.\"n\"]"));
    r.band<TfrxFooter>(QStringLiteral("Footer1"), 200, 30);
    ASSERT_TRUE(r.prepare()) << r.errors().toStdString();

    const auto placed = r.bands(0, QStringLiteral("MasterData1"));
    ASSERT_EQ(placed.size(), 7u);
    for (int k = 0; k < 7; ++k) {
        SCOPED_TRACE(k);
        // Column width 200 plus gap 10 puts the columns at 0, 210 and 420. Record k goes to column
        // k % 3 of row k / 3, so record 4 sits at left 210, top 20.
        EXPECT_NEAR(placed[size_t(k)].left, (k % 3) * 210.0, kEps);
        EXPECT_NEAR(placed[size_t(k)].top, (k / 3) * 20.0, kEps);
        EXPECT_EQ(placed[size_t(k)].text, QString::number(k + 1));
    }
    const auto footer = r.bands(0, QStringLiteral("Footer1"));
    ASSERT_EQ(footer.size(), 1u);
    // Seven records fill rows 0, 1 and 2, with one record in row 2. The footer therefore starts at
    // 3 * 20 = 60.
    EXPECT_NEAR(footer[0].top, 60, kEps) << "the incomplete last row is closed before the footer";
}

// A band whose text stretches over several pages is continued part by part. No part passes the
// page bottom, and each line prints exactly once.
TEST(EngineSplit, StretchedTextContinuesOnTheNextPages)
{
    struct Case {
        bool allowSplit;
        double titleHeight, headerHeight;
        const char* why;
    };
    const Case cases[] = {
        {true, 100, 0, "a splittable band starts below the title and continues"},
        {false, 100, 0, "a band taller than a page is cut even without AllowSplit"},
        {true, 0, 30, "every page the band continues on starts with the page header, the third and later too"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        BandedReport r;
        RowData rows(QStringLiteral("Rows"), 1);
        r.use(rows);
        if (c.titleHeight > 0)
            r.band<TfrxReportTitle>(QStringLiteral("Title"), 0, c.titleHeight);
        if (c.headerHeight > 0)
            r.band<TfrxPageHeader>(QStringLiteral("PageHeader1"), 0, c.headerHeight);
        auto* data = r.data(QStringLiteral("MasterData1"), 200, 20, rows);
        data->AllowSplit = c.allowSplit;
        // `Stretched` on the band plus `smActualHeight` on the memo let the 150 lines grow the
        // band well past one page.
        data->Stretched = true;
        QStringList lines;
        for (int i = 1; i <= 150; ++i)
            lines << QStringLiteral("Line %1").arg(i);
        TfrxMemoView* memo = r.memo(data, QStringLiteral("Long"), lines.join(QStringLiteral("\r\n")));
        memo->StretchMode = smActualHeight;
        ASSERT_TRUE(r.prepare()) << r.errors().toStdString();
        // At least three pages, so the test reaches pages after the second as well.
        ASSERT_GE(r.pageCount(), 3);

        QStringList printed;
        for (int p = 0; p < r.pageCount(); ++p) {
            SCOPED_TRACE(p);
            if (c.headerHeight > 0) {
                const auto header = r.bands(p, QStringLiteral("PageHeader1"));
                ASSERT_EQ(header.size(), 1u);
                EXPECT_NEAR(header[0].top, 0, kEps);
            }
            for (const auto& b : r.bands(p, QStringLiteral("MasterData1"))) {
                EXPECT_LE(b.top + b.height, BandedReport::printableHeight() + kEps);
                // Only the first page has the title above the band. A page header, when present,
                // comes before the band's part on every page.
                EXPECT_NEAR(b.top, (p == 0 ? c.titleHeight : 0) + c.headerHeight, kEps);
                // Parts are compared word by word against the lines' words, in order. Each line
                // must appear once across all parts.
                printed << b.text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            }
        }
        QStringList words;
        for (const QString& line : lines)
            words << line.split(QLatin1Char(' '));
        EXPECT_EQ(printed, words) << "every line once, in order";
    }
}

// When a split text ends, the object designed below it follows its last lines at the designed gap.
// What comes after the band fills the room the last part leaves.
TEST(EngineSplit, AnObjectBelowASplitTextFollowsItsLastLines)
{
    BandedReport r;
    RowData rows(QStringLiteral("Rows"), 1);
    r.use(rows);
    auto* data = r.data(QStringLiteral("MasterData1"), 0, 40, rows);
    data->AllowSplit = true;
    data->Stretched = true;
    QStringList lines;
    for (int i = 1; i <= 150; ++i)
        lines << QStringLiteral("Line %1").arg(i);
    TfrxMemoView* memo = r.memo(data, QStringLiteral("Long"), lines.join(QStringLiteral("\r\n")));
    memo->StretchMode = smActualHeight;
    // A short memo standing at 22 in the band, below the long one.
    r.memo(data, QStringLiteral("Below"), QStringLiteral("End"), 22);
    r.band<TfrxReportSummary>(QStringLiteral("Summary1"), 100, 20);
    ASSERT_TRUE(r.prepare()) << r.errors().toStdString();
    ASSERT_GE(r.pageCount(), 3);

    // The page with the text's last part.
    int last = -1;
    TfrxCustomMemoView *text = nullptr, *below = nullptr;
    // Pages are searched until the one holding the long memo's part that ends with its last line.
    // `below` is taken from the bands scanned up to that page.
    for (int p = 0; p < r.pageCount() && last < 0; ++p)
        for (TfrxComponent* band : r.report.PreviewPages()->Page(p)->Objects())
            for (TfrxComponent* c : band->Objects()) {
                auto* memo = dynamic_cast<TfrxCustomMemoView*>(c);
                if (memo && memo->Name() == QLatin1String("Long") && memo->Memo().last() == QLatin1String("Line 150")) {
                    text = memo;
                    last = p;
                }
                if (c->Name() == QLatin1String("Below"))
                    below = dynamic_cast<TfrxCustomMemoView*>(c);
            }
    ASSERT_TRUE(text && below) << "the text's last part and the object below it share a page";
    // The height the last part's lines need, used below to check that the part was not padded to
    // fill the page.
    const double needed = text->CalcHeight();
    EXPECT_NEAR(text->Height(), needed, 1) << "the last part is as tall as its lines, not as the room left";
    EXPECT_NEAR(below->Top(), text->Top() + needed + 4, 1) << "the object keeps its 4 pixels below the text's end";
    const auto part = r.bands(last, QStringLiteral("MasterData1"));
    const auto summary = r.bands(last, QStringLiteral("Summary1"));
    ASSERT_EQ(part.size(), 1u);
    ASSERT_EQ(summary.size(), 1u) << "what follows the band goes on in the room the last part leaves";
    // The last band part ends at the bottom of the object below the text.
    EXPECT_NEAR(part[0].height, below->Top() + below->Height(), 1);
    // The summary starts right at the end of that shortened part.
    EXPECT_NEAR(summary[0].top, part[0].top + part[0].height, kEps);
}

// Objects that stand wholly below the page break move up to it with what
// lies below them, so the next part starts with them at the top of the
// next page, however far below the break they stood.
TEST(EngineSplit, ObjectsBelowTheBreakStartTheNextPart)
{
    // Printable page height, used to place objects below the first page break.
    const double page = BandedReport::printableHeight();
    struct Case {
        bool allowSplit;
        double bandHeight, firstTop;
        const char* why;
    };
    const Case cases[] = {
        {true, page + 300, page + 200, "a splittable band with an object far below the break"},
        {false, 2 * page + 100, 2 * page, "a band taller than a page, its object more than a page below the break"},
        {true, page + 100, page + 20, "an object a little below the break"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        BandedReport r;
        RowData rows(QStringLiteral("Rows"), 1);
        r.use(rows);
        auto* data = r.data(QStringLiteral("MasterData1"), 0, c.bandHeight, rows);
        data->AllowSplit = c.allowSplit;
        // Memos placed at a top and height: "Top" on the first page, and "First" and "Next" 30
        // apart, far below the break.
        TfrxMemoView* top = r.memo(data, QStringLiteral("Top"), QStringLiteral("AAA"), 0, 20);
        TfrxMemoView* first = r.memo(data, QStringLiteral("First"), QStringLiteral("BBB"), c.firstTop, 20);
        TfrxMemoView* next = r.memo(data, QStringLiteral("Next"), QStringLiteral("CCC"), c.firstTop + 30, 20);
        top->SetWidth(100);
        first->SetWidth(100);
        next->SetWidth(100);
        ASSERT_TRUE(r.prepare()) << r.errors().toStdString();
        ASSERT_EQ(r.pageCount(), 2);
        const auto second = r.bands(1, QStringLiteral("MasterData1"));
        ASSERT_EQ(second.size(), 1u);
        // On page 2 the part starts at the top, and its objects are moved up to begin at 0.
        EXPECT_NEAR(second[0].top, 0, kEps);
        // The part's height is 30 + 20 = 50: Next's offset from First plus Next's height.
        EXPECT_NEAR(second[0].height, 50, kEps) << "the part holds the two objects, 30 apart as in the design";
        EXPECT_EQ(second[0].text, QStringLiteral("BBB"));
        // The first object on page 2 is the band part. Its children are the two moved memos.
        const TfrxComponent* part = r.report.PreviewPages()->Page(1)->Objects().front();
        ASSERT_EQ(part->Objects().size(), 2);
        EXPECT_NEAR(part->Objects()[0]->Top(), 0, kEps);
        EXPECT_NEAR(part->Objects()[1]->Top(), 30, kEps);
    }
}

// Text in a splittable band where one line is taller than a whole page is still cut each time, so
// the run moves on line by line instead of stalling.
TEST(EngineSplit, AFirstLineTallerThanThePageStillMakesProgress)
{
    BandedReport r;
    RowData rows(QStringLiteral("Rows"), 1);
    r.use(rows);
    auto* data = r.data(QStringLiteral("MasterData1"), 0, 20, rows);
    data->AllowSplit = true;
    data->Stretched = true;
    TfrxMemoView* memo = r.memo(data, QStringLiteral("Huge"), QStringLiteral("A\r\nB\r\nC"));
    TFont font = memo->Font();
    font.SetSize(1200); // one line is far taller than the page
    memo->SetFont(font);
    memo->StretchMode = smActualHeight;
    ASSERT_TRUE(r.prepare()) << r.errors().toStdString();
    ASSERT_EQ(r.pageCount(), 3) << "one page a line, each line cut at the page bottom";
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(r.bands(p, QStringLiteral("MasterData1")).at(0).text, QString(QChar(u'A' + p)));
}

// A subreport in a master band runs its own page once for every master row, placing its rows below
// the band at the subreport's offset.
TEST(EngineSubreports, RunBelowTheirBandForEveryRow)
{
    BandedReport r;
    RowData masters(QStringLiteral("Masters"), 3);
    RowData details(QStringLiteral("Details"), 2);
    r.use(masters);
    r.use(details);
    auto* master = r.data(QStringLiteral("MasterData1"), 0, 40, masters);
    TfrxReportPage* inner = r.addPage(QStringLiteral("Page2"));
    // The subreport is made a child of the master band at left 10, top 20, width 300 and height
    // 20, running the Page2 page.
    auto* sub = new TfrxSubreport(master);
    sub->SetName(QStringLiteral("Subreport1"));
    sub->SetBounds(10, 20, 300, 20);
    sub->SetReportPage(inner);
    // The details' band lives on Page2, the page the subreport runs.
    r.memo(r.data(QStringLiteral("DetailRows"), 0, 15, details, inner), QStringLiteral("Detail"),
           QStringLiteral("[Details.\"n\"]"));
    ASSERT_TRUE(r.prepare()) << r.errors().toStdString();

    // Each master row is 40 high; its two 15-high details start 20 below its
    // top, so the next master follows the details at +50.
    ASSERT_EQ(r.pageCount(), 1);
    std::vector<Spot> expected;
    for (int i = 0; i < 3; ++i) {
        // Each block is the master at i*50, then details at +20 and +35. The second detail ends at
        // 20 + 15 + 15 = 50, where the next master starts.
        expected.push_back({0, QStringLiteral("MasterData1"), i * 50.0});
        expected.push_back({0, QStringLiteral("DetailRows"), i * 50.0 + 20});
        expected.push_back({0, QStringLiteral("DetailRows"), i * 50.0 + 35});
    }
    expectSpots(placedSpots(r), expected);
    for (const auto& b : r.bands(0, QStringLiteral("DetailRows")))
        EXPECT_NEAR(b.left, 10, kEps);
}

// A page that runs itself through a subreport must not run itself again. Each master gets its two
// details once, whether placed as bands or printed on the parent.
TEST(EngineSubreports, APageReachedAgainThroughItsOwnSubreportsRunsOnce)
{
    struct Case {
        bool onParent;
        const char* why;
    };
    const Case cases[] = {
        {false, "a subreport below its band that runs the page it stands on"},
        {true, "the same printed on its parent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        BandedReport r;
        RowData masters(QStringLiteral("Masters"), 2);
        RowData details(QStringLiteral("Details"), 2);
        r.use(masters);
        r.use(details);
        auto* master = r.data(QStringLiteral("MasterData1"), 0, 40, masters);
        TfrxReportPage* inner = r.addPage(QStringLiteral("Page2"));
        auto* sub = new TfrxSubreport(master);
        sub->SetName(QStringLiteral("Subreport1"));
        sub->SetBounds(0, 20, 300, 20);
        sub->SetReportPage(inner);
        auto* detail = r.data(QStringLiteral("DetailRows"), 0, 15, details, inner);
        r.memo(detail, QStringLiteral("Detail"), QStringLiteral("[Details.\"n\"]"));
        // Page2 holds a subreport of itself, as a damaged or careless file may.
        auto* again = new TfrxSubreport(detail);
        again->SetName(QStringLiteral("Subreport2"));
        // The second subreport sits inside the detail band on Page2 and points back at Page2
        // itself.
        again->SetBounds(250, 0, 50, 15);
        again->SetReportPage(inner);
        // The flag is set the same on both subreports for each case.
        sub->PrintOnParent = again->PrintOnParent = c.onParent;
        ASSERT_TRUE(r.prepare()) << r.errors().toStdString();
        ASSERT_EQ(r.pageCount(), 1);
        if (c.onParent) {
            int masters = 0;
            for (TfrxComponent* band : r.report.PreviewPages()->Page(0)->Objects()) {
                if (band->Name() != QLatin1String("MasterData1"))
                    continue;
                ++masters;
                QStringList captured;
                for (TfrxComponent* object : band->Objects())
                    if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(object))
                        captured << memo->Memo().join(QString());
                // Printed on the parent, each master band holds the memos "1" and "2" and nothing
                // from the repeated page.
                EXPECT_EQ(captured, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
            }
            EXPECT_EQ(masters, 2);
        } else {
            // Placed as bands, two masters times two details give four detail rows.
            EXPECT_EQ(int(r.bands(0, QStringLiteral("DetailRows")).size()), 4) << "two details under each master";
        }
    }
}

// Printed on its parent, a subreport's rows go into the master band as objects. The stretched band
// grows to hold them.
TEST(EngineSubreports, PrintedOnTheParentTheyStretchItsBand)
{
    BandedReport r;
    RowData masters(QStringLiteral("Masters"), 2);
    RowData details(QStringLiteral("Details"), 3);
    r.use(masters);
    r.use(details);
    auto* master = r.data(QStringLiteral("MasterData1"), 0, 40, masters);
    master->Stretched = true;
    TfrxReportPage* inner = r.addPage(QStringLiteral("Page2"));
    auto* sub = new TfrxSubreport(master);
    sub->SetName(QStringLiteral("Subreport1"));
    sub->SetBounds(10, 20, 300, 20);
    sub->SetReportPage(inner);
    sub->PrintOnParent = true;
    r.memo(r.data(QStringLiteral("DetailRows"), 0, 15, details, inner), QStringLiteral("Detail"),
           QStringLiteral("[Details.\"n\"]"));
    ASSERT_TRUE(r.prepare()) << r.errors().toStdString();

    // The three details land in the master band at 20, 35 and 50; the band
    // grows to the last one's bottom (50 + 18) and the next master follows.
    ASSERT_EQ(r.pageCount(), 1);
    const auto placed = r.bands(0);
    ASSERT_EQ(placed.size(), 2u) << "the details travel inside their master band";
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // Details at 20, 35 and 50 are 18 high each, so the band ends at 68 and the second master
        // starts there.
        EXPECT_NEAR(placed[size_t(i)].top, i * 68.0, kEps);
        EXPECT_NEAR(placed[size_t(i)].height, 68, kEps);
    }
    // The second object on the page is the first master band.
    TfrxComponent* band = r.report.PreviewPages()->Page(0)->Objects().at(1);
    QStringList texts;
    std::vector<double> tops;
    for (TfrxComponent* c : band->Objects())
        if (auto* m = dynamic_cast<TfrxCustomMemoView*>(c)) {
            texts << m->Memo().join(QString());
            tops.push_back(m->Top());
            EXPECT_NEAR(m->Left(), 10, kEps);
        }
    EXPECT_EQ(texts, (QStringList{"1", "2", "3"}));
    EXPECT_EQ(tops, (std::vector<double>{20, 35, 50}));
    // After the run, the design master holds only its subreport. The captured memos do not stay in
    // it.
    EXPECT_EQ(master->Objects().size(), 1) << "the captured objects leave the design band";
}

// A subreport in a band shown at the start of a page (the report title, a
// page header) runs its page in full: every row of it is placed.
TEST(EngineSubreports, InBandsShownAtThePageStartEveryRowIsPlaced)
{
    // Each case builds a different band to hold the subreport, so one body can test all of them.
    const struct {
        std::function<TfrxBand*(BandedReport&)> holder;
        const char* why;
    } cases[] = {
        {[](BandedReport& r) -> TfrxBand* { return r.band<TfrxReportTitle>(QStringLiteral("Holder"), 0, 40); },
         "a report title"},
        {[](BandedReport& r) -> TfrxBand* { return r.band<TfrxPageHeader>(QStringLiteral("Holder"), 0, 40); },
         "a page header"},
        {[](BandedReport& r) -> TfrxBand* {
             auto* data = r.band<TfrxMasterData>(QStringLiteral("Holder"), 0, 40);
             // A data band with a row count and no data set prints once.
             data->SetRowCount(1);
             return data;
         },
         "a data band, for comparison"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        BandedReport r;
        TfrxBand* holder = c.holder(r);
        TfrxReportPage* inner = r.addPage(QStringLiteral("Page2"));
        auto* sub = new TfrxSubreport(holder);
        sub->SetName(QStringLiteral("Subreport1"));
        sub->SetBounds(10, 20, 300, 20);
        sub->SetReportPage(inner);
        auto* rows = r.band<TfrxMasterData>(QStringLiteral("Rows"), 0, 15, inner);
        // Three rows, whose `[Line]` counter prints 1, 2 and 3.
        rows->SetRowCount(3);
        r.memo(rows, QStringLiteral("Row"), QStringLiteral("[Line]"));
        ASSERT_TRUE(r.prepare()) << r.errors().toStdString();
        ASSERT_EQ(r.pageCount(), 1);
        const auto placed = r.bands(0, QStringLiteral("Rows"));
        ASSERT_EQ(placed.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            // Rows start at the subreport's top of 20 and follow at 15 apiece.
            EXPECT_NEAR(placed[size_t(i)].top, 20 + 15 * i, kEps);
            EXPECT_EQ(placed[size_t(i)].text, QString::number(i + 1));
        }
    }
}

// Page and column footers and an overlay over the content are placed where
// nothing may break: a subreport in one prints its rows into the band, on
// every page, whether or not it is marked to print on its parent.
TEST(EngineSubreports, InBandsPlacedByThePageEndTheyPrintIntoTheBand)
{
    // Three places where a subreport must print its rows into its band on every page instead of
    // placing them as bands: a page footer, a column footer and an overlay.
    enum Kind { PageFooter, ColumnFooter, Overlay };
    const struct {
        Kind kind;
        bool onParent;
        const char* why;
    } cases[] = {
        {PageFooter, false, "a page footer"},
        {PageFooter, true, "a page footer, printing on its parent"},
        {ColumnFooter, false, "a column footer"},
        {Overlay, false, "an overlay over the content"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        BandedReport r;
        // Two pages are produced, so the holder is checked on both.
        r.page->SetPageCount(2);
        if (c.kind == ColumnFooter)
            r.page->SetColumns(2);
        r.band<TfrxMasterData>(QStringLiteral("MasterData1"), 0, 20)->SetRowCount(1);
        const QString holderName = QStringLiteral("Holder");
        TfrxBand* holder = nullptr;
        if (c.kind == PageFooter)
            holder = r.band<TfrxPageFooter>(holderName, 200, 80);
        else if (c.kind == ColumnFooter)
            holder = r.band<TfrxColumnFooter>(holderName, 200, 80);
        else
            holder = r.band<TfrxOverlay>(holderName, 200, 80);
        // Only the overlay case sets `PrintOnTop`.
        if (auto* overlay = dynamic_cast<TfrxOverlay*>(holder))
            overlay->PrintOnTop = true;
        r.memo(holder, QStringLiteral("Caption"), QStringLiteral("Signed"));
        TfrxReportPage* inner = r.addPage(QStringLiteral("Page2"));
        auto* sub = new TfrxSubreport(holder);
        sub->SetName(QStringLiteral("Subreport1"));
        sub->SetBounds(10, 20, 300, 20);
        sub->SetReportPage(inner);
        sub->PrintOnParent = c.onParent;
        auto* rows = r.band<TfrxMasterData>(QStringLiteral("Rows"), 0, 15, inner);
        rows->SetRowCount(3);
        r.memo(rows, QStringLiteral("Row"), QStringLiteral("[Line]"));
        ASSERT_TRUE(r.prepare()) << r.errors().toStdString();
        ASSERT_EQ(r.pageCount(), 2);
        for (int page = 0; page < 2; ++page) {
            SCOPED_TRACE(page);
            int holders = 0;
            for (TfrxComponent* band : r.report.PreviewPages()->Page(page)->Objects()) {
                if (band->Name() != holderName)
                    continue;
                ++holders;
                QStringList texts;
                std::vector<double> tops;
                for (TfrxComponent* object : band->Objects())
                    if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(object)) {
                        texts << memo->Memo().join(QString());
                        tops.push_back(memo->Top());
                    }
                // Each holder shows its own caption and then the three row values.
                EXPECT_EQ(texts, (QStringList{"Signed", "1", "2", "3"}));
                // The caption stands at 0, and the rows start at the subreport's top of 20 and are
                // 15 apart.
                EXPECT_EQ(tops, (std::vector<double>{0, 20, 35, 50}));
            }
            // One holder band per page, with no extra copy from the subreport.
            EXPECT_EQ(holders, 1);
            EXPECT_TRUE(r.bands(page, QStringLiteral("Rows")).empty()) << "no rows of their own outside the band";
        }
        // After the run, the design holder keeps only its caption and the subreport.
        EXPECT_EQ(holder->Objects().size(), 2) << "the captured objects leave the design band";
    }
}

// A footer with no data band to close and a detail band with no master above it are band tree
// errors. The run must stop with both errors listed and produce no pages.
TEST(EngineRun, BandTreeErrorsStopTheRunBeforeOutput)
{
    BandedReport r;
    r.band<TfrxFooter>(QStringLiteral("Footer1"), 0, 20);
    RowData rows(QStringLiteral("Rows"), 2);
    r.use(rows);
    auto* detail = r.band<TfrxDetailData>(QStringLiteral("DetailData1"), 300, 20);
    detail->DataSetBinding().SetDataSet(&rows.set);
    EXPECT_FALSE(r.prepare());
    EXPECT_EQ(r.pageCount(), 0);
    EXPECT_TRUE(r.report.Errors.Items().contains(QStringLiteral("Не подключенный header/footer Footer1")));
    EXPECT_TRUE(r.report.Errors.Items().contains(QStringLiteral("Неправильно расположен бэнд: DetailData1")));
}

// Using one data set both for the report or page and for a top-level band, or for both the report
// and the page, stops the run with a single error naming the pair.
TEST(EngineRun, ADataSetSharedWithTheReportOrThePageStopsTheRun)
{
    struct Case {
        bool reportUsesA, pageUsesA, pageByName;
        const char* firstBand; // data set of the first top-level band; the second uses A
        const char* error;
        const char* why;
    };
    const Case cases[] = {
        {true, false, false, "A", "Cannot use the same dataset for Report.DataSet and Band.DataSet",
         "the first band shares the report's data set"},
        {true, false, false, "B", "Cannot use the same dataset for Report.DataSet and Band.DataSet",
         "a later top-level band shares the report's data set"},
        {false, true, false, "B", "Cannot use the same dataset for Page.DataSet and Band.DataSet",
         "a later top-level band shares the page's data set"},
        {false, true, true, "B", "Cannot use the same dataset for Page.DataSet and Band.DataSet",
         "the page names its data set"},
        {true, true, false, "B", "Cannot use the same dataset for Report.DataSet and Page.DataSet",
         "the page shares the report's data set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        BandedReport r;
        RowData a(QStringLiteral("A"), 2), b(QStringLiteral("B"), 2);
        r.use(a);
        r.use(b);
        if (c.reportUsesA)
            r.report.DataSetName = QStringLiteral("A");
        if (c.pageUsesA && c.pageByName)
            r.page->DataSetBinding().SetDataSetName(QStringLiteral("A"));
        else if (c.pageUsesA)
            r.page->DataSetBinding().SetDataSet(&a.set);
        // The first band uses A or B according to the case. The second band always uses A, so the
        // clash can come from either band.
        r.data(QStringLiteral("MasterData1"), 100, 20, QLatin1String(c.firstBand) == QLatin1String("A") ? a : b);
        r.data(QStringLiteral("MasterData2"), 200, 20, a);
        EXPECT_FALSE(r.prepare());
        EXPECT_EQ(r.pageCount(), 0);
        // Exactly one error is reported, not one per clashing band.
        EXPECT_EQ(r.report.Errors.Items(), QStringList{QString::fromLatin1(c.error)});
    }
}

// When an expression fails to compile, the run stops and the design objects come back with their
// texts and sizes unchanged.
TEST(EngineRun, AFailingExpressionLeavesTheDesignAsItWas)
{
    BandedReport r;
    RowData rows(QStringLiteral("Rows"), 5);
    r.use(rows);
    auto* data = r.data(QStringLiteral("MasterData1"), 0, 20, rows);
    data->Stretched = true;
    TfrxMemoView* good = r.memo(data, QStringLiteral("Good"), QStringLiteral("[Rows.\"n\"]\r\nsecond line"));
    good->StretchMode = smActualHeight;
    // "[1 +]" is an incomplete expression. The error is expected to start with this memo's name.
    TfrxMemoView* bad = r.memo(data, QStringLiteral("Bad"), QStringLiteral("[1 +]"), 30);
    EXPECT_FALSE(r.prepare());
    ASSERT_FALSE(r.report.Errors.IsEmpty());
    EXPECT_TRUE(r.report.Errors.Items().at(0).startsWith(QStringLiteral("Bad: "))) << r.errors().toStdString();
    // The good memo's text is unchanged and its height is back to 18, though during the run it
    // stretched to two lines.
    EXPECT_EQ(good->Text(), QStringLiteral("[Rows.\"n\"]\r\nsecond line\r\n"));
    EXPECT_NEAR(good->Height(), 18, kEps);
    EXPECT_EQ(bad->Text(), QStringLiteral("[1 +]\r\n"));
    EXPECT_NEAR(data->Height(), 20, kEps);
}

// With `PrintIfEmpty` off, a page with no data band produces no page. The run still counts as a
// success.
TEST(EngineRun, PageWithoutDataIsSkippedWhenEmptyPagesAreNotPrinted)
{
    BandedReport r;
    r.band<TfrxReportTitle>(QStringLiteral("Title"), 0, 40);
    r.report.EngineOptions().PrintIfEmpty = false;
    ASSERT_TRUE(r.prepare());
    EXPECT_EQ(r.pageCount(), 0);
}

TEST(EngineRun, TerminatedStopsTheRunAndPrepareAnswersFalse)
{
    BandedReport r;
    RowData rows(QStringLiteral("Rows"), 5000);
    r.use(rows);
    r.data(QStringLiteral("MasterData1"), 0, 20, rows);
    // The progress handler terminates the run once the page count reaches 2.
    r.report.OnProgress = [&](TfrxReport* report, TfrxProgressType, int page) {
        if (page >= 2)
            report->SetTerminated(true);
    };
    EXPECT_FALSE(r.prepare());
    // Pages already built stay, and `prepare` reports failure.
    EXPECT_EQ(r.pageCount(), 2);
}

// With `DestroyForms` on, an object deleted during the run is restored after it. The restored
// design runs again.
TEST(EngineRun, TheDesignComesBackAfterTheRun)
{
    BandedReport r;
    r.report.EngineOptions().DestroyForms = true;
    RowData rows(QStringLiteral("Rows"), 3);
    r.use(rows);
    auto* data = r.data(QStringLiteral("MasterData1"), 0, 20, rows);
    r.memo(data, QStringLiteral("Row"), QStringLiteral("[Rows.\"n\"]"));
    // The memo is deleted from the running report at the start of the document. The run then
    // places the three bands anyway.
    r.report.OnBeginDoc = [&](TfrxComponent*) { delete r.report.FindObject(QStringLiteral("Row")); };
    ASSERT_TRUE(r.prepare()) << r.errors().toStdString();
    EXPECT_EQ(r.bands(0, QStringLiteral("MasterData1")).size(), 3u);
    auto* restored = dynamic_cast<TfrxMemoView*>(r.report.FindObject(QStringLiteral("Row")));
    ASSERT_NE(restored, nullptr) << "the object deleted during the run is back";
    // The restored memo keeps its design text.
    EXPECT_EQ(restored->Text(), QStringLiteral("[Rows.\"n\"]\r\n"));

    // The restored report runs again with its data set found by name.
    ASSERT_TRUE(r.prepare()) << r.errors().toStdString();
    EXPECT_EQ(r.bands(0, QStringLiteral("MasterData1")).size(), 3u);
}

} // namespace
