/*
 * Tests how the engine prints horizontal bands crossed by vertical bands: cells where rows and
 * columns meet, columns spilling onto further pages of the row, nested and grouped vertical bands,
 * totals, stretching and shifting inside cells, events, subreports and overlays. CrossReport
 * builds the basic crossing design, and expectedCells works out from the printable width and
 * height alone where its cells must fall. After prepare, small readers turn the prepared pages
 * into lists, mostly sorted Cell lists, which each test compares with computed or hand-traced
 * expectations. Several tests also check that the design reads as before the run.
 */
#include "engine_vertical_fixture.h"

#include "report/custom_engine.h"
#include "report/subreport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <tuple>

namespace {

using namespace vertical_fixture;

// A4 less two 10 mm margins, each term multiplied on its own as the engine does.
double printableWidth()
{
    // The three products come to 190 * fr01cm. Twelve 50-wide columns from 100 end at 700 within
    // it, and a thirteenth would end at 750 beyond it.
    return 210 * fr01cm - 10 * fr01cm - 10 * fr01cm;
}

// Every placed band whose text is a cell's (row titles print "r…", cells "c…" or "h").
std::vector<Cell> placedCells(BandedReport& r)
{
    // Sorting makes the comparison independent of the order in which the engine places bands.
    // Titles starting with r, and any other text, are skipped.
    std::vector<Cell> cells;
    for (int p = 0; p < r.pageCount(); ++p)
        for (const auto& b : r.bands(p))
            if (b.text.startsWith(QLatin1Char('c')) || b.text == QLatin1String("h"))
                cells.push_back({p, b.left, b.top, b.text});
    std::sort(cells.begin(), cells.end());
    return cells;
}

// A horizontal data band of rows crossed by a vertical data band of columns,
// optionally with a vertical header to its left.
struct CrossReport {
    BandedReport r;
    RowData rows, cols;
    // These point into the design built by the constructor, so tests can change the bands and the
    // cell memo before prepare and inspect them after.
    TfrxDataBand* rowBand = nullptr;
    TfrxDataBand* colBand = nullptr;
    TfrxMemoView* cellMemo = nullptr;

    // The row band is a data band over Rows with a 30-wide title at its left. The column band is
    // made Vertical, bound to Cols and given explicit bounds after creation. The cell memo lies
    // inside the column band's span, inset 5 left and right and 2 at top and bottom, so colLeft
    // 100 and colWidth 50 put it from 105 to 145.
    CrossReport(int rowCount, int colCount, double rowHeight, double colLeft, double colWidth, double headerWidth)
        : rows(QStringLiteral("Rows"), rowCount), cols(QStringLiteral("Cols"), colCount)
    {
        r.use(rows);
        r.use(cols);
        rowBand = r.data(QStringLiteral("RowBand"), 100, rowHeight, rows);
        r.memo(rowBand, QStringLiteral("Title"), QStringLiteral("r[Rows.\"n\"]"))->SetWidth(30);
        colBand = r.band<TfrxMasterData>(QStringLiteral("ColBand"), 0, 0);
        colBand->Vertical = true;
        colBand->DataSetBinding().SetDataSet(&cols.set);
        colBand->SetBounds(colLeft, 0, colWidth, 1000);
        cellMemo = r.memo(rowBand, QStringLiteral("Cell"), QStringLiteral("c[Cols.\"n\"]"));
        cellMemo->SetBounds(colLeft + 5, 2, colWidth - 10, rowHeight - 4);
        // With a positive headerWidth, the vertical header takes the span just left of the
        // columns, for example 60 to 100 for a width of 40, and its h memo fills that span in the
        // row. Zero adds no header.
        if (headerWidth > 0) {
            auto* header = r.band<TfrxHeader>(QStringLiteral("ColHeader"), 0, 0);
            header->Vertical = true;
            header->SetBounds(colLeft - headerWidth, 0, headerWidth, 1000);
            auto* h = r.memo(rowBand, QStringLiteral("HeaderCell"), QStringLiteral("h"));
            h->SetBounds(colLeft - headerWidth, 2, headerWidth, rowHeight - 4);
        }
    }
};

// The cells as the layout rules place them: each row at its band's height
// below the last on the page, each column one band width to the right of the
// last, a column that would cross the right edge starting the next page of
// the row at the first column's place after the repeated header.
std::vector<Cell> expectedCells(int rowCount, int colCount, double rowHeight, double colLeft, double colWidth,
                                double headerWidth)
{
    const double pageHeight = BandedReport::printableHeight();
    const double startX = colLeft - headerWidth;
    // How many columns fit on each page.
    std::vector<int> firstColumnOfPage{0};
    // x is where the next column would start. The header lies left of colLeft, so it never takes
    // room here.
    double x = colLeft;
    for (int c = 0; c < colCount; ++c) {
        // A column starts a new page only if three things hold: it would cross the printable
        // width, the page already holds something, and it is not already the first column of the
        // page, so a column wider than a page stays put. With colLeft 100 and width 50, c = 12
        // would end at 750, past 718, so twenty columns give pages of 12 and 8, and thirty give
        // 12, 12 and 6.
        if (x + colWidth > printableWidth() + 1e-9 && x > startX + 1e-9 && c > firstColumnOfPage.back()) {
            firstColumnOfPage.push_back(c);
            x = colLeft;
        }
        x += colWidth;
    }
    const int widePages = int(firstColumnOfPage.size());
    std::vector<Cell> cells;
    int tallPage = 0;
    double y = 0;
    for (int row = 0; row < rowCount; ++row) {
        // Rows break on height only, and only once the page holds a row. With rows of 400, two fit
        // and the third moves to tallPage 1.
        if (y + rowHeight > pageHeight + 1e-9 && y > 0) {
            ++tallPage;
            y = 0;
        }
        for (int w = 0; w < widePages; ++w) {
            // Each tall page owns widePages consecutive page numbers. With two wide pages, row 3
            // of the 400-high rows lands on pages 2 and 3, after both pages of the rows above.
            const int page = tallPage * widePages + w;
            if (headerWidth > 0)
                cells.push_back({page, startX, y, QStringLiteral("h")});
            // The last wide page runs to the last column. Every other page ends where the next
            // page's first column begins.
            const int end = w + 1 < widePages ? firstColumnOfPage[w + 1] : colCount;
            for (int c = firstColumnOfPage[w]; c < end; ++c)
                cells.push_back({page, colLeft + (c - firstColumnOfPage[w]) * colWidth, y,
                                 QStringLiteral("c%1").arg(c + 1)});
        }
        y += rowHeight;
    }
    return cells;
}

TEST(EngineVertical, CellsLieWhereRowsAndColumnsCross)
{
    struct Case {
        const char* why;
        int rows, cols;
        double rowHeight, colLeft, colWidth, headerWidth;
        int pages;
    };
    // These page counts follow the rules in expectedCells. Twenty columns of 50 need two wide
    // pages and thirty need three. Three rows of 400 need two tall pages of two wide pages each,
    // four in all. With no columns nothing is placed, and the rows still print on one page.
    const Case cases[] = {
        {"one row: the columns follow one another from the designed place", 1, 3, 20, 100, 50, 0, 1},
        {"rows stack by the band height, each with every column", 3, 4, 25, 100, 60, 0, 1},
        {"a header beside the columns prints once at the left of each row", 2, 3, 20, 100, 50, 40, 1},
        {"columns past the right edge go on a page of their own", 2, 20, 20, 100, 50, 0, 2},
        {"the header is repeated on the page the columns spill onto", 2, 20, 20, 100, 50, 40, 2},
        {"a row wider than two pages spills onto two", 1, 30, 20, 100, 50, 0, 3},
        {"rows that break to a new page come after the spilled pages of the rows above", 3, 20, 400, 100, 50, 0,
         4},
        {"no columns: the row prints without cells", 2, 0, 20, 100, 50, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        CrossReport x(c.rows, c.cols, c.rowHeight, c.colLeft, c.colWidth, c.headerWidth);
        ASSERT_TRUE(x.r.prepare()) << x.r.errors().toStdString();
        EXPECT_EQ(x.r.pageCount(), c.pages);
        expectCells(placedCells(x.r),
                    expectedCells(c.rows, c.cols, c.rowHeight, c.colLeft, c.colWidth, c.headerWidth));
    }
}

TEST(EngineVertical, HeaderRowCrossingTheColumnsTitlesEveryColumnOnEveryPage)
{
    CrossReport x(2, 20, 20, 100, 50, 0);
    auto* header = x.r.band<TfrxHeader>(QStringLiteral("RowHeader"), 60, 15);
    // The column title sits in a horizontal header 15 high, inside the column band's span from 100
    // to 150, so it is repeated once per column like a cell.
    x.r.memo(header, QStringLiteral("ColTitle"), QStringLiteral("t[Cols.\"n\"]"))->SetBounds(100, 0, 50, 15);
    ASSERT_TRUE(x.r.prepare()) << x.r.errors().toStdString();
    ASSERT_EQ(x.r.pageCount(), 2);
    const std::vector<Cell> expected = expectedCells(1, 20, 15, 100, 50, 0);
    std::vector<Cell> titles;
    for (int p = 0; p < x.r.pageCount(); ++p)
        for (const auto& b : x.r.bands(p, QStringLiteral("RowHeader")))
            if (b.text.startsWith(QLatin1Char('t')))
                titles.push_back({p, b.left, b.top, QLatin1Char('c') + b.text.mid(1)});
    std::sort(titles.begin(), titles.end());
    expectCells(titles, expected);
    // The rows start below the header on both pages.
    for (const Cell& cell : placedCells(x.r))
        EXPECT_GE(cell.top, 15 - kEps);
}

TEST(EngineVertical, PageEndlessInWidthGrowsToTheRowInsteadOfSpilling)
{
    CrossReport x(2, 20, 20, 100, 50, 0);
    x.r.page->EndlessWidth = true;
    ASSERT_TRUE(x.r.prepare()) << x.r.errors().toStdString();
    ASSERT_EQ(x.r.pageCount(), 1);
    // All twenty columns stay on page 0, 50 apart from 100. The page is then as wide as the two
    // margins plus 100 plus 20 * 50.
    std::vector<Cell> expected;
    for (int row = 0; row < 2; ++row)
        for (int c = 0; c < 20; ++c)
            expected.push_back({0, 100 + c * 50.0, row * 20.0, QStringLiteral("c%1").arg(c + 1)});
    expectCells(placedCells(x.r), expected);
    // The store keeps page sizes in whole pixels.
    EXPECT_NEAR(x.r.report.PreviewPages()->PageSize(0).width(), (10 + 10) * fr01cm + 100 + 20 * 50, 1);
}

TEST(EngineVertical, SpilledPageHasThePageHeaderAndFooterButNotTheRowHeader)
{
    CrossReport x(2, 20, 20, 100, 50, 0);
    auto* pageHeader = x.r.band<TfrxPageHeader>(QStringLiteral("PageHeader1"), 0, 30);
    x.r.memo(pageHeader, QStringLiteral("PageTitle"), QStringLiteral("p[Page#]"));
    auto* pageFooter = x.r.band<TfrxPageFooter>(QStringLiteral("PageFooter1"), 900, 25);
    x.r.memo(pageFooter, QStringLiteral("PageNumber"), QStringLiteral("f[Page#]"));
    auto* rowHeader = x.r.band<TfrxHeader>(QStringLiteral("RowHeader"), 60, 15);
    // ReprintOnNewPage is set, yet the check below finds no RowHeader on page 1. The spilled page
    // continues the same rows rather than starting new ones.
    rowHeader->ReprintOnNewPage = true;
    x.r.memo(rowHeader, QStringLiteral("RowTitle"), QStringLiteral("titles"));
    ASSERT_TRUE(x.r.prepare()) << x.r.errors().toStdString();
    ASSERT_EQ(x.r.pageCount(), 2);
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        const auto headers = x.r.bands(p, QStringLiteral("PageHeader1"));
        ASSERT_EQ(headers.size(), 1u);
        EXPECT_NEAR(headers[0].top, 0, kEps);
        EXPECT_EQ(headers[0].text, QStringLiteral("p%1").arg(p + 1));
        const auto footers = x.r.bands(p, QStringLiteral("PageFooter1"));
        ASSERT_EQ(footers.size(), 1u);
        // The page footer sits at the bottom of the printable height on both pages, 25 above it.
        EXPECT_NEAR(footers[0].top, BandedReport::printableHeight() - 25, kEps);
        EXPECT_EQ(footers[0].text, QStringLiteral("f%1").arg(p + 1));
    }
    EXPECT_EQ(x.r.bands(1, QStringLiteral("RowHeader")).size(), 0u);
    std::vector<Cell> expected = expectedCells(2, 20, 20, 100, 50, 0);
    // On page 0 the 30-high page header and the 15-high row header lie above the rows. Page 1 has
    // no row header but keeps the same row tops, 45 below the page top.
    for (Cell& cell : expected)
        cell.top += 30 + 15;
    expectCells(placedCells(x.r), expected);
}

TEST(EngineVertical, CurVColumnCountsTheVerticalRecordsOfTheRow)
{
    CrossReport x(2, 20, 20, 100, 50, 40);
    // The cell prints Engine.CurVColumn instead of Cols' n. The same expected texts c1 to c20 show
    // that it runs 1 to 20 across both pages, starts again in the second row and leaves the
    // vertical header uncounted.
    x.cellMemo->SetText(QStringLiteral("c[Engine.CurVColumn]"));
    ASSERT_TRUE(x.r.prepare()) << x.r.errors().toStdString();
    expectCells(placedCells(x.r), expectedCells(2, 20, 20, 100, 50, 40));
}

TEST(EngineVertical, RowPartStaysOnItsPageWithoutTheCells)
{
    CrossReport x(2, 20, 20, 100, 50, 0);
    ASSERT_TRUE(x.r.prepare()) << x.r.errors().toStdString();
    ASSERT_EQ(x.r.pageCount(), 2);
    std::vector<QString> titles;
    for (const auto& b : x.r.bands(0))
        if (b.text.startsWith(QLatin1Char('r')))
            titles.push_back(b.text);
    // Only page 0 carries the row titles r1 and r2. Page 1 holds just the spilled cells.
    EXPECT_EQ(titles, (std::vector<QString>{QStringLiteral("r1"), QStringLiteral("r2")}));
    for (const auto& b : x.r.bands(1))
        EXPECT_FALSE(b.text.startsWith(QLatin1Char('r'))) << b.text.toStdString();
}

TEST(EngineVertical, DesignIsLeftAsItWas)
{
    CrossReport x(2, 20, 20, 100, 50, 40);
    ASSERT_TRUE(x.r.prepare()) << x.r.errors().toStdString();
    // The constructor put the cell at 105. After prepare it is at 105 again, still visible and
    // still a child of the row band, and the row band's width reads 718.
    EXPECT_NEAR(x.cellMemo->Left(), 105, kEps);
    EXPECT_TRUE(x.cellMemo->Visible());
    EXPECT_NEAR(x.rowBand->Width(), 718, kEps);
    EXPECT_EQ(x.cellMemo->Parent(), x.rowBand);
}

TEST(EngineVertical, FailingCellStopsTheRunAndLeavesTheDesign)
{
    struct Case {
        const char* why;
        bool stretched;
    };
    const Case cases[] = {
        {"the cell fails while it is placed", false},
        {"the cell fails while a stretched row measures it", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        CrossReport x(2, 20, 20, 100, 50, 40);
        x.rowBand->Stretched = c.stretched;
        // The expression 1 + lacks its right operand. Unstretched, the cell fails as it is placed;
        // with Stretched, it fails while the row is measured. In both cases prepare returns false,
        // the error text starts with the memo's name Cell, and the design reads as the constructor
        // left it.
        x.cellMemo->SetText(QStringLiteral("c[1 +]"));
        EXPECT_FALSE(x.r.prepare());
        EXPECT_TRUE(x.r.errors().startsWith(QStringLiteral("Cell: "))) << x.r.errors().toStdString();
        EXPECT_NEAR(x.cellMemo->Left(), 105, kEps);
        EXPECT_NEAR(x.cellMemo->Top(), 2, kEps);
        EXPECT_TRUE(x.cellMemo->Visible());
        EXPECT_NEAR(x.rowBand->Width(), 718, kEps);
        EXPECT_NEAR(x.rowBand->Height(), 20, kEps);
        // The text reads back with a trailing \r\n after the single line set above.
        EXPECT_EQ(x.cellMemo->Text(), QStringLiteral("c[1 +]\r\n"));
    }
}

TEST(EngineVertical, InvisibleCellStaysInvisible)
{
    CrossReport x(1, 3, 20, 100, 50, 0);
    x.cellMemo->SetVisible(false);
    ASSERT_TRUE(x.r.prepare()) << x.r.errors().toStdString();
    // No cell prints, and the memo is still invisible after the run.
    EXPECT_TRUE(placedCells(x.r).empty());
    EXPECT_FALSE(x.cellMemo->Visible());
}

TEST(EngineVertical, HeaderWithoutVerticalDataIsReported)
{
    BandedReport r;
    auto* header = r.band<TfrxHeader>(QStringLiteral("LoneHeader"), 0, 0);
    header->Vertical = true;
    header->SetBounds(50, 0, 40, 1000);
    // A vertical header with no vertical data band after it fails prepare, and the error names the
    // header.
    EXPECT_FALSE(r.prepare());
    EXPECT_TRUE(r.errors().contains(QStringLiteral("LoneHeader"))) << r.errors().toStdString();
}

using VerticalTree = VerticalRow;

// The cells the row band left on the pages, in page, row and column order.
std::vector<Cell> rowCells(BandedReport& r)
{
    // Keeps only the bands named RowBand that carry text. In these designs the row's own part has
    // none, so what is left are the cells the vertical bands placed in the row. Sorting removes
    // any dependence on placing order.
    std::vector<Cell> cells;
    for (int p = 0; p < r.pageCount(); ++p)
        for (const auto& b : r.bands(p, QStringLiteral("RowBand")))
            if (!b.text.isEmpty())
                cells.push_back({p, b.left, b.top, b.text});
    std::sort(cells.begin(), cells.end());
    return cells;
}

// Each row repeats the same cells side by side from the first vertical
// band's place, each one its band's width right of the last.
std::vector<Cell> cellsInRows(int rowCount, double rowHeight, const std::vector<std::pair<QString, double>>& sequence)
{
    std::vector<Cell> cells;
    for (int row = 0; row < rowCount; ++row) {
        // Every row starts at 100 on page 0, and rows lie rowHeight apart. For example, the
        // sequence h 30, m1 50, d1 20 puts h at 100, m1 at 130 and d1 at 180.
        double x = 100;
        for (const auto& [text, width] : sequence) {
            cells.push_back({0, x, row * rowHeight, text});
            x += width;
        }
    }
    return cells;
}

TEST(EngineVertical, DetailsAndGroupsRunAcrossTheRowAsTheyRunDownThePage)
{
    struct Case {
        const char* why;
        std::function<void(VerticalTree&)> build;
        std::vector<std::pair<QString, double>> sequence;
    };
    RowData cols(QStringLiteral("Cols"), 2), subs(QStringLiteral("Subs"), 3);
    RowData grouped(QStringLiteral("Grouped"), 6, 2), oddGrouped(QStringLiteral("OddGrouped"), 5, 2);
    const Case cases[] = {
        {"each master column is followed by its detail columns, the detail footer after each run of details and "
         "the master footer at the end",
         [&](VerticalTree& t) {
             // The twelve bands fit in one page: h at 100, m1 at 130, d1 to d3 from 180, df at
             // 240, m2 at 265, its details from 315, df at 375 and mf from 400 to 430.
             t.add<TfrxHeader>(QStringLiteral("MHeader"), 30, QStringLiteral("h"));
             t.add<TfrxMasterData>(QStringLiteral("Master"), 50, QStringLiteral("m[Cols.\"n\"]"), &cols);
             t.add<TfrxDetailData>(QStringLiteral("Detail"), 20, QStringLiteral("d[Subs.\"n\"]"), &subs);
             t.add<TfrxFooter>(QStringLiteral("DFooter"), 25, QStringLiteral("df"));
             t.add<TfrxFooter>(QStringLiteral("MFooter"), 30, QStringLiteral("mf"));
         },
         {{"h", 30}, {"m1", 50}, {"d1", 20}, {"d2", 20}, {"d3", 20}, {"df", 25},
          {"m2", 50}, {"d1", 20}, {"d2", 20}, {"d3", 20}, {"df", 25}, {"mf", 30}}},
        {"six data levels nest one inside the other",
         [&](VerticalTree& t) {
             // SetRowCount gives a band that many records without a data set. L3 has two, so
             // levels 3 to 6 print twice while 1 and 2 print once: ten bands of 40.
             t.add<TfrxMasterData>(QStringLiteral("L1"), 40, QStringLiteral("1"))->SetRowCount(1);
             t.add<TfrxDetailData>(QStringLiteral("L2"), 40, QStringLiteral("2"))->SetRowCount(1);
             t.add<TfrxSubdetailData>(QStringLiteral("L3"), 40, QStringLiteral("3"))->SetRowCount(2);
             t.add<TfrxDataBand4>(QStringLiteral("L4"), 40, QStringLiteral("4"))->SetRowCount(1);
             t.add<TfrxDataBand5>(QStringLiteral("L5"), 40, QStringLiteral("5"))->SetRowCount(1);
             t.add<TfrxDataBand6>(QStringLiteral("L6"), 40, QStringLiteral("6"))->SetRowCount(1);
         },
         {{"1", 40}, {"2", 40}, {"3", 40}, {"4", 40}, {"5", 40}, {"6", 40},
          {"3", 40}, {"4", 40}, {"5", 40}, {"6", 40}}},
        {"a child band follows its band, also when the band is hidden but asks for its child",
         [&](VerticalTree& t) {
             auto* header = t.add<TfrxHeader>(QStringLiteral("MHeader"), 30, QStringLiteral("h"));
             header->SetVisible(false);
             // The hidden header takes no room, yet with PrintChildIfInvisible its 35-wide child
             // prints first at 100. The master's child follows each master record.
             header->PrintChildIfInvisible = true;
             header->SetChild(t.add<TfrxChild>(QStringLiteral("HChild"), 35, QStringLiteral("hc")));
             auto* master = t.add<TfrxMasterData>(QStringLiteral("Master"), 50, QStringLiteral("m[Cols.\"n\"]"), &cols);
             master->SetChild(t.add<TfrxChild>(QStringLiteral("MChild"), 20, QStringLiteral("ch")));
         },
         {{"hc", 35}, {"m1", 50}, {"ch", 20}, {"m2", 50}, {"ch", 20}}},
        {"a group header opens each group and its footer closes it on the group's last record",
         [&](VerticalTree& t) {
             t.add<TfrxGroupHeader>(QStringLiteral("GHeader"), 30, QStringLiteral("g[Grouped.\"g\"]"))->Condition =
                 QStringLiteral("<Grouped.\"g\">");
             // Six records form groups of two, and g and f both read the group's g field: 0, 1 and
             // 2.
             t.add<TfrxMasterData>(QStringLiteral("Master"), 40, QStringLiteral("c[Grouped.\"n\"]"), &grouped);
             t.add<TfrxGroupFooter>(QStringLiteral("GFooter"), 30, QStringLiteral("f[Grouped.\"g\"]"));
         },
         {{"g0", 30}, {"c1", 40}, {"c2", 40}, {"f0", 30}, {"g1", 30}, {"c3", 40}, {"c4", 40}, {"f1", 30},
          {"g2", 30}, {"c5", 40}, {"c6", 40}, {"f2", 30}}},
        {"a group footer that hides for single records skips the last group of one",
         [&](VerticalTree& t) {
             t.add<TfrxGroupHeader>(QStringLiteral("GHeader"), 30, QStringLiteral("g[OddGrouped.\"g\"]"))
                 ->Condition = QStringLiteral("<OddGrouped.\"g\">");
             t.add<TfrxMasterData>(QStringLiteral("Master"), 40, QStringLiteral("c[OddGrouped.\"n\"]"),
                                   &oddGrouped);
             // OddGrouped holds five records in groups of two, so the last group holds only record
             // 5. HideIfSingleDataRecord drops that group's footer, while the two full groups keep
             // theirs.
             t.add<TfrxGroupFooter>(QStringLiteral("GFooter"), 30, QStringLiteral("f[OddGrouped.\"g\"]"))
                 ->HideIfSingleDataRecord = true;
         },
         {{"g0", 30}, {"c1", 40}, {"c2", 40}, {"f0", 30}, {"g1", 30}, {"c3", 40}, {"c4", 40}, {"f1", 30},
          {"g2", 30}, {"c5", 40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        VerticalTree t;
        for (RowData* d : {&cols, &subs, &grouped, &oddGrouped})
            t.r.use(*d);
        c.build(t);
        ASSERT_TRUE(t.r.prepare()) << t.r.errors().toStdString();
        EXPECT_EQ(t.r.pageCount(), 1);
        // Every case expects two rows 20 apart on one page, so each sequence must fit within the
        // page width.
        expectCells(rowCells(t.r), cellsInRows(2, 20, c.sequence));
    }
}

TEST(EngineVertical, MisplacedVerticalBandsAreReportedByName)
{
    struct Case {
        const char* why;
        std::function<void(VerticalTree&)> build;
        const char* message;
    };
    const Case cases[] = {
        {"a group header needs a data band after it",
         [](VerticalTree& t) { t.add<TfrxGroupHeader>(QStringLiteral("LoneGroup"), 30, QStringLiteral("g")); },
         "LoneGroup"},
        {"a group footer needs a group header before it",
         [](VerticalTree& t) {
             t.add<TfrxMasterData>(QStringLiteral("Master"), 40, QStringLiteral("c"))->SetRowCount(2);
             t.add<TfrxGroupFooter>(QStringLiteral("LoneFooter"), 30, QStringLiteral("f"));
         },
         "LoneFooter"},
        {"a detail needs a master to its left",
         [](VerticalTree& t) {
             t.add<TfrxDetailData>(QStringLiteral("Orphan"), 40, QStringLiteral("d"))->SetRowCount(2);
         },
         "Orphan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        VerticalTree t;
        c.build(t);
        // Each design lacks the band its misplaced band needs, so prepare fails and the error
        // names the misplaced band.
        EXPECT_FALSE(t.r.prepare());
        EXPECT_TRUE(t.r.errors().contains(QLatin1String(c.message))) << t.r.errors().toStdString();
    }
}

TEST(EngineVertical, NestedHeaderIsRepeatedOnThePageTheDetailsSpillOnto)
{
    struct Case {
        const char* why;
        int masters, details;
        std::vector<Cell> row; // one row's cells, at its top
    };
    std::vector<Cell> oneMaster{{0, 100, 0, "m1"}, {0, 150, 0, "h"}};
    // From 100: m1 (50), h (40), then d1..d11 would reach 690 + 50 > 718: d11
    // opens the second page, where the detail header comes first again.
    for (int d = 1; d <= 10; ++d)
        oneMaster.push_back({0, 190 + (d - 1) * 50.0, 0, QStringLiteral("d%1").arg(d)});
    oneMaster.push_back({1, 100, 0, "h"});
    for (int d = 11; d <= 14; ++d)
        oneMaster.push_back({1, 140 + (d - 11) * 50.0, 0, QStringLiteral("d%1").arg(d)});
    // m1, h, d1..d8 end at 590; m2 and its header end at 680 and its d1 goes
    // over: the header of the run in progress is repeated, once.
    std::vector<Cell> twoMasters{{0, 100, 0, "m1"}, {0, 150, 0, "h"}};
    for (int d = 1; d <= 8; ++d)
        twoMasters.push_back({0, 190 + (d - 1) * 50.0, 0, QStringLiteral("d%1").arg(d)});
    twoMasters.push_back({0, 590, 0, "m2"});
    twoMasters.push_back({0, 640, 0, "h"});
    twoMasters.push_back({1, 100, 0, "h"});
    for (int d = 1; d <= 8; ++d)
        twoMasters.push_back({1, 140 + (d - 1) * 50.0, 0, QStringLiteral("d%1").arg(d)});
    const Case cases[] = {
        {"one master whose details spill", 1, 14, oneMaster},
        {"the header of an earlier master's details is not repeated too", 2, 8, twoMasters},
    };
    // Both rows get the same cells, 20 apart, so each row spills onto page 1 the same way.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        VerticalTree t;
        RowData cols(QStringLiteral("Cols"), c.masters), subs(QStringLiteral("Subs"), c.details);
        t.r.use(cols);
        t.r.use(subs);
        t.add<TfrxMasterData>(QStringLiteral("Master"), 50, QStringLiteral("m[Cols.\"n\"]"), &cols);
        t.add<TfrxHeader>(QStringLiteral("DHeader"), 40, QStringLiteral("h"));
        t.add<TfrxDetailData>(QStringLiteral("Detail"), 50, QStringLiteral("d[Subs.\"n\"]"), &subs);
        ASSERT_TRUE(t.r.prepare()) << t.r.errors().toStdString();
        std::vector<Cell> expected;
        for (int row = 0; row < 2; ++row)
            for (Cell cell : c.row) {
                cell.top += row * 20.0;
                expected.push_back(cell);
            }
        ASSERT_EQ(t.r.pageCount(), 2);
        expectCells(rowCells(t.r), expected);
    }
}

// The texts a band left on the first page, left to right within each of its rows.
std::vector<Cell> cellsOf(BandedReport& r, const QString& band)
{
    // Reads page 0 only, and only the bands with the given name.
    std::vector<Cell> cells;
    for (const auto& b : r.bands(0, band))
        if (!b.text.isEmpty())
            cells.push_back({0, b.left, b.top, b.text});
    std::sort(cells.begin(), cells.end());
    return cells;
}

TEST(EngineVertical, FooterCellTotalsTheVerticalRecordsOfItsOwnRow)
{
    struct Case {
        const char* why;
        const char* expression;
        std::vector<QString> perRow;
        bool stretched = false;
    };
    // Cols' n runs 1 to 4 and sums to 10, and the footer cell prints at 300. Row k's SUM of Rows.n
    // * Cols.n is 10k. MAX of Rows.n + Cols.n is k + 4. COUNT is 4 in every row. With 2 as the
    // third argument the sum carries from row to row, giving 10, 20, 30, also when a stretched row
    // evaluates its cells while measuring.
    const Case cases[] = {
        {"the vertical data band named", "s[SUM(<Cols.\"n\">, Master)]", {"s10", "s10", "s10"}},
        {"without a band the footer's own data band", "s[SUM(<Cols.\"n\">)]", {"s10", "s10", "s10"}},
        {"the row's record is current while the cells are added", "s[SUM(<Rows.\"n\"> * <Cols.\"n\">)]",
         {"s10", "s20", "s30"}},
        {"counted anew in every row, not carried over", "s[COUNT(Master)]", {"s4", "s4", "s4"}},
        {"the largest of the row", "s[MAX(<Rows.\"n\"> + <Cols.\"n\">)]", {"s5", "s6", "s7"}},
        {"a running total goes on from row to row", "s[SUM(<Cols.\"n\">, Master, 2)]", {"s10", "s20", "s30"}},
        {"measuring a stretched row counts nothing twice", "s[SUM(<Cols.\"n\">, Master, 2)]",
         {"s10", "s20", "s30"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        VerticalTree t;
        RowData cols(QStringLiteral("Cols"), 4);
        t.r.use(cols);
        // Three rows, giving the three per-row values each case lists in perRow.
        t.rows.set.RangeEndCount = 3;
        t.row->Stretched = c.stretched;
        t.add<TfrxMasterData>(QStringLiteral("Master"), 50, QStringLiteral("c[Cols.\"n\"]"), &cols);
        t.add<TfrxFooter>(QStringLiteral("Footer"), 60, QString::fromUtf8(c.expression));
        ASSERT_TRUE(t.r.prepare()) << t.r.errors().toStdString();
        // A stretched row ends at its cells' bottom, 2 + 16.
        const double rowHeight = c.stretched ? 18 : 20;
        std::vector<Cell> expected;
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 4; ++col)
                expected.push_back({0, 100 + col * 50.0, row * rowHeight, QStringLiteral("c%1").arg(col + 1)});
            // The footer cell lies at 300 = 100 + 4 * 50, after the four columns, in the same row.
            expected.push_back({0, 300, row * rowHeight, c.perRow[size_t(row)]});
        }
        expectCells(rowCells(t.r), expected);
    }
}

TEST(EngineVertical, GroupFooterCellTotalsItsGroup)
{
    VerticalTree t;
    RowData grouped(QStringLiteral("Grouped"), 6, 2);
    t.r.use(grouped);
    t.add<TfrxGroupHeader>(QStringLiteral("GHeader"), 30, QStringLiteral("g[Grouped.\"g\"]"))->Condition =
        QStringLiteral("<Grouped.\"g\">");
    t.add<TfrxMasterData>(QStringLiteral("Master"), 40, QStringLiteral("c[Grouped.\"n\"]"), &grouped);
    // COUNT(Master) is 2 in each group, and SUM starts again per group: 1 + 2, 3 + 4 and 5 + 6
    // give f3/2, f7/2 and f11/2.
    t.add<TfrxGroupFooter>(QStringLiteral("GFooter"), 50, QStringLiteral("f[SUM(<Grouped.\"n\">)]/[COUNT(Master)]"));
    ASSERT_TRUE(t.r.prepare()) << t.r.errors().toStdString();
    // Groups {1, 2}, {3, 4}, {5, 6}.
    expectCells(rowCells(t.r), cellsInRows(2, 20,
                                           {{"g0", 30}, {"c1", 40}, {"c2", 40}, {"f3/2", 50},
                                            {"g1", 30}, {"c3", 40}, {"c4", 40}, {"f7/2", 50},
                                            {"g2", 30}, {"c5", 40}, {"c6", 40}, {"f11/2", 50}}));
}

TEST(EngineVertical, HorizontalFooterTotalsEachVerticalColumnOverTheRows)
{
    VerticalTree t;
    RowData cols(QStringLiteral("Cols"), 4);
    t.r.use(cols);
    t.rows.set.RangeEndCount = 3;
    t.add<TfrxMasterData>(QStringLiteral("Master"), 50, QStringLiteral("c[Cols.\"n\"]"), &cols);
    t.add<TfrxFooter>(QStringLiteral("VFooter"), 60, QStringLiteral("s"));
    // RowFooter is a horizontal footer placed after the three rows, at top 60 = 3 * 20. In the
    // design Master spans 100 to 150 and VFooter 150 to 210. So ColumnTotal at 102 repeats once
    // per column, and Corner at 152 prints once, in the vertical footer's place at 300.
    auto* footer = t.r.band<TfrxFooter>(QStringLiteral("RowFooter"), 130, 20);
    t.r.memo(footer, QStringLiteral("ColumnTotal"), QStringLiteral("t[SUM(<Rows.\"n\"> * <Cols.\"n\">)]"))
        ->SetBounds(102, 2, 46, 16);
    t.r.memo(footer, QStringLiteral("Corner"), QStringLiteral("t[SUM(<Rows.\"n\">)]"))->SetBounds(152, 2, 56, 16);
    // A second footer pass must start from zero, so the report runs twice.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(t.r.prepare()) << t.r.errors().toStdString();
        // Column c holds (1 + 2 + 3) * c; the corner beside them the rows' own total.
        expectCells(cellsOf(t.r, QStringLiteral("RowFooter")),
                    {{0, 100, 60, "t6"}, {0, 150, 60, "t12"}, {0, 200, 60, "t18"}, {0, 250, 60, "t24"},
                     {0, 300, 60, "t6"}});
    }
}

// Three lines in one memo: the text that grows any memo set to smActualHeight.
const QString kThreeLines = QStringLiteral("one\r\ntwo\r\nthree");

// How tall a band grows around a text of kThreeLines set 2 below its top, as
// the engine stretches any band without vertical bands.
double stretchedBandHeight(double memoWidth)
{
    // The result is the reference height, so the vertical tests compare with whatever the engine
    // gives three lines in a memo of that width rather than with a fixed number.
    BandedReport r;
    RowData rows(QStringLiteral("Rows"), 1);
    r.use(rows);
    auto* band = r.data(QStringLiteral("Plain"), 0, 20, rows);
    band->Stretched = true;
    TfrxMemoView* memo = r.memo(band, QStringLiteral("Tall"), kThreeLines);
    memo->SetBounds(2, 2, memoWidth, 16);
    memo->StretchMode = smActualHeight;
    EXPECT_TRUE(r.prepare()) << r.errors().toStdString();
    return r.bands(0, QStringLiteral("Plain")).at(0).height;
}

TEST(EngineVertical, TallestCellSetsTheHeightOfAStretchedRow)
{
    const double tall = stretchedBandHeight(46);
    ASSERT_GT(tall, 40) << "three lines need more than the designed 20";
    struct Case {
        const char* why;
        bool stretched;
        bool tallInFooter; // else in every data column
        double rowHeight;
    };
    const Case cases[] = {
        {"a tall text in every column", true, false, tall},
        {"one tall cell at the end of the row is enough", true, true, tall},
        {"a row that is not Stretched keeps its height, as any band does", false, false, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        VerticalTree t;
        RowData cols(QStringLiteral("Cols"), 3);
        t.r.use(cols);
        t.row->Stretched = c.stretched;
        t.add<TfrxMasterData>(QStringLiteral("Master"), 50, c.tallInFooter ? QStringLiteral("c") : kThreeLines, &cols);
        t.add<TfrxFooter>(QStringLiteral("Footer"), 50, c.tallInFooter ? kThreeLines : QStringLiteral("f"));
        // Every object in the row is a memo made by add, one per vertical band, so each one is
        // given smActualHeight.
        for (TfrxComponent* object : t.row->Objects())
            static_cast<TfrxMemoView*>(object)->StretchMode = smActualHeight;
        ASSERT_TRUE(t.r.prepare()) << t.r.errors().toStdString();
        const auto placed = t.r.bands(0, QStringLiteral("RowBand"));
        // Per row: the band itself, three data cells and the footer cell.
        ASSERT_EQ(placed.size(), 10u);
        for (size_t i = 0; i < placed.size(); ++i) {
            SCOPED_TRACE(i);
            // Five placed bands per row, so i / 5 is the row index: entries 0 to 4 at top 0 and 5
            // to 9 one row height down. Every one of them, cells included, must have the row's
            // height.
            EXPECT_NEAR(placed[i].top, double(i / 5) * c.rowHeight, kEps);
            EXPECT_NEAR(placed[i].height, c.rowHeight, kEps);
        }
    }
}

// The objects of every cell of the row band on the first page: their tops
// and heights within the cell, in placing order.
std::vector<std::vector<std::pair<double, double>>> cellObjects(BandedReport& r)
{
    std::vector<std::vector<std::pair<double, double>>> result;
    for (TfrxComponent* band : r.report.PreviewPages()->Page(0)->Objects()) {
        // The row's own part stands at the left edge, the cells from 100 on.
        if (band->Name() != QLatin1String("RowBand") || band->Left() < 100 - kEps)
            continue;
        result.emplace_back();
        for (TfrxComponent* object : band->Objects())
            result.back().emplace_back(object->Top(), object->Height());
    }
    return result;
}

TEST(EngineVertical, ObjectsInACellShiftBelowWhatGrewAboveThem)
{
    const double tall = stretchedBandHeight(46) - 2; // the text's own height
    // Objects are 20 high: room for one line, so only the three lines grow.
    const double growth = tall - 20;
    struct Case {
        const char* why;
        bool tallAbove;   // the text above the cells (across the whole row) grows
        bool tallInCell;  // the upper text inside each cell grows
        TfrxShiftMode mode;
        double lowerTop;  // where the lower object of each cell lands
    };
    // growth is how far the three lines exceed the designed 20. With smAlways the lower object
    // keeps its gap and lands at 46 + growth. With smWhenOverlapped it only reaches the grown
    // text's bottom, 24 + tall, which is 2 higher because the designed gap of 2 is not kept.
    const Case cases[] = {
        {"nothing grew: both stay as designed", false, false, smAlways, 46},
        {"the upper object of the cell grew: the lower one moves by as much", false, true, smAlways, 46 + growth},
        {"a lower object that does not shift stays", false, true, smDontShift, 46},
        {"moved only when overlapped: pushed to the grown object's bottom", false, true, smWhenOverlapped,
         24 + tall},
        {"the row's own text above the cells grew: the whole cell moves down", true, false, smAlways, 46 + growth},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        VerticalTree t;
        RowData cols(QStringLiteral("Cols"), 2);
        t.r.use(cols);
        t.row->SetHeight(70);
        t.row->Stretched = true;
        // Across the whole row, so not a cell, and above every cell.
        TfrxMemoView* above = t.r.memo(t.row, QStringLiteral("Above"), c.tallAbove ? kThreeLines : QStringLiteral("a"));
        above->SetBounds(2, 2, 700, 20);
        above->StretchMode = smActualHeight;
        t.add<TfrxMasterData>(QStringLiteral("Master"), 50, c.tallInCell ? kThreeLines : QStringLiteral("u"), &cols);
        // The memo add just made for the master is the row's last object. Moving it to 102 to 148
        // at top 24 keeps it inside the master's span from 100 to 150, so it stays a cell.
        auto* upper = static_cast<TfrxMemoView*>(t.row->Objects().last());
        upper->SetBounds(102, 24, 46, 20);
        upper->StretchMode = smActualHeight;
        // Lower lies in the same span at 46, 2 below the upper object's designed bottom at 44.
        TfrxMemoView* lower = t.r.memo(t.row, QStringLiteral("Lower"), QStringLiteral("l"));
        lower->SetBounds(102, 46, 46, 20);
        lower->ShiftMode = c.mode;
        ASSERT_TRUE(t.r.prepare()) << t.r.errors().toStdString();
        const auto cells = cellObjects(t.r);
        ASSERT_EQ(cells.size(), 4u) << "two rows of two cells";
        for (const auto& cell : cells) {
            ASSERT_EQ(cell.size(), 2u);
            // The upper object moves only when the row's text above the cells grows, and then by
            // that text's growth.
            EXPECT_NEAR(cell[0].first, c.tallAbove ? 24 + growth : 24, kEps);
            EXPECT_NEAR(cell[1].first, c.lowerTop, kEps);
        }
        EXPECT_NEAR(lower->Top(), 46, kEps) << "the design keeps its place";
    }
}

// Where each text object whose text starts with the prefix landed on the
// pages, in page coordinates.
std::vector<Cell> placedTexts(BandedReport& r, QChar prefix)
{
    std::vector<Cell> texts;
    for (int p = 0; p < r.pageCount(); ++p)
        for (TfrxComponent* band : r.report.PreviewPages()->Page(p)->Objects())
            for (TfrxComponent* object : band->Objects())
                if (auto* m = dynamic_cast<TfrxCustomMemoView*>(object)) {
                    // The memo's lines are joined without a separator, and the page position is
                    // the band's left and top plus the object's own.
                    const QString text = m->Memo().join(QString());
                    if (text.startsWith(prefix))
                        texts.push_back({p, band->Left() + m->Left(), band->Top() + m->Top(), text});
                }
    std::sort(texts.begin(), texts.end());
    return texts;
}

TEST(EngineVertical, ObjectsOnAVerticalBandPrintAsIfDrawnWhereTheyLie)
{
    struct Case {
        const char* why;
        double top; // on the vertical band, which starts at the page top
        int columns;
        bool perRow;
        int pages;
    };
    const Case cases[] = {
        {"across the row band: a cell of every row", 102, 3, true, 1},
        {"outside every horizontal band: once at the page start, one per column at its designed height", 20, 3,
         false, 1},
        {"outside every band with more columns than the page holds: the rest on the page the rows spill onto", 20,
         14, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        VerticalTree t;
        RowData cols(QStringLiteral("Cols"), c.columns);
        t.r.use(cols);
        auto* master = t.add<TfrxMasterData>(QStringLiteral("Master"), 50, QStringLiteral("c"), &cols);
        TfrxMemoView* loose = t.r.memo(master, QStringLiteral("Loose"), QStringLiteral("o[Cols.\"n\"]"));
        // Loose and Second lie at the same place. Only the o texts of Loose are checked; Second
        // shows that both objects come back in their order.
        loose->SetBounds(5, c.top, 40, 16);
        TfrxMemoView* second = t.r.memo(master, QStringLiteral("Second"), QStringLiteral("x"));
        second->SetBounds(5, c.top, 40, 16);
        ASSERT_TRUE(t.r.prepare()) << t.r.errors().toStdString();
        EXPECT_EQ(t.r.pageCount(), c.pages);
        // Twelve 50-wide columns from 100 fit across the 718 of a page.
        std::vector<Cell> expected;
        for (int row = 0; row < (c.perRow ? 2 : 1); ++row)
            for (int col = 0; col < c.columns; ++col) {
                const int page = col / 12;
                // On each page the columns start again at 100; the object lies 5 inside its
                // column.
                const double x = 100 + (col % 12) * 50.0 + 5;
                expected.push_back({page, x, c.perRow ? row * 20.0 + 2 : c.top, QStringLiteral("o%1").arg(col + 1)});
            }
        expectCells(placedTexts(t.r, QLatin1Char('o')), expected);
        EXPECT_EQ(master->Objects(), (QList<TfrxComponent*>{loose, second})) << "the objects go back in their order";
        EXPECT_NEAR(loose->Left(), 5, kEps);
        EXPECT_NEAR(loose->Top(), c.top, kEps);
    }
}

TfrxSubreport* subreportOnParent(TfrxBand* band, TfrxReportPage* page, double left, double top)
{
    // The subreport always gets the name Subreport1, a 46 by 16 size at the given place and
    // PrintOnParent, so its page prints into the parent band instead of on pages of its own.
    auto* sub = new TfrxSubreport(band);
    sub->SetName(QStringLiteral("Subreport1"));
    sub->SetBounds(left, top, 46, 16);
    sub->SetReportPage(page);
    sub->PrintOnParent = true;
    return sub;
}

TEST(EngineVertical, SubreportPrintedOnItsParentKeepsTheVerticalCells)
{
    struct Case {
        const char* why;
        double subreportLeft; // in the row; the vertical data band spans 100 to 150
        const char* detailText;
    };
    const Case cases[] = {
        {"beside the cells: its rows print once in the row, the cells as always", 10, "s-[Details.\"n\"]"},
        {"inside a cell: it runs again for every column, with that column's record", 102,
         "s[Cols.\"n\"]-[Details.\"n\"]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        VerticalTree t;
        RowData cols(QStringLiteral("Cols"), 3), details(QStringLiteral("Details"), 2);
        t.r.use(cols);
        t.r.use(details);
        t.row->Stretched = true;
        t.add<TfrxMasterData>(QStringLiteral("Master"), 50, QStringLiteral("c[Cols.\"n\"]"), &cols);
        TfrxReportPage* inner = t.r.addPage(QStringLiteral("Page2"));
        t.r.memo(t.r.data(QStringLiteral("DetailRows"), 0, 15, details, inner), QStringLiteral("Detail"),
                 QString::fromUtf8(c.detailText));
        subreportOnParent(t.row, inner, c.subreportLeft, 2);
        ASSERT_TRUE(t.r.prepare()) << t.r.errors().toStdString();
        ASSERT_EQ(t.r.pageCount(), 1);

        // The two details stand 15 apart from the subreport's top at 2; the
        // second one's bottom, 17 + 18, is the stretched row's height.
        const double rowHeight = 35;
        // A left of 100 or more lies inside the master's span, from 100 to 150, so the subreport
        // becomes part of each cell.
        const bool inCell = c.subreportLeft >= 100;
        std::vector<Cell> cells, printedDetails;
        for (int row = 0; row < 2; ++row) {
            const double y = row * rowHeight;
            for (int col = 0; col < 3; ++col)
                cells.push_back({0, 102 + col * 50.0, y + 2, QStringLiteral("c%1").arg(col + 1)});
            // Beside the cells, the subreport runs once per row at its own left. In a cell, it
            // runs three times, at 102 + 50 * col, and prints that column's number before each
            // detail's.
            for (int col = 0; col < (inCell ? 3 : 1); ++col)
                for (int d = 0; d < 2; ++d)
                    printedDetails.push_back({0, inCell ? 102 + col * 50.0 : c.subreportLeft, y + 2 + d * 15,
                                              inCell ? QStringLiteral("s%1-%2").arg(col + 1).arg(d + 1)
                                                     : QStringLiteral("s-%1").arg(d + 1)});
        }
        expectCells(placedTexts(t.r, QLatin1Char('c')), cells);
        expectCells(placedTexts(t.r, QLatin1Char('s')), printedDetails);
    }
}

TEST(EngineVertical, SubreportPageWithVerticalBandsBringsItsCellsToTheParent)
{
    BandedReport r;
    RowData outerRows(QStringLiteral("Outer"), 2), cols(QStringLiteral("Cols"), 3);
    r.use(outerRows);
    r.use(cols);
    auto* outer = r.data(QStringLiteral("OuterBand"), 0, 60, outerRows);
    TfrxReportPage* inner = r.addPage(QStringLiteral("Page2"));
    auto* innerRow = r.band<TfrxMasterData>(QStringLiteral("InnerRow"), 0, 20, inner);
    innerRow->SetRowCount(1);
    auto* columns = r.band<TfrxMasterData>(QStringLiteral("InnerCols"), 0, 0, inner);
    columns->Vertical = true;
    columns->DataSetBinding().SetDataSet(&cols.set);
    columns->SetBounds(100, 0, 50, 1000);
    r.memo(innerRow, QStringLiteral("InnerCell"), QStringLiteral("i[Cols.\"n\"]"))->SetBounds(102, 2, 46, 16);
    // Each 60-high outer row holds the subreport at 10, 30. The inner cell at 102, 2 is offset by
    // that place, and the columns step 50 apart.
    subreportOnParent(outer, inner, 10, 30);
    ASSERT_TRUE(r.prepare()) << r.errors().toStdString();
    ASSERT_EQ(r.pageCount(), 1);
    // Each outer row holds the inner row at the subreport's place (10, 30),
    // its cells side by side from the inner vertical band's place.
    std::vector<Cell> expected;
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            expected.push_back({0, 10 + 102 + col * 50.0, row * 60.0 + 30 + 2, QStringLiteral("i%1").arg(col + 1)});
    expectCells(placedTexts(r, QLatin1Char('i')), expected);
}

TEST(EngineVertical, OverlayCoversEveryPageAWideRowSpillsOnto)
{
    struct Case {
        const char* why;
        bool printOnTop;
    };
    const Case cases[] = {
        {"under the content: the first thing on each page", false},
        {"on top: the last thing on each page, over the cells", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        CrossReport x(2, 20, 20, 100, 50, 0);
        auto* overlay = x.r.band<TfrxOverlay>(QStringLiteral("Overlay1"), 800, 50);
        overlay->PrintOnTop = c.printOnTop;
        x.r.memo(overlay, QStringLiteral("Stamp"), QStringLiteral("o[Page#]"));
        ASSERT_TRUE(x.r.prepare()) << x.r.errors().toStdString();
        ASSERT_EQ(x.r.pageCount(), 2);
        for (int p = 0; p < 2; ++p) {
            SCOPED_TRACE(p);
            const auto placed = x.r.bands(p);
            const auto overlays = x.r.bands(p, QStringLiteral("Overlay1"));
            ASSERT_EQ(overlays.size(), 1u);
            EXPECT_NEAR(overlays[0].top, 0, kEps);
            EXPECT_EQ(overlays[0].text, QStringLiteral("o%1").arg(p + 1));
            // The overlay must be the first band of each page when under the content and the last
            // when on top.
            const auto& at = c.printOnTop ? placed.back() : placed.front();
            EXPECT_EQ(at.name, QStringLiteral("Overlay1"));
        }
        expectCells(placedCells(x.r), expectedCells(2, 20, 20, 100, 50, 0));
    }
}

TEST(EngineVertical, GroupHeaderIsRepeatedOnFurtherPagesOnlyWhenAskedTo)
{
    struct Case {
        const char* why;
        bool reprint;
    };
    const Case cases[] = {
        {"ReprintOnNewPage: the group's header comes first on the page its columns spill onto", true},
        {"otherwise the spilled columns start the page", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        VerticalTree t;
        RowData grouped(QStringLiteral("Grouped"), 14, 14);
        t.r.use(grouped);
        auto* header = t.add<TfrxGroupHeader>(QStringLiteral("GHeader"), 40, QStringLiteral("g"));
        header->Condition = QStringLiteral("<Grouped.\"g\">");
        header->ReprintOnNewPage = c.reprint;
        t.add<TfrxMasterData>(QStringLiteral("Master"), 50, QStringLiteral("c[Grouped.\"n\"]"), &grouped);
        ASSERT_TRUE(t.r.prepare()) << t.r.errors().toStdString();
        ASSERT_EQ(t.r.pageCount(), 2);
        // g at 100, c1..c11 from 140 end at 690; c12 would end at 740.
        std::vector<Cell> expected;
        for (int row = 0; row < 2; ++row) {
            const double y = row * 20.0;
            expected.push_back({0, 100, y, "g"});
            for (int col = 1; col <= 11; ++col)
                expected.push_back({0, 140 + (col - 1) * 50.0, y, QStringLiteral("c%1").arg(col)});
            // With ReprintOnNewPage the group header takes 100 to 140 on page 1 and c12 starts at
            // 140. Without it, c12 starts at 100. Grouped (14, 14) is a single group, so the
            // header is never printed for a new group there.
            const double start = c.reprint ? 140 : 100;
            if (c.reprint)
                expected.push_back({1, 100, y, "g"});
            for (int col = 12; col <= 14; ++col)
                expected.push_back({1, start + (col - 12) * 50.0, y, QStringLiteral("c%1").arg(col)});
        }
        expectCells(rowCells(t.r), expected);
    }
}

TEST(EngineVertical, CellsOfMaximumHeightReachTheBottomOfTheGrownRow)
{
    const double tall = stretchedBandHeight(46);
    VerticalTree t;
    RowData cols(QStringLiteral("Cols"), 2);
    t.r.use(cols);
    t.row->Stretched = true;
    t.add<TfrxMasterData>(QStringLiteral("Master"), 50, QStringLiteral("c"), &cols);
    t.add<TfrxFooter>(QStringLiteral("Footer"), 50, kThreeLines);
    // The first object is the master's cell, set to smMaxHeight. The second is the footer's
    // three-line text, set to smActualHeight, which makes the row grow.
    static_cast<TfrxMemoView*>(t.row->Objects().at(0))->StretchMode = smMaxHeight;
    static_cast<TfrxMemoView*>(t.row->Objects().at(1))->StretchMode = smActualHeight;
    ASSERT_TRUE(t.r.prepare()) << t.r.errors().toStdString();
    const auto cells = cellObjects(t.r);
    // Each cell has one object at top 2 reaching down tall - 2, so its bottom is the grown row's
    // bottom even for the one-line data cells.
    ASSERT_EQ(cells.size(), 6u) << "two rows of two data cells and a footer cell";
    for (const auto& cell : cells) {
        ASSERT_EQ(cell.size(), 1u);
        EXPECT_NEAR(cell[0].first, 2, kEps);
        EXPECT_NEAR(cell[0].second, tall - 2, kEps) << "down to the row's bottom";
    }
}

TEST(EngineVertical, RowObjectsBelowAGrowingCellMoveDown)
{
    const double tall = stretchedBandHeight(46) - 2; // the text's own height
    const double growth = tall - 20;
    struct Case {
        const char* why;
        bool tallCell, stretched;
        double belowTop, rowHeight;
    };
    // A row that is not stretched keeps its designed 70. A stretched row ends at Below's bottom:
    // 44 as designed, or 44 + growth when the cell above it grew.
    const Case cases[] = {
        {"nothing grew", false, false, 24, 70},
        {"a cell grew: the object across the row below it moves by as much", true, false, 24 + growth, 70},
        {"a stretched row also ends at that object's new bottom", true, true, 24 + growth, 44 + growth},
        {"a stretched row where nothing grew ends at the object's designed bottom", false, true, 24, 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        VerticalTree t;
        RowData cols(QStringLiteral("Cols"), 2);
        t.r.use(cols);
        t.row->SetHeight(70);
        t.row->Stretched = c.stretched;
        t.add<TfrxMasterData>(QStringLiteral("Master"), 50, c.tallCell ? kThreeLines : QStringLiteral("u"), &cols);
        auto* cell = static_cast<TfrxMemoView*>(t.row->Objects().last());
        cell->SetBounds(102, 2, 46, 20);
        cell->StretchMode = smActualHeight;
        TfrxMemoView* below = t.r.memo(t.row, QStringLiteral("Below"), QStringLiteral("b"));
        // Spanning 2 to 702 across every vertical band, Below is the row's own object, not a cell.
        // It starts at 24, 2 under the cell's designed bottom.
        below->SetBounds(2, 24, 700, 20);
        ASSERT_TRUE(t.r.prepare()) << t.r.errors().toStdString();
        std::vector<double> rowTops;
        for (TfrxComponent* band : t.r.report.PreviewPages()->Page(0)->Objects()) {
            if (band->Name() != QLatin1String("RowBand"))
                continue;
            EXPECT_NEAR(band->Height(), c.rowHeight, kEps);
            // The row's own part is the RowBand placed at left 0. The other RowBand parts are the
            // cells.
            if (band->Left() < kEps) {
                rowTops.push_back(band->Top());
                ASSERT_EQ(band->Objects().size(), 1);
                EXPECT_NEAR(band->Objects().at(0)->Top(), c.belowTop, kEps);
            }
        }
        ASSERT_EQ(rowTops.size(), 2u);
        EXPECT_NEAR(rowTops[0], 0, kEps);
        EXPECT_NEAR(rowTops[1], c.rowHeight, kEps) << "the next row follows the grown one";
        EXPECT_NEAR(below->Top(), 24, kEps) << "the design keeps its place";
    }
}

TEST(EngineVertical, RowAllowedToSplitMovesWholeWithItsCells)
{
    CrossReport x(3, 20, 400, 100, 50, 0);
    // Even when the row may split, each 400-high row moves whole with its cells, so the layout
    // matches expectedCells: four pages.
    x.rowBand->AllowSplit = true;
    ASSERT_TRUE(x.r.prepare()) << x.r.errors().toStdString();
    EXPECT_EQ(x.r.pageCount(), 4);
    expectCells(placedCells(x.r), expectedCells(3, 20, 400, 100, 50, 0));
}

TEST(EngineVertical, CellsRaiseTheEventsOfAnObjectOncePerColumn)
{
    struct Case {
        const char* why;
        bool stretched;
        std::vector<std::pair<QString, bool>> perRow; // (column, second script call) of each OnBeforePrint
    };
    const Case cases[] = {
        {"a row placed at once: one call a column", false, {{"1", false}, {"2", false}, {"3", false}}},
        {"a stretched row measures its cells first: the placing calls say they are the second",
         true,
         {{"1", false}, {"2", false}, {"3", false}, {"1", true}, {"2", true}, {"3", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        CrossReport x(2, 3, 20, 100, 50, 0);
        x.rowBand->Stretched = c.stretched;
        std::vector<std::pair<QString, bool>> before;
        int after = 0;
        // Records, for the cell memo only, Cols' n at the moment of the call and whether the
        // engine flags it as a second script call.
        x.r.report.OnBeforePrint = [&](TfrxReportComponent* sender) {
            if (sender == x.cellMemo)
                before.emplace_back(x.cols.set.Value(QStringLiteral("n")).toString(),
                                    x.r.report.Engine()->SecondScriptCall());
        };
        x.r.report.OnAfterPrint = [&](TfrxReportComponent* sender) { after += sender == x.cellMemo; };
        // The script hides the second column's cell: that cell is not printed.
        x.cellMemo->OnBeforePrint = QStringLiteral("HideSecond");
        // The script hides column 2's cell in OnBeforePrint. Its begin and after callbacks are
        // still counted, but the cell is not placed.
        x.r.report.ScriptText = QStringList{QStringLiteral("procedure HideSecond(Sender: TfrxComponent);"),
                                            QStringLiteral("begin"),
                                            QStringLiteral("  if <Cols.\"n\"> = 2 then Cell.Visible := False;"),
                                            QStringLiteral("end;"),
                                            QStringLiteral("begin"),
                                            QStringLiteral("end.")};
        ASSERT_TRUE(x.r.prepare()) << x.r.errors().toStdString();
        std::vector<std::pair<QString, bool>> expected;
        for (int row = 0; row < 2; ++row)
            expected.insert(expected.end(), c.perRow.begin(), c.perRow.end());
        EXPECT_EQ(before, expected);
        // after counts every cell that began, column 2 included, so begin and end calls stay
        // paired in both cases.
        EXPECT_EQ(after, int(expected.size())) << "every cell that began also ends";
        std::vector<Cell> cells = expectedCells(2, 3, 20, 100, 50, 0);
        std::erase_if(cells, [](const Cell& cell) { return cell.text == QLatin1String("c2"); });
        if (c.stretched)
            for (Cell& cell : cells)
                cell.top = cell.top / 20 * 18; // the stretched row ends at the cell's bottom, 2 + 16
        expectCells(placedCells(x.r), cells);
        // Hiding the cell from the script during the run leaves the design's Visible unchanged.
        EXPECT_TRUE(x.cellMemo->Visible()) << "the design keeps its visibility";
    }
}

TEST(EngineVertical, SecondPassLaysTheSpilledPagesOutAsTheFirst)
{
    CrossReport x(3, 20, 400, 100, 50, 40);
    auto* footer = x.r.band<TfrxPageFooter>(QStringLiteral("PageFooter1"), 900, 25);
    x.r.memo(footer, QStringLiteral("PageNumber"), QStringLiteral("f[Page#]/[TotalPages#]"));
    x.r.report.EngineOptions().DoublePass = true;
    ASSERT_TRUE(x.r.prepare()) << x.r.errors().toStdString();
    // Rows of 400 leave 1046 - 25 for two rows a page: the third row and its spill on pages 3 and 4.
    ASSERT_EQ(x.r.pageCount(), 4);
    std::vector<Cell> expected = expectedCells(3, 20, 400, 100, 50, 40);
    expectCells(placedCells(x.r), expected);
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        const auto footers = x.r.bands(p, QStringLiteral("PageFooter1"));
        ASSERT_EQ(footers.size(), 1u);
        // Every footer reads /4, so the total from the first pass matches the final four pages,
        // and the cells keep the single-pass layout.
        EXPECT_EQ(footers[0].text, QStringLiteral("f%1/4").arg(p + 1));
    }
}

TEST(EngineVertical, VerticalBandRaisesItsEventsForEveryColumnOfEveryRow)
{
    CrossReport x(2, 4, 20, 100, 50, 40);
    int before = 0, after = 0;
    // The program hides the second column as it would hide a row.
    x.r.report.OnBeforePrint = [&](TfrxReportComponent* sender) {
        if (sender != x.colBand)
            return;
        ++before;
        // Hiding the band for n = 2 drops that column in both rows. before still counts all four
        // records per row: 8 in total.
        x.colBand->SetVisible(x.cols.set.Value(QStringLiteral("n")).toInt() != 2);
    };
    x.r.report.OnAfterPrint = [&](TfrxReportComponent* sender) { after += sender == x.colBand; };
    x.colBand->OnBeforePrint = QStringLiteral("CountColumn");
    // Seen starts at 0, so the script's Get returns a number it can add to.
    x.r.report.Variables().Set(QStringLiteral("Seen"), Variant(0));
    x.r.report.ScriptText = QStringList{QStringLiteral("procedure CountColumn(Sender: TfrxComponent);"),
                                        QStringLiteral("begin"),
                                        QStringLiteral("  Set('Seen', Get('Seen') + 1);"),
                                        QStringLiteral("end;"),
                                        QStringLiteral("begin"),
                                        QStringLiteral("end.")};
    ASSERT_TRUE(x.r.prepare()) << x.r.errors().toStdString();
    EXPECT_EQ(before, 2 * 4) << "once a record in each row";
    EXPECT_EQ(after, 2 * 4);
    // The script of the band runs only for the three visible columns of each row: 6.
    EXPECT_EQ(x.r.report.Variables().Get(QStringLiteral("Seen")).toInt(), 2 * 3)
        << "the script runs while the band is visible, as a horizontal band's";
    // The hidden column takes no room: the third follows the first.
    std::vector<Cell> expected;
    for (int row = 0; row < 2; ++row) {
        const double y = row * 20.0;
        // With the header at 60 to 100, c1 takes 100, the hidden c2 takes no room, and c3 and c4
        // follow at 150 and 200.
        expected.push_back({0, 60, y, "h"});
        expected.push_back({0, 100, y, "c1"});
        expected.push_back({0, 150, y, "c3"});
        expected.push_back({0, 200, y, "c4"});
    }
    expectCells(placedCells(x.r), expected);
}

} // namespace
