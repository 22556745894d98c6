// Page-footer totals around a block kept with its footer: the rows since a
// data band's mark leave the page they no longer print on and come back on
// the next one, for every kind of total.
#include "report/aggregate_list.h"
#include "report/bands.h"
#include "report/data_band.h"
#include "report/report.h"
#include "report/report_page.h"

#include <gtest/gtest.h>

namespace {

// Each case builds a fresh KeepList: one page holding a master, a detail and a page footer, plus
// an aggregate list. This keeps marks and dropped values from carrying over between cases.
struct KeepList {
    TfrxReport report;
    TfrxReportPage* page = new TfrxReportPage(&report);
    TfrxMasterData* master = new TfrxMasterData(page);
    TfrxDetailData* detail = new TfrxDetailData(page);
    TfrxPageFooter* pageFooter = new TfrxPageFooter(page);
    TfrxAggregateList list{&report};

    // The aggregate collects from the master band and prints in the page footer. The group-footer
    // test below passes false in the last place instead.
    TfrxAggregateItem& item(const char* call)
    {
        return list.AddAggregate(QString::fromLatin1(call), master, pageFooter, {}, true);
    }
};

TEST(AggregateKeep, RowsSinceTheMarkMoveToTheNextPage)
{
    struct Case {
        const char* call;
        Variant firstPage, nextPage, together;
        const char* why;
    };
    // Rows 4 and 9 before the mark, 1 and 6 after it.
    const Case cases[] = {
        {"SUM(x)", Variant(13), Variant(7), Variant(20), "sums split where the block was cut"},
        {"MIN(x)", Variant(4), Variant(1), Variant(1), "a minimum cannot be subtracted, it is taken from the mark"},
        {"MAX(x)", Variant(9), Variant(6), Variant(9), "so is a maximum"},
        {"COUNT(MasterData1)", Variant(2), Variant(2), Variant(4), "counts move with their rows"},
    };
    // Each call runs twice. The first run has a page break: ResetBand on the footer falls between
    // DropKeptValues and EndKeeping. Here the first page must show only rows 4 and 9 (SUM 13) and
    // the next page only the moved rows 1 and 6 (SUM 7). The second run has no break, so
    // EndKeeping puts the moved rows back and SUM gives the full 20.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        {
            KeepList k;
            TfrxAggregateItem& total = k.item(c.call);
            total.AddValue(Variant(4));
            total.AddValue(Variant(9));
            // The mark records each total's state where the kept block begins, and DropKeptValues
            // later rolls back to it.
            k.list.MarkKeepStart(k.master);
            total.AddValue(Variant(1));
            total.AddValue(Variant(6));
            // The order matters: StartKeeping, then DropKeptValues, then ResetBand only for a page
            // break, then EndKeeping, which brings the dropped rows back.
            k.list.StartKeeping();
            k.list.DropKeptValues(k.master);
            EXPECT_TRUE(total.GetValue().identical(c.firstPage)) << total.GetValue().toString().toStdString();
            k.list.ResetBand(k.pageFooter);
            k.list.EndKeeping();
            EXPECT_TRUE(total.GetValue().identical(c.nextPage)) << total.GetValue().toString().toStdString();
        }
        {
            KeepList k;
            TfrxAggregateItem& total = k.item(c.call);
            total.AddValue(Variant(4));
            total.AddValue(Variant(9));
            k.list.MarkKeepStart(k.master);
            total.AddValue(Variant(1));
            total.AddValue(Variant(6));
            k.list.StartKeeping();
            k.list.DropKeptValues(k.master);
            k.list.EndKeeping();
            EXPECT_TRUE(total.GetValue().identical(c.together))
                << "moved to the next column of the same page: nothing lost, nothing twice";
        }
    }
}

TEST(AggregateKeep, AnOuterMarkCountsRowsAnInnerBlockTookAlong)
{
    struct Case {
        bool pageBetween;
        Variant outerBlock;
        const char* why;
    };
    const Case cases[] = {
        {false, Variant(7), "the inner block moved within the page: the outer block holds it once"},
        {true, Variant(5), "the inner block moved to a new page: the outer block holds what came since"},
    };
    // The outer mark is set before 2 and the inner one before 3. Without a break, the outer block
    // holds 2+3+2 = 7. With a break after the inner drop, only what came on the new page counts:
    // 3+2 = 5. ForgetKeepStart removes the inner mark once its block is placed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        KeepList k;
        TfrxAggregateItem& total = k.item("SUM(x)");
        total.AddValue(Variant(100));
        k.list.MarkKeepStart(k.master);
        total.AddValue(Variant(2));
        k.list.MarkKeepStart(k.detail);
        total.AddValue(Variant(3));
        k.list.StartKeeping();
        k.list.DropKeptValues(k.detail);
        if (c.pageBetween)
            k.list.ResetBand(k.pageFooter);
        k.list.EndKeeping();
        k.list.ForgetKeepStart(k.detail);
        total.AddValue(Variant(2));

        k.list.StartKeeping();
        k.list.DropKeptValues(k.master);
        k.list.ResetBand(k.pageFooter);
        k.list.EndKeeping();
        EXPECT_TRUE(total.GetValue().identical(c.outerBlock)) << total.GetValue().toString().toStdString();
    }
}

TEST(AggregateKeep, OnlyPageFooterTotalsAreTouched)
{
    // A group-footer total is left alone by the drop and by EndKeeping, so 4+1 stays 5 both times.
    KeepList k;
    auto* groupFooter = new TfrxGroupFooter(k.page);
    TfrxAggregateItem& group = k.list.AddAggregate(QStringLiteral("SUM(x)"), k.master, groupFooter, {}, false);
    group.AddValue(Variant(4));
    k.list.MarkKeepStart(k.master);
    group.AddValue(Variant(1));
    k.list.StartKeeping();
    k.list.DropKeptValues(k.master);
    EXPECT_TRUE(group.GetValue().identical(Variant(5))) << "a group total prints with its block, wherever it goes";
    k.list.EndKeeping();
    EXPECT_TRUE(group.GetValue().identical(Variant(5)));
}

} // namespace
