#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace {

constexpr double kEps = 0.01;

// A4 less two 10 mm margins, each term multiplied on its own as the engine does.
double printableWidth()
{
    return 210 * fr01cm - 10 * fr01cm - 10 * fr01cm;
}

struct Cell {
    int page;
    double left, top;
    QString text;
};

bool operator<(const Cell& a, const Cell& b)
{
    return std::tie(a.page, a.top, a.left) < std::tie(b.page, b.top, b.left);
}

// Every placed band whose text is a cell's (row titles print "r…", cells "c…" or "h").
std::vector<Cell> placedCells(BandedReport& r)
{
    std::vector<Cell> cells;
    for (int p = 0; p < r.pageCount(); ++p)
        for (const auto& b : r.bands(p))
            if (b.text.startsWith(QLatin1Char('c')) || b.text == QLatin1String("h"))
                cells.push_back({p, b.left, b.top, b.text});
    std::sort(cells.begin(), cells.end());
    return cells;
}

void expectCells(std::vector<Cell> actual, std::vector<Cell> expected)
{
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i].page, expected[i].page);
        EXPECT_NEAR(actual[i].left, expected[i].left, kEps);
        EXPECT_NEAR(actual[i].top, expected[i].top, kEps);
        EXPECT_EQ(actual[i].text, expected[i].text);
    }
}

// A horizontal data band of rows crossed by a vertical data band of columns,
// optionally with a vertical header to its left.
struct CrossReport {
    BandedReport r;
    RowData rows, cols;
    TfrxDataBand* rowBand = nullptr;
    TfrxDataBand* colBand = nullptr;
    TfrxMemoView* cellMemo = nullptr;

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
    double x = colLeft;
    for (int c = 0; c < colCount; ++c) {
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
        if (y + rowHeight > pageHeight + 1e-9 && y > 0) {
            ++tallPage;
            y = 0;
        }
        for (int w = 0; w < widePages; ++w) {
            const int page = tallPage * widePages + w;
            if (headerWidth > 0)
                cells.push_back({page, startX, y, QStringLiteral("h")});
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
        EXPECT_NEAR(footers[0].top, BandedReport::printableHeight() - 25, kEps);
        EXPECT_EQ(footers[0].text, QStringLiteral("f%1").arg(p + 1));
    }
    EXPECT_EQ(x.r.bands(1, QStringLiteral("RowHeader")).size(), 0u);
    std::vector<Cell> expected = expectedCells(2, 20, 20, 100, 50, 0);
    for (Cell& cell : expected)
        cell.top += 30 + 15;
    expectCells(placedCells(x.r), expected);
}

TEST(EngineVertical, CurVColumnCountsTheVerticalRecordsOfTheRow)
{
    CrossReport x(2, 20, 20, 100, 50, 40);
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
    EXPECT_EQ(titles, (std::vector<QString>{QStringLiteral("r1"), QStringLiteral("r2")}));
    for (const auto& b : x.r.bands(1))
        EXPECT_FALSE(b.text.startsWith(QLatin1Char('r'))) << b.text.toStdString();
}

TEST(EngineVertical, DesignIsLeftAsItWas)
{
    CrossReport x(2, 20, 20, 100, 50, 40);
    ASSERT_TRUE(x.r.prepare()) << x.r.errors().toStdString();
    EXPECT_NEAR(x.cellMemo->Left(), 105, kEps);
    EXPECT_TRUE(x.cellMemo->Visible());
    EXPECT_NEAR(x.rowBand->Width(), 718, kEps);
    EXPECT_EQ(x.cellMemo->Parent(), x.rowBand);
}

TEST(EngineVertical, FailingCellStopsTheRunAndLeavesTheDesign)
{
    CrossReport x(2, 20, 20, 100, 50, 40);
    x.cellMemo->SetText(QStringLiteral("c[1 +]"));
    EXPECT_FALSE(x.r.prepare());
    EXPECT_TRUE(x.r.errors().startsWith(QStringLiteral("Cell: "))) << x.r.errors().toStdString();
    EXPECT_NEAR(x.cellMemo->Left(), 105, kEps);
    EXPECT_TRUE(x.cellMemo->Visible());
    EXPECT_NEAR(x.rowBand->Width(), 718, kEps);
    EXPECT_EQ(x.cellMemo->Text(), QStringLiteral("c[1 +]\r\n"));
}

TEST(EngineVertical, InvisibleCellStaysInvisible)
{
    CrossReport x(1, 3, 20, 100, 50, 0);
    x.cellMemo->SetVisible(false);
    ASSERT_TRUE(x.r.prepare()) << x.r.errors().toStdString();
    EXPECT_TRUE(placedCells(x.r).empty());
    EXPECT_FALSE(x.cellMemo->Visible());
}

TEST(EngineVertical, HeaderWithoutVerticalDataIsReported)
{
    BandedReport r;
    auto* header = r.band<TfrxHeader>(QStringLiteral("LoneHeader"), 0, 0);
    header->Vertical = true;
    header->SetBounds(50, 0, 40, 1000);
    EXPECT_FALSE(r.prepare());
    EXPECT_TRUE(r.errors().contains(QStringLiteral("LoneHeader"))) << r.errors().toStdString();
}

} // namespace
