// Rows crossed by vertical bands for the engine tests: each vertical band
// has one cell in the row, and the layout the rules give is computed from
// the band widths alone.
#pragma once

#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

namespace vertical_fixture {

inline constexpr double kEps = 0.01;
inline constexpr double kRowHeight = 20;
inline constexpr double kFirstColumn = 100;

struct Cell {
    int page;
    double left, top;
    QString text;
};

inline bool operator<(const Cell& a, const Cell& b)
{
    return std::tie(a.page, a.top, a.left) < std::tie(b.page, b.top, b.left);
}

inline void expectCells(std::vector<Cell> actual, std::vector<Cell> expected)
{
    std::sort(actual.begin(), actual.end());
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i].text, expected[i].text);
        EXPECT_EQ(actual[i].page, expected[i].page);
        EXPECT_NEAR(actual[i].left, expected[i].left, kEps);
        EXPECT_NEAR(actual[i].top, expected[i].top, kEps);
    }
}

// Rows of a horizontal data band crossed by vertical bands laid out left to
// right from kFirstColumn; each vertical band has one cell in the row that
// prints the band's text.
struct VerticalRow {
    BandedReport r;
    RowData rows;
    TfrxDataBand* row = nullptr;
    double nextLeft = kFirstColumn;

    explicit VerticalRow(int rowCount = 2) : rows(QStringLiteral("Rows"), rowCount)
    {
        r.use(rows);
        row = r.data(QStringLiteral("RowBand"), 100, kRowHeight, rows);
    }

    template <class Band>
    Band* add(const QString& name, double width, const QString& text, RowData* data = nullptr)
    {
        auto* v = r.band<Band>(name, 0, 0);
        v->Vertical = true;
        v->SetBounds(nextLeft, 0, width, 1000);
        if (auto* d = dynamic_cast<TfrxDataBand*>(v); d && data)
            d->DataSetBinding().SetDataSet(&data->set);
        r.memo(row, name + QStringLiteral("Cell"), text)->SetBounds(nextLeft + 2, 2, width - 4, 16);
        nextLeft += width;
        return v;
    }

    // The cells the row band left on the pages.
    std::vector<Cell> cells()
    {
        std::vector<Cell> result;
        for (int p = 0; p < r.pageCount(); ++p)
            for (const auto& b : r.bands(p, QStringLiteral("RowBand")))
                if (!b.text.isEmpty())
                    result.push_back({p, b.left, b.top, b.text});
        return result;
    }
};

// One cell of a row as the layout should print it: its text (none for a band
// without a cell in the row; "{row}" stands for the row's number), its
// band's width, and whether it opens the next page of the row.
struct Step {
    QString text;
    double width;
    bool newPage = false;
};

// Every row prints the same steps side by side, each page of the row
// starting again at the first vertical band's place.
inline std::vector<Cell> laidOut(int rowCount, const std::vector<Step>& steps)
{
    std::vector<Cell> cells;
    for (int row = 0; row < rowCount; ++row) {
        int page = 0;
        double x = kFirstColumn;
        for (const Step& s : steps) {
            if (s.newPage) {
                ++page;
                x = kFirstColumn;
            }
            if (!s.text.isEmpty()) {
                QString text = s.text;
                text.replace(QLatin1String("{row}"), QString::number(row + 1));
                cells.push_back({page, x, row * kRowHeight, text});
            }
            x += s.width;
        }
    }
    return cells;
}

inline int pagesOf(const std::vector<Step>& steps)
{
    return 1 + int(std::count_if(steps.begin(), steps.end(), [](const Step& s) { return s.newPage; }));
}

} // namespace vertical_fixture
