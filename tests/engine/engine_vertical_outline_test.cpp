// The outline entries of vertical bands: one for each vertical record, where
// the first row prints it.
#include "engine_vertical_fixture.h"

#include "report/custom_outline.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

using namespace vertical_fixture;

// One outline item as the tests compare it: its text, its page index, its top on that page and the
// items nested under it. The defaulted == compares all four, and compares the children
// recursively.
struct Entry {
    QString text;
    int page, top;
    std::vector<Entry> children;

    bool operator==(const Entry&) const = default;
};

// googletest finds this overload by argument-dependent lookup and uses it in failure messages. It
// prints for example "m1" p0 t0 {"d1" p0 t0 {} }, with each child printed by the same function.
void PrintTo(const Entry& e, std::ostream* os)
{
    *os << '"' << e.text.toStdString() << "\" p" << e.page << " t" << e.top << " {";
    for (const Entry& c : e.children) {
        PrintTo(c, os);
        *os << ' ';
    }
    *os << '}';
}

// The entries under the outline's current item, with theirs.
std::vector<Entry> entries(TfrxCustomOutline& outline)
{
    std::vector<Entry> result;
    // Depth-first walk. Each item is read by index, LevelDown(i) makes it current so the recursive
    // call lists its children, and LevelUp returns to this level before the next index is read. An
    // item with no children gives an empty list because Count() bounds the loop.
    for (int i = 0; i < outline.Count(); ++i) {
        Entry e;
        outline.GetItem(i, e.text, e.page, e.top);
        outline.LevelDown(i);
        e.children = entries(outline);
        outline.LevelUp();
        result.push_back(e);
    }
    return result;
}

std::vector<Entry> outlineOf(BandedReport& r)
{
    TfrxCustomOutline& outline = r.report.PreviewPages()->Outline();
    // LevelRoot comes first, so the walk starts at the top level whatever item was current before.
    outline.LevelRoot();
    return entries(outline);
}

TEST(EngineVerticalOutline, EachVerticalRecordHasOneEntryWhereItFirstPrints)
{
    RowData wide(QStringLiteral("Wide"), 14), masters(QStringLiteral("Masters"), 2),
        details(QStringLiteral("Details"), 2), grouped(QStringLiteral("Grouped"), 4, 2),
        kept(QStringLiteral("Kept"), 3), keptDetails(QStringLiteral("KeptDetails"), 3);
    // The ending shared by the outline expressions below: the field n of a data set, closing the
    // <…> reference.
    const QString n = QStringLiteral("\"n\">");
    struct Case {
        const char* why;
        std::function<void(VerticalRow&)> build;
        std::vector<Entry> outline;
    };
    const Case cases[] = {
        // Columns of 50 from 100: the twelfth ends at 700, the thirteenth would end at 750.
        {"every column once, on the page of the row it prints on",
         [&](VerticalRow& t) {
             t.add<TfrxMasterData>(QStringLiteral("Master"), 50, QStringLiteral("c"), &wide)->OutlineText =
                 QStringLiteral("<Wide.") + n;
         },
         [] {
             std::vector<Entry> columns;
             for (int c = 1; c <= 14; ++c)
                 columns.push_back({QString::number(c), c <= 12 ? 0 : 1, 0, {}});
             return columns;
         }()},
        {"details under their master",
         [&](VerticalRow& t) {
             t.add<TfrxMasterData>(QStringLiteral("Master"), 50, QStringLiteral("m"), &masters)->OutlineText =
                 QStringLiteral("'m' + IntToStr(<Masters.") + n + ")";
             t.add<TfrxDetailData>(QStringLiteral("Detail"), 40, QStringLiteral("d"), &details)->OutlineText =
                 QStringLiteral("'d' + IntToStr(<Details.") + n + ")";
         },
         {{"m1", 0, 0, {{"d1", 0, 0, {}}, {"d2", 0, 0, {}}}}, {"m2", 0, 0, {{"d1", 0, 0, {}}, {"d2", 0, 0, {}}}}}},
        {"records under their group, and its footer as the group closes",
         [&](VerticalRow& t) {
             auto* header = t.add<TfrxGroupHeader>(QStringLiteral("Group"), 30, QStringLiteral("g"));
             header->Condition = QStringLiteral("<Grouped.\"g\">");
             header->OutlineText = QStringLiteral("'g' + IntToStr(<Grouped.\"g\">)");
             t.add<TfrxMasterData>(QStringLiteral("Master"), 50, QStringLiteral("c"), &grouped)->OutlineText =
                 QStringLiteral("'c' + IntToStr(<Grouped.") + n + ")";
             t.add<TfrxGroupFooter>(QStringLiteral("GroupFooter"), 30, QStringLiteral("f"))->OutlineText =
                 QStringLiteral("'f'");
         },
         {{"g0", 0, 0, {{"c1", 0, 0, {}}, {"c2", 0, 0, {}}, {"f", 0, 0, {}}}},
          {"g1", 0, 0, {{"c3", 0, 0, {}}, {"c4", 0, 0, {}}, {"f", 0, 0, {}}}}}},
        // Blocks of 80 + 3 * 60: the third begins at 620 and moves to the next page.
        {"a kept block takes its entries to the page it moves to",
         [&](VerticalRow& t) {
             auto* master = t.add<TfrxMasterData>(QStringLiteral("Master"), 80, QStringLiteral("m"), &kept);
             master->KeepTogether = true;
             master->OutlineText = QStringLiteral("'m' + IntToStr(<Kept.") + n + ")";
             t.add<TfrxDetailData>(QStringLiteral("Detail"), 60, QStringLiteral("d"), &keptDetails);
         },
         {{"m1", 0, 0, {}}, {"m2", 0, 0, {}}, {"m3", 1, 0, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case runs with three rows, yet the expected lists hold one entry per vertical
        // record, so rows 2 and 3 must add none.
        VerticalRow t(3);
        for (RowData* d : {&wide, &masters, &details, &grouped, &kept, &keptDetails})
            t.r.use(*d);
        c.build(t);
        ASSERT_TRUE(t.r.prepare()) << t.r.errors().toStdString();
        EXPECT_EQ(outlineOf(t.r), c.outline);
    }
}

TEST(EngineVerticalOutline, RowsKeepTheirOwnEntriesAfterTheColumns)
{
    // Three rows of 400: the third starts the second page of rows, after the
    // page its row spills onto. The columns are outlined where the first row
    // prints them; the rows nest nothing of theirs.
    VerticalRow t(3);
    t.row->SetHeight(400);
    t.row->OutlineText = QStringLiteral("'r' + IntToStr(<Rows.\"n\">)");
    RowData wide(QStringLiteral("Wide"), 13);
    t.r.use(wide);
    t.add<TfrxMasterData>(QStringLiteral("Master"), 50, QStringLiteral("c"), &wide)->OutlineText =
        QStringLiteral("<Wide.\"n\">");
    ASSERT_TRUE(t.r.prepare()) << t.r.errors().toStdString();
    // Rows 1 and 2 share page 0, and their spilled thirteenth column goes to page 1. Row 3 starts
    // page 2, and its spill goes to page 3.
    ASSERT_EQ(t.r.pageCount(), 4);
    std::vector<Entry> expected;
    for (int c = 1; c <= 13; ++c)
        expected.push_back({QString::number(c), c <= 12 ? 0 : 1, 0, {}});
    // The row entries follow all thirteen column entries at the same level: r1 at top 0 and r2 at
    // top 400 on page 0, and r3 at top 0 on page 2.
    expected.push_back({"r1", 0, 0, {}});
    expected.push_back({"r2", 0, 400, {}});
    expected.push_back({"r3", 2, 0, {}});
    EXPECT_EQ(outlineOf(t.r), expected);
}

} // namespace
