// Drill-down groups: which bands a closed group hides, and how the keys of
// the report's expanded groups open one group among all of a header.
#include "engine_fixture.h"

#include <gtest/gtest.h>

namespace {

// Lists the prepared bands of one page by name, in the order the prepared page holds them; a page
// index past the last page gives an empty list, since bands() returns nothing for a missing page.
QStringList namesOn(BandedReport& r, int page)
{
    QStringList names;
    for (const auto& b : r.bands(page))
        names << b.name;
    return names;
}

// Reads the drill-down key that each prepared group header carries and skips every other band; a
// missing page gives an empty list.
QStringList drillNamesOn(BandedReport& r, int page)
{
    QStringList names;
    if (TfrxReportPage* prepared = r.report.PreviewPages()->Page(page))
        for (TfrxComponent* c : prepared->Objects())
            if (auto* header = dynamic_cast<TfrxGroupHeader*>(c))
                names << header->DrillName;
    return names;
}

// Six rows in three groups of two; the group header has a child band.
struct DrillReport : BandedReport {
    // Field g is the row index divided by 2, so rows 0 to 5 fall in groups 0, 0, 1, 1, 2, 2 and
    // the header opens three groups.
    RowData rows{QStringLiteral("Rows"), 6, 2};
    TfrxGroupHeader* header = nullptr;

    DrillReport()
    {
        use(rows);
        header = band<TfrxGroupHeader>(QStringLiteral("GroupHeader1"), 50, 20);
        header->Condition = QStringLiteral("Rows.\"g\"");
        // With DrillDown a group starts closed unless ExpandDrillDown or a key in ExpandedGroups
        // opens it, as the cases below show.
        header->DrillDown = true;
        // In each printed group the child follows the header, even though its design top of 300
        // lies below the footer's.
        header->SetChild(band<TfrxChild>(QStringLiteral("GroupChild"), 300, 10));
        data(QStringLiteral("MasterData1"), 100, 20, rows);
        band<TfrxGroupFooter>(QStringLiteral("GroupFooter1"), 150, 25);
    }
};

// A closed group prints its header alone by default; an open group prints header, child, its two
// rows and footer.
const QStringList kClosed{"GroupHeader1"};
const QStringList kOpen{"GroupHeader1", "GroupChild", "MasterData1", "MasterData1", "GroupFooter1"};

// Joins the per-group expectations, in group order, into the one list that page 0 should show.
QStringList groups(std::initializer_list<QStringList> parts)
{
    QStringList all;
    for (const QStringList& part : parts)
        all += part;
    return all;
}

TEST(EngineDrillDown, ClosedGroupsHideWhatTheirOptionsSay)
{
    struct Case {
        bool expand, showChild, showFooter;
        QStringList keys;
        QStringList bands;
        const char* why;
    };
    const QStringList headerChildFooter{"GroupHeader1", "GroupChild", "GroupFooter1"};
    // Each case lists the bands of the three groups in turn; a key is the header name, a dot, and
    // the group number counted from 1.
    const Case cases[] = {
        {false, false, false, {}, groups({kClosed, kClosed, kClosed}), "a closed group shows its header only"},
        {false, true, true, {}, groups({headerChildFooter, headerChildFooter, headerChildFooter}),
         "asked to, a closed group keeps the header's child and its footer"},
        {true, false, false, {}, groups({kOpen, kOpen, kOpen}), "ExpandDrillDown opens every group"},
        {false, false, false, {"GroupHeader1.2"}, groups({kClosed, kOpen, kClosed}),
         "a listed key opens that group only"},
        {false, false, false, {"groupheader1.2"}, groups({kClosed, kOpen, kClosed}),
         "keys are compared without letter case"},
        {true, false, false, {"GroupHeader1.3"}, groups({kOpen, kOpen, kClosed}),
         "with ExpandDrillDown a listed key closes its group"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        DrillReport r;
        r.header->ExpandDrillDown = c.expand;
        r.header->ShowChildIfDrillDown = c.showChild;
        r.header->ShowFooterIfDrillDown = c.showFooter;
        // Toggle flips a key's group against the header's default, so in the last case the key
        // closes group 3 while ExpandDrillDown keeps groups 1 and 2 open.
        for (const QString& key : c.keys)
            r.report.ExpandedGroups.Toggle(key);
        ASSERT_TRUE(r.prepare()) << r.errors().toStdString();
        // Three groups of at most five bands fit on one page, so page 0 holds every band the case
        // checks.
        ASSERT_EQ(r.pageCount(), 1);
        EXPECT_EQ(namesOn(r, 0), c.bands);
    }
}

TEST(EngineDrillDown, PreparedHeadersCarryTheirKeysAndTheDesignKeepsItsOwn)
{
    DrillReport r;
    r.header->DrillName = QStringLiteral("design");
    ASSERT_TRUE(r.prepare()) << r.errors().toStdString();
    // Keys number the groups 1 to 3 in print order, while the design header keeps its own
    // DrillName.
    EXPECT_EQ(drillNamesOn(r, 0), (QStringList{"GroupHeader1.1", "GroupHeader1.2", "GroupHeader1.3"}));
    EXPECT_EQ(r.header->DrillName, QStringLiteral("design"));
    // Bands that the closed groups hid during the run are visible again in the design once it
    // ends.
    for (const char* name : {"MasterData1", "GroupFooter1", "GroupChild"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(r.report.FindObject(QString::fromLatin1(name))->Visible()) << "hidden for the run only";
    }
}

TEST(EngineDrillDown, AClosedGroupsFooterStillTotalsItsRows)
{
    struct Case {
        bool dataVisible;
        QStringList totals;
        const char* why;
    };
    // Field n counts rows from 1, so the three pairs sum to 1+2=3, 3+4=7 and 5+6=11; a data band
    // hidden in the design adds nothing to any group.
    const Case cases[] = {
        {true, {"3", "7", "11"}, "rows hidden by the closed group are counted"},
        {false, {"0", "0", "0"}, "rows of a band hidden in the design are not"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        DrillReport r;
        // Without this flag the closed groups would drop their footers, and no totals would be
        // left to read.
        r.header->ShowFooterIfDrillDown = true;
        r.report.FindObject(QStringLiteral("MasterData1"))->SetVisible(c.dataVisible);
        r.memo(r.report.FindObject(QStringLiteral("GroupFooter1")), QStringLiteral("Total"),
               QStringLiteral("[SUM(<Rows.\"n\">)]"));
        ASSERT_TRUE(r.prepare()) << r.errors().toStdString();
        QStringList totals;
        for (const auto& b : r.bands(0, QStringLiteral("GroupFooter1")))
            totals << b.text;
        EXPECT_EQ(totals, c.totals);
        // Preparing leaves the data band's design visibility as the case set it.
        EXPECT_EQ(r.report.FindObject(QStringLiteral("MasterData1"))->Visible(), c.dataVisible);
    }
}

TEST(EngineDrillDown, KeysNameTheMasterRowAGroupStandsUnder)
{
    BandedReport r;
    RowData masters(QStringLiteral("Masters"), 2);
    // Two master rows, and four detail rows in two groups of two; each master record sees both
    // detail groups, as the expected keys show.
    RowData details(QStringLiteral("Details"), 4, 2);
    r.use(masters);
    r.use(details);
    r.data(QStringLiteral("MasterData1"), 0, 20, masters);
    auto* header = r.band<TfrxGroupHeader>(QStringLiteral("GroupHeader1"), 50, 20);
    header->Condition = QStringLiteral("Details.\"g\"");
    header->DrillDown = true;
    auto* detail = r.band<TfrxDetailData>(QStringLiteral("DetailData1"), 100, 20);
    detail->DataSetBinding().SetDataSet(&details.set);
    // Keys of groups under a data band begin with that band's name and record number, so this
    // opens group 1 under master record 2 only.
    r.report.ExpandedGroups.Toggle(QStringLiteral("MasterData1.2.GroupHeader1.1"));
    ASSERT_TRUE(r.prepare()) << r.errors().toStdString();

    EXPECT_EQ(drillNamesOn(r, 0), (QStringList{"MasterData1.1.GroupHeader1.1", "MasterData1.1.GroupHeader1.2",
                                              "MasterData1.2.GroupHeader1.1", "MasterData1.2.GroupHeader1.2"}));
    // Under the first master both groups show their header only; under the second, the first group
    // adds its two detail rows. The design has no footer band.
    EXPECT_EQ(namesOn(r, 0), (QStringList{"MasterData1", "GroupHeader1", "GroupHeader1", "MasterData1",
                                          "GroupHeader1", "DetailData1", "DetailData1", "GroupHeader1"}))
        << "only the first group under the second master opens";
}

TEST(EngineDrillDown, AClosedOuterGroupStaysClosedWhenAnInnerGroupChanges)
{
    BandedReport r;
    RowData rows(QStringLiteral("Rows"), 6, 2);
    r.use(rows);
    auto* outer = r.band<TfrxGroupHeader>(QStringLiteral("GroupHeader1"), 40, 20);
    // A constant condition makes a single outer group, which holds all six rows and stays closed.
    outer->Condition = QStringLiteral("1");
    outer->DrillDown = true;
    auto* inner = r.band<TfrxGroupHeader>(QStringLiteral("GroupHeader2"), 70, 20);
    inner->Condition = QStringLiteral("Rows.\"g\"");
    inner->DrillDown = true;
    // The inner header would open its three groups, yet the closed outer group hides them along
    // with every row.
    inner->ExpandDrillDown = true;
    r.data(QStringLiteral("MasterData1"), 100, 20, rows);
    ASSERT_TRUE(r.prepare()) << r.errors().toStdString();
    EXPECT_EQ(namesOn(r, 0), QStringList{"GroupHeader1"}) << "neither the inner headers nor any row";
}

} // namespace
