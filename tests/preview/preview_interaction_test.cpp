// The preview control under the operator's hands: the outline tree and the
// thumbnail strip, keys, panning and what the pointer shows over objects.
#include "preview_fixture.h"

#include "preview/preview.h"
#include "preview/preview_workspace.h"
#include "report/custom_outline.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Builds pageCount prepared pages and gives each one outline item, then shows a 1000 × 700 preview
// of them. The pages and their items must exist before SetReport, and InitPreview runs last, once
// the widget is shown. Tests that change the report's preview options call InitPreview again so
// the new options take effect.
struct Shown : PreviewFixture {
    TfrxPreview preview;

    explicit Shown(int pageCount)
    {
        for (int i = 0; i < pageCount; ++i) {
            // Page captions are "Страница 1", "Страница 2" and so on; the outline items are
            // "Раздел 1", "Раздел 2" and so on, numbered from 1 like the pages.
            addPage(QStringLiteral("Страница %1").arg(i + 1));
            // Returning to the root before each AddItem makes every item a top-level sibling. The
            // outline test counts on this: three pages give topLevelItemCount() == 3.
            pages->Outline().LevelRoot();
            pages->Outline().AddItem(QStringLiteral("Раздел %1").arg(i + 1), 0);
        }
        preview.resize(1000, 700);
        preview.SetReport(&report, pages);
        preview.show();
        preview.InitPreview();
    }

    // Sends only a key press, with no release, straight to the preview widget. This bypasses
    // focus, so the preview's own key handling is reached even when it has no focus.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&preview, &event);
    }
};

// The event's button is always LeftButton; `buttons` is the held state after the event. So a
// release passes NoButton and a move while dragging passes LeftButton. The global position comes
// from the target's own mapping.
void mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

TEST(PreviewInteraction, KeysMoveThroughThePages)
{
    // The cases run in order on one preview, and each starts from the page the case before it
    // left.
    Shown f(4);
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        int page;
        const char* why;
    };
    // Traced over 4 pages: End gives 4, Ctrl+PageUp gives 3, Home gives 1, Ctrl+PageDown gives 2.
    const Case cases[] = {
        {Qt::Key_End, Qt::NoModifier, 4, "End goes to the last page"},
        {Qt::Key_PageUp, Qt::ControlModifier, 3, "Ctrl+PageUp goes one page back"},
        {Qt::Key_Home, Qt::NoModifier, 1, "Home goes to the first page"},
        {Qt::Key_PageDown, Qt::ControlModifier, 2, "Ctrl+PageDown goes one page on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        f.key(c.key, c.modifiers);
        EXPECT_EQ(f.preview.PageNo(), c.page);
    }
    QScrollBar* bar = f.preview.Workspace()->verticalScrollBar();
    const int before = bar->value();
    // PageDown without Ctrl scrolls the page view and leaves the page number alone. Up then
    // scrolls back 8 pixels: before + 300 − 8 = before + 292.
    f.key(Qt::Key_PageDown);
    EXPECT_EQ(bar->value(), before + 300) << "PageDown alone scrolls by 300 pixels";
    f.key(Qt::Key_Up);
    EXPECT_EQ(bar->value(), before + 292);
}

TEST(PreviewInteraction, OutlineTreeListsTheItemsAndLeadsToThem)
{
    Shown f(3);
    f.preview.SetOutlineVisible(true);
    QTreeWidget* tree = f.preview.OutlineTree();
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(tree->topLevelItem(2)->text(0), QStringLiteral("Раздел 3"));
    // The signal is emitted directly, as a real click on the third item would emit it. That item
    // is "Раздел 3", which leads to page 3.
    emit tree->itemClicked(tree->topLevelItem(2), 0);
    EXPECT_EQ(f.preview.PageNo(), 3) << "a click shows the item's page";

    // The two panes share one place: showing either hides the other. The checks below cover both
    // directions.
    f.preview.SetThumbnailVisible(true);
    EXPECT_FALSE(f.preview.OutlineVisible()) << "thumbnails and outline take turns";
    EXPECT_EQ(f.preview.Thumbnails()->PageList().Count(), 3);
    f.preview.SetOutlineVisible(true);
    EXPECT_FALSE(f.preview.ThumbnailVisible());
}

TEST(PreviewInteraction, RightToLeftTheOutlineAndThumbnailsStandAtTheRightEdge)
{
    struct Case {
        bool rightToLeft;
        bool thumbnails;
        bool fromOptions;
        const char* why;
    };
    const Case cases[] = {
        {false, false, false, "the outline left of the pages"},
        {false, true, false, "the thumbnails left of the pages"},
        {true, false, false, "right to left, the outline at the right edge"},
        {true, true, false, "right to left, the thumbnails at the right edge"},
        {true, false, true, "right to left, the outline the report's options show"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case gets a fresh two-page preview. Its options are set and then InitPreview runs
        // again so they take effect.
        Shown f(2);
        f.report.PreviewOptions().RTLPreview = c.rightToLeft;
        f.report.PreviewOptions().OutlineVisible = c.fromOptions;
        f.preview.InitPreview();
        // In the fromOptions case nothing is shown by hand. The outline appears only because the
        // report's OutlineVisible option asks for it.
        if (c.thumbnails)
            f.preview.SetThumbnailVisible(true);
        else if (!c.fromOptions)
            f.preview.SetOutlineVisible(true);
        // Lets pending layout run, so that the geometries read below are the final ones.
        QApplication::processEvents();
        QWidget* pane = c.thumbnails ? static_cast<QWidget*>(f.preview.Thumbnails()) : f.preview.OutlineTree();
        const QRect paneRect = pane->geometry();
        const QRect pagesRect = f.preview.Workspace()->geometry();
        // The outline and the thumbnails both take the width given by OutlineWidth().
        EXPECT_EQ(paneRect.width(), f.preview.OutlineWidth());
        // With right to left, the pane's left edge lies past the page view's right edge. Otherwise
        // the pane's right edge lies before the page view's left edge.
        if (c.rightToLeft)
            EXPECT_GT(paneRect.left(), pagesRect.right());
        else
            EXPECT_LT(paneRect.right(), pagesRect.left());
    }
}

TEST(PreviewInteraction, ThumbnailClickMakesThePageCurrent)
{
    // More pages than the strip shows at once, so that it can scroll.
    Shown f(20);
    f.preview.SetThumbnailVisible(true);
    TfrxPreviewWorkspace* strip = f.preview.Thumbnails();
    // The strip is scrolled first, so the click point has to take the strip's offset into account.
    strip->verticalScrollBar()->setValue(200);
    const TfrxPageRect fifth = strip->PageRect(4);
    // Page rectangles are in workspace coordinates. Subtracting the offset turns them into
    // viewport coordinates. The point lies 5 pixels inside the top-left corner of the fifth page
    // (index 4).
    const QPoint at(int(fifth.Left + 5 - strip->Offset().x()), int(fifth.Top + 5 - strip->Offset().y()));
    mouse(strip->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton);
    mouse(strip->viewport(), QEvent::MouseButtonRelease, at, Qt::NoButton);
    EXPECT_EQ(f.preview.PageNo(), 5);
    // The page view puts the chosen page 10 pixels below its top edge, so its offset equals the
    // page's Top − 10.
    EXPECT_EQ(f.preview.Workspace()->Offset().y(), int(f.preview.Workspace()->PageRect(4).Top - 10))
        << "the page view scrolls to the page";
    EXPECT_EQ(strip->Offset().y(), 200) << "the strip stays where it was clicked";

    f.preview.GotoPage(12);
    // GotoPage counts from 1, so page 12 is PageRect(11). The strip also puts that page 10 pixels
    // below its top edge.
    EXPECT_EQ(strip->Offset().y(), int(strip->PageRect(11).Top - 10)) << "a page chosen elsewhere scrolls the strip";
}

TEST(PreviewInteraction, DraggingPansTheView)
{
    Shown f(3);
    // At zoom 2 the pages are larger than the viewport, so the view can scroll both ways from the
    // offset set below.
    f.preview.SetZoom(2);
    TfrxPreviewWorkspace* view = f.preview.Workspace();
    view->SetOffset({100, 400});
    const QPoint start(300, 300);
    mouse(view->viewport(), QEvent::MouseButtonPress, start, Qt::LeftButton);
    // Moving the pointer by (−30, −50) adds (30, 50) to the offset: (100, 400) becomes (130, 450).
    mouse(view->viewport(), QEvent::MouseMove, start + QPoint(-30, -50), Qt::LeftButton);
    EXPECT_EQ(view->Offset(), QPoint(130, 450)) << "the page follows the hand";
    mouse(view->viewport(), QEvent::MouseButtonRelease, start + QPoint(-30, -50), Qt::NoButton);
}

TEST(PreviewInteraction, PointerOverAnObjectShowsItsLinkAndHint)
{
    PreviewFixture base;
    base.memo1->URL = QStringLiteral("https://example.org/poverka");
    base.memo1->Hint = QStringLiteral("Коротко|Подробная подсказка");
    base.memo1->ShowHint = true;
    // The next cases expect a memo with Cursor −3 to show Qt::CrossCursor.
    base.memo2->Cursor = -3;
    // The store keeps what is set on the design when its templates are made.
    base.pages->Clear();
    base.pages->Initialize();
    base.pages->AddSourcePage(base.page);
    base.addPage(QStringLiteral("ссылка"), QStringLiteral("крест"));
    TfrxPreview preview;
    preview.resize(1000, 700);
    preview.SetReport(&base.report, base.pages);
    preview.show();
    preview.InitPreview();
    // Indexed by the message slot: slot 1 gets the link and slot 2 gets the hint text.
    QStringList messages[3];
    QObject::connect(&preview, &TfrxPreview::StatusMessage, [&](int slot, const QString& text) {
        messages[slot] << text;
    });
    // Margins are in millimetres; 3.77953 pixels per millimetre is 96 dpi divided by 25.4. The
    // page's printable corner therefore sits at (left, top) pixels.
    const double left = base.page->LeftMargin * 3.77953;
    const double top = base.page->TopMargin * 3.77953;
    struct Case {
        double x;
        double y;
        Qt::CursorShape cursor;
        QString url;
        QString hint;
        const char* why;
    };
    // The first point lies on memo1 and the second on memo2, which has no link or hint. The third
    // lies where there is no object.
    const Case cases[] = {
        {left + 20, top + 10, Qt::PointingHandCursor, "https://example.org/poverka", "Подробная подсказка",
         "a link points; the long part of the hint goes to the status bar"},
        {left + 320, top + 35, Qt::CrossCursor, "", "", "the object's own cursor"},
        {left + 600, top + 200, Qt::ArrowCursor, "", "", "nothing under the pointer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        messages[1].clear();
        messages[2].clear();
        // The call uses zoom 1, and 50 and 40 are added to the point's coordinates, the same
        // values that are passed later in the call.
        const Qt::CursorShape cursor = preview.ObjectOver(0, int(c.x) + 50, int(c.y) + 40, Qt::NoButton, 1, 50, 40,
                                                          false, false);
        EXPECT_EQ(cursor, c.cursor);
        // value() on an index out of range returns an empty string. A case that sent no message to
        // a slot therefore compares as "", and only the last message of each slot counts.
        EXPECT_EQ(messages[1].value(messages[1].size() - 1), c.url);
        EXPECT_EQ(messages[2].value(messages[2].size() - 1), c.hint);
    }
    // After the last case, over empty page, the viewport carries no tooltip.
    EXPECT_EQ(preview.Workspace()->viewport()->toolTip(), QString()) << "the hint went with the pointer";
}
