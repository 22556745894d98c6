/*
 * The tests check band class metadata and link rules. They cover each kind's BandNumber, the order
 * of the settings each class publishes, the refusal of cyclic Child chains, clearing links on
 * delete, setting Child through its property record, column placement of data bands, and RowCount
 * with its virtual data set. Bands are built from class record factories or constructors, and
 * those that need a parent get a page on the stack.
 */
#include "report/bands.h"
#include "report/data_band.h"
#include "report/data_set.h"
#include "report/report.h"
#include "report/report_page.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The walk goes from info up the parent chain and stops before above, or at the root if above is
// not an ancestor. Each class's own list is read back to front and prepended, starting from the
// most derived class. So the result lists base-class properties first, each class in its declared
// order.
QStringList ownPropertyNames(const ClassInfo& info, const ClassInfo& above)
{
    QStringList names;
    for (const ClassInfo* c = &info; c && c != &above; c = c->parent())
        for (auto it = c->ownProperties().rbegin(); it != c->ownProperties().rend(); ++it)
            names.prepend(it->name);
    return names;
}

TEST(Band, NumbersFollowTheBandKindTable)
{
    struct Case {
        const ClassInfo& info;
        int number;
    };
    const Case cases[] = {
        {TfrxBand::staticClassInfo(), 0},          {TfrxReportTitle::staticClassInfo(), 0},
        {TfrxReportSummary::staticClassInfo(), 1}, {TfrxPageHeader::staticClassInfo(), 2},
        {TfrxPageFooter::staticClassInfo(), 3},    {TfrxHeader::staticClassInfo(), 4},
        {TfrxFooter::staticClassInfo(), 5},        {TfrxDataBand::staticClassInfo(), 0},
        {TfrxMasterData::staticClassInfo(), 6},    {TfrxDetailData::staticClassInfo(), 7},
        {TfrxSubdetailData::staticClassInfo(), 8}, {TfrxDataBand4::staticClassInfo(), 9},
        {TfrxDataBand5::staticClassInfo(), 10},    {TfrxDataBand6::staticClassInfo(), 11},
        {TfrxGroupHeader::staticClassInfo(), 12},  {TfrxGroupFooter::staticClassInfo(), 13},
        {TfrxChild::staticClassInfo(), 14},        {TfrxColumnHeader::staticClassInfo(), 15},
        {TfrxColumnFooter::staticClassInfo(), 16}, {TfrxOverlay::staticClassInfo(), 17},
        {TfrxNullBand::staticClassInfo(), 0},
    };
    // A record with no factory is checked through a plain TfrxBand, so only kinds expected at 0
    // can take that path. Factory results are cast to TfrxBand without a check, so each listed
    // record must be a band class.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.info.name().toStdString());
        std::unique_ptr<TfrxBand> band(c.info.factory() ? static_cast<TfrxBand*>(c.info.factory()(nullptr))
                                                        : new TfrxBand);
        EXPECT_EQ(band->BandNumber(), c.number);
    }
}

TEST(Band, KindsPublishTheirOwnSettingsAfterTheCommonOnes)
{
    // This is the common list TfrxBand and the classes up to TfrxReportComponent add. The three
    // events close it.
    EXPECT_EQ(ownPropertyNames(TfrxBand::staticClassInfo(), TfrxReportComponent::staticClassInfo()),
              QStringList({"Font", "Height", "Left", "ParentFont", "Restrictions", "Top", "Vertical", "Visible",
                           "Width", "OnAfterCalcHeight", "OnAfterPrint", "OnBeforePrint"}));
    struct Case {
        const ClassInfo& info;
        QStringList names;
    };
    const Case cases[] = {
        {TfrxReportTitle::staticClassInfo(),
         {"AllowSplit", "Child", "KeepChild", "PrintChildIfInvisible", "StartNewPage", "Stretched"}},
        {TfrxPageHeader::staticClassInfo(), {"Child", "PrintChildIfInvisible", "PrintOnFirstPage", "Stretched"}},
        {TfrxPageFooter::staticClassInfo(), {"PrintOnFirstPage", "PrintOnLastPage"}},
        {TfrxHeader::staticClassInfo(),
         {"AllowSplit", "Child", "KeepChild", "PrintChildIfInvisible", "ReprintOnNewPage", "StartNewPage",
          "Stretched"}},
        {TfrxFooter::staticClassInfo(), {"AllowSplit", "Child", "KeepChild", "PrintChildIfInvisible", "Stretched"}},
        {TfrxMasterData::staticClassInfo(),
         {"AllowSplit", "Child", "Columns", "ColumnWidth", "ColumnGap", "DataSet", "DataSetName", "FooterAfterEach",
          "KeepChild", "KeepFooter", "KeepHeader", "KeepTogether", "OutlineText", "PrintChildIfInvisible",
          "PrintIfDetailEmpty", "RowCount", "StartNewPage", "Stretched", "OnMasterDetail"}},
        {TfrxGroupHeader::staticClassInfo(),
         {"AllowSplit", "Child", "Condition", "DrillDown", "ExpandDrillDown", "KeepChild", "KeepTogether",
          "ReprintOnNewPage", "OutlineText", "PrintChildIfInvisible", "ResetPageNumbers", "ShowFooterIfDrillDown",
          "ShowChildIfDrillDown", "StartNewPage", "Stretched", "DrillName"}},
        {TfrxGroupFooter::staticClassInfo(),
         {"AllowSplit", "Child", "HideIfSingleDataRecord", "KeepChild", "PrintChildIfInvisible", "Stretched"}},
        {TfrxColumnHeader::staticClassInfo(), {"Child", "Stretched"}},
        {TfrxColumnFooter::staticClassInfo(), {}},
        {TfrxOverlay::staticClassInfo(), {"PrintOnTop"}},
        {TfrxNullBand::staticClassInfo(), {}},
    };
    // Stopping at TfrxBand leaves out the common list, so each case holds only what its kind adds.
    // The comparison is by position: OnMasterDetail must stay last for master data, and DrillName
    // last for group headers.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.info.name().toStdString());
        EXPECT_EQ(ownPropertyNames(c.info, TfrxBand::staticClassInfo()), c.names);
    }
}

TEST(Band, CircularChildChainsAreRefused)
{
    TfrxReportPage page;
    auto* title = new TfrxReportTitle(&page);
    auto* a = new TfrxChild(&page);
    auto* b = new TfrxChild(&page);
    auto* c = new TfrxChild(&page);
    title->SetChild(a);
    a->SetChild(b);
    b->SetChild(c);
    struct Case {
        TfrxBand* band;
        TfrxChild* child;
        const char* why;
    };
    // The chain is title → a → b → c. Each case would close a loop: a to itself, b back to a, and
    // c back to a through b.
    const Case cases[] = {
        {a, a, "a band cannot be its own child"},
        {b, a, "a band's child cannot lead back to it directly"},
        {c, a, "nor through further children"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.why);
        try {
            k.band->SetChild(k.child);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Circular child reference is not allowed"));
        }
    }
    EXPECT_EQ(c->Child(), nullptr) << "a refused link leaves the old one";
    EXPECT_EQ(title->Child(), a);
}

TEST(Band, DestroyingAChildBandClearsTheLink)
{
    TfrxReportPage page;
    auto* title = new TfrxReportTitle(&page);
    auto* summary = new TfrxReportSummary(&page);
    auto* child = new TfrxChild(&page);
    // Two bands point at one child. Deleting the child must clear both links, not only one.
    title->SetChild(child);
    summary->SetChild(child);
    delete child;
    EXPECT_EQ(title->Child(), nullptr);
    EXPECT_EQ(summary->Child(), nullptr);
    delete title; // a band that had a child leaves no trace in it
}

TEST(Band, ChildIsSetThroughItsPublishedReference)
{
    TfrxReportPage page;
    auto* title = new TfrxReportTitle(&page);
    auto* child = new TfrxChild(&page);
    auto* other = new TfrxPageHeader(&page);
    const PropertyInfo* p = title->classInfo().findProperty(QStringLiteral("Child"));
    ASSERT_NE(p, nullptr);
    // The Child property goes through the same rule as SetChild. A TfrxChild is taken. A page
    // header is not a child band, so setting it leaves the title with no child instead of
    // throwing.
    p->setObject(*title, child);
    EXPECT_EQ(p->getObject(*title), child);
    p->setObject(*title, other);
    EXPECT_EQ(title->Child(), nullptr) << "only child bands can be children";
}

TEST(DataBand, CurrentColumnPlacesTheBand)
{
    struct Case {
        int column;
        int expected;
        double left;
        const char* why;
    };
    // With 3 columns of width 100 and gap 10, column n starts at (n-1)*110, so column 3 is at 220.
    // Both 4 and 0 fall back to column 1 at left 0.
    const Case cases[] = {
        {1, 1, 0, "the first column is at the left"},
        {3, 3, 220, "each column is a width and a gap further right"},
        {4, 1, 0, "past the last column it starts over"},
        {0, 1, 0, "there is no column before the first"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TfrxMasterData band;
        band.Columns = 3;
        band.ColumnWidth = 100;
        band.ColumnGap = 10;
        band.SetCurColumn(c.column);
        EXPECT_EQ(band.CurColumn(), c.expected);
        EXPECT_DOUBLE_EQ(band.Left(), c.left);
    }
}

// RowCount is also the record count of the band's own data set, set before
// or after that data set is first asked for.
TEST(DataBand, RowCountIsNeverNegativeAndCountsTheVirtualDataSet)
{
    TfrxMasterData band;
    band.SetRowCount(5);
    EXPECT_EQ(band.RowCount(), 5);
    // The data set follows RowCount through its reCount range: 5, then 0 once -1 is clamped, then
    // 2. Later calls return the same object. It has no user name and is not bound to the band
    // here.
    TfrxUserDataSet* rows = band.VirtualDataSet();
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->RangeEnd, reCount);
    EXPECT_EQ(rows->RecordCount(), 5);
    EXPECT_TRUE(rows->UserName().isEmpty());
    EXPECT_EQ(band.DataSetBinding().DataSet(), nullptr) << "only a run gives the band its data set";
    band.SetRowCount(-1);
    EXPECT_EQ(band.RowCount(), 0);
    EXPECT_EQ(rows->RecordCount(), 0);
    band.SetRowCount(2);
    EXPECT_EQ(band.VirtualDataSet(), rows);
    // Walking with First, Eof and Next must visit exactly RowCount records, 2 here.
    int records = 0;
    for (rows->First(); !rows->Eof(); rows->Next())
        ++records;
    EXPECT_EQ(records, 2);
}

} // namespace
