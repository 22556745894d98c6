// Totals as the engine feeds and resets them: which rows a footer, its child
// bands, a page footer or the summary adds up.
#include "engine_fixture.h"

#include <gtest/gtest.h>

namespace {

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
    const QString totals = QStringLiteral("[SUM(<Details.\"n\">)] [COUNT(DetailData1)]");
    r.memo(footer, QStringLiteral("FooterTotal"), totals);
    auto* child = r.band<TfrxChild>(QStringLiteral("Child1"), 200, 20);
    r.memo(child, QStringLiteral("ChildTotal"), totals);
    auto* grandChild = r.band<TfrxChild>(QStringLiteral("Child2"), 250, 20);
    r.memo(grandChild, QStringLiteral("GrandChildTotal"), totals);
    footer->SetChild(child);
    child->SetChild(grandChild);
    ASSERT_TRUE(r.prepare()) << r.errors().toStdString();

    const std::vector<std::string> perMaster{"6 3", "6 3"};
    EXPECT_EQ(textsOf(r, QStringLiteral("Footer1")), perMaster);
    EXPECT_EQ(textsOf(r, QStringLiteral("Child1")), perMaster) << "the child totals the same rows as its footer";
    EXPECT_EQ(textsOf(r, QStringLiteral("Child2")), perMaster) << "and so does the child's child";
}

} // namespace
