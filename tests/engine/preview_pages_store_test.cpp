// Filling the store by hand as the engine does: aliases, difference
// elements, rebuilt pages, add modes, cutting and pasting, anchors,
// logical page numbers, the page cache, unloading and page editing.
#include "preview_pages_fixture.h"

#include "core/exception.h"
#include "core/xml/xml_document.h"
#include "core/xml/xml_item.h"
#include "engine/dictionary.h"
#include "engine/picture_cache.h"
#include "report/custom_engine.h"
#include "report/custom_outline.h"
#include "report/data_band.h"
#include "report/picture_view.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

// Looks up the index-th child of "previewpages" and first loads it if it was unloaded to the file
// cache. Calling this helper therefore changes Loaded(), which is why the file-cache tests read
// the document directly.
TfrxXMLItem& pageElement(TfrxPreviewPages& pages, int index)
{
    TfrxXMLItem& item = pages.XMLDocument().Root().FindItem("previewpages").Items(index);
    if (!item.Loaded())
        pages.XMLDocument().LoadItem(item);
    return item;
}

// Returns nullptr both when no object has that name and when the object is not a memo.
TfrxMemoView* memoOf(TfrxReportPage* page, const char* name)
{
    return dynamic_cast<TfrxMemoView*>(page->FindObject(QString::fromLatin1(name)));
}

TFont font(const QString& name, int size, TColor color, TFontStyles style)
{
    TFont f;
    f.SetName(name);
    f.SetSize(size);
    f.SetColor(color);
    f.SetStyle(style);
    return f;
}

// The store reads engine state only through these overrides. Tests set the fields to choose the
// pass behaviour and the current Y used as an anchor's top, and TotalPages always answers 0.
struct FakeEngine : TfrxCustomEngine {
    bool running = false, doublePass = false, finalPass = false;
    double curY = 0;
    bool Running() const override { return running; }
    bool DoublePass() const override { return doublePass; }
    bool FinalPass() const override { return finalPass; }
    double CurY() const override { return curY; }
    int TotalPages() const override { return 0; }
};

} // namespace

TEST(PreviewPagesStore, AliasesCountUpFromOnePerKey)
{
    PagesFixture f;
    // An alias is a key letter plus a counter per key: the band becomes b1, and the memos become
    // m1 and m2 in the order AddSourcePage met them.
    EXPECT_EQ(f.pages.AliasOf(f.band), "b1");
    EXPECT_EQ(f.pages.AliasOf(f.memo1), "m1");
    EXPECT_EQ(f.pages.AliasOf(f.memo2), "m2");
    // The source name is built from the source page's index ("Page0"), not from the page's own
    // name "Page1".
    EXPECT_EQ(f.pages.Dictionary().GetSourceName("m2"), "Page0.Memo2");

    // Halving stops at the first number in use and counts up from there.
    struct Case { std::vector<const char*> taken; const char* alias; const char* why; };
    // Each case pre-fills a fresh dictionary with the aliases listed in `taken`.
    const Case cases[] = {
        {{}, "m1", "an empty dictionary starts at 1"},
        {{"m1", "m2"}, "m3", "halving reaches 1, counting passes 2"},
        {{"m1", "m2", "m5000"}, "m5001", "halving stops at 5000 before it reaches the small numbers"},
        {{"m10000"}, "m10001", "10000 itself is looked at first"},
        {{"b1", "b2"}, "m1", "each key letter counts on its own"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TfrxDictionary d;
        for (const char* alias : c.taken)
            d.Add(QString::fromLatin1(alias), QStringLiteral("Page0.X"), nullptr);
        // Worked case with m1, m2 and m5000 taken: 10000 is free, so halving goes to 5000; that
        // one is taken, so the search stops there and counts up to m5001.
        EXPECT_EQ(d.AddUnique(QStringLiteral("m"), QStringLiteral("Page0.Y"), nullptr), c.alias);
    }
}

TEST(PreviewPagesStore, ObjectsAreStoredAsDifferencesAndRebuiltFromTemplates)
{
    PagesFixture f;
    f.addPage(0, QStringLiteral("Серия 1"));
    // Moving the second memo between the two bands makes only the second band's copy differ from
    // the template.
    f.memo2->SetLeft(250);
    f.addBand(40, QStringLiteral("Серия 2"));
    ASSERT_EQ(f.pages.Count(), 1);

    const TfrxXMLItem& page = pageElement(f.pages, 0);
    // A page element is named "page" plus the index of its source page.
    EXPECT_EQ(page.Name(), "page0");
    ASSERT_EQ(page.Count(), 2);
    EXPECT_EQ(page.Items(0).Name(), "b1");
    EXPECT_EQ(page.Items(0).Items(0).Name(), "m1");
    // Left 10 equals the template's value, so no l attribute is written.
    EXPECT_FALSE(page.Items(0).Items(0).Text().contains(" l=")) << "an unmoved object does not repeat its place";
    // The u attribute holds the memo's text as UTF-8 bytes.
    EXPECT_EQ(QString::fromUtf8(page.Items(1).Items(0).Prop("u")), "Серия 2");
    // Only the changed left position is recorded, as l="250".
    EXPECT_EQ(page.Items(1).Items(1).Prop("l"), "250");

    // Page() builds a report page from the stored differences laid over the templates.
    TfrxReportPage* built = f.pages.Page(0);
    ASSERT_NE(built, nullptr);
    const QList<TfrxComponent*> bands = built->Objects();
    ASSERT_EQ(bands.size(), 2);
    EXPECT_DOUBLE_EQ(bands[1]->Top(), 40);
    auto* second = dynamic_cast<TfrxMemoView*>(bands[1]->Objects().at(0));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Name(), "Memo1");
    EXPECT_EQ(second->Memo(), QStringList{QStringLiteral("Серия 2")});
    EXPECT_DOUBLE_EQ(second->Left(), 10) << "the template supplies what the element leaves out";
    EXPECT_DOUBLE_EQ(bands[1]->Objects().at(1)->Left(), 250);
    // A4 at 96 pixels per inch gives this size: 210 / 25.4 × 96 ≈ 794 and 297 / 25.4 × 96 ≈ 1123.
    // An index past the last page gives an empty size and a null page.
    EXPECT_EQ(f.pages.PageSize(0), QSizeF(794, 1123));
    EXPECT_EQ(f.pages.PageSize(1), QSizeF(0, 0));
    EXPECT_EQ(f.pages.Page(5), nullptr);
}

TEST(PreviewPagesStore, InvisibleObjectsAndUnknownTemplates)
{
    PagesFixture f;
    f.addPage(0, QStringLiteral("a"));
    // Hidden after the first band was stored, so only the second and later bands leave it out.
    f.memo2->SetVisible(false);
    // Created after the source page was taken, so it has no template and no alias yet.
    auto* late = new TfrxMemoView(f.band);
    late->SetName(QStringLiteral("Late"));
    late->SetBounds(400, 0, 50, 20);
    late->SetText(QStringLiteral("late"));
    f.addBand(40, QStringLiteral("b"));
    const TfrxXMLItem& band = pageElement(f.pages, 0).Items(1);
    ASSERT_EQ(band.Count(), 2) << "the hidden text object is not stored";
    EXPECT_EQ(band.Items(1).Name(), "TfrxMemoView") << "an object without a template is stored whole";

    // Once the object has a template, the following bands store it as a difference under its new
    // alias.
    f.pages.AddToSourcePage(late);
    EXPECT_EQ(f.pages.AliasOf(late), "m3") << "the key comes from the class's base name";
    f.addBand(80, QStringLiteral("c"));
    EXPECT_EQ(pageElement(f.pages, 0).Items(2).Items(1).Name(), "m3");
    TfrxReportPage* built = f.pages.Page(0);
    // On the second band, the object that was stored whole is rebuilt with its own text.
    EXPECT_EQ(dynamic_cast<TfrxMemoView*>(built->Objects().at(1)->Objects().at(1))->Memo(), QStringList{QStringLiteral("late")});
}

TEST(PreviewPagesStore, AnUnknownObjectDeepInAPageIsRefusedWhenThePageIsRebuilt)
{
    PagesFixture f;
    f.addPage(0, QStringLiteral("a"));
    f.addPage(0, QStringLiteral("b"));
    // Behind objects that build: the page made so far is dropped with the error.
    TfrxXMLItem& band = pageElement(f.pages, 0).Items(0);
    // The appended element names no template and no known class.
    band.Add().SetName("TfrxNoSuchView");
    // The try block lets the test check the exact message, not just that something was thrown.
    try {
        f.pages.Page(0);
        FAIL() << "the page was built";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Invalid prepared report: unknown object \"TfrxNoSuchView\""));
    }
    const TfrxReportPage* other = f.pages.Page(1);
    ASSERT_NE(other, nullptr);
    // The three objects are the band and its two memos.
    EXPECT_EQ(other->AllObjects().size(), 3) << "the other page builds as before";
}

TEST(PreviewPagesStore, OverwriteModeReusesTheNextPage)
{
    PagesFixture f;
    f.addPage(0, QStringLiteral("1"));
    f.addPage(0, QStringLiteral("2"));
    f.pages.CurPage = 0;
    f.pages.AddPageAction = TfrxCustomPreviewPages::apWriteOver;
    // In write-over mode with CurPage 0, the next existing page (1) is reused and nothing is
    // appended.
    f.pages.AddPage(f.page);
    EXPECT_EQ(f.pages.Count(), 2);
    EXPECT_EQ(f.pages.CurPage, 1);
    f.pages.CurPage = 1;
    // At the last page, write-over has no next page to reuse and appends one.
    f.pages.AddPage(f.page);
    EXPECT_EQ(f.pages.Count(), 3) << "past the last page a page is added";
}

TEST(PreviewPagesStore, CutAndPasteMoveObjectsTogether)
{
    PagesFixture f;
    f.addPage(0, QStringLiteral("stays"));
    // The position after the first band; everything stored from here on is cut.
    const int mark = f.pages.CurPosition();
    f.memo1->SetLeft(10); // equal to the template: the element has no "l"
    f.addBand(100, QStringLiteral("moves"));
    f.addBand(140, QStringLiteral("moves too"));
    // The two later bands leave the page, and the position returns to the mark.
    f.pages.CutObjects(mark);
    EXPECT_EQ(f.pages.CurPosition(), 1);
    f.pages.AddPageAction = TfrxCustomPreviewPages::apAdd;
    f.pages.AddPage(f.page);
    // Pasted at left 0 and top 20: the first band moves from 100 to 20 and the second keeps its 40
    // distance, 140 → 60.
    f.pages.PasteObjects(0, 20);
    const TfrxXMLItem& page = pageElement(f.pages, 1);
    ASSERT_EQ(page.Count(), 2);
    EXPECT_EQ(page.Items(0).Prop("t"), "20");
    EXPECT_EQ(page.Items(1).Prop("t"), "60") << "the second band keeps its distance to the first";
    EXPECT_EQ(page.Items(0).Prop("l"), "0");
    // After pasting, no "cutted" element is left in the document.
    EXPECT_EQ(f.pages.XMLDocument().Root().Find("cutted"), -1);
    f.pages.PasteObjects(0, 0); // nothing cut: nothing happens
    EXPECT_EQ(pageElement(f.pages, 1).Count(), 2);
}

TEST(PreviewPagesStore, BandExistsAndLastY)
{
    PagesFixture f;
    f.addPage(0, QStringLiteral("a"));
    f.addBand(40, QStringLiteral("b"));
    EXPECT_TRUE(f.pages.BandExists(f.band));
    auto* footer = new TfrxPageFooter(f.page);
    footer->SetName(QStringLiteral("PageFooter1"));
    // The footer was never stored, so it does not exist on the page.
    EXPECT_FALSE(f.pages.BandExists(footer));
    EXPECT_DOUBLE_EQ(f.pages.LastY(0), 80) << "bottom of the lowest band: 40 + 40";
    EXPECT_DOUBLE_EQ(f.pages.LastY(300), 80) << "a report title counts wherever it starts";
    // A master data band at left 300, top 0 and height 20 gets a template and is then stored.
    auto* data = new TfrxMasterData(f.page);
    data->SetName(QStringLiteral("MasterData1"));
    data->SetBounds(300, 0, 100, 20);
    f.pages.AddToSourcePage(data);
    f.pages.AddObject(data);
    // Its bottom at 20 lies above the title band's bottom at 80, so LastY does not change.
    EXPECT_DOUBLE_EQ(f.pages.LastY(300), 80);
    data->SetTop(200);
    f.pages.AddObject(data);
    // Moved to top 200, its bottom is 200 + 20 = 220.
    EXPECT_DOUBLE_EQ(f.pages.LastY(300), 220) << "a data band counts where its left matches";
}

TEST(PreviewPagesStore, AnchorsAndOutline)
{
    PagesFixture f;
    FakeEngine engine;
    // AddAnchor takes the anchor's top from the engine's CurY.
    f.pages.Engine = &engine;
    f.addPage(0, QStringLiteral("1"));
    // The first anchor lies on the first page at top 12.5.
    engine.curY = 12.5;
    f.pages.AddAnchor(QStringLiteral("Итоги"));
    f.addPage(0, QStringLiteral("2"));
    // The same text in other letter case, now on the second page.
    f.pages.AddAnchor(QStringLiteral("итоги"));
    f.pages.Outline().AddItem(QStringLiteral("Глава"), 30);
    // As the checks below show, the second item goes under the first: the root keeps one item.
    f.pages.Outline().AddItem(QStringLiteral("Раздел"), 50);
    f.pages.Outline().LevelRoot();

    struct Case { const char* text; int page; const char* why; };
    const Case cases[] = {
        {"ИТОГИ", 2, "the latest anchor of a text wins, letter case ignored"},
        {"nothing", 1, "an unknown anchor gives the first page"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(f.pages.GetAnchorPage(QString::fromUtf8(c.text)), c.page);
    }
    // The cursor is the index of the latest anchor: two were added, so 1.
    EXPECT_EQ(f.pages.AnchorCursor(), 1);
    // The top of 12.5 is written as the whole number 12.
    EXPECT_EQ(f.pages.XMLDocument().Root().FindItem("anchors").Items(0).Prop("top"), "12");

    f.pages.ShiftAnchors(0, 5);
    // After the shift, the latest anchor of that text reports page 3 instead of 2.
    EXPECT_EQ(f.pages.GetAnchorPage(QStringLiteral("итоги")), 3);

    TfrxCustomOutline& outline = f.pages.Outline();
    ASSERT_EQ(outline.Count(), 1);
    QString text;
    int page = 0, top = 0;
    outline.LevelDown(0);
    outline.GetItem(0, text, page, top);
    EXPECT_EQ(text, "Раздел");
    // Outline pages are 0-based indexes: the item was added while the second page was current.
    EXPECT_EQ(page, 1);
    EXPECT_EQ(top, 50);
    outline.LevelRoot();
    // After the shift the root item lies on page index 2 at top 0, having moved up by 30 within
    // its page.
    outline.ShiftItems(-1, 0);
    outline.GetItem(0, text, page, top);
    EXPECT_EQ(page, 2);
    EXPECT_EQ(top, 0);
    outline.LevelDown(0);
    outline.GetItem(0, text, page, top);
    EXPECT_EQ(top, 20) << "a subtree moves by the distance of its first item";
    // The cursor is one level deep, so the second LevelUp has nothing to do.
    outline.LevelUp();
    outline.LevelUp();
    EXPECT_EQ(outline.Count(), 1) << "LevelUp stops at the root";
}

TEST(PreviewPagesStore, TwoPassRunKeepsFirstPassNumbersAndAnchors)
{
    PagesFixture f;
    FakeEngine engine;
    engine.doublePass = true;
    f.pages.Engine = &engine;
    // StartPass opens the first of two passes; the fake engine says the final pass has not begun.
    f.pages.StartPass();
    f.addPage(0, QStringLiteral("1"));
    f.pages.AddAnchor(QStringLiteral("end"));
    f.addPage(0, QStringLiteral("2"));
    f.addPage(0, QStringLiteral("3"));
    EXPECT_FALSE(pageElement(f.pages, 0).Items(0).Items(0).Text().contains("u=")) << "first pass keeps geometry only";
    // Closing the sequence here records its length of 3 pages, which the final pass reuses.
    f.pages.ResetLogicalPageNumber();
    engine.finalPass = true;
    // The first pass's pages are dropped, but its page totals and anchors stay for the final pass.
    f.pages.DropFirstPassPages();
    EXPECT_EQ(f.pages.Count(), 0);
    EXPECT_EQ(f.pages.CurPage, -1);

    engine.finalPass = true;
    f.addPage(0, QStringLiteral("1"));
    f.addPage(0, QStringLiteral("2"));
    EXPECT_EQ(f.pages.LogicalPageNo(), 2);
    // Only two pages exist now, yet the total is 3, taken from the first pass.
    EXPECT_EQ(f.pages.LogicalTotalPages(), 3) << "the total of the first pass";
    // The anchor keeps the page it had in the first pass.
    EXPECT_EQ(f.pages.GetAnchorPage(QStringLiteral("end")), 1);
    EXPECT_TRUE(pageElement(f.pages, 0).Items(0).Items(0).Text().contains("u="));
}

TEST(PreviewPagesStore, PageCacheKeepsTheMostRecentPages)
{
    PagesFixture f;
    // At most two built pages are kept, listed most recent first.
    f.report.PreviewOptions().PagesInCache = 2;
    for (int i = 0; i < 4; ++i)
        f.addPage(0, QString::number(i));
    f.pages.Page(0);
    f.pages.Page(1);
    f.pages.Page(2);
    // Building page 2 evicted page 0, the least recently used.
    EXPECT_EQ(f.pages.PagesInCache(), QList<int>({2, 1}));
    TfrxReportPage* again = f.pages.Page(1);
    // Asking for a cached page again moves it to the front.
    EXPECT_EQ(f.pages.PagesInCache(), QList<int>({1, 2}));
    EXPECT_EQ(f.pages.Page(1), again) << "a cached page is handed out as it is";

    // With a limit of 0 the cache does not empty at once. Building page 3 evicts page 2, the
    // oldest in {1, 2}; building page 0 then evicts page 1.
    f.report.PreviewOptions().PagesInCache = 0;
    f.pages.Page(3);
    EXPECT_EQ(f.pages.PagesInCache(), QList<int>({3, 1})) << "one page leaves per page built";
    f.pages.Page(0);
    EXPECT_EQ(f.pages.PagesInCache(), QList<int>({0, 3})) << "the page just built is never the one evicted";
}

TEST(PreviewPagesStore, RebuiltPagesFollowTheSourcePageAndItsNewDimensions)
{
    PagesFixture f;
    // Orientation and margin change before restart, so the template picks them up.
    f.page->SetOrientation(poLandscape);
    f.page->LeftMargin = 15;
    f.restart();
    f.addPage(0, QStringLiteral("a"));
    f.addPage(0, QStringLiteral("b"));
    const TfrxReportPage* first = f.pages.Page(0);
    EXPECT_EQ(first->Orientation(), poLandscape);
    EXPECT_EQ(first->LeftMargin, 15);
    EXPECT_EQ(first->Name(), f.page->Name());

    // A page rebuilt after the source page changed size has the new size.
    f.pages.UpdatePageDimensions(f.page, 1000, 2000);
    const TfrxReportPage* second = f.pages.Page(1);
    // Compared within half a unit.
    EXPECT_NEAR(second->Width(), 1000, 0.5);
    EXPECT_NEAR(second->Height(), 2000, 0.5);
    EXPECT_EQ(second->LeftMargin, 15);
}

TEST(PreviewPagesStore, FileCacheUnloadsAllButTheFirstTwoPages)
{
    QTemporaryDir dir;
    PagesFixture f;
    // A memory budget of 0 pushes every unloadable page to the temporary file in `dir`.
    f.report.EngineOptions().UseFileCache = true;
    f.report.EngineOptions().MaxMemSize = 0;
    f.report.EngineOptions().TempDir = dir.path();
    // The fixture's constructor initialized the store before these options were set, so it is
    // initialized again.
    f.pages.Initialize();
    for (int i = 0; i < 5; ++i)
        f.addPage(0, QStringLiteral("Страница %1").arg(i));
    f.addPage(0, QStringLiteral("last"));
    const TfrxXMLItem& pages = f.pages.XMLDocument().Root().FindItem("previewpages");
    ASSERT_EQ(pages.Count(), 6);
    // The first two pages stay loaded, while pages 2 and 3 were unloaded.
    EXPECT_TRUE(pages.Items(0).Loaded());
    EXPECT_TRUE(pages.Items(1).Loaded());
    EXPECT_FALSE(pages.Items(2).Loaded());
    EXPECT_FALSE(pages.Items(3).Loaded());
    EXPECT_TRUE(pages.Items(4).Loaded()) << "the page filled before the new one stays";
    EXPECT_TRUE(f.pages.XMLDocument().TempFileName().startsWith(dir.path()));

    // Page 3 is read back from the temporary file to be built.
    TfrxReportPage* page = f.pages.Page(3);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(memoOf(page, "Memo1")->Memo(), QStringList{QStringLiteral("Страница 3")});
}

TEST(PreviewPagesStore, FileCacheUnloadsAPageWrittenOverBehindUnloadedOnes)
{
    QTemporaryDir dir;
    PagesFixture f;
    f.report.EngineOptions().UseFileCache = true;
    f.report.EngineOptions().MaxMemSize = 0;
    f.report.EngineOptions().TempDir = dir.path();
    f.pages.Initialize();
    for (int i = 0; i < 6; ++i)
        f.addPage(0, QStringLiteral("page %1").arg(i));
    const TfrxXMLItem& pages = f.pages.XMLDocument().Root().FindItem("previewpages");
    // After six pages, page 2 lives only in the file.
    ASSERT_FALSE(pages.Items(2).Loaded());

    // The engine goes back to page 2 and writes over it, which loads it.
    f.pages.CurPage = 1;
    f.pages.AddPageAction = TfrxCustomPreviewPages::apWriteOver;
    f.pages.AddPage(f.page);
    // Writing over from page 1 moves on to page 2.
    ASSERT_EQ(f.pages.CurPage, 2);
    // Adding a band to the reused page loads it and gives it a second band.
    f.addBand(40, QStringLiteral("added later"));
    ASSERT_TRUE(pages.Items(2).Loaded());

    // Back at the last page, so the next addPage appends.
    f.pages.CurPage = f.pages.Count() - 1;
    f.addPage(0, QStringLiteral("last"));
    // A new page unloads pages 2 to 4 again, including the page that was written over.
    for (int i = 2; i < 5; ++i)
        EXPECT_FALSE(pages.Items(i).Loaded()) << "page " << i;
    TfrxReportPage* page = f.pages.Page(2);
    ASSERT_NE(page, nullptr);
    // The reloaded page keeps both the original band and the one added later.
    ASSERT_EQ(page->Objects().size(), 2);
    EXPECT_EQ(memoOf(page, "Memo1")->Memo(), QStringList{QStringLiteral("page 2")});
}

TEST(PreviewPagesStore, EditedPagesAreStoredWhole)
{
    PagesFixture f;
    f.addPage(0, QStringLiteral("1"));
    f.addPage(0, QStringLiteral("2"));
    f.addPage(0, QStringLiteral("3"));
    TfrxReportPage* page = f.pages.Page(2);
    memoOf(page, "Memo1")->SetText(QStringLiteral("edited"));
    // ModifyPage replaces page 2's element with the whole edited page.
    f.pages.ModifyPage(2, page);
    const TfrxXMLItem& item = pageElement(f.pages, 2);
    // Stored whole, the element is named after the page class rather than "page<n>".
    EXPECT_EQ(item.Name(), "TfrxReportPage");
    // Such an element stays in memory even when a file cache is in use.
    EXPECT_FALSE(item.Unloadable());
    EXPECT_EQ(memoOf(f.pages.Page(2), "Memo1")->Memo(), QStringList{QStringLiteral("edited")});

    // The empty page is inserted at index 0, so the edited page moves to index 3.
    f.pages.AddEmptyPage(0);
    EXPECT_EQ(f.pages.Count(), 4);
    EXPECT_EQ(pageElement(f.pages, 0).Count(), 0);
    EXPECT_EQ(memoOf(f.pages.Page(3), "Memo1")->Memo(), QStringList{QStringLiteral("edited")});

    // Five deletions on four pages: the loop also runs past the point where one page is left.
    for (int i = 0; i < 5; ++i)
        f.pages.DeletePage(0);
    EXPECT_EQ(f.pages.Count(), 1) << "the last page is never deleted";
}

TEST(PreviewPagesStore, AddFromAppendsPagesAnchorsAndOutline)
{
    PagesFixture a, b;
    a.addPage(0, QStringLiteral("a1"));
    b.addPage(0, QStringLiteral("b1"));
    b.addPage(0, QStringLiteral("b2"));
    b.pages.AddAnchor(QStringLiteral("b"));
    b.pages.Outline().AddItem(QStringLiteral("b"), 0);
    // Appends b's pages, anchors and outline after a's single page.
    a.pages.AddFrom(b.pages);
    EXPECT_EQ(a.pages.Count(), 3);
    // b's anchor lies on its second page; with a's page in front it becomes page 1 + 2 = 3.
    EXPECT_EQ(a.pages.GetAnchorPage(QStringLiteral("b")), 3);
    EXPECT_EQ(memoOf(a.pages.Page(2), "Memo1")->Memo(), QStringList{QStringLiteral("b2")});
    // LastY still gives 40, the bottom of a band at top 0 and 40 high.
    EXPECT_DOUBLE_EQ(a.pages.LastY(0), 40);
}

TEST(PictureCache, PicturesReadBackByIndexInMemoryAndInFiles)
{
    QTemporaryDir dir;
    for (bool inFile : {false, true}) {
        SCOPED_TRACE(inFile ? "temporary file" : "memory");
        TfrxPictureCache cache;
        cache.SetCacheInFile(inFile, dir.path());
        // Indexes start at 1; empty data still gets an index of its own.
        EXPECT_EQ(cache.Add("first"), 1);
        EXPECT_EQ(cache.Add(""), 2);
        EXPECT_EQ(cache.Add("third"), 3);
        EXPECT_EQ(cache.Get(1), "first") << "limited to its own bytes";
        EXPECT_EQ(cache.Get(2), "");
        EXPECT_EQ(cache.Get(3), "third");
        // Indexes outside 1..Count give empty data.
        EXPECT_EQ(cache.Get(0), "");
        EXPECT_EQ(cache.Get(4), "");
        // In file mode the cache creates exactly one "frPic" file in the directory; in memory mode
        // it creates none.
        EXPECT_EQ(QDir(dir.path()).entryList(QStringList{QStringLiteral("frPic*")}).size(), inFile ? 1 : 0);
    }
    // Each cache has been destroyed by now, and no "frPic" file is left behind.
    EXPECT_TRUE(QDir(dir.path()).entryList(QStringList{QStringLiteral("frPic*")}).isEmpty());
}

namespace {

// Loads a 2 x 2 PNG of that colour into the view; gives the view's picture data.
QByteArray showColour(TfrxPictureView& view, QColor colour)
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(colour);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    // After encoding the PNG, the buffer's position is at its end, so it is rewound before the
    // view reads it.
    image.save(&buffer, "PNG");
    buffer.seek(0);
    // The test expects the load to return 0.
    EXPECT_EQ(view.LoadPictureFromStream(buffer, true), 0u);
    // Returns the view's stored data, to compare with what rebuilt pages carry.
    return view.Picture().SaveData();
}

} // namespace

TEST(PreviewPagesStore, PicturesGoToThePictureCacheNotToTemplates)
{
    PagesFixture f;
    auto* view = new TfrxPictureView(f.band);
    view->SetName(QStringLiteral("Picture1"));
    view->SetBounds(400, 0, 20, 20);
    auto show = [view](QColor colour) { return showColour(*view, colour); };
    // The picture is loaded before restart, so the template is taken from a view that holds red.
    const QByteArray red = show(Qt::red);
    f.restart();
    const TfrxPictureView* tmpl = dynamic_cast<TfrxPictureView*>(f.pages.SourcePage(0)->FindObject(QStringLiteral("Picture1")));
    ASSERT_NE(tmpl, nullptr);
    EXPECT_TRUE(tmpl->Picture().IsEmpty()) << "templates carry no picture";
    // The view is flagged as having its picture kept outside the template.
    EXPECT_TRUE(view->IsPictureStored);

    f.addPage(0, QStringLiteral("1"));
    const QByteArray blue = show(Qt::blue);
    f.addBand(40, QStringLiteral("2"));
    // Cleared before the third band, to check that an empty picture is stored as no picture.
    view->Picture().LoadData(QByteArray());
    ASSERT_TRUE(view->Picture().IsEmpty());
    f.addBand(80, QStringLiteral("3"));
    // Only red and blue are entered; the empty picture gets no entry.
    EXPECT_EQ(f.pages.PictureCache().Count(), 2);
    TfrxReportPage* page = f.pages.Page(0);
    auto pictureOn = [&](int band) {
        auto* v = dynamic_cast<TfrxPictureView*>(page->Objects().at(band)->FindObject(QStringLiteral("Picture1")));
        return v ? v->Picture().SaveData() : QByteArray("missing");
    };
    EXPECT_EQ(pictureOn(0), red);
    EXPECT_EQ(pictureOn(1), blue);
    EXPECT_TRUE(pictureOn(2).isEmpty()) << "image index 0 is no picture";
}

TEST(PreviewPagesStore, APictureRepeatedOnManyPagesIsStoredOnceUntilItChanges)
{
    PagesFixture f;
    auto* view = new TfrxPictureView(f.band);
    view->SetName(QStringLiteral("Logo"));
    view->SetBounds(400, 0, 20, 20);
    auto show = [view](QColor colour) { return showColour(*view, colour); };
    const QByteArray red = show(Qt::red);
    f.restart();
    for (int i = 0; i < 3; ++i)
        f.addPage(0, QString::number(i));
    // Three pages show an unchanged picture, so the cache holds it once.
    EXPECT_EQ(f.pages.PictureCache().Count(), 1) << "one picture on three pages";
    const QByteArray blue = show(Qt::blue);
    f.addPage(0, QStringLiteral("3"));
    f.addPage(0, QStringLiteral("4"));
    EXPECT_EQ(f.pages.PictureCache().Count(), 2) << "a changed picture is entered again, once";
    auto pictureOn = [&](TfrxPreviewPages& pages, int index) {
        auto* v = dynamic_cast<TfrxPictureView*>(pages.Page(index)->FindObject(QStringLiteral("Logo")));
        return v ? v->Picture().SaveData() : QByteArray("missing");
    };
    // Index 1 lies between these two and shows the same red.
    for (int i : {0, 2})
        EXPECT_EQ(pictureOn(f.pages, i), red) << i;
    for (int i : {3, 4})
        EXPECT_EQ(pictureOn(f.pages, i), blue) << i;

    // A new run starts an empty store: the unchanged picture goes into it again.
    f.restart();
    f.addPage(0, QStringLiteral("again"));
    // The cache was emptied by restart, so the blue picture is entered again as entry 1.
    EXPECT_EQ(f.pages.PictureCache().Count(), 1);
    EXPECT_EQ(pictureOn(f.pages, 0), blue);
}

TEST(PreviewPagesStore, RebuiltObjectsTakeTheirTemplateWhateverPageIsBuiltFirst)
{
    // Copies of one template stand under bands of different fonts: an object
    // that takes its parent's font must follow the band of its own page, and
    // one with a font of its own (here the same as the first band's) must
    // keep it, whichever page was built first.
    struct Case {
        std::vector<int> order;
        const char* why;
    };
    const Case cases[] = {
        {{0, 1}, "the band of the first page built keeps the template's font"},
        {{1, 0}, "the band of the first page built has a font of its own"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        PagesFixture f;
        // The memo receives the band's font as its own, so it equals the first band's font without
        // inheriting it.
        f.memo2->SetFont(f.band->Font());
        f.memo2->HAlign = haRight;
        f.memo2->Frame().Typ = ftLeft | ftTop;
        f.memo2->Color = clYellow;
        f.restart();
        f.addPage(0, QStringLiteral("Страница 1"));
        // The band's font changes between the pages, so the two stored bands differ in font.
        f.band->SetFont(font(QStringLiteral("Courier New"), 14, clRed, fsItalic));
        f.addPage(0, QStringLiteral("Страница 2"));
        ASSERT_EQ(f.pages.Count(), 2);

        // Expected font of the inheriting memo per page index.
        const QString bandFonts[] = {QStringLiteral("Arial"), QStringLiteral("Courier New")};
        for (int index : c.order) {
            TfrxReportPage* built = f.pages.Page(index);
            ASSERT_NE(built, nullptr);
            TfrxMemoView* inheriting = memoOf(built, "Memo1");
            TfrxMemoView* own = memoOf(built, "Memo2");
            ASSERT_NE(inheriting, nullptr);
            ASSERT_NE(own, nullptr);
            EXPECT_EQ(inheriting->Font().Name(), bandFonts[index]) << "page " << index + 1;
            // The inheriting memo must carry exactly the font of the band on its own page.
            EXPECT_EQ(inheriting->Font(), inheriting->Parent()->Font()) << "page " << index + 1;
            EXPECT_TRUE(inheriting->ParentFont());
            EXPECT_EQ(inheriting->Memo(), QStringList{QStringLiteral("Страница %1").arg(index + 1)});
            // Even on the page whose band uses Courier New, this memo keeps the font it was given.
            EXPECT_EQ(own->Font(), f.memo2->Font()) << "page " << index + 1;
            EXPECT_FALSE(own->ParentFont());
            EXPECT_EQ(own->HAlign, haRight);
            EXPECT_EQ(own->Frame().Typ, ftLeft | ftTop);
            EXPECT_EQ(own->Color, clYellow);
            EXPECT_DOUBLE_EQ(own->Left(), 200);
            EXPECT_DOUBLE_EQ(own->Width(), 100);
        }
    }
}

TEST(PreviewPagesStore, ReadingAheadHandsOutTheRightPageInAnyOrder)
{
    PagesFixture f;
    f.report.PreviewOptions().PagesInCache = 1; // every page handed out pushes one out
    const int count = 8;
    for (int i = 0; i < count; ++i)
        f.addPage(0, QStringLiteral("Страница %1").arg(i + 1));
    // From here on, pages are built ahead of the one asked for.
    f.pages.SetReadAhead(true);
    // Skipping pages being read ahead, past them, back, and the same again.
    for (int i : {0, 2, 3, 7, 4, 5, 5, 1, 6}) {
        SCOPED_TRACE(i);
        // Time for the pages ahead to be built, so that the ones skipped
        // are there to be passed over.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        TfrxReportPage* built = f.pages.Page(i);
        ASSERT_NE(built, nullptr);
        ASSERT_NE(memoOf(built, "Memo1"), nullptr);
        EXPECT_EQ(memoOf(built, "Memo1")->Memo(), QStringList{QStringLiteral("Страница %1").arg(i + 1)});
    }
    // A page added while pages are read ahead is read like the others.
    f.addPage(0, QStringLiteral("Страница %1").arg(count + 1));
    // A page added while reading ahead, here index 8, is still built with its own text.
    EXPECT_EQ(memoOf(f.pages.Page(count), "Memo1")->Memo(), QStringList{QStringLiteral("Страница %1").arg(count + 1)});
    // Reading ahead is switched off before the fixture is destroyed.
    f.pages.SetReadAhead(false);
}

TEST(PreviewPagesStore, ReadingAheadReadsPagesBackFromTheFileCache)
{
    // Pages past the memory budget come back from the cache file on the
    // thread that reads ahead; a page asked for out of turn is read back by
    // the store's thread, which first waits for that thread (under
    // ThreadSanitizer, make test-tsan, the two reading the file at once
    // fails this test).
    QTemporaryDir dir;
    PagesFixture f;
    f.report.EngineOptions().UseFileCache = true;
    f.report.EngineOptions().MaxMemSize = 0;
    f.report.EngineOptions().TempDir = dir.path();
    // Only one built page is kept, so most requests have to build their page again.
    f.report.PreviewOptions().PagesInCache = 1;
    f.pages.Initialize();
    const int count = 24;
    for (int i = 0; i < count; ++i)
        f.addPage(0, QStringLiteral("Страница %1").arg(i + 1));
    const TfrxXMLItem& pages = f.pages.XMLDocument().Root().FindItem("previewpages");
    // Page 10 starts out only in the file.
    ASSERT_FALSE(pages.Items(10).Loaded());
    f.pages.SetReadAhead(true);
    // The order runs ahead, jumps forward and back, and asks for page 7 twice.
    for (int i : {0, 1, 2, 3, 4, 5, 15, 16, 6, 23, 7, 7, 8, 20, 9, 10, 11, 12}) {
        SCOPED_TRACE(i);
        TfrxReportPage* built = f.pages.Page(i);
        ASSERT_NE(built, nullptr);
        ASSERT_NE(memoOf(built, "Memo1"), nullptr);
        EXPECT_EQ(memoOf(built, "Memo1")->Memo(), QStringList{QStringLiteral("Страница %1").arg(i + 1)});
    }
    f.pages.SetReadAhead(false);
    EXPECT_FALSE(pages.Items(10).Loaded()) << "pages read for output stay in the file";
}

TEST(PreviewPagesStore, ReadingAheadHandsOutTheSamePagesAndRaisesAFailureWhenItsPageIsAskedFor)
{
    PagesFixture f;
    for (int i = 0; i < 4; ++i)
        f.addPage(0, QStringLiteral("Страница %1").arg(i + 1));
    // An element that names neither a template nor a class, on the third page.
    pageElement(f.pages, 2).Items(0).Items(0).SetName("zz9");
    f.pages.SetReadAhead(true);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        TfrxReportPage* built = f.pages.Page(i);
        ASSERT_NE(built, nullptr);
        ASSERT_NE(memoOf(built, "Memo1"), nullptr);
        EXPECT_EQ(memoOf(built, "Memo1")->Memo(), QStringList{QStringLiteral("Страница %1").arg(i + 1)});
    }
    EXPECT_THROW(f.pages.Page(2), Exception) << "the page read ahead fails when it is asked for, not before";
    // The page after the failing one still builds.
    ASSERT_NE(f.pages.Page(3), nullptr);
    // Changing the store waits for the page being read ahead.
    f.pages.DeletePage(3);
    // The deletion went through, leaving three pages.
    EXPECT_EQ(f.pages.Count(), 3);
    f.pages.SetReadAhead(false);
    // With reading ahead off, pages are built directly again and still come out correct.
    ASSERT_NE(f.pages.Page(1), nullptr);
    EXPECT_EQ(memoOf(f.pages.Page(1), "Memo1")->Memo(), QStringList{QStringLiteral("Страница 2")});
}

TEST(PreviewPagesStore, AnActiveHighlightComesBackWithItsFontAndFill)
{
    // The element records only that the highlight is on; its font and fill
    // come from the template, in memory and from a prepared-report file alike.
    PagesFixture f;
    // The highlight settings are in place before restart, so the template carries them.
    f.memo1->Highlight().Condition = QStringLiteral("Value > 0");
    f.memo1->Highlight().Color = clYellow;
    f.memo1->Highlight().Font() = font(QStringLiteral("Times New Roman"), 12, clRed, fsBold);
    f.restart();
    // Activated after restart, so only the stored element differs from the template.
    f.memo1->Highlight().Active = true;
    f.addPage(0, QStringLiteral("12"));
    // The element records only the on-state, Active="1".
    EXPECT_TRUE(pageElement(f.pages, 0).Items(0).Items(0).Text().contains("Highlight.Active=\"1\""));

    QBuffer file;
    file.open(QIODevice::ReadWrite);
    f.pages.SaveToStream(file);
    file.seek(0);
    TfrxReport other;
    TfrxPreviewPages loaded(&other);
    // The saved bytes are read into a store on a separate report.
    loaded.LoadFromStream(file);

    for (TfrxPreviewPages* pages : {&f.pages, &loaded}) {
        SCOPED_TRACE(pages == &loaded ? "loaded from a file" : "in memory");
        TfrxMemoView* memo = memoOf(pages->Page(0), "Memo1");
        ASSERT_NE(memo, nullptr);
        EXPECT_TRUE(memo->Highlight().Active);
        EXPECT_EQ(memo->Highlight().Color, clYellow);
        const TFont& highlight = memo->Highlight().Font();
        EXPECT_EQ(highlight.Name(), QStringLiteral("Times New Roman"));
        EXPECT_EQ(highlight.Size(), 12);
        EXPECT_EQ(highlight.Style(), fsBold);
        EXPECT_EQ(highlight.Color(), clRed);
        EXPECT_EQ(memo->Highlight().Condition, QStringLiteral("Value > 0"));
    }
}

TEST(PreviewPagesStore, ReadingAheadKeepsOutOfTheDocumentTheStoreGoesOnChanging)
{
    // Between pages an export or the preview adds anchors and outline items,
    // and the store adds elements to its document on first use, without
    // waiting for the pages being read ahead: those are built from copies of
    // their elements. Under ThreadSanitizer (make test-tsan) a thread reading
    // the live document fails this test.
    PagesFixture f;
    // Enough pages for the read-ahead thread to run alongside the changes made below.
    const int count = 60;
    for (int i = 0; i < count; ++i)
        f.addPage(0, QStringLiteral("Страница %1").arg(i + 1));
    f.pages.SetReadAhead(true);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        TfrxReportPage* built = f.pages.Page(i);
        ASSERT_NE(built, nullptr);
        ASSERT_NE(memoOf(built, "Memo1"), nullptr);
        EXPECT_EQ(memoOf(built, "Memo1")->Memo(), QStringList{QStringLiteral("Страница %1").arg(i + 1)});
        // Between pages, an anchor and an outline item are added while pages are still being read
        // ahead.
        f.pages.AddAnchor(QStringLiteral("Страница %1").arg(i + 1));
        f.pages.Outline().AddItem(QStringLiteral("Страница %1").arg(i + 1), 0);
        // LevelRoot keeps each item at the root; AddItem would otherwise nest the next one under
        // it.
        f.pages.Outline().LevelRoot();
        for (int j = 0; j < 4; ++j)
            f.pages.XMLDocument().Root().FindItem("element" + QByteArray::number(i * 4 + j));
    }
    f.pages.SetReadAhead(false);
    // Sixty anchors were added, so the cursor points at the last one, index 59.
    EXPECT_EQ(f.pages.AnchorCursor(), count - 1);
}
