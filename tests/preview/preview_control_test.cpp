// The preview control over a store filled by hand: zoom limits and modes,
// navigation, search, links, saving and loading, and page removal.
#include "preview_fixture.h"

#include "core/xml/xml_document.h"
#include "engine/engine_services.h"
#include "preview/page_settings_form.h"
#include "preview/preview.h"
#include "preview/preview_workspace.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QStyle>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A preview shown over the fixture's store: page N gets the texts "Протокол N" and a second text
// that holds "0,25" twice, which the search tests look for.
struct ShownPreview : PreviewFixture {
    TfrxPreview preview;

    // The window is sized and shown before InitPreview, so the page layout and the zoom modes have
    // a real view size to work from.
    explicit ShownPreview(int pageCount = 1)
    {
        for (int i = 0; i < pageCount; ++i)
            addPage(QStringLiteral("Протокол %1").arg(i + 1), QStringLiteral("Значение 0,25 и 0,25"));
        preview.resize(1000, 700);
        // The preview gets the report and the hand-filled store together, so it has pages without
        // any engine run.
        preview.SetReport(&report, pages);
        preview.show();
        preview.InitPreview();
    }
};

} // namespace

TEST(PreviewControl, ZoomStaysWithinItsBounds)
{
    ShownPreview f;
    struct Case {
        double set;
        double zoom;
        const char* why;
    };
    // The cases run in order on one preview, but each one sets its own zoom, so no case depends on
    // the one before.
    const Case cases[] = {
        {1.5, 1.5, "an ordinary zoom is taken as given"},
        {0.1, 0.25, "below a quarter the zoom is raised to 0.25"},
        {50, TfrxPreview::MaxZoom, "a huge zoom is cut to the upper bound"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        f.preview.SetZoom(c.set);
        EXPECT_DOUBLE_EQ(f.preview.Zoom(), c.zoom);
        EXPECT_EQ(f.preview.ZoomMode(), zmDefault);
        // The laid-out page item is 794 wide at zoom 1 and scales with the zoom, rounded to the
        // nearest integer. A zoom of 1.5 gives 1191. A zoom of 0.25 gives 198.5, which nearbyint
        // rounds to 198 under the default round-to-even mode.
        EXPECT_EQ(f.preview.Workspace()->PageList().Items(0).Width, int(std::nearbyint(794 * c.zoom)));
    }
    f.preview.SetZoom(0.35);
    // One notch of -120 with the last flag set is the Ctrl wheel step named in the message below.
    // From 0.35 a step down stops at 0.3 instead of going on to the 0.25 lower bound.
    f.preview.WheelScroll(-120, false, true);
    EXPECT_DOUBLE_EQ(f.preview.Zoom(), 0.3) << "a Ctrl wheel step does not go below 0.3";
    f.preview.WheelScroll(120, false, true);
    // One notch up from 0.3 gives 0.4. That sum is not exact in binary, so EXPECT_NEAR is used
    // instead of EXPECT_DOUBLE_EQ.
    EXPECT_NEAR(f.preview.Zoom(), 0.4, 1e-9);
}

TEST(PreviewControl, ZoomModesFitThePageToTheView)
{
    struct Case {
        QSize window;
        bool landscape;
        TfrxZoomMode mode;
        bool byWidth;
        const char* why;
    };
    // Each case builds its own preview, because the orientation and the window size are set before
    // the zoom mode is chosen.
    const Case cases[] = {
        {{1000, 700}, false, zmPageWidth, true, "page width fits the width"},
        {{1000, 700}, false, zmWholePage, false, "a portrait page in a wide window is limited by the height"},
        {{500, 900}, true, zmWholePage, true, "a landscape page in a tall window is limited by the width"},
        {{500, 200}, true, zmPageWidth, true, "page width ignores the height"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ShownPreview f;
        if (c.landscape) {
            f.page->SetOrientation(poLandscape);
            // Setting the orientation on the design page alone is not enough: ModifyPage writes it
            // into stored page 0, whose size PageSize reads below.
            f.pages->ModifyPage(0, f.page);
        }
        f.preview.resize(c.window);
        TfrxPreviewWorkspace* view = f.preview.Workspace();
        // The expected zoom is computed from the view's own sizes, so the test holds for any
        // style's scroll bar width.
        const int scrollBar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        const QSizeF page = f.pages->PageSize(0);
        f.preview.SetZoomMode(c.mode);
        // Fitting by width takes off a vertical scroll bar and 26 pixels; fitting by height takes
        // off only the 26. Example: a 980-wide view, a 16-pixel bar and a 794-wide page give (980
        // - 16 - 26) / 794 = 938 / 794 ≈ 1.181.
        EXPECT_DOUBLE_EQ(f.preview.Zoom(), c.byWidth ? (view->width() - scrollBar - 26) / page.width()
                                                     : (view->height() - 26) / page.height());
    }
}

TEST(PreviewControl, NavigationClampsAndFollowsScrolling)
{
    ShownPreview f(5);
    // This records every page number the preview announces. The connection is made after
    // InitPreview, so the first entry is the one LastPage causes.
    QList<int> changes;
    QObject::connect(&f.preview, &TfrxPreview::PageChanged, [&](int page) { changes << page; });
    f.preview.LastPage();
    EXPECT_EQ(f.preview.PageNo(), 5);
    f.preview.GotoPage(99);
    EXPECT_EQ(f.preview.PageNo(), 5) << "past the end is the last page";
    f.preview.GotoPage(-3);
    EXPECT_EQ(f.preview.PageNo(), 1) << "before the start is the first page";
    EXPECT_EQ(changes.first(), 5);

    // Scrolling the second page's top to within a fifth of its height of
    // the window top makes it current.
    TfrxPreviewWorkspace* view = f.preview.Workspace();
    // Top and Height are the laid-out values of the second page in the view, already scaled by the
    // zoom.
    const TfrxPageItem& second = view->PageList().Items(1);
    // The threshold is exact. If the second page's top were 1100 and its height 1000, a scroll
    // value of 900 would make it current, and 895 would leave page 1 current.
    view->verticalScrollBar()->setValue(int(second.Top - second.Height / 5));
    EXPECT_EQ(f.preview.PageNo(), 2);
    view->verticalScrollBar()->setValue(int(second.Top - second.Height / 5 - 5));
    EXPECT_EQ(f.preview.PageNo(), 1);
}

TEST(PreviewControl, SearchFindsEachMatchInTurnAndSaysWhenThereIsNoMore)
{
    ShownPreview f(2);
    // The second argument turns case sensitivity on. It is false here, so the lower-case search
    // still matches "Протокол 1".
    EXPECT_TRUE(f.preview.Find(QStringLiteral("протокол"), false, 0)) << "letter case ignored";
    ASSERT_TRUE(f.preview.FoundRect(0).has_value());
    const QRect first = *f.preview.FoundRect(0);
    EXPECT_GT(first.width(), 0);
    // The text object starts 10 to the right of the band's left edge, and the band sits at the
    // page's left margin; the tolerance of 4 allows for rounding of the rectangle.
    EXPECT_NEAR(first.left(), 10 + f.page->LeftMargin * 3.77953, 4) << "the match is where the text object is";

    // Either outcome passes: Find reports nothing, or it reports a match that left no found
    // rectangle. Either way the failed search must reach the inform prompt, which the next line
    // checks.
    EXPECT_FALSE(f.preview.Find(QStringLiteral("протокол 3"), true, 0) && f.preview.FoundRect(0))
        << "case-sensitive: the lower-case text is not there";
    EXPECT_EQ(f.asked.value(0), QStringLiteral("inform: Текст не найден"));

    // The second text object of every page holds "0,25" twice.
    ASSERT_TRUE(f.preview.Find(QStringLiteral("0,25"), true, 0));
    ASSERT_TRUE(f.preview.FoundRect(0));
    f.preview.FindNext();
    // FoundRect is indexed by page here. After F3 the found rectangle is on the second page (index
    // 1), so the second "0,25" inside the first page's text is passed over.
    EXPECT_TRUE(f.preview.FoundRect(1)) << "one run holds the text twice: F3 moves on to the next run";
    EXPECT_EQ(f.preview.PageNo(), 2) << "the page of the match becomes current";
}

TEST(PreviewControl, FindNextDoesNothingBeforeASearchOrAfterRelayout)
{
    // With one page, a search that went on would end in the not-found prompt. An empty asked list
    // therefore shows that F3 did not search at all.
    ShownPreview f;
    f.preview.FindNext();
    EXPECT_TRUE(f.asked.isEmpty()) << "F3 before any search";
    ASSERT_TRUE(f.preview.Find(QStringLiteral("Протокол"), false, 0));
    // The zoom change lays the pages out again, and the later F3 behaves as if no search had been
    // made.
    f.preview.SetZoom(2);
    f.preview.FindNext();
    EXPECT_TRUE(f.asked.isEmpty()) << "after a zoom change F3 waits for a new search";
}

TEST(PreviewControl, PageLinksAndUnsafeLinksOfLoadedFiles)
{
    ShownPreview f(4);
    f.preview.GotoPage(1);
    TfrxPreviewWorkspace* view = f.preview.Workspace();
    // This clicks inside Memo1 on the given page. The point is 20 right of and 10 below the page's
    // margin corner, scaled by the zoom and moved by the page's place in the view, which lands
    // inside Memo1's bounds of 10..210 by 5..25. The last argument false marks a plain click, as
    // the double-click call below with true shows. The returned cursor tells whether the point is
    // over a link.
    const auto clickMemo = [&](int pageIndex) {
        const TfrxPageRect rect = view->PageRect(pageIndex);
        const QPoint offset = view->Offset();
        const double zoom = f.preview.Zoom();
        // The margin is scaled by 3.77953 into the units of the object bounds before the zoom is
        // applied.
        const int x = int(rect.Left - offset.x() + (f.page->LeftMargin * 3.77953 + 20) * zoom);
        const int y = int(rect.Top - offset.y() + (f.page->TopMargin * 3.77953 + 10) * zoom);
        return f.preview.ObjectOver(pageIndex, x, y, Qt::LeftButton, zoom, double(rect.Left - offset.x()),
                                    double(rect.Top - offset.y()), true, false);
    };

    // The stored page is rebuilt from the store, so links are set on the
    // design object before the page is added.
    f.pages->Clear();
    // Initialize and AddSourcePage restart the emptied store with the design page as its source,
    // as the fixture does, so the three pages added below are the only ones.
    f.pages->Initialize();
    f.pages->AddSourcePage(f.page);
    // "@3" is a page link and "/usr/bin/xterm" a path to a program. The third page has no link and
    // is the target of "@3".
    f.memo1->URL = QStringLiteral("@3");
    f.addPage(QStringLiteral("к странице 3"));
    f.memo1->URL = QStringLiteral("/usr/bin/xterm");
    f.addPage(QStringLiteral("программа"));
    f.memo1->URL.clear();
    f.addPage(QStringLiteral("три"));
    // The view is laid out again over the refilled store of three pages.
    f.preview.UpdatePages();

    EXPECT_EQ(clickMemo(0), Qt::PointingHandCursor) << "a link shows the pointing hand";
    EXPECT_EQ(f.preview.PageNo(), 3) << "\"@3\" goes to page 3";
    // The confirm prompt answers no from here on, and each question it gets is recorded in asked.
    f.confirmAnswer = false;
    clickMemo(1);
    ASSERT_EQ(f.asked.size(), 1);
    EXPECT_TRUE(f.asked[0].startsWith(QStringLiteral("confirm: Открыть «/usr/bin/xterm»")))
        << "a path in a prepared report is asked about before it is opened";
    f.asked.clear();
    // First a single click, then the same point sent as a double click. Only the first click's
    // question is recorded; the double click adds none.
    clickMemo(1);
    const TfrxPageRect second = view->PageRect(1);
    const QPoint at(int(second.Left - view->Offset().x() + (f.page->LeftMargin * 3.77953 + 20) * f.preview.Zoom()),
                    int(second.Top - view->Offset().y() + (f.page->TopMargin * 3.77953 + 10) * f.preview.Zoom()));
    f.preview.ObjectOver(1, at.x(), at.y(), Qt::LeftButton, f.preview.Zoom(), double(second.Left - view->Offset().x()),
                         double(second.Top - view->Offset().y()), true, true);
    EXPECT_EQ(f.asked.size(), 1) << "a double click follows the link once, with its first click";
    f.asked.clear();

    // The pages are saved and loaded back, so the link under test now comes from the file instead
    // of from pages built in this test.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("links.fp3"));
    f.pages->SaveToFile(file);
    f.preview.LoadPreparedFrom(file);
    f.confirmAnswer = false;
    clickMemo(1);
    ASSERT_EQ(f.asked.size(), 1);
    EXPECT_TRUE(f.asked[0].startsWith(QStringLiteral("confirm: Открыть «/usr/bin/xterm»")))
        << "a path in a loaded file is asked about before it is opened";
}

TEST(PreviewControl, AnchorLinksShowTheAnchorsLineOrLeaveTheViewAlone)
{
    ShownPreview f;
    f.pages->Clear();
    f.pages->Initialize();
    f.pages->AddSourcePage(f.page);
    // Pages 1 to 3 each hold one link: to "Итог", to a name with no anchor, and to "ИТОГ" in
    // capitals. Page 4 holds no link.
    for (const char* url : {"#Итог", "#нет такого", "#ИТОГ"}) {
        f.memo1->URL = QString::fromUtf8(url);
        f.addPage(QStringLiteral("ссылка"));
    }
    f.memo1->URL.clear();
    f.addPage(QStringLiteral("итог"));
    // Two anchors of one name: the later one is where links lead.
    f.pages->CurPage = 1;
    f.pages->AddAnchor(QStringLiteral("итог"));
    f.pages->CurPage = 3;
    f.pages->AddAnchor(QStringLiteral("итог"));
    TfrxXMLItem& root = f.pages->XMLDocument().Root();
    // The second entry of the stored anchors list gets a top of 300, which puts the line that
    // links lead to well below its page's top. anchorLine uses the same 300.
    root.Items(root.Find("anchors")).Items(1).SetProp("top", "300");
    f.preview.UpdatePages();

    TfrxPreviewWorkspace* view = f.preview.Workspace();
    const double zoom = f.preview.Zoom();
    const auto anchorLine = [&] {
        // The expected scroll position is the anchor page's top in the view, plus the margin and
        // the anchor's 300 scaled by the zoom and rounded, less 10. Example: a page top of 3300, a
        // scaled margin of 38 and zoom 1 give 3300 + 338 - 10 = 3628.
        return int(view->PageRect(3).Top + std::nearbyint((f.page->TopMargin * 3.77953 + 300) * zoom) - 10);
    };
    struct Case {
        int linkPage;
        int page;
        bool moves;
        const char* why;
    };
    const Case cases[] = {
        {0, 4, true, "the anchor's page, scrolled to its line"},
        {1, 2, false, "a name without an anchor leaves the view where it is"},
        {2, 4, true, "anchor names are compared without letter case"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // GotoPage takes a 1-based number, so the link's own page is current and the offset before
        // the click is known.
        f.preview.GotoPage(c.linkPage + 1);
        const int before = view->Offset().y();
        const TfrxPageRect rect = view->PageRect(c.linkPage);
        const QPoint offset = view->Offset();
        const int x = int(rect.Left - offset.x() + (f.page->LeftMargin * 3.77953 + 20) * zoom);
        const int y = int(rect.Top - offset.y() + (f.page->TopMargin * 3.77953 + 10) * zoom);
        f.preview.ObjectOver(c.linkPage, x, y, Qt::LeftButton, zoom, double(rect.Left - offset.x()),
                             double(rect.Top - offset.y()), true, false);
        EXPECT_EQ(f.preview.PageNo(), c.page);
        // A link that leads nowhere leaves the scroll offset at its value from before the click.
        EXPECT_EQ(view->Offset().y(), c.moves ? anchorLine() : before);
    }
}

TEST(PreviewControl, SavingAsksBeforeReplacingAndLoadingKeepsPagesOnFailure)
{
    ShownPreview f(3);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("report.fp3"));

    // The extension passed is replaced, so the file written is report.fp3. Nothing existed there
    // to replace, which is why no question was asked.
    EXPECT_TRUE(f.preview.SavePreparedTo(dir.filePath(QStringLiteral("report.txt"))))
        << "the extension becomes .fp3";
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_TRUE(f.asked.isEmpty());

    f.confirmAnswer = false;
    // The store now holds two pages and the file three, so the page count read back tells which
    // save was written.
    f.pages->DeletePage(0);
    EXPECT_FALSE(f.preview.SavePreparedTo(file));
    EXPECT_TRUE(f.asked.value(0).startsWith(QStringLiteral("confirm: Файл"))) << f.asked.value(0).toStdString();
    // A separate store reads the file back, which leaves the preview's own pages untouched.
    TfrxPreviewPages check(&f.report);
    check.LoadFromFile(file, true);
    EXPECT_EQ(check.Count(), 3) << "declining keeps the old file";

    f.confirmAnswer = true;
    EXPECT_TRUE(f.preview.SavePreparedTo(file));
    check.LoadFromFile(file, true);
    EXPECT_EQ(check.Count(), 2);

    QFile damaged(dir.filePath(QStringLiteral("damaged.fp3")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The XML stops inside an open page element, so the file cannot be parsed as a whole.
    damaged.write("<?xml version=\"1.0\"?><preparedreport><previewpages><page0>");
    damaged.close();
    struct Case {
        QString name;
        const char* why;
    };
    const Case cases[] = {
        {damaged.fileName(), "a truncated file"},
        {dir.filePath(QStringLiteral("missing.fp3")), "a file that is not there"},
    };
    // Each failing load must throw and still leave the two shown pages and an unlocked preview
    // behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_ANY_THROW(f.preview.LoadPreparedFrom(c.name));
        EXPECT_EQ(f.preview.PageCount(), 2) << "the pages shown stay";
        EXPECT_FALSE(f.preview.Locked()) << "the preview is unlocked after the error";
    }
    // Loading the good file afterwards still works, a further sign that the failures left no lock
    // behind.
    f.preview.LoadPreparedFrom(file);
    EXPECT_EQ(f.preview.PageCount(), 2);
}

TEST(PreviewControl, PageSettingsForAllPagesOfALoadedFileKeepItsPages)
{
    // With an engine at hand, preparing the report again would be possible,
    // and would show the design's one page instead of the file's three.
    RegisterEngineServices();
    ShownPreview f(3);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("loaded.fp3"));
    // The constructor's three pages are saved and loaded back, so the preview shows pages from a
    // file, which PagesFromFile confirms below.
    f.pages->SaveToFile(file);
    f.preview.LoadPreparedFrom(file);
    f.preview.GotoPage(2);
    // A zero-delay timer fires only once an event loop runs, here the one PageSetup runs for the
    // settings form. The lambda finds that form among the top-level widgets, fills it in and
    // accepts it.
    QTimer::singleShot(0, [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TfrxPageSettingsForm*>(widget)) {
                form->SizeCB()->setCurrentIndex(form->SizeCB()->findData(11)); // A5
                form->LandscapeRB()->setChecked(true);
                form->ApplyToAllRB()->setChecked(true);
                form->accept();
            }
    });
    f.preview.PageSetup();
    ASSERT_EQ(f.preview.PageCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Applying to all must change every loaded page, not only the current page 2.
        EXPECT_EQ(f.pages->PageSize(i), QSizeF(794, 559)) << "every page is A5 landscape";
    }
    EXPECT_TRUE(f.preview.PagesFromFile());
    EXPECT_FALSE(f.preview.Locked());
    // A case-sensitive search finds the third page's text, so the pages shown are still the file's
    // own.
    EXPECT_TRUE(f.preview.Find(QStringLiteral("Протокол 3"), true, 0)) << "the file's own pages are shown";
}

TEST(PreviewControl, RemovingTheLastPageMakesTheNewLastCurrentAndOnePageStays)
{
    ShownPreview f(3);
    f.preview.LastPage();
    // Removing the current last page makes the new last page, number 2, current.
    f.preview.RemovePage();
    EXPECT_EQ(f.preview.PageCount(), 2);
    EXPECT_EQ(f.preview.PageNo(), 2);
    f.preview.InsertPage();
    EXPECT_EQ(f.preview.PageCount(), 3);
    EXPECT_EQ(f.preview.Workspace()->PageList().Count(), 3);
    for (int i = 0; i < 3; ++i)
        f.preview.RemovePage();
    EXPECT_EQ(f.preview.PageCount(), 1) << "the store keeps its last page";
    EXPECT_EQ(f.preview.Workspace()->PageList().Count(), 1);
    EXPECT_EQ(f.preview.PageNo(), 1);
}

TEST(PreviewControl, CommandsWaitWhilePreparing)
{
    ShownPreview f(2);
    // PreparationStarted empties the store, so the fixture's two pages are gone.
    f.preview.PreparationStarted();
    EXPECT_TRUE(f.preview.Running());
    EXPECT_EQ(f.preview.PageCount(), 0) << "preparation starts from an empty store";
    f.addPage(QStringLiteral("новая"));
    f.preview.PreparationProgress(0);
    EXPECT_EQ(f.preview.Workspace()->PageList().Count(), 1) << "the first page shows at once";
    // Removing and searching are both ignored while running: the page count stays 1 and no found
    // rectangle appears.
    f.preview.RemovePage();
    f.preview.Find(QStringLiteral("новая"), false, 0);
    EXPECT_EQ(f.preview.PageCount(), 1);
    EXPECT_FALSE(f.preview.FoundRect(0).has_value()) << "search waits too";
    // Cancelling marks the report terminated; PreparationStopped then ends the running state.
    f.preview.CancelPreparation();
    EXPECT_TRUE(f.report.Terminated());
    f.preview.PreparationStopped();
    EXPECT_FALSE(f.preview.Running());
}
