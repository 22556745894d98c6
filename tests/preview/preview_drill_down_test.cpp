// Drill-down in the preview: a click on a group header opens or closes that
// group and prepares the report again where the operator was looking.
#include "../engine/engine_fixture.h"

#include "preview/preview.h"
#include "preview/preview_form.h"
#include "preview/preview_workspace.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Three groups of sixty rows of 20: a closed report is one page, one open
// group needs a second page, all open take four.
struct DrillPreview : BandedReport {
    // This is the data source named Rows, which the header's condition and the group name's text
    // read.
    RowData rows{QStringLiteral("Rows"), 180, 60};
    // The header is kept so tests can change the design's ExpandDrillDown after preparing.
    TfrxGroupHeader* header = nullptr;

    // With expandAll set, every group starts open, which gives the four-page report.
    explicit DrillPreview(bool expandAll = false)
    {
        use(rows);
        header = band<TfrxGroupHeader>(QStringLiteral("GroupHeader1"), 50, 20);
        // A new group starts whenever the g field changes, and DrillDown makes each prepared
        // header a toggle.
        header->Condition = QStringLiteral("Rows.\"g\"");
        header->DrillDown = true;
        header->ExpandDrillDown = expandAll;
        memo(header, QStringLiteral("GroupName"), QStringLiteral("Группа [Rows.\"g\"]"));
        data(QStringLiteral("MasterData1"), 100, 20, rows);
    }

    // The prepared header of that key: its page and its top on the page.
    std::optional<std::pair<int, double>> headerOf(const QString& key)
    {
        // This scans every prepared page's objects for a group header whose DrillName equals the
        // key. The first match found is returned; nullopt means no page holds it.
        for (int p = 0; p < pageCount(); ++p)
            if (TfrxReportPage* prepared = report.PreviewPages()->Page(p))
                for (TfrxComponent* c : prepared->Objects())
                    if (auto* h = dynamic_cast<TfrxGroupHeader*>(c); h && h->DrillName == key)
                        return std::make_pair(p, h->Top());
        return std::nullopt;
    }
};

struct ShownDrill {
    DrillPreview r;
    TfrxPreview preview;

    // The report is prepared, shown and given its events first, so header positions in the view
    // are known before a test clicks.
    explicit ShownDrill(bool expandAll = false) : r(expandAll)
    {
        EXPECT_TRUE(r.prepare()) << r.errors().toStdString();
        preview.resize(1000, 700);
        preview.SetReport(&r.report, r.report.PreviewPages());
        preview.show();
        preview.InitPreview();
        QApplication::processEvents();
    }

    // A point inside the prepared header of that key, in the page view.
    QPoint pointOn(const QString& key)
    {
        // A missing header fails the test here and yields an empty point.
        const auto found = r.headerOf(key);
        EXPECT_TRUE(found.has_value()) << key.toStdString();
        if (!found)
            return {};
        TfrxPreviewWorkspace* view = preview.Workspace();
        const TfrxPageRect rect = view->PageRect(found->first);
        const QPoint offset = view->Offset();
        const double zoom = preview.Zoom();
        // The point is 300 right of the margin and 10 below the header's top, inside the header's
        // height of 20, moved by the page's place in the view and scaled by the zoom.
        return QPoint(int(rect.Left - offset.x() + (r.page->LeftMargin * fr01cm + 300) * zoom),
                      int(rect.Top - offset.y() + (r.page->TopMargin * fr01cm + found->second + 10) * zoom));
    }

    // This delivers a synthetic mouse event to the workspace viewport, where the preview handles
    // the mouse. A move carries no pressed button; a press or release carries the button itself.
    void send(QEvent::Type type, QPoint at, Qt::MouseButton button)
    {
        QWidget* viewport = preview.Workspace()->viewport();
        QMouseEvent event(type, QPointF(at), viewport->mapToGlobal(QPointF(at)), button,
                          type == QEvent::MouseMove ? Qt::NoButton : button, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
    // A click is a press and then a release at the same point.
    void click(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        send(QEvent::MouseButtonPress, at, button);
        send(QEvent::MouseButtonRelease, at, button);
    }
};

TEST(PreviewDrillDown, AClickOnAGroupHeaderOpensAndClosesThatGroup)
{
    ShownDrill f;
    ASSERT_EQ(f.preview.PageCount(), 1);
    const QString key = QStringLiteral("GroupHeader1.2");

    // A move with no button shows whether the point counts as a link, without toggling anything.
    f.send(QEvent::MouseMove, f.pointOn(key), Qt::NoButton);
    EXPECT_EQ(f.preview.Workspace()->viewport()->cursor().shape(), Qt::PointingHandCursor)
        << "the pointing hand over a drill-down header";
    EXPECT_TRUE(f.r.report.ExpandedGroups.IsEmpty()) << "hovering changes nothing";

    f.click(f.pointOn(key), Qt::RightButton);
    EXPECT_TRUE(f.r.report.ExpandedGroups.IsEmpty()) << "only the left button toggles";
    EXPECT_EQ(f.preview.PageCount(), 1);

    f.click(f.pointOn(key));
    EXPECT_EQ(f.r.report.ExpandedGroups.Items(), QStringList{key});
    EXPECT_EQ(f.preview.PageCount(), 2) << "the open group's rows need a second page";
    // Only the opened group prints its sixty data rows, split over the two pages; the closed
    // groups print none.
    EXPECT_EQ(f.r.bands(0, QStringLiteral("MasterData1")).size() + f.r.bands(1, QStringLiteral("MasterData1")).size(),
              60u);

    // The point is looked up again after the rebuild, and a second click removes the key from
    // ExpandedGroups.
    f.click(f.pointOn(key));
    EXPECT_TRUE(f.r.report.ExpandedGroups.IsEmpty());
    EXPECT_EQ(f.preview.PageCount(), 1) << "closed again";
}

// The events of a double click: press, release, then the second press comes
// as a double click, then its release.
TEST(PreviewDrillDown, ADoubleClickOnAGroupHeaderOpensItOnce)
{
    ShownDrill f;
    int doubleClicks = 0;
    QObject::connect(&f.preview, &TfrxPreview::DoubleClicked, [&] { ++doubleClicks; });
    const QString key = QStringLiteral("GroupHeader1.2");
    const QPoint at = f.pointOn(key);
    f.click(at);
    // The double click's second press arrives as MouseButtonDblClick; only the first press and
    // release toggle the group.
    f.send(QEvent::MouseButtonDblClick, at, Qt::LeftButton);
    f.send(QEvent::MouseButtonRelease, at, Qt::LeftButton);
    EXPECT_EQ(f.r.report.ExpandedGroups.Items(), QStringList{key}) << "the second release does not close it again";
    EXPECT_EQ(f.preview.PageCount(), 2);
    EXPECT_EQ(doubleClicks, 1);
}

TEST(PreviewDrillDown, ARebuildKeepsThePageAndScrollPosition)
{
    ShownDrill f(true);
    ASSERT_EQ(f.preview.PageCount(), 4);
    const QString key = QStringLiteral("GroupHeader1.3");
    const auto found = f.r.headerOf(key);
    ASSERT_TRUE(found.has_value());
    ASSERT_EQ(found->first, 2) << "the third group starts on page 3";
    // ShowPosition takes page number 3 for page index 2 and the header's top, so the view starts
    // at the header that gets clicked.
    f.preview.ShowPosition(3, found->second);
    QApplication::processEvents();
    const int pageNo = f.preview.PageNo();
    const QPoint offset = f.preview.Workspace()->Offset();

    f.click(f.pointOn(key));
    EXPECT_EQ(f.r.report.ExpandedGroups.Items(), QStringList{key}) << "a listed key closes an open-by-default group";
    EXPECT_EQ(f.preview.PageCount(), 3);
    // The rebuild restores the page number and the exact scroll offset from before the click.
    EXPECT_EQ(f.preview.PageNo(), pageNo);
    EXPECT_EQ(f.preview.Workspace()->Offset(), offset);
    EXPECT_EQ(f.r.headerOf(key)->first, 2) << "the closed header stays where it was clicked";
}

TEST(PreviewDrillDown, HeadersOfALoadedFileDoNotPrepareTheDesignAgain)
{
    ShownDrill f;
    const QString key = QStringLiteral("GroupHeader1.2");
    f.click(f.pointOn(key));
    ASSERT_EQ(f.preview.PageCount(), 2);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("drill.fp3"));
    f.r.report.PreviewPages()->SaveToFile(file);
    // The design is changed after saving, so a rebuild from it would differ from the file's pages.
    f.r.header->ExpandDrillDown = true; // the design has changed since
    f.preview.LoadPreparedFrom(file);
    ASSERT_EQ(f.preview.PageCount(), 2);

    // Over a loaded file's header the pointing hand does not show, and a click prepares nothing.
    // The key stays listed from the earlier click.
    f.send(QEvent::MouseMove, f.pointOn(key), Qt::NoButton);
    EXPECT_NE(f.preview.Workspace()->viewport()->cursor().shape(), Qt::PointingHandCursor);
    f.click(f.pointOn(key));
    EXPECT_EQ(f.preview.PageCount(), 2) << "the loaded pages stay";
    EXPECT_EQ(f.r.report.ExpandedGroups.Items(), QStringList{key});
}

TEST(PreviewDrillDown, CollapseAndExpandAllLeaveTheLoadedPagesAlone)
{
    ShownDrill f;
    TfrxPreviewForm form;
    form.SetReport(&f.r.report);
    form.InitWindow();
    // Toggling the key and rebuilding gives two pages in the form's preview; these are then saved
    // and loaded back.
    f.r.report.ExpandedGroups.Toggle(QStringLiteral("GroupHeader1.2"));
    form.Preview()->RebuildReport();
    ASSERT_EQ(form.Preview()->PageCount(), 2);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("drill.fp3"));
    f.r.report.PreviewPages()->SaveToFile(file);
    form.Preview()->LoadPreparedFrom(file);

    for (const char* name : {"CollapseAll", "ExpandAll"}) {
        SCOPED_TRACE(name);
        QAction* action = form.findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr);
        // Both actions are hidden for loaded pages, and triggering them anyway leaves the loaded
        // pages as they are.
        EXPECT_FALSE(action->isVisible()) << "the loaded pages have no run to prepare again";
        action->trigger();
        EXPECT_EQ(form.Preview()->PageCount(), 2) << "the loaded pages stay";
        EXPECT_TRUE(form.Preview()->PagesFromFile());
    }
}

TEST(PreviewDrillDown, AFreshPreparationAndCollapseAllForgetTheOpenedGroups)
{
    ShownDrill f;
    f.click(f.pointOn(QStringLiteral("GroupHeader1.1")));
    ASSERT_EQ(f.r.report.ExpandedGroups.Count(), 1);
    // A start and a stop of preparation, with no pages in between, are enough to clear the opened
    // groups.
    f.preview.PreparationStarted();
    f.preview.PreparationStopped();
    EXPECT_TRUE(f.r.report.ExpandedGroups.IsEmpty()) << "a new preparation starts from the design's state";

    TfrxPreviewForm form;
    form.SetReport(&f.r.report);
    form.InitWindow();
    f.r.report.ExpandedGroups.Toggle(QStringLiteral("GroupHeader1.2"));
    QAction* expandAll = form.findChild<QAction*>(QStringLiteral("ExpandAll"));
    ASSERT_NE(expandAll, nullptr);
    // Expand all clears the toggled keys and turns on the header's ExpandDrillDown instead, so
    // every group is open with no key listed.
    expandAll->trigger();
    EXPECT_TRUE(f.r.report.ExpandedGroups.IsEmpty()) << "expand all leaves no group toggled";
    EXPECT_TRUE(f.r.header->ExpandDrillDown);
}

} // namespace
