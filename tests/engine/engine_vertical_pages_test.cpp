// Where a row's vertical bands turn to the next page of the row: bands that
// ask for a new page, and blocks kept together.
#include "engine_vertical_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace vertical_fixture;

TEST(EngineVerticalPages, StartNewPageTurnsToTheNextPageOfTheRow)
{
    RowData cols(QStringLiteral("Cols"), 3), grouped(QStringLiteral("Grouped"), 4, 2);
    struct Case {
        const char* why;
        std::function<void(VerticalRow&)> build;
        // Each Step is an expected band's text and width, with true where that band opens the next
        // page of the row.
        std::vector<Step> steps;
        // Only the last case sets this. The loop copies it to the page before build adds the
        // bands, so every other case runs on a page of the usual width.
        bool endlessWidth = false;
    };
    const Case cases[] = {
        {"a data band: every record but the first",
         [&](VerticalRow& t) {
             // All three records ask for a new page, but c1 is the row's first band and turns
             // none, so the row spreads over three pages with one column each.
             t.add<TfrxMasterData>(QStringLiteral("Master"), 50, QStringLiteral("c[Cols.\"n\"]"), &cols)
                 ->StartNewPage = true;
         },
         {{"c1", 50}, {"c2", 50, true}, {"c3", 50, true}}},
        {"the data header stays with the first record and is repeated before the others",
         [&](VerticalRow& t) {
             t.add<TfrxHeader>(QStringLiteral("Header"), 30, QStringLiteral("h"));
             t.add<TfrxMasterData>(QStringLiteral("Master"), 50, QStringLiteral("c[Cols.\"n\"]"), &cols)
                 ->StartNewPage = true;
         },
         {{"h", 30}, {"c1", 50}, {"h", 30, true}, {"c2", 50}, {"h", 30, true}, {"c3", 50}}},
        {"a footer: each time it prints, after the header of its run",
         [&](VerticalRow& t) {
             t.add<TfrxHeader>(QStringLiteral("Header"), 30, QStringLiteral("h"));
             // The footer asks for a new page, and the header of its run is repeated there first.
             // The h step before f carries the page mark, and f follows it on that same page.
             t.add<TfrxMasterData>(QStringLiteral("Master"), 50, QStringLiteral("c[Cols.\"n\"]"), &cols);
             t.add<TfrxFooter>(QStringLiteral("Footer"), 40, QStringLiteral("f"))->StartNewPage = true;
         },
         {{"h", 30}, {"c1", 50}, {"c2", 50}, {"c3", 50}, {"h", 30, true}, {"f", 40}}},
        {"a group header: every group but the first",
         [&](VerticalRow& t) {
             // g0 and g1 come from Grouped's g field, two groups of two records. Only g1 carries
             // the page mark, because g0 is the row's first band.
             auto* header = t.add<TfrxGroupHeader>(QStringLiteral("Group"), 30, QStringLiteral("g[Grouped.\"g\"]"));
             header->Condition = QStringLiteral("<Grouped.\"g\">");
             header->StartNewPage = true;
             t.add<TfrxMasterData>(QStringLiteral("Master"), 50, QStringLiteral("c[Grouped.\"n\"]"), &grouped);
         },
         {{"g0", 30}, {"c1", 50}, {"c2", 50}, {"g1", 30, true}, {"c3", 50}, {"c4", 50}}},
        {"the first band of the row leaves no page empty",
         [&](VerticalRow& t) {
             // Turning the page before the row's first band would leave that page empty, so the
             // header's StartNewPage turns nothing and no step is marked.
             t.add<TfrxHeader>(QStringLiteral("Header"), 30, QStringLiteral("h"))->StartNewPage = true;
             t.add<TfrxMasterData>(QStringLiteral("Master"), 50, QStringLiteral("c[Cols.\"n\"]"), &cols);
         },
         {{"h", 30}, {"c1", 50}, {"c2", 50}, {"c3", 50}}},
        {"a hidden band asks for nothing",
         [&](VerticalRow& t) {
             t.add<TfrxMasterData>(QStringLiteral("Master"), 50, QStringLiteral("c[Cols.\"n\"]"), &cols);
             auto* footer = t.add<TfrxFooter>(QStringLiteral("Footer"), 40, QStringLiteral("f"));
             footer->StartNewPage = true;
             // The hidden footer prints nothing and turns no page, which leaves three columns on
             // one page.
             footer->SetVisible(false);
         },
         {{"c1", 50}, {"c2", 50}, {"c3", 50}}},
        {"a page endless in width has no further pages: the row goes on",
         [&](VerticalRow& t) {
             t.add<TfrxMasterData>(QStringLiteral("Master"), 50, QStringLiteral("c[Cols.\"n\"]"), &cols)
                 ->StartNewPage = true;
         },
         {{"c1", 50}, {"c2", 50}, {"c3", 50}},
         true},
    };
    // Only cols and grouped are registered here, and each case binds one of them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        VerticalRow t;
        t.r.use(cols);
        t.r.use(grouped);
        t.r.page->EndlessWidth = c.endlessWidth;
        c.build(t);
        ASSERT_TRUE(t.r.prepare()) << t.r.errors().toStdString();
        EXPECT_EQ(t.r.pageCount(), pagesOf(c.steps));
        expectCells(t.cells(), laidOut(2, c.steps));
    }
}

TEST(EngineVerticalPages, RowsBelowWriteOverThePagesTheFirstRowOpened)
{
    // Each row turns its pages at the same bands; the pages of a row that
    // breaks to a new page come after those of the rows above.
    const double rowHeight = 400;
    VerticalRow t(3);
    t.row->SetHeight(rowHeight);
    RowData cols(QStringLiteral("Cols"), 2);
    t.r.use(cols);
    // Every record after the first opens a page, so every row has c1 on one page and c2 on the
    // next.
    t.add<TfrxMasterData>(QStringLiteral("Master"), 50, QStringLiteral("c[Cols.\"n\"]"), &cols)->StartNewPage = true;
    ASSERT_TRUE(t.r.prepare()) << t.r.errors().toStdString();
    // Two rows of 400 fit in the printable height, the third starts a page.
    ASSERT_LT(2 * rowHeight, BandedReport::printableHeight());
    ASSERT_GT(3 * rowHeight, BandedReport::printableHeight());
    EXPECT_EQ(t.r.pageCount(), 4);
    // Rows 1 and 2 both write onto pages 0 and 1, with row 2 at top 400 on each. Row 3 does not
    // fit below them, so it opens page 2 for c1 and page 3 for c2, at top 0.
    expectCells(t.cells(), {{0, kFirstColumn, 0, "c1"},
                            {1, kFirstColumn, 0, "c2"},
                            {0, kFirstColumn, rowHeight, "c1"},
                            {1, kFirstColumn, rowHeight, "c2"},
                            {2, kFirstColumn, 0, "c1"},
                            {3, kFirstColumn, 0, "c2"}});
}

TEST(EngineVerticalPages, KeptBlockMovesWholeToTheNextPageOfTheRow)
{
    // The printable width is 718.11: a band ending beyond it turns the page.
    RowData one(QStringLiteral("One"), 1), masters(QStringLiteral("Masters"), 3),
        details(QStringLiteral("Details"), 3), many(QStringLiteral("Many"), 12),
        grouped(QStringLiteral("Grouped"), 9, 3);
    // Adds a master of masterWidth whose cell shows m and the master record's n, then a 60-wide
    // detail showing d and its own n. keep sets KeepTogether on the master only. The data set
    // names come from UserName, so the same lambda serves both the masters/details pair and the
    // one/many pair.
    auto masterWithDetails = [&](VerticalRow& t, RowData& master, RowData& detail, bool keep, double masterWidth) {
        t.add<TfrxMasterData>(QStringLiteral("Master"), masterWidth, QStringLiteral("m[%1.\"n\"]").arg(master.set.UserName()),
                              &master)
            ->KeepTogether = keep;
        t.add<TfrxDetailData>(QStringLiteral("Detail"), 60, QStringLiteral("d[%1.\"n\"]").arg(detail.set.UserName()),
                              &detail);
    };
    struct Case {
        const char* why;
        std::function<void(VerticalRow&)> build;
        std::vector<Step> steps;
    };
    // In the first case m3 moves with its three details. Without KeepTogether, m3 still fits from
    // 620 to 700, and only d1, which would end at 760, opens the next page while m3 stays behind.
    const Case cases[] = {
        // Blocks of 80 + 3 * 60: the third begins at 620 and its first detail would end at 760.
        {"a record with its details",
         [&](VerticalRow& t) { masterWithDetails(t, masters, details, true, 80); },
         {{"m1", 80}, {"d1", 60}, {"d2", 60}, {"d3", 60},
          {"m2", 80}, {"d1", 60}, {"d2", 60}, {"d3", 60},
          {"m3", 80, true}, {"d1", 60}, {"d2", 60}, {"d3", 60}}},
        {"not kept, only the band that does not fit goes on",
         [&](VerticalRow& t) { masterWithDetails(t, masters, details, false, 80); },
         {{"m1", 80}, {"d1", 60}, {"d2", 60}, {"d3", 60},
          {"m2", 80}, {"d1", 60}, {"d2", 60}, {"d3", 60},
          {"m3", 80}, {"d1", 60, true}, {"d2", 60}, {"d3", 60}}},
        // Blocks of 140 + 3 * 60: the second begins at 420 and its third detail would end at 740.
        {"a block whose first band has no cell in the row keeps its room",
         [&](VerticalRow& t) {
             masterWithDetails(t, masters, details, true, 140);
             // The master's cell, created by add under the name MasterCell, is deleted. The
             // 140-wide master then prints no text but keeps its width. A block then needs 140 + 3
             // * 60 = 320, two blocks never fit between 100 and 718, and every block after the
             // first opens a page of its own.
             delete t.r.report.FindObject(QStringLiteral("MasterCell"));
         },
         {{"", 140}, {"d1", 60}, {"d2", 60}, {"d3", 60},
          {"", 140, true}, {"d1", 60}, {"d2", 60}, {"d3", 60},
          {"", 140, true}, {"d1", 60}, {"d2", 60}, {"d3", 60}}},
        // After the header, blocks of 50 + 3 * 60 from 140: the third begins
        // at 600 and its second detail would end at 770.
        {"the header of the records comes first on the next page, then the block",
         [&](VerticalRow& t) {
             t.add<TfrxHeader>(QStringLiteral("Header"), 40, QStringLiteral("h"));
             // In the expected steps the repeated h carries the page mark and m3 follows it, so
             // the kept block stays whole behind its header.
             masterWithDetails(t, masters, details, true, 50);
         },
         {{"h", 40},
          {"m1", 50}, {"d1", 60}, {"d2", 60}, {"d3", 60},
          {"m2", 50}, {"d1", 60}, {"d2", 60}, {"d3", 60},
          {"h", 40, true}, {"m3", 50}, {"d1", 60}, {"d2", 60}, {"d3", 60}}},
        // Groups of 30 + 3 * 60 + 20: the third begins at 560 and its third record would end at 770.
        {"a group from its header to its footer",
         [&](VerticalRow& t) {
             auto* header = t.add<TfrxGroupHeader>(QStringLiteral("Group"), 30, QStringLiteral("g[Grouped.\"g\"]"));
             header->Condition = QStringLiteral("<Grouped.\"g\">");
             header->KeepTogether = true;
             t.add<TfrxMasterData>(QStringLiteral("Master"), 60, QStringLiteral("c[Grouped.\"n\"]"), &grouped);
             t.add<TfrxGroupFooter>(QStringLiteral("GroupFooter"), 20, QStringLiteral("f"));
         },
         {{"g0", 30}, {"c1", 60}, {"c2", 60}, {"c3", 60}, {"f", 20},
          {"g1", 30}, {"c4", 60}, {"c5", 60}, {"c6", 60}, {"f", 20},
          {"g2", 30, true}, {"c7", 60}, {"c8", 60}, {"c9", 60}, {"f", 20}}},
        // 50 + 12 * 60 is wider than a page: its tenth detail would end at 750.
        {"a block wider than a page is let go where it is",
         [&](VerticalRow& t) { masterWithDetails(t, one, many, true, 50); },
         {{"m1", 50}, {"d1", 60}, {"d2", 60}, {"d3", 60}, {"d4", 60}, {"d5", 60}, {"d6", 60}, {"d7", 60},
          {"d8", 60}, {"d9", 60}, {"d10", 60, true}, {"d11", 60}, {"d12", 60}}},
    };
    // All five data sets are registered for every case, and each case binds its own through
    // masterWithDetails or its lambda.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        VerticalRow t;
        for (RowData* d : {&one, &masters, &details, &many, &grouped})
            t.r.use(*d);
        c.build(t);
        ASSERT_TRUE(t.r.prepare()) << t.r.errors().toStdString();
        EXPECT_EQ(t.r.pageCount(), pagesOf(c.steps));
        expectCells(t.cells(), laidOut(2, c.steps));
    }
}

TEST(EngineVerticalPages, KeptBlockMovesWithTheBandThatTurnsThePage)
{
    // The group footer asks for a new page: a kept group goes with it to the
    // next page, unless the group begins the page, which would leave it empty.
    VerticalRow t;
    RowData grouped(QStringLiteral("Grouped"), 4, 2);
    t.r.use(grouped);
    auto* header = t.add<TfrxGroupHeader>(QStringLiteral("Group"), 30, QStringLiteral("g[Grouped.\"g\"]"));
    header->Condition = QStringLiteral("<Grouped.\"g\">");
    header->KeepTogether = true;
    t.add<TfrxMasterData>(QStringLiteral("Master"), 60, QStringLiteral("c[Grouped.\"n\"]"), &grouped);
    t.add<TfrxGroupFooter>(QStringLiteral("GroupFooter"), 20, QStringLiteral("f"))->StartNewPage = true;
    ASSERT_TRUE(t.r.prepare()) << t.r.errors().toStdString();
    // The first group begins the row's first page, so moving it would leave that page empty, and
    // only its footer turns the page. On the new page that footer stands first, so the second
    // group, whose footer also asks for a new page, moves whole to a third page, and its footer
    // prints there without a further turn.
    const std::vector<Step> steps{{"g0", 30}, {"c1", 60}, {"c2", 60}, {"f", 20, true},
                                  {"g1", 30, true}, {"c3", 60}, {"c4", 60}, {"f", 20}};
    EXPECT_EQ(t.r.pageCount(), pagesOf(steps));
    expectCells(t.cells(), laidOut(2, steps));
}

TEST(EngineVerticalPages, RowWhoseCellsSpilledStaysWithThemWhenItsBlockWouldMove)
{
    // Rows of 300 with fourteen columns of 50 from 100: the twelfth ends at
    // 700, the last two go on the next page. The band kept with the last row
    // does not fit below it; moving the row would leave those two cells behind.
    struct Case {
        const char* why;
        int rows;
        std::vector<double> rowTops;
        const char* kept; // the band kept with the row, which goes on alone
        std::function<TfrxBand*(VerticalRow&)> build;
    };
    const Case cases[] = {
        {"a child kept with its row", 2, {0, 600}, "RowChild",
         [](VerticalRow& t) {
             // A 300-high child follows each of two 300-high rows: row 1 at 0, its child at 300,
             // row 2 at 600. Row 2's child would end at 1200, past the printable height.
             auto* child = t.r.band<TfrxChild>(QStringLiteral("RowChild"), 500, 300);
             t.row->SetChild(child);
             t.row->KeepChild = true;
             return child;
         }},
        {"a footer kept with the last row", 3, {0, 300, 600}, "RowFooter",
         [](VerticalRow& t) {
             t.row->KeepFooter = true;
             // Three rows fill 0 to 900, and the 500-high footer cannot fit below them.
             return t.r.band<TfrxFooter>(QStringLiteral("RowFooter"), 500, 500);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        VerticalRow t(c.rows);
        t.row->SetHeight(300);
        RowData cols(QStringLiteral("Cols"), 14);
        t.r.use(cols);
        t.add<TfrxMasterData>(QStringLiteral("Master"), 50, QStringLiteral("c[Cols.\"n\"]"), &cols);
        t.r.memo(c.build(t), QStringLiteral("KeptText"), QStringLiteral("k"));
        ASSERT_TRUE(t.r.prepare()) << t.r.errors().toStdString();
        // Page 0 holds the rows with columns 1 to 12, page 1 holds columns 13 and 14, and page 2
        // holds only the kept band.
        ASSERT_EQ(t.r.pageCount(), 3);
        std::vector<Cell> expected;
        for (double top : c.rowTops)
            for (int col = 1; col <= 14; ++col)
                expected.push_back({col <= 12 ? 0 : 1, kFirstColumn + (col <= 12 ? col - 1 : col - 13) * 50.0, top,
                                    QStringLiteral("c%1").arg(col)});
        expectCells(t.cells(), expected);
        // The kept band, looked up by name on page 2, appears exactly once and at top 0. So it
        // went on alone, and the last row stayed with its spilled cells.
        const auto kept = t.r.bands(2, QLatin1String(c.kept));
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_NEAR(kept[0].top, 0, kEps);
    }
}

} // namespace
