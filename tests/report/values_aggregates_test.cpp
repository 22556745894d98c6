/*
 * Tests the aggregate list of a report: calls such as SUM or COUNT are registered against a data
 * band and the footer that shows them, each row is fed in with AddRowValues, and values are read
 * back by band, function and expression. AggregateReport wires a user data set to a fixed table of
 * rows, so the expected totals can be computed directly beside it. ResetBand clears one footer's
 * totals between groups, while a running total and ResetAll behave differently. Further tests
 * cover keeping and undo, the comparison of texts and the scanning of expressions and variables
 * for calls.
 */
#include "report/aggregate_list.h"
#include "report/bands.h"
#include "report/data_band.h"
#include "report/data_set.h"
#include "report/memo_view.h"
#include "report/report.h"
#include "report/report_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

// Rows of a user data set, two groups; the third amount is Null.
struct Row {
    // The group is used only by the test loop to split the rows; the data set itself sees only
    // amount.
    int group;
    std::optional<double> amount;
};
// Indexed by the data set's RecNo in the callback, so the order of this table is the record order.
const Row kRows[] = {{1, 1}, {1, 2}, {1, std::nullopt}, {1, 4}, {2, 10}, {2, -3}};

// Member order matters: the report is built before the page, bands, data set and list that are
// given its address.
struct AggregateReport {
    TfrxReport report;
    TfrxReportPage* page = new TfrxReportPage(&report);
    TfrxMasterData* master = new TfrxMasterData(page);
    TfrxGroupFooter* groupFooter = new TfrxGroupFooter(page);
    TfrxPageFooter* pageFooter = new TfrxPageFooter(page);
    TfrxUserDataSet* meters = new TfrxUserDataSet(&report);
    TfrxAggregateList list{&report};

    AggregateReport()
    {
        master->SetName(QStringLiteral("MasterData1"));
        meters->SetUserName(QStringLiteral("Meters"));
        meters->Fields = {QStringLiteral("Amount")};
        // Only one field exists, so the field name is ignored; a missing amount becomes a Null
        // variant.
        meters->OnNewGetValue = [](TfrxDataSet* sender, const QString&, Variant& value) {
            const auto& amount = kRows[sender->RecNo()].amount;
            value = amount ? Variant(*amount) : Variant::null();
        };
        report.DataSets().Add()->DataSetBinding().SetDataSet(meters);
    }
    // Position and object arguments are passed as 0 and null; flags 2 selects the running total in
    // the tests below.
    Variant value(TfrxBand* parent, const char* function, const char* expression, int flags = 0)
    {
        return list.FindAggregateValue(parent, 0, flags, nullptr, QString::fromLatin1(expression),
                                       QString::fromLatin1(function));
    }
};

TEST(Aggregates, GroupsAndRunningTotalsMatchADirectComputation)
{
    AggregateReport r;
    for (const char* call : {"SUM(Meters.\"Amount\")", "AVG(Meters.\"Amount\")", "MIN(Meters.\"Amount\")",
                             "MAX(Meters.\"Amount\")", "COUNT(MasterData1)", "SUM(Meters.\"Amount\", MasterData1, 2)"})
        r.list.AddAggregate(QString::fromLatin1(call), r.master, r.groupFooter, QStringLiteral("Memo1"), false);
    r.report.EngineOptions().ConvertNulls = false;

    double running = 0;
    for (int group : {1, 2}) {
        // The 1e300 limits make the first real amount replace both of them.
        double sum = 0, minimum = 1e300, maximum = -1e300;
        int rows = 0, valued = 0;
        for (const Row& row : kRows) {
            if (row.group != group)
                continue;
            // Only the first row of the whole table calls First; the cursor then moves on with
            // Next across both groups, since kRows lists them in record order.
            if (&row == kRows)
                r.meters->First();
            else
                r.meters->Next();
            // Group 1 gives sum 1+2+4=7, 3 valued rows (AVG 7/3), 4 rows, MIN 1, MAX 4 and running
            // 7; group 2 gives sum 7, AVG 3.5, MIN -3, MAX 10, 2 rows and running 14.
            r.list.AddRowValues(r.master);
            ++rows;
            if (row.amount) {
                sum += *row.amount;
                running += *row.amount;
                ++valued;
                minimum = std::min(minimum, *row.amount);
                maximum = std::max(maximum, *row.amount);
            }
        }
        SCOPED_TRACE(group);
        EXPECT_DOUBLE_EQ(r.value(r.groupFooter, "SUM", "Meters.\"Amount\"").toDouble(), sum);
        EXPECT_DOUBLE_EQ(r.value(r.groupFooter, "avg", "Meters.\"Amount\"").toDouble(), sum / valued)
            << "Null rows do not count for AVG";
        EXPECT_DOUBLE_EQ(r.value(r.groupFooter, "MIN", "Meters.\"Amount\"").toDouble(), minimum);
        EXPECT_DOUBLE_EQ(r.value(r.groupFooter, "MAX", "Meters.\"Amount\"").toDouble(), maximum);
        EXPECT_EQ(r.value(r.groupFooter, "COUNT", "").toInt(), rows) << "COUNT counts every row";
        EXPECT_DOUBLE_EQ(r.value(r.groupFooter, "SUM", "Meters.\"Amount\"", 2).toDouble(), running)
            << "the running total goes on across footers";
        // Clearing the footer's group totals before the next group; the running total is expected
        // to keep its sum across this call.
        r.list.ResetBand(r.groupFooter);
    }
    r.list.ResetAll();
    // After ResetAll the running total is the number 0, checked with identical so a Null would
    // fail.
    EXPECT_TRUE(r.value(r.groupFooter, "SUM", "Meters.\"Amount\"", 2).identical(Variant(0)))
        << "a total without rows is 0, not Null";
    EXPECT_TRUE(r.value(r.pageFooter, "SUM", "Meters.\"Amount\"").isNull()) << "no item of that band";
}

// Values added while keeping is on wait until EndKeeping adds them: 5 stays 5 until the 2 arrives
// at the end, True then adds 1 (7 to 8), and Undo takes that last value back to 7.
TEST(Aggregates, KeepingUndoAndStrings)
{
    AggregateReport r;
    TfrxAggregateItem& kept = r.list.AddAggregate(QStringLiteral("SUM(x)"), r.master, r.pageFooter, {}, true);
    kept.AddValue(Variant(5));
    r.list.StartKeeping();
    r.list.EndKeeping();
    EXPECT_TRUE(kept.GetValue().identical(Variant(5))) << "keeping nothing leaves the total alone";
    r.list.StartKeeping();
    kept.AddValue(Variant(2));
    EXPECT_TRUE(kept.GetValue().identical(Variant(5))) << "kept rows wait";
    r.list.EndKeeping();
    EXPECT_TRUE(kept.GetValue().identical(Variant(7)));
    kept.AddValue(Variant(true));
    EXPECT_TRUE(kept.GetValue().identical(Variant(8))) << "True adds 1";
    kept.Undo();
    EXPECT_TRUE(kept.GetValue().identical(Variant(7))) << "undo takes the last row back";

    TfrxAggregateItem& smallest = r.list.AddAggregate(QStringLiteral("MIN(s)"), r.master, r.groupFooter, {}, false);
    for (const char* s : {"b", "a", "c"})
        smallest.AddValue(Variant(QString::fromLatin1(s)));
    EXPECT_EQ(smallest.GetValue().toString(), QStringLiteral("a")) << "texts compare as texts";

    // The band is passed as null here; the call's first argument is expected to supply the data
    // band, and its second argument 1 turns CountInvisible on.
    TfrxAggregateItem& columns = r.list.AddAggregate(QStringLiteral("COUNT(MasterData1, 1)"), nullptr, r.groupFooter, {}, false);
    EXPECT_EQ(columns.DataBand, r.master) << "the band argument names the data band";
    EXPECT_TRUE(columns.CountInvisible);
    // A column index of 5000 still counts, and a Null value still counts for COUNT, so the total
    // is 1.
    columns.ColumnIndex = 5000;
    columns.AddValue(Variant::null());
    EXPECT_EQ(columns.GetValue().toInt(), 1) << "columns are not limited to a fixed number";
}

} // namespace

namespace {

// FindAggregateCalls returns each call's text as written, following variables into their values,
// visiting each variable at most once when they refer to each other, and treating a Null variable
// as empty.
TEST(Aggregates, CallsFoundInTextsAndVariables)
{
    TfrxReport report;
    report.Variables().Set(QStringLiteral("Total"), Variant(QStringLiteral("SUM(<x>, MasterData1)")));
    report.Variables().Set(QStringLiteral("A"), Variant(QStringLiteral("B + MAX(y)")));
    report.Variables().Set(QStringLiteral("B"), Variant(QStringLiteral("A")));
    report.Variables().Set(QStringLiteral("Empty"), Variant::null());
    struct Case {
        QString expression;
        QStringList calls;
        const char* why;
    };
    const Case cases[] = {
        {"SUM(<x>) / count (MasterData1)", {"SUM(<x>)", "count (MasterData1)"}, "calls in any case, blank before ("},
        {"'SUM(x)' + sum", {}, "quoted text and a name without ( are not calls"},
        {"IIF(AVG(f(a, b)) > 0, 1, 2)", {"AVG(f(a, b))"}, "nested parentheses stay in the call"},
        {"Total * 2", {"SUM(<x>, MasterData1)"}, "a variable's value is scanned"},
        {"A", {"MAX(y)"}, "variables naming each other are scanned once each"},
        {"Empty + 1", {}, "a Null variable scans as empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(FindAggregateCalls(c.expression, &report), c.calls);
    }

    auto* page = new TfrxReportPage(&report);
    auto* master = new TfrxMasterData(page);
    master->SetName(QStringLiteral("MasterData1"));
    auto* footer = new TfrxFooter(page);
    auto* memo = new TfrxMemoView(footer);
    memo->SetName(QStringLiteral("Memo7"));
    // The format suffix after "#" is not part of the call text.
    memo->SetText(QStringLiteral("Итого: [SUM(<x>) #n%2,2f], строк [COUNT(MasterData1, 1)]"));
    TfrxAggregateList list(&report);
    // AddAggregatesOf finds both bracketed calls in the text and records the object's name with
    // each.
    list.AddAggregatesOf(*memo, master, footer, false);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(0).CallText, QStringLiteral("SUM(<x>)"));
    EXPECT_EQ(list.Items(0).ObjectName, QStringLiteral("Memo7"));
    EXPECT_EQ(list.Items(1).Function, agCount);
    EXPECT_EQ(list.Items(1).DataBand, master);
    EXPECT_TRUE(list.Items(1).CountInvisible);
}

} // namespace
