/*
 * Shows a prepared report in a widget: an outline tree, a thumbnail strip and the main page view
 * share a horizontal splitter, and the pages come from the page store handed to SetReport. Page
 * changes from buttons, keys, links and scrolling all pass through changePage, which keeps both
 * views on the same page and emits PageChanged. UpdatePages works out the zoom, and refillViews
 * rebuilds the views' page lists from the store's page sizes. Long operations lock the views, may
 * show the centred message panel, and unlock through small scope guards so an exception still
 * leaves the control usable. The preparation callbacks fill the view while the engine runs, and
 * text search keeps its state in one process-wide record.
 */
#include "preview/preview.h"

#include "core/units.h"
#include "core/xml/xml_document.h"
#include "engine/preview_pages.h"
#include "platform/open_document.h"
#include "preview/error_boundary.h"
#include "preview/file_dialog_paths.h"
#include "preview/page_settings_form.h"
#include "preview/preview_prompts.h"
#include "preview/preview_workspace.h"
#include "preview/search_dialog.h"
#include "preview/text_run_canvas.h"
#include "report/bands.h"
#include "report/custom_engine.h"
#include "report/custom_export_filter.h"
#include "report/custom_outline.h"
#include "report/custom_preview_pages.h"
#include "report/report.h"
#include "report/report_page.h"
#include "report/report_services.h"
#include "report/view.h"
#include "resources/resources.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QToolTip>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// What the last search found, shared by every preview of the process as the
// operator sees one search at a time.
struct SearchState {
    // The text and case flag of the last Find, reused by each FindNext until a new Find replaces
    // them.
    QString text;
    bool caseSensitive = false;
    bool found = false;
    // 0-based page and page-pixel bounds of the current hit; FoundRect hands them out only while
    // found is set.
    int foundPage = -1;
    QRect foundRect;
    // Index of the text run last matched on searchPage; the next FindNext starts one past it, and
    // -1 means from the page's first run.
    int lastIndex = -1;
    // 0-based page the next FindNext looks at first; it advances as pages are exhausted.
    int searchPage = 0;
    // The recorded text runs of one page, kept while the same page is searched.
    std::unique_ptr<TextRunCanvas> recording;
    // Page that recording holds; compared with searchPage so that a page is drawn into a canvas
    // only once while it is being searched.
    int recordedPage = -1;
    // The preview the recording and hit belong to; another preview that searches drops the
    // recording, and FoundRect answers only to this one.
    const TfrxPreview* owner = nullptr;
};

// A function-local static, so the record is built on first use and every preview sees the same
// one.
SearchState& searchState()
{
    static SearchState state;
    return state;
}

// Frees the recorded runs and marks no page recorded, so the next FindNext draws its page again;
// called wherever the pages or their layout may have changed.
void dropRecording()
{
    searchState().recording.reset();
    searchState().recordedPage = -1;
}

// Looks up a localized string by its key, taken as Latin-1.
QString resource(const char* key)
{
    return Resources().Get(QString::fromLatin1(key));
}

// Maps a view's numeric cursor to a Qt shape; any number not listed gives the arrow.
Qt::CursorShape cursorShape(int cursor)
{
    switch (cursor) {
    case -2: return Qt::ArrowCursor;
    case -3: return Qt::CrossCursor;
    case -4: return Qt::IBeamCursor;
    case -6: return Qt::SizeBDiagCursor;
    case -7: return Qt::SizeVerCursor;
    case -8: return Qt::SizeFDiagCursor;
    case -9: return Qt::SizeHorCursor;
    case -11: return Qt::WaitCursor;
    case -12: return Qt::DragMoveCursor;
    case -13: return Qt::ForbiddenCursor;
    case -14: return Qt::SplitVCursor;
    case -15: return Qt::SplitHCursor;
    case -19: return Qt::BusyCursor;
    case -20: return Qt::WhatsThisCursor;
    case -21: return Qt::PointingHandCursor;
    case -22: return Qt::SizeAllCursor;
    case crHand: return Qt::OpenHandCursor;
    case crZoom: return Qt::CrossCursor;
    case crFormat: return Qt::PointingHandCursor;
    default: return Qt::ArrowCursor;
    }
}

bool isSafeLink(const QString& url)
{
    const QString scheme = QUrl(url).scheme().toLower();
    return scheme == u"http" || scheme == u"https" || scheme == u"mailto";
}

// "short|long": the short part goes to the tooltip, the long one to the
// status bar; a hint without a bar is both.
QString shortHint(const QString& hint)
{
    // For "Save|Writes the report to disk", shortHint gives "Save" and longHint the text after the
    // first bar; a hint without "|" comes back whole from both.
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.left(bar);
}

QString longHint(const QString& hint)
{
    const qsizetype bar = hint.indexOf(u'|');
    // mid(bar + 1) skips the bar itself; a hint ending in "|" has an empty long part.
    return bar < 0 ? hint : hint.mid(bar + 1);
}

struct AnchorPosition {
    int page = 0; // 0-based
    int top = 0;  // report pixels below the page's top margin
};

// The latest anchor of that name (letter case ignored), as the store's own
// page lookup takes it; none when the prepared report has no such anchor.
std::optional<AnchorPosition> findAnchor(TfrxCustomPreviewPages* pages, const QString& name)
{
    // Only the concrete store keeps the XML document the anchors live in; any other page store
    // yields no anchor.
    auto* store = dynamic_cast<TfrxPreviewPages*>(pages);
    if (!store)
        return std::nullopt;
    const TfrxXMLItem& root = store->XMLDocument().Root();
    // Find gives a negative index when the root has no "anchors" child, as in a report prepared
    // without anchors.
    const int at = root.Find("anchors");
    if (at < 0)
        return std::nullopt;
    const TfrxXMLItem& anchors = root.Items(at);
    // Scanning from the end makes the last-added anchor of a repeated name win.
    for (int i = anchors.Count() - 1; i >= 0; --i) {
        const TfrxXMLItem& item = anchors.Items(i);
        // The stored name is decoded as UTF-8 before the case-insensitive comparison.
        if (QString::fromUtf8(item.Prop("text")).compare(name, Qt::CaseInsensitive) == 0)
            return AnchorPosition{item.Prop("page").toInt(), item.Prop("top").toInt()};
    }
    return std::nullopt;
}

} // namespace

// Builds the three panes and the overlaid message panel; tree and thumbnails start hidden, so only
// the page view shows until InitPreview applies the report's options.
TfrxPreview::TfrxPreview(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    outlineMenu_ = new QMenu(this);
    tree_ = new QTreeWidget(this);
    tree_->setHeaderHidden(true);
    tree_->setFrameShape(QFrame::NoFrame);
    // The tree's own context menu carries collapse-all and expand-all; both hand focus back to the
    // page view so keys keep scrolling pages.
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    tree_->hide();
    QAction* collapse = outlineMenu_->addAction(resource("601"));
    QAction* expand = outlineMenu_->addAction(resource("600"));
    connect(collapse, &QAction::triggered, this, [this] {
        tree_->collapseAll();
        workspace_->setFocus();
    });
    connect(expand, &QAction::triggered, this, [this] {
        tree_->expandAll();
        if (tree_->topLevelItemCount() > 0)
            tree_->scrollToItem(tree_->topLevelItem(0), QAbstractItemView::PositionAtTop);
        workspace_->setFocus();
    });
    connect(tree_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { outlineMenu_->popup(tree_->viewport()->mapToGlobal(at)); });
    // Each outline item holds its 1-based page in UserRole and its top offset in UserRole + 1, as
    // UpdateOutline stores them.
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        ShowPosition(item->data(0, Qt::UserRole).toInt(), item->data(0, Qt::UserRole + 1).toDouble());
        workspace_->setFocus();
    });

    thumbnails_ = new TfrxPreviewWorkspace(this, true, this);
    thumbnails_->hide();
    workspace_ = new TfrxPreviewWorkspace(this, false, this);
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setHandleWidth(4);
    // Panes can be narrowed but not collapsed to zero by dragging, and stretch factor 1 on index 2
    // gives extra width to whatever sits there, the page view in left-to-right order.
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(tree_);
    splitter_->addWidget(thumbnails_);
    splitter_->addWidget(workspace_);
    splitter_->setStretchFactor(2, 1);
    // A drag records the width of whichever side pane is visible, so showPane restores it later,
    // and lays pages out again since the page view's width changed.
    connect(splitter_, &QSplitter::splitterMoved, this, [this] {
        outlineWidth_ = tree_->isVisible() ? tree_->width() : thumbnails_->width();
        UpdatePages();
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter_);

    messagePanel_ = new QLabel(this);
    messagePanel_->setAlignment(Qt::AlignCenter);
    messagePanel_->setFrameShape(QFrame::Panel);
    messagePanel_->setFrameShadow(QFrame::Raised);
    messagePanel_->setAutoFillBackground(true);
    messagePanel_->hide();
    resize(100, 100);
}

// Only the search owner clears the shared record, so a later preview neither keeps this one's
// recorded page nor matches its address as owner.
TfrxPreview::~TfrxPreview()
{
    if (searchState().owner == this) {
        dropRecording();
        searchState().owner = nullptr;
    }
}

// Stores the pointers only; nothing is laid out until InitPreview or UpdatePages runs.
void TfrxPreview::SetReport(TfrxReport* report, TfrxCustomPreviewPages* pages)
{
    report_ = report;
    pages_ = pages;
}

int TfrxPreview::PageCount() const
{
    return pages_ ? pages_->Count() : 0;
}

// Resets search, applies the report's preview options and shows page 1; SetReport must come first,
// and without a report the current layout and zoom stay.
void TfrxPreview::InitPreview()
{
    SearchState& search = searchState();
    search.found = false;
    search.searchPage = 0;
    search.lastIndex = -1;
    dropRecording();
    allowFindNext_ = false;
    if (report_) {
        const TfrxPreviewOptions& options = report_->PreviewOptions();
        workspace_->SetRightToLeft(options.RTLPreview);
        thumbnails_->SetRightToLeft(options.RTLPreview);
        // Right to left, the outline and the thumbnails stand at the right edge.
        QWidget* pages = workspace_;
        QWidget* outline = tree_;
        // insertWidget moves a widget already in the splitter, so these three calls reorder the
        // panes to page view, thumbnails, outline for right to left and to outline, thumbnails,
        // page view otherwise.
        splitter_->insertWidget(0, options.RTLPreview ? pages : outline);
        splitter_->insertWidget(1, thumbnails_);
        splitter_->insertWidget(2, options.RTLPreview ? outline : pages);
        // Width is set before visibility because SetOutlineVisible and SetThumbnailVisible size
        // the shown pane from it.
        SetOutlineWidth(options.OutlineWidth);
        SetOutlineVisible(options.OutlineVisible);
        SetThumbnailVisible(options.ThumbnailVisible);
        zoomMode_ = options.ZoomMode;
        // A zoom from the options outside MinZoom..MaxZoom is pulled to the nearer bound.
        zoom_ = std::clamp(options.Zoom, MinZoom, MaxZoom);
    }
    UpdatePages();
    UpdateOutline();
    GotoPage(1);
}

void TfrxPreview::GotoPage(int pageNo)
{
    changePage(pageNo, nullptr);
}

void TfrxPreview::PageScrolled(int pageNo, TfrxPreviewWorkspace* from)
{
    changePage(pageNo, from);
}

void TfrxPreview::changePage(int pageNo, TfrxPreviewWorkspace* from)
{
    // Clamps to 1..PageCount, so with no pages any request becomes page 1, and with 10 pages
    // GotoPage(12) shows page 10.
    pageNo = std::clamp(pageNo, 1, std::max(PageCount(), 1));
    const bool changed = pageNo != pageNo_;
    pageNo_ = pageNo;
    // The view that reports the change (scrolled or clicked in) stays where
    // the operator put it; the other one brings the page into view.
    for (TfrxPreviewWorkspace* view : {workspace_, thumbnails_})
        view->SetPageNo(pageNo, view != from);
    // A scroll that stays on the same page emits nothing, while an explicit GotoPage always emits
    // so the toolbar can refresh even when the number is unchanged.
    if (changed || from == nullptr)
        emit PageChanged(pageNo_);
}

// Scrolls the page view so that top (report pixels below the page's top margin) sits 10 pixels
// under the viewport's top; top 0 puts the page's own top edge 10 pixels down.
void TfrxPreview::ShowPosition(int pageNo, double top)
{
    pageNo = std::clamp(pageNo, 1, std::max(PageCount(), 1));
    // A page beyond the view's page list, as when pages are still being added during preparation,
    // is ignored.
    if (!pages_ || pageNo > workspace_->PageList().Count())
        return;
    const qint64 pageTop = workspace_->PageRect(pageNo - 1).Top;
    qint64 y = pageTop - 10;
    if (top != 0) {
        double topMargin = 0;
        if (TfrxReportPage* page = pages_->Page(pageNo - 1))
            topMargin = page->TopMargin;
        // The margin is scaled by fr01cm into report pixels, then the sum by zoom_ into screen
        // pixels.
        y = pageTop + qint64(std::nearbyint((topMargin * fr01cm + top) * zoom_)) - 10;
    }
    // The scroll itself makes the page current.
    workspace_->verticalScrollBar()->setValue(int(std::clamp<qint64>(y, 0, INT_MAX)));
}

void TfrxPreview::FirstPage() { GotoPage(1); }
void TfrxPreview::PriorPage() { GotoPage(pageNo_ - 1); }
void TfrxPreview::NextPage() { GotoPage(pageNo_ + 1); }
void TfrxPreview::LastPage() { GotoPage(PageCount()); }

// An explicit zoom leaves any zoom mode, so a later resize keeps the value; it is clamped to
// MinZoom..MaxZoom first.
void TfrxPreview::SetZoom(double zoom)
{
    zoom_ = std::clamp(zoom, MinZoom, MaxZoom);
    zoomMode_ = zmDefault;
    UpdatePages();
    emit ZoomChanged();
}

// The mode's zoom is computed by UpdatePages; zmDefault keeps the current zoom_.
void TfrxPreview::SetZoomMode(TfrxZoomMode mode)
{
    zoomMode_ = mode;
    UpdatePages();
    emit ZoomChanged();
}

// Does nothing while locked or empty; otherwise drops the search recording, derives zoom from the
// mode using the current page's size, then rebuilds both views.
void TfrxPreview::UpdatePages()
{
    if (locked_ || PageCount() == 0)
        return;
    allowFindNext_ = false;
    dropRecording();
    // Sizes come from the current page only, so in a report with mixed page sizes the zoom fits
    // that page.
    const QSizeF size = pages_->PageSize(pageNo_ - 1);
    if (size.height() == 0 || size.width() == 0)
        return;
    const int scrollBar = workspace_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (zoomMode_ == zmWholePage) {
        // Whole page picks the tighter side: for a 794×1123 page in an 800×600 preview, 1123/600 ≥
        // 794/800, so zoom = (workspace height − 26)/1123, about 0.51 with a 600-high workspace;
        // the 26 pixels leave a border round the page.
        if (size.height() / std::max(height(), 1) >= size.width() / std::max(width(), 1))
            zoom_ = (workspace_->height() - 26) / size.height();
        else
            zoom_ = (workspace_->width() - scrollBar - 26) / size.width();
        ShowPosition(pageNo_, 0);
    } else if (zoomMode_ == zmPageWidth) {
        // Page width subtracts the scroll bar as well as the 26-pixel border: a 900-wide view with
        // a 16-pixel bar and a 794-wide page gives (900 − 16 − 26)/794 ≈ 1.08.
        zoom_ = (workspace_->width() - scrollBar - 26) / size.width();
    }
    // The clamp applies to computed zooms too, so a tiny window still gets at least MinZoom.
    zoom_ = std::clamp(zoom_, MinZoom, MaxZoom);
    refillViews();
    emit ZoomChanged();
}

void TfrxPreview::refillViews()
{
    // The scroll offset is saved and restored so rebuilding the page lists does not jump the view
    // back to the top.
    const QPoint offset = workspace_->Offset();
    workspace_->SetZoom(zoom_);
    // Thumbnails always draw at a fixed zoom of 0.1 whatever the main zoom.
    thumbnails_->SetZoom(0.1);
    workspace_->PageList().Clear();
    thumbnails_->PageList().Clear();
    const int count = PageCount();
    for (int i = 0; i < count; ++i) {
        const QSizeF size = pages_->PageSize(i);
        workspace_->PageList().AddPage(size.width(), size.height(), zoom_);
        // While the report is still being prepared only the page view is filled;
        // PreparationStopped calls UpdatePages again and the thumbnails catch up then.
        if (!running_)
            thumbnails_->PageList().AddPage(size.width(), size.height(), 0.1);
    }
    workspace_->LayoutPages();
    if (!running_)
        thumbnails_->LayoutPages();
    workspace_->SetOffset(offset);
    // During RebuildReport the repaint is skipped here; the views repaint when its guard calls
    // UpdatePages after refreshing_ is cleared.
    if (!refreshing_) {
        workspace_->viewport()->update();
        thumbnails_->viewport()->update();
    }
}

// The outline works like a cursor: LevelRoot, LevelDown and LevelUp move its current level, and
// Count and GetItem read that level, so the tree is built by walking it.
void TfrxPreview::UpdateOutline()
{
    tree_->clear();
    if (!pages_)
        return;
    TfrxCustomOutline& outline = pages_->Outline();
    outline.LevelRoot();
    // Depth first: each item's children are read by entering it.
    std::function<void(QTreeWidgetItem*)> fill = [&](QTreeWidgetItem* parent) {
        const int count = outline.Count();
        for (int i = 0; i < count; ++i) {
            QString text;
            int page = 0;
            int top = 0;
            outline.GetItem(i, text, page, top);
            auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
            node->setText(0, text);
            // Stored 1-based because ShowPosition takes page numbers, while the outline gives a
            // 0-based page.
            node->setData(0, Qt::UserRole, page + 1);
            node->setData(0, Qt::UserRole + 1, top);
            outline.LevelDown(i);
            fill(node);
            outline.LevelUp();
        }
    };
    fill(nullptr);
    // Leaves the outline at its root for the next reader.
    outline.LevelRoot();
    if (report_ && report_->PreviewOptions().OutlineExpand)
        tree_->expandAll();
    if (tree_->topLevelItemCount() > 0)
        tree_->scrollToItem(tree_->topLevelItem(0), QAbstractItemView::PositionAtTop);
}

bool TfrxPreview::OutlineVisible() const
{
    return !tree_->isHidden();
}

// Outline and thumbnails share one side slot: showing one hides the other, and hiding either
// leaves only the page view.
void TfrxPreview::SetOutlineVisible(bool visible)
{
    if (visible == OutlineVisible())
        return;
    if (visible)
        thumbnails_->hide();
    tree_->setVisible(visible);
    if (visible)
        showPane(tree_);
    // The page view's width changed, so page-width and whole-page zoom are recomputed.
    UpdatePages();
    emit OutlineStateChanged();
}

bool TfrxPreview::ThumbnailVisible() const
{
    return !thumbnails_->isHidden();
}

void TfrxPreview::SetThumbnailVisible(bool visible)
{
    if (visible == ThumbnailVisible())
        return;
    if (visible)
        tree_->hide();
    thumbnails_->setVisible(visible);
    if (visible) {
        showPane(thumbnails_);
        // Thumbnails are not laid out while the report runs, so they are laid out here before
        // scrolling the current page into view.
        thumbnails_->LayoutPages();
        thumbnails_->ScrollToPage(pageNo_);
    }
    UpdatePages();
    emit OutlineStateChanged();
}

void TfrxPreview::showPane(QWidget* pane)
{
    // Every splitter child gets 0 except the shown pane and the page view; in a 1000-pixel preview
    // with outlineWidth_ 180 the pane gets 180 and the page view 820, and the view never less than
    // 1.
    QList<int> sizes(splitter_->count(), 0);
    sizes[splitter_->indexOf(pane)] = outlineWidth_;
    sizes[splitter_->indexOf(workspace_)] = std::max(width() - outlineWidth_, 1);
    splitter_->setSizes(sizes);
}

void TfrxPreview::SetOutlineWidth(int width)
{
    // Widths below 20 pixels are raised to 20.
    outlineWidth_ = std::max(width, 20);
}

void TfrxPreview::Lock()
{
    // locked_ is a plain flag, not a count: one Unlock ends any number of preceding Lock calls.
    locked_ = true;
    workspace_->SetLocked(true);
    thumbnails_->SetLocked(true);
}

void TfrxPreview::Unlock()
{
    // Unlocking also hides the message panel and redoes the layout that UpdatePages skipped while
    // locked.
    HideMessagePanel();
    locked_ = false;
    workspace_->SetLocked(false);
    thumbnails_->SetLocked(false);
    UpdatePages();
}

void TfrxPreview::ShowMessagePanel(const QString& text)
{
    messagePanel_->setText(text);
    // The panel is 260×75, centred horizontally and a third of the way down: in an 800×600 preview
    // it lands at (270, 175); repaint paints it at once, before the blocking work that follows.
    messagePanel_->setGeometry((width() - 260) / 2, (height() - 75) / 3, 260, 75);
    messagePanel_->show();
    messagePanel_->raise();
    messagePanel_->repaint();
}

void TfrxPreview::HideMessagePanel()
{
    messagePanel_->hide();
}

void TfrxPreview::PrintReport()
{
    if (running_ || !report_ || !pages_)
        return;
    // The store learns the current page before printing; the guard clears busy_ and unlocks even
    // if Print throws, and a false result shows no notice.
    pages_->CurPreviewPage = pageNo_;
    busy_ = true;
    struct Done {
        TfrxPreview* self;
        ~Done() { self->busy_ = false; self->Unlock(); }
    } done{this};
    if (report_->Print())
        emit Notice(Resources().Get(QStringLiteral("clReportPrinted")));
}

void TfrxPreview::SavePrepared()
{
    if (running_ || !pages_)
        return;
    const QString name = previewPrompts().saveFileName(
        window(), resource("clFP3files") + QStringLiteral(" (*.fp3)"), SuggestedSavePath(report_, QStringLiteral(".fp3")));
    // An empty name means the dialog was cancelled; the suggested path and remembered folder come
    // from the report.
    if (name.isEmpty())
        return;
    RememberUsedFolder(report_, name);
    workspace_->viewport()->update();
    SavePreparedTo(name);
}

bool TfrxPreview::SavePreparedTo(const QString& fileName)
{
    if (running_ || !pages_)
        return false;
    const QFileInfo info(fileName);
    // Any extension is replaced with .fp3: "out/report.pdf" becomes "out/report.fp3", and
    // "out/a.b.txt" becomes "out/a.b.fp3" since only the last suffix is dropped.
    const QString target = info.dir().filePath(info.completeBaseName() + QStringLiteral(".fp3"));
    // The store writes beside the target and replaces it only when the whole
    // file is written, so a failed save keeps the old file; replacing a good
    // file is still the operator's decision.
    if (QFileInfo::exists(target)
        && !previewPrompts().confirm(
            window(), Resources().Get(QStringLiteral("clFileExists")).arg(QDir::toNativeSeparators(target))))
        return false;
    {
        // The inner scope ends the lock before the notice goes out; if SaveToFile throws, the
        // guard still unlocks and no notice is emitted.
        Lock();
        ShowMessagePanel(resource("clSaving"));
        struct Done {
            TfrxPreview* self;
            ~Done() { self->Unlock(); }
        } done{this};
        pages_->SaveToFile(target);
    }
    emit Notice(Resources().Get(QStringLiteral("clReportSaved")).arg(QDir::toNativeSeparators(target)));
    return true;
}

void TfrxPreview::LoadPrepared()
{
    if (running_ || !pages_)
        return;
    const QString name = previewPrompts().openFileName(
        window(), resource("clFP3files") + QStringLiteral(" (*.fp3)"), LastUsedFolder(report_));
    // A cancelled dialog returns an empty name and nothing is loaded.
    if (name.isEmpty())
        return;
    RememberUsedFolder(report_, name);
    LoadPreparedFrom(name);
}

void TfrxPreview::LoadPreparedFrom(const QString& fileName)
{
    if (running_ || !pages_)
        return;
    Lock();
    ShowMessagePanel(resource("clLoading"));
    // The guard runs on success and on an exception from LoadFromFile alike, so the view returns
    // to page 1 with a rebuilt outline and PagesLoaded is emitted either way.
    struct Done {
        TfrxPreview* self;
        ~Done()
        {
            self->GotoPage(1);
            self->UpdateOutline();
            self->Unlock();
            emit self->PagesLoaded();
        }
    } done{this};
    // A missing file is an error here: the operator chose it, and silence
    // would look like an empty report.
    pages_->LoadFromFile(fileName, true);
    // Reached only when loading did not throw, so loadedFile_ names the file actually loaded;
    // search restarts at page 0 and F3 stays off until a new Find.
    loadedFile_ = fileName;
    SearchState& search = searchState();
    search.found = false;
    search.searchPage = 0;
    allowFindNext_ = false;
}

// Records the file the current pages came from without loading it, for pages put in the store
// elsewhere.
void TfrxPreview::SetLoadedFile(const QString& fileName)
{
    loadedFile_ = fileName;
    emit PagesLoaded();
}

void TfrxPreview::ExportTo(TfrxCustomExportFilter* filter)
{
    if (running_ || !report_ || !pages_ || !filter)
        return;
    // The store learns the current page before exporting; a false result from Export shows no
    // notice, and the guard unlocks either way.
    pages_->CurPreviewPage = pageNo_;
    busy_ = true;
    struct Done {
        TfrxPreview* self;
        ~Done() { self->busy_ = false; self->Unlock(); }
    } done{this};
    if (!report_->Export(filter))
        return;
    // A filter that wrote into a stream or a file of the mail export's own
    // has no file of the operator's to name. One that wrote a file per page
    // (report.1.bmp, report.2.bmp, ...) names the files, not the name given.
    const QStringList& files = filter->OutputFiles;
    // Three notices: a generic one for stream or subordinate output or no file name; the first and
    // last written files when they do not include the given name, e.g. "report.1.bmp …
    // report.9.bmp"; otherwise the given name.
    if (filter->OutputStream || filter->Subordinate || filter->FileName.isEmpty())
        emit Notice(Resources().Get(QStringLiteral("clExportDone")));
    else if (!files.isEmpty() && !files.contains(filter->FileName))
        emit Notice(Resources().Get(QStringLiteral("clExportDoneTo")).arg(
            files.size() == 1 ? QDir::toNativeSeparators(files.first())
                              : QStringLiteral("%1 … %2").arg(QDir::toNativeSeparators(files.first()),
                                                               QDir::toNativeSeparators(files.last()))));
    else
        emit Notice(Resources().Get(QStringLiteral("clExportDoneTo")).arg(QDir::toNativeSeparators(filter->FileName)));
}

TfrxReportPage* TfrxPreview::currentPageObject()
{
    // Null when there is no store or no pages; otherwise the store's object for the current page,
    // which may itself be null.
    if (!pages_ || PageCount() == 0)
        return nullptr;
    return pages_->Page(pageNo_ - 1);
}

void TfrxPreview::PageSetup()
{
    if (running_ || !report_)
        return;
    TfrxReportPage* page = currentPageObject();
    if (!page)
        return;
    TfrxPageSettingsForm form(*page, *report_, window());
    if (form.exec() != QDialog::Accepted)
        return;
    // With apply-to-all the whole report takes the settings; otherwise only the current page is
    // written back to the store.
    if (form.ApplyToAll()) {
        applyPageSetupToAll(*page);
        return;
    }
    Lock();
    struct Done {
        TfrxPreview* self;
        ~Done() { self->Unlock(); }
    } done{this};
    pages_->ModifyPage(pageNo_ - 1, page);
}

void TfrxPreview::applyPageSetupToAll(const TfrxReportPage& edited)
{
    // Copy the values first: the edited page belongs to the store's cache,
    // which changing a page or preparing again empties.
    const TPrinterOrientation orientation = edited.Orientation();
    const double paperWidth = edited.PaperWidth();
    const double paperHeight = edited.PaperHeight();
    const int paperSize = edited.PaperSize();
    const double left = edited.LeftMargin, right = edited.RightMargin;
    const double top = edited.TopMargin, bottom = edited.BottomMargin;
    const auto apply = [&](TfrxReportPage& page) {
        page.SetOrientation(orientation);
        page.SetPaperWidth(paperWidth);
        page.SetPaperHeight(paperHeight);
        page.SetPaperSize(paperSize);
        page.LeftMargin = left;
        page.RightMargin = right;
        page.TopMargin = top;
        page.BottomMargin = bottom;
    };
    if (PagesFromFile()) {
        // Pages loaded from a file have no run behind them: preparing the
        // report again would show the design's pages in place of the loaded
        // ones. Each loaded page takes the settings instead.
        Lock();
        struct Done {
            TfrxPreview* self;
            ~Done() { self->Unlock(); }
        } done{this};
        // Each page is updated in place and handed back to the store one at a time under a single
        // lock.
        for (int i = 0; i < PageCount(); ++i) {
            TfrxReportPage* page = pages_->Page(i);
            if (!page)
                continue;
            apply(*page);
            // The page's objects are aligned again against the new paper and margins before the
            // store takes the page back.
            page->AlignChildren();
            pages_->ModifyPage(i, page);
        }
        return;
    }
    // With a run behind the pages, the design pages take the settings and the report is prepared
    // again so every page follows them.
    for (TfrxComponent* child : report_->Objects())
        if (auto* page = dynamic_cast<TfrxReportPage*>(child))
            apply(*page);
    RebuildReport();
}

void TfrxPreview::EditPage()
{
    // Editing a page needs the report designer, which this program does not have.
}

void TfrxPreview::InsertPage()
{
    if (running_ || !pages_)
        return;
    // Adds an empty page at the current index and redraws; the current page number is kept.
    pages_->AddEmptyPage(pageNo_ - 1);
    UpdatePages();
    GotoPage(pageNo_);
}

void TfrxPreview::RemovePage()
{
    if (running_ || !pages_ || PageCount() == 0)
        return;
    pages_->DeletePage(pageNo_ - 1);
    // The current number steps back once it reaches the new count: deleting page 5 of 5 leaves 4
    // pages and shows page 4.
    if (pageNo_ >= PageCount())
        GotoPage(pageNo_ - 1);
    // The last page gone leaves nothing to lay out; the views must forget it too.
    if (PageCount() == 0) {
        workspace_->PageList().Clear();
        thumbnails_->PageList().Clear();
        workspace_->UpdateScrollRanges();
        thumbnails_->UpdateScrollRanges();
        workspace_->viewport()->update();
        thumbnails_->viewport()->update();
    }
    UpdatePages();
    emit PageChanged(pageNo_);
}

void TfrxPreview::ClearPreview()
{
    if (!pages_)
        return;
    Lock();
    pages_->Clear();
    // Unlock's UpdatePages returns early once the store is empty, so the page lists, scroll ranges
    // and repaint are reset by hand below.
    Unlock();
    workspace_->PageList().Clear();
    thumbnails_->PageList().Clear();
    UpdateOutline();
    GotoPage(1);
    workspace_->UpdateScrollRanges();
    thumbnails_->UpdateScrollRanges();
    workspace_->viewport()->update();
    thumbnails_->viewport()->update();
    searchState().found = false;
    dropRecording();
}

void TfrxPreview::CancelPreparation()
{
    // Only sets the report's terminate flag while preparing; nothing else changes here.
    if (running_ && report_)
        report_->SetTerminated(true);
}

void TfrxPreview::RebuildReport()
{
    // Prepares the report again in place, keeping the current page and scroll offset; refreshing_
    // makes the preparation callbacks skip clearing and progress drawing.
    if (!report_ || running_)
        return;
    const QPoint offset = workspace_->Offset();
    const int pageNo = pageNo_;
    Lock();
    refreshing_ = true;
    struct Done {
        TfrxPreview* self;
        QPoint offset;
        int pageNo;
        ~Done()
        {
            // Unlocks by hand rather than through Unlock so the offset is restored after the page
            // lists are rebuilt and before the page view unlocks; a page number beyond the new
            // count falls back to 1.
            self->refreshing_ = false;
            self->locked_ = false;
            self->thumbnails_->SetLocked(false);
            self->pageNo_ = pageNo > self->PageCount() ? 1 : pageNo;
            self->UpdatePages();
            self->UpdateOutline();
            self->workspace_->SetOffset(offset);
            self->workspace_->SetLocked(false);
            if (self->PageCount() < pageNo)
                self->GotoPage(1);
            emit self->PageChanged(self->pageNo_);
        }
    } done{this, offset, pageNo};
    report_->PrepareReport(true);
    // After a fresh preparation the pages no longer come from a loaded file.
    loadedFile_.clear();
}

void TfrxPreview::FindText()
{
    if (running_ || PageCount() == 0)
        return;
    TfrxSearchDialog dialog(window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // "From top" starts at page index 0, otherwise at the current page's index.
    Find(dialog.Text(), dialog.CaseSensitive(), dialog.FromTop() ? 0 : pageNo_ - 1);
}

bool TfrxPreview::Find(const QString& text, bool caseSensitive, int fromPage)
{
    SearchState& search = searchState();
    search.text = text;
    search.caseSensitive = caseSensitive;
    // fromPage is a 0-based page and negatives become 0; the search runs at once, so the return
    // value tells whether a match was found.
    search.searchPage = std::max(fromPage, 0);
    search.lastIndex = -1;
    allowFindNext_ = true;
    FindNext();
    return search.found;
}

// Draws one page at a time into a text-run canvas, kept while that page is searched, and scans
// from one past the last match, so repeated calls step through matches run by run, then page by
// page; a run counts once even if it holds the text twice.
void TfrxPreview::FindNext()
{
    if (!allowFindNext_ || running_ || !pages_)
        return;
    SearchState& search = searchState();
    search.found = false;
    if (search.owner != this) {
        dropRecording();
        search.owner = this;
    }
    const QLocale locale = QLocale::system();
    // Without case sensitivity both needle and runs are upper-cased with the system locale before
    // comparing.
    const QString needle = search.caseSensitive ? search.text : locale.toUpper(search.text);
    const int count = PageCount();
    // An empty search text skips the loop and goes straight to the not-found message.
    while (!search.text.isEmpty() && search.searchPage < count) {
        if (search.recordedPage != search.searchPage || !search.recording) {
            auto recording = std::make_unique<TextRunCanvas>();
            // Drawn at scale 1 with no offset, so run bounds are in page pixels and are scaled by
            // zoom_ below.
            pages_->DrawPage(search.searchPage, *recording, 1, 1, 0, 0);
            search.recording = std::move(recording);
            search.recordedPage = search.searchPage;
        }
        const QList<TfrxTextRun>& runs = search.recording->Runs();
        for (int i = search.lastIndex + 1; i < runs.size(); ++i) {
            const QString hay = search.caseSensitive ? runs[i].Text : locale.toUpper(runs[i].Text);
            if (!hay.contains(needle))
                continue;
            search.found = true;
            search.foundRect = runs[i].Bounds;
            search.foundPage = search.searchPage;
            search.lastIndex = i;
            const TfrxPageRect page = workspace_->PageRect(search.searchPage);
            const QRect client = workspace_->viewport()->rect();
            const QPoint offset = workspace_->Offset();
            const qint64 top = page.Top + qint64(search.foundRect.top() * zoom_);
            const qint64 bottom = page.Top + qint64((search.foundRect.bottom() + 1) * zoom_);
            // Scrolls only when the hit is not wholly visible, then puts its bottom 20 pixels
            // above the viewport's bottom: a hit ending at y 2000 in a 600-high viewport scrolls
            // to 1420.
            if (top < offset.y() || bottom > offset.y() + client.height())
                workspace_->verticalScrollBar()->setValue(
                    int(std::clamp<qint64>(bottom - client.height() + 20, 0, INT_MAX)));
            const qint64 left = page.Left + qint64(search.foundRect.left() * zoom_);
            const qint64 right = page.Left + qint64((search.foundRect.right() + 1) * zoom_);
            // Horizontal follows the same rule, bringing the right edge 20 pixels in from the
            // viewport's right.
            if (left < offset.x() || right > offset.x() + client.width())
                workspace_->horizontalScrollBar()->setValue(
                    int(std::clamp<qint64>(right - client.width() + 20, 0, INT_MAX)));
            // Passing the page view as the source keeps the scroll just set instead of jumping to
            // the page's top.
            if (pageNo_ != search.searchPage + 1)
                PageScrolled(search.searchPage + 1, workspace_);
            workspace_->viewport()->update();
            thumbnails_->viewport()->update();
            return;
        }
        // This page is done, so the next round starts at the first run of the following page; once
        // pages run out searchPage stays at the count, and further F3 presses report not found
        // until a new Find.
        search.lastIndex = -1;
        ++search.searchPage;
    }
    workspace_->viewport()->update();
    thumbnails_->viewport()->update();
    previewPrompts().inform(window(), resource("clStrNotFound"));
}

std::optional<QRect> TfrxPreview::FoundRect(int pageIndex) const
{
    const SearchState& search = searchState();
    // Answers only to the preview that found the hit, and only for that page.
    if (search.found && search.owner == this && search.foundPage == pageIndex)
        return search.foundRect;
    return std::nullopt;
}

void TfrxPreview::WheelScroll(int delta, bool horizontal, bool zoom)
{
    // Only the sign of delta counts: each step zooms by 0.1, never below 0.3, or scrolls 20
    // pixels, upward for a positive delta.
    const int s = delta > 0 ? 1 : delta < 0 ? -1 : 0;
    if (s == 0)
        return;
    if (zoom) {
        SetZoom(std::max(zoom_ + s / 10.0, 0.3));
        return;
    }
    QScrollBar* bar = horizontal ? workspace_->horizontalScrollBar() : workspace_->verticalScrollBar();
    bar->setValue(bar->value() - s * 20);
}

void TfrxPreview::PreparationStarted()
{
    // Skipped for RebuildReport's own preparation, which keeps the shown pages until it ends;
    // otherwise the preview is emptied and marked running.
    if (refreshing_)
        return;
    ClearPreview();
    // Keys name groups of the last run's data; a fresh run starts closed.
    if (report_)
        report_->ExpandedGroups.Clear();
    running_ = true;
    emit ControlsChanged();
}

void TfrxPreview::PreparationProgress(int pageIndex)
{
    // Called per finished page: during RebuildReport or without a store it only signals the page
    // number.
    if (refreshing_ || !pages_) {
        emit PageChanged(pageNo_);
        return;
    }
    // Only a report that has an engine can be on a first pass.
    const bool finalPass = !report_ || !reportServices().makeEngine || report_->Engine()->FinalPass();
    // Pages up to the 50th of a final pass are added to the page view as they come; beyond that
    // the view waits for the periodic updates and PreparationStopped.
    if (finalPass && pageIndex < 50 && pageIndex < PageCount()) {
        const QSizeF size = pages_->PageSize(pageIndex);
        workspace_->SetZoom(zoom_);
        // Pads the page list up to the reported index, each added entry taking this page's size.
        while (workspace_->PageList().Count() <= pageIndex)
            workspace_->PageList().AddPage(size.width(), size.height(), zoom_);
        workspace_->LayoutPages();
        workspace_->viewport()->update();
    }
    if (pageIndex == 0) {
        GotoPage(1);
        if (finalPass)
            UpdatePages();
        firstPageClock_.start();
    } else if (pageIndex == 1) {
        const qint64 elapsed = firstPageClock_.isValid() ? firstPageClock_.elapsed() : 0;
        // The time from page 0 to page 1 sets how often later pages refresh the controls: 4 ms or
        // less gives every 50 pages, over 9 ms every 5, else every 20; 7 ms means pages 20, 40, 60
        // and so on.
        updateInterval_ = elapsed <= 4 ? 50 : elapsed > 9 ? 5 : 20;
        GotoPage(1);
        if (finalPass)
            UpdatePages();
    } else if (updateInterval_ > 0 && pageIndex % updateInterval_ == 0) {
        emit PageChanged(pageNo_);
        if (finalPass)
            workspace_->UpdateScrollRanges();
    }
    // Lets queued events, such as repaints and input, run while preparation holds the thread.
    QCoreApplication::processEvents();
}

void TfrxPreview::PreparationStopped()
{
    if (refreshing_)
        return;
    // Clears running_, then lays out every page, thumbnails included, and the outline the run
    // produced.
    running_ = false;
    emit PageChanged(pageNo_);
    UpdatePages();
    UpdateOutline();
    emit ControlsChanged();
}

Qt::CursorShape TfrxPreview::ObjectOver(int pageIndex, int x, int y, Qt::MouseButton button, double scale,
                                        double offsetX, double offsetY, bool click, bool doubleClick)
{
    // Hit-tests the point against the page's objects and returns the cursor to show; on a click it
    // also toggles drill-down groups, follows links and passes the click to the report.
    Qt::CursorShape cursor = Qt::ArrowCursor;
    if (!pages_ || running_ || pageIndex < 0 || pageIndex >= PageCount())
        return cursor;
    TfrxReportPage* page = pages_->Page(pageIndex);
    if (!page)
        return cursor;
    // With mirrored margins, odd indices, which are even page numbers, use the right margin as
    // their left side.
    const double margin = page->MirrorMargins && pageIndex % 2 == 1 ? page->RightMargin : page->LeftMargin;
    offsetX += scale * margin * fr01cm;
    offsetY += scale * page->TopMargin * fr01cm;
    emit StatusMessage(1, QString());
    emit StatusMessage(2, QString());

    const auto contains = [&](const TfrxComponent* c) {
        // The object's box in screen pixels, inclusive: AbsLeft 10, Width 20, scale 2 and offsetX
        // 5 give x from 25 to 64.
        const QRect rect(QPoint(int(std::nearbyint(c->AbsLeft() * scale)) + int(std::nearbyint(offsetX)),
                                int(std::nearbyint(c->AbsTop() * scale)) + int(std::nearbyint(offsetY))),
                         QPoint(int(std::nearbyint((c->AbsLeft() + c->Width()) * scale)) + int(std::nearbyint(offsetX)) - 1,
                                int(std::nearbyint((c->AbsTop() + c->Height()) * scale)) + int(std::nearbyint(offsetY)) - 1));
        return rect.contains(x, y);
    };

    TfrxGroupHeader* drillGroup = nullptr;
    TfrxView* hit = nullptr;
    QString hint;
    const QList<TfrxComponent*> objects = page->AllObjects();
    // Walking from the end makes the last object in the list win, and the loop stops at the first
    // view under the point; a drill-down header met on the way counts, as does one that is the hit
    // view's parent.
    for (auto it = objects.crbegin(); it != objects.crend(); ++it) {
        if (auto* group = dynamic_cast<TfrxGroupHeader*>(*it); group && group->DrillDown && contains(group))
            drillGroup = group;
        auto* view = dynamic_cast<TfrxView*>(*it);
        if (!view)
            continue;
        if (!contains(view))
            continue;
        hit = view;
        if (auto* group = dynamic_cast<TfrxGroupHeader*>(view->Parent()); group && group->DrillDown)
            drillGroup = group;
        // A view's own cursor wins; a link without one shows the pointing hand.
        if (view->Cursor != 0)
            cursor = cursorShape(view->Cursor);
        if (!view->URL.isEmpty()) {
            emit StatusMessage(1, view->URL);
            if (view->Cursor == 0)
                cursor = Qt::PointingHandCursor;
        }
        if (!view->Hint.isEmpty() && view->ShowHint) {
            emit StatusMessage(2, longHint(view->Hint));
            hint = shortHint(view->Hint);
        }
        break;
    }
    workspace_->viewport()->setToolTip(hint);
    // The empty tooltip and hideText remove a tooltip left from the previous object.
    if (hint.isEmpty())
        QToolTip::hideText();

    // Pages loaded from a file have no run behind them: preparing the report
    // again would put the design's pages in place of the loaded ones.
    if (drillGroup && (PagesFromFile() || drillGroup->DrillName.isEmpty()))
        drillGroup = nullptr;
    // Hover reaches the report on mouse movement, and on a click too when the click lands on a
    // drill-down header.
    if (hit && (!click || drillGroup) && report_ && report_->OnMouseOverObject)
        report_->OnMouseOverObject(hit);
    if (drillGroup) {
        // The double click that follows a click would only undo it.
        if (click && !doubleClick && button == Qt::LeftButton && report_) {
            // The group's name is toggled in the expanded set and the report is prepared again so
            // the group opens or closes.
            report_->ExpandedGroups.Toggle(drillGroup->DrillName);
            RebuildReport();
        }
        return Qt::PointingHandCursor;
    }
    if (!click || !hit)
        return cursor;

    // The click before a double click followed the link already; following
    // it again would open the page or document a second time.
    const QString url = hit->URL;
    if (!url.isEmpty() && !doubleClick)
        followUrl(url);
    if (report_) {
        bool modified = false;
        // Keyboard modifiers are passed on as their raw flag bits.
        const int shift = int(QApplication::keyboardModifiers());
        report_->DoPreviewClick(hit, int(button), shift, modified, doubleClick);
        // A handler that changed the page sets modified, and the page is written back to the store
        // and repainted.
        if (modified) {
            pages_->ModifyPage(pageIndex, page);
            workspace_->viewport()->update();
        }
    }
    return cursor;
}

void TfrxPreview::followUrl(const QString& url)
{
    if (url.startsWith(u'@')) {
        bool ok = false;
        // "@12" goes to page 12, clamped as GotoPage does; text after "@" that is not a number
        // does nothing.
        const int page = url.mid(1).trimmed().toInt(&ok);
        if (ok)
            GotoPage(page);
        return;
    }
    if (url.startsWith(u'#')) {
        // The store's page lookup answers page 1 for a name it does not know,
        // which would move the reader away for a broken link; the anchor's
        // own top brings its line into view, not just its page.
        if (const std::optional<AnchorPosition> anchor = findAnchor(pages_, url.mid(1)))
            ShowPosition(anchor->page + 1, anchor->top);
        return;
    }
    // Report files and prepared-report files can come from anywhere: only
    // web and mail addresses open without asking; a path, a desktop entry or
    // another scheme could start a program.
    if (!isSafeLink(url)
        && !previewPrompts().confirm(window(), Resources().Get(QStringLiteral("clOpenLink")).arg(url)))
        return;
    // An error is shown when the system cannot open the address.
    if (!openDocument(url))
        previewPrompts().error(window(), Resources().Get(QStringLiteral("clCantOpenLink")).arg(url));
}

bool TfrxPreview::HandleKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Returns whether the key was used; arrows and paging keys act with any modifiers, while
    // command keys also need their button in the report's options.
    const int buttons = report_ ? report_->PreviewOptions().Buttons : TfrxPreviewOptions::DefaultButtons;
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    QScrollBar* v = workspace_->verticalScrollBar();
    QScrollBar* h = workspace_->horizontalScrollBar();
    // An exception from a command is shown in a message instead of leaving the key handler.
    const auto guarded = [this](auto&& command) {
        try {
            command();
        } catch (...) {
            ShowCurrentException(window());
        }
    };
    // A command letter acts with Ctrl alone (Ctrl+Shift+S is not Ctrl+S); a
    // bare letter, digit or modifier is not the control's and is left to the
    // window around it. "+" takes Shift on most layouts.
    const Qt::KeyboardModifiers chord =
        modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    // Ctrl+S passes and Ctrl+Shift+S does not; Ctrl+Shift with "+" passes for layouts where "+"
    // needs Shift.
    const bool ctrlOnly = chord == Qt::ControlModifier || (key == Qt::Key_Plus && chord == (Qt::ControlModifier | Qt::ShiftModifier));
    const auto command = [&](int flag, auto&& run) {
        if (!ctrlOnly || !(buttons & flag))
            return false;
        guarded(run);
        return true;
    };
    switch (key) {
    // Arrows scroll 8 pixels; Page Up and Page Down scroll 300, or with Ctrl change page; Home and
    // End go to the first and last page.
    case Qt::Key_Up: v->setValue(v->value() - 8); return true;
    case Qt::Key_Down: v->setValue(v->value() + 8); return true;
    case Qt::Key_Left: h->setValue(h->value() - 8); return true;
    case Qt::Key_Right: h->setValue(h->value() + 8); return true;
    case Qt::Key_PageUp:
        if (ctrl) PriorPage(); else v->setValue(v->value() - 300);
        return true;
    case Qt::Key_PageDown:
        if (ctrl) NextPage(); else v->setValue(v->value() + 300);
        return true;
    case Qt::Key_Home: FirstPage(); return true;
    case Qt::Key_End: LastPage(); return true;
    // F3 needs only the find button, not a modifier, and repeats the last search.
    case Qt::Key_F3:
        if (!(buttons & pbFind))
            return false;
        guarded([this] { FindNext(); });
        return true;
    case Qt::Key_P: return command(pbPrint, [this] { PrintReport(); });
    case Qt::Key_S: return command(pbSave, [this] { SavePrepared(); });
    case Qt::Key_F: return command(pbFind, [this] { FindText(); });
    case Qt::Key_O: return command(pbLoad, [this] { LoadPrepared(); });
    // The zoom keys of desktop viewers; "=" is "+" without Shift on most layouts.
    case Qt::Key_Plus:
    case Qt::Key_Equal: return command(pbZoom, [this] { SetZoom(zoom_ + 0.25); });
    case Qt::Key_Minus: return command(pbZoom, [this] { SetZoom(zoom_ - 0.25); });
    // Ctrl+0 sets zoom 1.0; Ctrl with plus or minus steps by 0.25 within MinZoom..MaxZoom.
    case Qt::Key_0: return command(pbZoom, [this] { SetZoom(1.0); });
    default: return false;
    }
}

void TfrxPreview::keyPressEvent(QKeyEvent* event)
{
    // An ignored key goes on to the parent widgets, the preview window among
    // them; nothing passes it back down, so it cannot come round again.
    if (!HandleKey(event->key(), event->modifiers()))
        event->ignore();
}

void TfrxPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Keeps the message panel at its centred spot while the preview resizes; the splitter follows
    // through the layout.
    if (messagePanel_->isVisible())
        messagePanel_->setGeometry((width() - 260) / 2, (height() - 75) / 3, 260, 75);
}
