// Totals as the engine feeds and resets them: which rows a footer, its child
// bands, a page footer or the summary adds up.
#include "engine_fixture.h"

#include <gtest/gtest.h>

namespace {

// Collects the text of every printing of the named band, page by page in print order.
std::vector<std::string> textsOf(BandedReport& r, const QString& band)
{
    std::vector<std::string> texts;
    for (int p = 0; p < r.pageCount(); ++p)
        for (const auto& placed : r.bands(p, band))
            texts.push_back(placed.text.toStdString());
    return texts;
}

TEST(EngineTotals, AFootersChildBandsStartAgainWithTheFooter)
{
    BandedReport r;
    RowData masters(QStringLiteral("Masters"), 2);
    RowData details(QStringLiteral("Details"), 3);
    r.use(masters);
    r.use(details);
    r.data(QStringLiteral("MasterData1"), 50, 20, masters);
    auto* detail = r.band<TfrxDetailData>(QStringLiteral("DetailData1"), 100, 20);
    detail->DataSetBinding().SetDataSet(&details.set);
    auto* footer = r.band<TfrxFooter>(QStringLiteral("Footer1"), 150, 20);
    // Each footer-level band sums the detail column and counts the detail rows, which the expected
    // text puts at 6 and 3 for each master.
    const QString totals = QStringLiteral("[SUM(<Details.\"n\">)] [COUNT(DetailData1)]");
    r.memo(footer, QStringLiteral("FooterTotal"), totals);
    auto* child = r.band<TfrxChild>(QStringLiteral("Child1"), 200, 20);
    r.memo(child, QStringLiteral("ChildTotal"), totals);
    auto* grandChild = r.band<TfrxChild>(QStringLiteral("Child2"), 250, 20);
    r.memo(grandChild, QStringLiteral("GrandChildTotal"), totals);
    // Chain footer to Child1 to Child2, so both children print after each footer.
    footer->SetChild(child);
    child->SetChild(grandChild);
    ASSERT_TRUE(r.prepare()) << r.errors().toStdString();

    // Two masters print two footers, and each one totals only its own master's three details; the
    // second does not show the running 12 and 6.
    const std::vector<std::string> perMaster{"6 3", "6 3"};
    EXPECT_EQ(textsOf(r, QStringLiteral("Footer1")), perMaster);
    EXPECT_EQ(textsOf(r, QStringLiteral("Child1")), perMaster) << "the child totals the same rows as its footer";
    EXPECT_EQ(textsOf(r, QStringLiteral("Child2")), perMaster) << "and so does the child's child";
}

TEST(EngineTotals, RowsThatMoveOnCountOnThePageTheyMoveTo)
{
    struct Case {
        bool keptBlocks; // else rows of three data-band columns
        bool columnFooter;
        const char* why;
    };
    const Case cases[] = {
        {false, false, "a row of columns crossing the page bottom moves whole; the page footer totals what its page shows"},
        {false, true, "so does the column footer"},
        {true, false, "a record kept with its details moves whole; the page footer totals what its page shows"},
        {true, true, "so does the column footer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        BandedReport r;
        // 20 blocks of 70 or 200 rows in three columns are sized so that each case fills exactly
        // two pages.
        RowData rows(QStringLiteral("Rows"), c.keptBlocks ? 20 : 200);
        RowData details(QStringLiteral("Details"), 2);
        r.use(rows);
        r.use(details);
        auto* data = r.data(QStringLiteral("MasterData1"), 100, 20, rows);
        if (c.keptBlocks) {
            // Blocks of 70: the fifteenth starts at 980 and its second detail
            // would end below the 1026.93 the footer leaves.
            data->KeepTogether = true;
            auto* detail = r.band<TfrxDetailData>(QStringLiteral("DetailData1"), 150, 25);
            detail->DataSetBinding().SetDataSet(&details.set);
        } else {
            // Three columns, each 200 wide, put three rows side by side, so a full row of columns
            // moves to the next page together.
            data->Columns = 3;
            data->ColumnWidth = 200;
        }
        r.memo(data, QStringLiteral("N"), QStringLiteral("[Rows.\"n\"]"));
        // The cast gives both branches of the conditional the same pointer type; either way the
        // band is named Totals, which the checks below look up.
        auto* footer = c.columnFooter ? static_cast<TfrxBand*>(r.band<TfrxColumnFooter>(QStringLiteral("Totals"), 500, 20))
                                      : r.band<TfrxPageFooter>(QStringLiteral("Totals"), 500, 20);
        // Sums and counts only the MasterData1 rows, so the text can be rebuilt from the rows
        // printed on the same page.
        r.memo(footer, QStringLiteral("Total"), QStringLiteral("[SUM(<Rows.\"n\">, MasterData1)] [COUNT(MasterData1)]"));
        ASSERT_TRUE(r.prepare()) << r.errors().toStdString();

        ASSERT_EQ(r.pageCount(), 2);
        for (int p = 0; p < 2; ++p) {
            SCOPED_TRACE(p);
            int sum = 0, count = 0;
            // Each printed row's text is its n value, so this sum and count are what that page
            // actually shows.
            for (const auto& row : r.bands(p, QStringLiteral("MasterData1"))) {
                sum += row.text.toInt();
                ++count;
            }
            const auto totals = r.bands(p, QStringLiteral("Totals"));
            ASSERT_EQ(totals.size(), 1u);
            // A row that moved to page two would make this fail if it were counted on page one,
            // where it was first attempted.
            EXPECT_EQ(totals[0].text, QStringLiteral("%1 %2").arg(sum).arg(count));
        }
    }
}

} // namespace
