#include "report/report.h"
#include "resources/resources.h"

#include <gtest/gtest.h>

namespace {

// Stand-ins for the page, band and text classes: the tree rules are the same
// for every component class, only the class names matter.
class TestPage : public TfrxComponent {
    VANTOR_PERSISTENT(TestPage)
public:
    using TfrxComponent::TfrxComponent;
};

class TestBand : public TfrxReportComponent {
    VANTOR_PERSISTENT(TestBand)
public:
    using TfrxReportComponent::TfrxReportComponent;
};

class TestMemo : public TfrxReportComponent {
    VANTOR_PERSISTENT(TestMemo)
public:
    using TfrxReportComponent::TfrxReportComponent;
};

// Records are function-local statics built on first call. The page's record sits under a TfrxPage
// record, which derives from TfrxComponent's.
const ClassInfo& TestPage::staticClassInfo()
{
    static const ClassInfo page(QStringLiteral("TfrxPage"), &TfrxComponent::staticClassInfo());
    static const ClassInfo info(QStringLiteral("TfrxReportPage"), &page);
    return info;
}

const ClassInfo& TestBand::staticClassInfo()
{
    static const ClassInfo info(QStringLiteral("TfrxMasterData"), &TfrxReportComponent::staticClassInfo());
    return info;
}

const ClassInfo& TestMemo::staticClassInfo()
{
    static const ClassInfo info(QStringLiteral("TfrxMemoView"), &TfrxReportComponent::staticClassInfo());
    return info;
}

struct Tree {
    TfrxReport report;
    TestPage* page = new TestPage(&report);
    TestBand* band = new TestBand(page);
};

TEST(Component, BaseNameDropsPrefixAndView)
{
    Tree t;
    EXPECT_EQ((new TestMemo(t.band))->BaseName(), QStringLiteral("Memo"));
    EXPECT_EQ(t.page->BaseName(), QStringLiteral("ReportPage"));
}

TEST(Component, UniqueNamesReuseFreedNumbers)
{
    Tree t;
    TestMemo* memos[3];
    for (auto*& m : memos) {
        m = new TestMemo(t.band);
        m->CreateUniqueName();
    }
    EXPECT_EQ(memos[0]->Name(), QStringLiteral("Memo1"));
    EXPECT_EQ(memos[2]->Name(), QStringLiteral("Memo3"));
    memos[1]->Free();
    EXPECT_EQ(t.band->Objects().size(), 2) << "freeing a child removes it from its parent";
    auto* again = new TestMemo(t.band);
    again->CreateUniqueName();
    EXPECT_EQ(again->Name(), QStringLiteral("Memo2"));
}

TEST(Component, RenamingRules)
{
    Tree t;
    auto* memo1 = new TestMemo(t.band);
    auto* memo2 = new TestMemo(t.band);
    memo1->SetName(QStringLiteral("Memo1"));
    memo2->SetName(QStringLiteral("Memo2"));

    memo1->SetName(QStringLiteral("MEMO1"));
    EXPECT_EQ(memo1->Name(), QStringLiteral("Memo1")) << "a change of case alone is ignored";

    try {
        memo2->SetName(QStringLiteral("memo1"));
        FAIL() << "a duplicate name must be refused";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), Resources().Get(QStringLiteral("prDupl")));
    }
    EXPECT_EQ(memo2->Name(), QStringLiteral("Memo2")) << "a refused name leaves the old one";

    EXPECT_THROW(memo2->SetName(QStringLiteral("2Memo")), Exception);
    EXPECT_THROW(memo2->SetName(QStringLiteral("Memo 2")), Exception);
    memo2->SetName(QString());
    EXPECT_TRUE(memo2->Name().isEmpty()) << "an empty name is allowed";

    memo1->SetAncestor(true);
    EXPECT_THROW(memo1->SetName(QStringLiteral("Other")), Exception) << "inherited components keep their names";
}

TEST(Component, FindObjectIgnoresCaseAndWalksDepthFirst)
{
    Tree t;
    t.band->SetName(QStringLiteral("Band1"));
    auto* memo = new TestMemo(t.band);
    memo->SetName(QStringLiteral("Memo1"));
    EXPECT_EQ(t.report.FindObject(QStringLiteral("memo1")), memo);
    const QList<TfrxComponent*> all = t.report.AllObjects();
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0], t.page);
    EXPECT_EQ(all[1], t.band);
    EXPECT_EQ(all[2], memo);
    EXPECT_EQ(memo->Report(), &t.report);
    EXPECT_EQ(memo->Page(), t.page);
    EXPECT_EQ(t.report.OwnedComponents().size(), 3) << "every component belongs to the report";
}

TEST(Component, AbsolutePositionAddsParents)
{
    Tree t;
    t.band->SetTop(20);
    t.band->SetLeft(5);
    auto* memo = new TestMemo(t.band);
    // SetBounds takes left, top, width, height. Absolute values add each parent's offset: 20+100 =
    // 120 and 5+10 = 15.
    memo->SetBounds(10, 100, 50, 18.89765);
    EXPECT_DOUBLE_EQ(memo->AbsTop(), 120);
    EXPECT_DOUBLE_EQ(memo->AbsLeft(), 15);
}

TEST(Component, RestrictionsBindOnlyWhileDesigning)
{
    Tree t;
    auto* memo = new TestMemo(t.band);
    memo->SetRestrictions(rfDontMove | rfDontSize);
    memo->SetLeft(7);
    EXPECT_EQ(memo->Left(), 7) << "at run time restrictions do not apply";
    memo->CreateForDesign();
    memo->SetLeft(9);
    memo->SetWidth(9);
    EXPECT_EQ(memo->Left(), 7);
    EXPECT_EQ(memo->Width(), 0);

    ASSERT_TRUE(t.report.PrepareReportScript());
    EXPECT_FALSE(memo->IsDesigning()) << "a report about to run has no designed objects";
    memo->SetLeft(9);
    EXPECT_EQ(memo->Left(), 9) << "so the engine may move them";
}

TEST(Component, FontFlowsDownToInheritingDescendants)
{
    Tree t;
    auto* inheriting = new TestMemo(t.band);
    auto* own = new TestMemo(t.band);
    TFont bold;
    bold.SetStyle(fsBold);
    own->SetFont(bold);
    EXPECT_FALSE(own->ParentFont());

    t.page->Font().SetName(QStringLiteral("Times New Roman"));
    t.page->Font().SetSize(14);

    EXPECT_EQ(t.band->Font().Name(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(inheriting->Font().Size(), 14);
    EXPECT_TRUE(inheriting->ParentFont()) << "taking the parent's font keeps inheriting";
    EXPECT_EQ(own->Font().Name(), QStringLiteral("Arial")) << "an object with its own font keeps it";
    EXPECT_FALSE(t.page->ParentFont()) << "changing a font stops inheriting it";
}

TEST(Component, ReparentingTakesTheNewParentsFont)
{
    Tree t;
    auto* otherBand = new TestBand(t.page);
    otherBand->Font().SetSize(20);
    auto* memo = new TestMemo(t.band);
    // The move takes the memo out of its old band. Because its ParentFont is still true, it takes
    // the new parent's size of 20.
    memo->SetParent(otherBand);
    EXPECT_EQ(memo->Font().Size(), 20);
    EXPECT_EQ(t.band->Objects().size(), 0);
    EXPECT_THROW(t.band->SetParent(t.band), Exception) << "no cycle: a component is not its own child";
    // A component cannot be its own parent, nor move under one of its descendants: otherBand lies
    // inside the page.
    EXPECT_THROW(t.page->SetParent(otherBand), Exception);
}

TEST(Component, ClearKeepsInheritedChildren)
{
    Tree t;
    auto* kept = new TestMemo(t.band);
    new TestMemo(kept);
    new TestMemo(t.band);
    kept->SetAncestor(true);
    // Clear frees children that are not inherited. An inherited child stays in place but loses its
    // own children.
    t.band->Clear();
    ASSERT_EQ(t.band->Objects().size(), 1);
    EXPECT_EQ(t.band->Objects()[0], kept);
    EXPECT_TRUE(kept->Objects().isEmpty()) << "an inherited child is cleared, not freed";
}

TEST(Component, ComponentWithoutReportIsFreedByItsParent)
{
    // With no report, the band itself must free its child when it is deleted.
    auto* band = new TestBand();
    new TestMemo(band);
    EXPECT_EQ(band->Objects().size(), 1);
    delete band; // the sanitizer build catches a leak or double free here
}

} // namespace

#include "report/report_page.h"

namespace {

TEST(Component, NewPagesAreNamedPage)
{
    TfrxReport report;
    auto* page = new TfrxReportPage(&report);
    page->CreateUniqueName();
    EXPECT_EQ(page->Name(), QStringLiteral("Page1"));
}

} // namespace
