// What a row's vertical cells number: the line numbers of their vertical
// bands, counted as the horizontal ones are.
#include "engine_vertical_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace vertical_fixture;

// Every cell text below ends in this pair, so a printed cell such as "c1/3" shows two counts at
// once: the first from [Line], the second from [Line#]. In the group case the second group's first
// record reads c1/3, so Line starts again while Line# runs on.
const QString kLines = QStringLiteral("[Line]/[Line#]");

TEST(EngineVerticalNumbering, CellsNumberTheRecordsOfTheirVerticalBand)
{
    RowData cols(QStringLiteral("Cols"), 3), grouped(QStringLiteral("Grouped"), 4, 2),
        masters(QStringLiteral("Masters"), 2), details(QStringLiteral("Details"), 2),
        wide(QStringLiteral("Wide"), 14);
    // One scenario: build adds the row's vertical bands to a fresh VerticalRow, and steps lists
    // each expected band as its printed text and width, in printing order. A third field set to
    // true marks a step that opens the next page of the row.
    struct Case {
        const char* why;
        std::function<void(VerticalRow&)> build;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"a data band counts its records anew in every row",
         [&](VerticalRow& t) { t.add<TfrxMasterData>(QStringLiteral("Master"), 50, "c" + kLines, &cols); },
         {{"c1/1", 50}, {"c2/2", 50}, {"c3/3", 50}}},
        {"a group starts Line again and Line# runs on; its header and footer number the groups",
         [&](VerticalRow& t) {
             // The group breaks when Grouped's g field changes. With Grouped built as (4, 2), the
             // expected steps show two groups of two records, so the header and footer read 1/1
             // for the first group and 2/2 for the second.
             t.add<TfrxGroupHeader>(QStringLiteral("Group"), 30, "g" + kLines)->Condition =
                 QStringLiteral("<Grouped.\"g\">");
             t.add<TfrxMasterData>(QStringLiteral("Master"), 50, "c" + kLines, &grouped);
             t.add<TfrxGroupFooter>(QStringLiteral("GroupFooter"), 30, "f" + kLines);
         },
         {{"g1/1", 30}, {"c1/1", 50}, {"c2/2", 50}, {"f1/1", 30},
          {"g2/2", 30}, {"c1/3", 50}, {"c2/4", 50}, {"f2/2", 30}}},
        {"a detail counts anew for every record of its master",
         [&](VerticalRow& t) {
             t.add<TfrxMasterData>(QStringLiteral("Master"), 50, "m" + kLines, &masters);
             t.add<TfrxDetailData>(QStringLiteral("Detail"), 40, "d" + kLines, &details);
         },
         {{"m1/1", 50}, {"d1/1", 40}, {"d2/2", 40}, {"m2/2", 50}, {"d1/1", 40}, {"d2/2", 40}}},
        // The header ends at 140; columns from there end at 690 after the eleventh.
        {"a header before the records prints the row's numbers, on every page of the row",
         [&](VerticalRow& t) {
             t.add<TfrxHeader>(QStringLiteral("Header"), 40, "h" + kLines);
             t.add<TfrxMasterData>(QStringLiteral("Master"), 50, QStringLiteral("c[Line]"), &wide);
         },
         [] {
             // Before c12 a second header step is inserted, marked as opening the next page of the
             // row. The twelfth column would end at 740, past the right edge, so the header comes
             // first again on that page and c12 to c14 follow it.
             std::vector<Step> steps{{"h{row}/{row}", 40}};
             for (int c = 1; c <= 14; ++c) {
                 if (c == 12)
                     steps.push_back({"h{row}/{row}", 40, true});
                 steps.push_back({QStringLiteral("c%1").arg(c), 50});
             }
             return steps;
         }()},
    };
    // Each case gets a new VerticalRow with all five data sets passed to use, whichever one its
    // build binds. The sets are locals of the test captured by reference in the lambdas, so they
    // outlive every case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        VerticalRow t;
        for (RowData* d : {&cols, &grouped, &masters, &details, &wide})
            t.r.use(*d);
        c.build(t);
        ASSERT_TRUE(t.r.prepare()) << t.r.errors().toStdString();
        // The expected page count and the expected cells both come from the same steps.
        EXPECT_EQ(t.r.pageCount(), pagesOf(c.steps));
        expectCells(t.cells(), laidOut(2, c.steps));
    }
}

TEST(EngineVerticalNumbering, RowKeepsItsOwnNumbersAroundItsCells)
{
    // The row's own object prints before its cells, its child band after them.
    VerticalRow t(3);
    RowData cols(QStringLiteral("Cols"), 5);
    t.r.use(cols);
    t.add<TfrxMasterData>(QStringLiteral("Master"), 50, "c" + kLines, &cols);
    // The title lies from 0 to 90, left of the vertical bands, so it belongs to the row itself and
    // prints once per row, before that row's cells.
    t.r.memo(t.row, QStringLiteral("Title"), "r" + kLines)->SetBounds(0, 2, 90, 16);
    auto* child = t.r.band<TfrxChild>(QStringLiteral("RowChild"), 200, 10);
    t.row->SetChild(child);
    t.r.memo(child, QStringLiteral("ChildText"), "k" + kLines);
    ASSERT_TRUE(t.r.prepare()) << t.r.errors().toStdString();
    ASSERT_EQ(t.r.pageCount(), 1);
    std::vector<QString> printed;
    // Bands without text are dropped, and the rest are compared in the order bands(0) lists them.
    // For each of the three rows that order is r, then c1/1 to c5/5 counted anew in every row,
    // then k.
    for (const auto& b : t.r.bands(0))
        if (!b.text.isEmpty())
            printed.push_back(b.text);
    std::vector<QString> expected;
    for (int row = 1; row <= 3; ++row) {
        expected.push_back(QStringLiteral("r%1/%1").arg(row));
        for (int c = 1; c <= 5; ++c)
            expected.push_back(QStringLiteral("c%1/%1").arg(c));
        expected.push_back(QStringLiteral("k%1/%1").arg(row));
    }
    EXPECT_EQ(printed, expected);
}

} // namespace
