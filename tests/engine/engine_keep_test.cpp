// Blocks kept together across a page break: the header the moved rows need
// on their new page, and the page totals that follow the rows.
#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

QStringList namesOn(BandedReport& r, int page)
{
    QStringList names;
    for (const auto& b : r.bands(page))
        names << b.name;
    return names;
}

QString textOf(BandedReport& r, int page, const QString& band)
{
    const auto found = r.bands(page, band);
    return found.empty() ? QString() : found.front().text;
}

// Fifty rows of 20 under a header of 20 fill a page down to 1020; the
// footer of 30 does not fit below them, so the last row goes over with it.
struct KeptFooterReport : BandedReport {
    RowData rows{QStringLiteral("Rows"), 50};
    TfrxHeader* header = nullptr;

    explicit KeptFooterReport(bool reprintHeader)
    {
        use(rows);
        header = band<TfrxHeader>(QStringLiteral("Header1"), 50, 20);
        header->ReprintOnNewPage = reprintHeader;
        memo(header, QStringLiteral("Head"), QStringLiteral("Номер"));
        auto* data = this->data(QStringLiteral("MasterData1"), 100, 20, rows);
        data->KeepFooter = true;
        memo(data, QStringLiteral("N"), QStringLiteral("[Rows.\"n\"]"));
        auto* footer = band<TfrxFooter>(QStringLiteral("Footer1"), 150, 30);
        memo(footer, QStringLiteral("Total"), QStringLiteral("[SUM(<Rows.\"n\">)]"));
        auto* pageFooter = band<TfrxPageFooter>(QStringLiteral("PageFooter1"), 900, 20);
        memo(pageFooter, QStringLiteral("PageTotal"), QStringLiteral("[SUM(<Rows.\"n\">, MasterData1)]"));
    }
};

TEST(EngineKeep, AFooterKeptWithTheLastRowBringsTheHeaderAlong)
{
    struct Case {
        bool reprint;
        const char* why;
    };
    const Case cases[] = {
        {false, "a header printed once is shown again above the moved row"},
        {true, "a header repeated on new pages anyway is not shown twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        KeptFooterReport r(c.reprint);
        ASSERT_TRUE(r.prepare()) << r.errors().toStdString();
        ASSERT_EQ(r.pageCount(), 2);
        const QStringList firstPage = namesOn(r, 0);
        EXPECT_EQ(firstPage.count(QStringLiteral("MasterData1")), 49);
        EXPECT_FALSE(firstPage.contains(QStringLiteral("Footer1")));
        EXPECT_EQ(namesOn(r, 1), (QStringList{"Header1", "MasterData1", "Footer1", "PageFooter1"}));
        const auto moved = r.bands(1);
        EXPECT_NEAR(moved[0].top, 0, 0.01);
        EXPECT_NEAR(moved[1].top, 20, 0.01) << "the row goes under the header";
        EXPECT_EQ(moved[1].text, QStringLiteral("50"));
        EXPECT_NEAR(moved[2].top, 40, 0.01);
    }
}

TEST(EngineKeep, PageTotalsFollowTheRowThatMovedWithItsFooter)
{
    KeptFooterReport r(false);
    ASSERT_TRUE(r.prepare()) << r.errors().toStdString();
    ASSERT_EQ(r.pageCount(), 2);
    EXPECT_EQ(textOf(r, 0, QStringLiteral("PageFooter1")), QStringLiteral("1225"))
        << "rows 1 to 49 stand on the first page";
    EXPECT_EQ(textOf(r, 1, QStringLiteral("PageFooter1")), QStringLiteral("50"))
        << "row 50 is counted where it now prints";
    EXPECT_EQ(textOf(r, 1, QStringLiteral("Footer1")), QStringLiteral("1275"))
        << "the data footer still totals every row";
}

TEST(EngineKeep, ARecordKeptFromThePageBottomCarriesNoHeader)
{
    // A 30 high header, then blocks of a master row and two detail rows (60
    // each): the seventeenth block starts at 990 and its second detail would
    // end at 1050, below the page, so the block moves from where the page's
    // bands ended and needs no header of its own.
    struct Case {
        bool keepHeader;
        const char* why;
    };
    const Case cases[] = {
        {false, "the record alone is kept with its details"},
        {true, "keeping the header with the first record leaves the later records kept with their details"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        BandedReport r;
        RowData masters(QStringLiteral("Masters"), 20);
        RowData details(QStringLiteral("Details"), 2);
        r.use(masters);
        r.use(details);
        r.band<TfrxHeader>(QStringLiteral("Header1"), 0, 30);
        auto* master = r.data(QStringLiteral("MasterData1"), 50, 20, masters);
        master->KeepTogether = true;
        master->KeepHeader = c.keepHeader;
        r.memo(master, QStringLiteral("M"), QStringLiteral("[Masters.\"n\"]"));
        auto* detail = r.band<TfrxDetailData>(QStringLiteral("DetailData1"), 100, 20);
        detail->DataSetBinding().SetDataSet(&details.set);
        ASSERT_TRUE(r.prepare()) << r.errors().toStdString();

        ASSERT_EQ(r.pageCount(), 2);
        const QStringList second = namesOn(r, 1);
        ASSERT_FALSE(second.isEmpty());
        EXPECT_EQ(second.first(), QStringLiteral("MasterData1"));
        EXPECT_EQ(textOf(r, 1, QStringLiteral("MasterData1")), QStringLiteral("17"));
        EXPECT_FALSE(second.contains(QStringLiteral("Header1")));
        EXPECT_EQ(second.count(QStringLiteral("MasterData1")), 4) << "blocks 17 to 20";
        EXPECT_EQ(second.count(QStringLiteral("DetailData1")), 8);
        EXPECT_NEAR(r.bands(1).front().top, 0, 0.01);
    }
}

} // namespace
