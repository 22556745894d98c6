// The preview control: a report's prepared pages laid out on a grey workspace
// at a zoom, with an outline tree or thumbnails beside them, navigation,
// search, links under the pointer and the preview commands.
#pragma once

#include "report/report_options.h"

#include <QElapsedTimer>
#include <QWidget>

#include <optional>

class QLabel;
class QMenu;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class TfrxCustomExportFilter;
class TfrxCustomPreviewPages;
class TfrxPreviewWorkspace;
class TfrxReport;
class TfrxReportPage;

class TfrxPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr double MinZoom = 0.25;
    // Beyond this a page is millions of pixels across and nothing is gained.
    static constexpr double MaxZoom = 10;

    explicit TfrxPreview(QWidget* parent = nullptr);
    ~TfrxPreview() override;

    // Binds the report and its store (either may be none) and takes the
    // report's preview options.
    void SetReport(TfrxReport* report, TfrxCustomPreviewPages* pages);
    TfrxReport* Report() const { return report_; }
    TfrxCustomPreviewPages* PreviewPages() const { return pages_; }
    void InitPreview();

    int PageNo() const { return pageNo_; }
    int PageCount() const;
    void GotoPage(int pageNo);
    // Scrolls so that the point `top` report pixels below the page's top
    // margin (or the page's top, for 0) comes near the window top.
    void ShowPosition(int pageNo, double top);
    void FirstPage();
    void PriorPage();
    void NextPage();
    void LastPage();

    double Zoom() const { return zoom_; }
    void SetZoom(double zoom);
    TfrxZoomMode ZoomMode() const { return zoomMode_; }
    void SetZoomMode(TfrxZoomMode mode);
    void UpdatePages();
    void UpdateOutline();

    bool OutlineVisible() const;
    void SetOutlineVisible(bool visible);
    bool ThumbnailVisible() const;
    void SetThumbnailVisible(bool visible);
    int OutlineWidth() const { return outlineWidth_; }
    void SetOutlineWidth(int width);

    // Commands; each does nothing while the report is being prepared. Errors
    // reach the caller after the control was unlocked.
    void PrintReport();
    void SavePrepared();
    // Saves to that name with its extension made ".fp3", asking first when a
    // file is there already; false when the operator declined.
    bool SavePreparedTo(const QString& fileName);
    void LoadPrepared();
    // A file that cannot be read leaves the pages shown as they were.
    void LoadPreparedFrom(const QString& fileName);
    void ExportTo(TfrxCustomExportFilter* filter);
    void PageSetup();
    void EditPage();
    void InsertPage();
    void RemovePage();
    void ClearPreview();
    void CancelPreparation();
    void RebuildReport();
    void FindText();
    void FindNext();
    // Looks for the text from that page (0-based) on; whether it was found.
    bool Find(const QString& text, bool caseSensitive, int fromPage);

    void Lock();
    void Unlock();
    bool Locked() const { return locked_; }
    bool Running() const { return running_; }
    // Printing or exporting is under way (the window must stay open).
    bool Busy() const { return busy_; }
    void ShowMessagePanel(const QString& text);
    void HideMessagePanel();

    // The control's keys: scrolling, paging, the search again and the Ctrl
    // commands. True when the key was one of them and was acted on.
    bool HandleKey(int key, Qt::KeyboardModifiers modifiers);

    // Scrolls by a wheel step, or zooms with zoom set.
    void WheelScroll(int delta, bool horizontal, bool zoom);

    // Preparation display, driven by the report's progress.
    void PreparationStarted();
    void PreparationProgress(int pageIndex);
    void PreparationStopped();

    // Where the last search matched on that page (page pixels at zoom 1).
    std::optional<QRect> FoundRect(int pageIndex) const;
    // The URL, hint and cursor of the object under a point of the page view;
    // a click follows links. Offsets are the page's corner in the view.
    Qt::CursorShape ObjectOver(int pageIndex, int x, int y, Qt::MouseButton button, double scale,
                               double offsetX, double offsetY, bool click, bool doubleClick);

    // The page view and the thumbnail view.
    TfrxPreviewWorkspace* Workspace() const { return workspace_; }
    TfrxPreviewWorkspace* Thumbnails() const { return thumbnails_; }
    QTreeWidget* OutlineTree() const { return tree_; }
    // The pages came from a prepared-report file rather than from this run.
    bool PagesFromFile() const { return !loadedFile_.isEmpty(); }
    // The prepared-report file the pages were loaded from, if they were.
    const QString& LoadedFile() const { return loadedFile_; }
    // The pages shown were loaded from that file by the program itself, not
    // by this control: they are the file's, not a run of the report's.
    void SetLoadedFile(const QString& fileName);

    // Called by the views when they scroll, to keep the current page in step.
    void PageScrolled(int pageNo, TfrxPreviewWorkspace* from);

signals:
    void PageChanged(int pageNo);
    void Clicked();
    void DoubleClicked();
    void MousePressed();
    // A message for status slot 1 (URL) or 2 (hint); empty clears it.
    void StatusMessage(int slot, const QString& text);
    void ZoomChanged();
    // Preparation started or stopped: the host re-enables its commands.
    void ControlsChanged();
    void OutlineStateChanged();
    // A command changed the pages or their file: the host updates its caption.
    void PagesLoaded();
    // A print, save or export finished well: a line for the operator to read.
    void Notice(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void changePage(int pageNo, TfrxPreviewWorkspace* from);
    void refillViews();
    void followUrl(const QString& url);
    // Gives the outline tree or the thumbnail view its width beside the pages.
    void showPane(QWidget* pane);
    TfrxReportPage* currentPageObject();
    // The page settings chosen for every page: the report's pages, prepared
    // again, or the pages of a loaded file as they are.
    void applyPageSetupToAll(const TfrxReportPage& edited);

    TfrxReport* report_ = nullptr;
    TfrxCustomPreviewPages* pages_ = nullptr;
    QMenu* outlineMenu_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    TfrxPreviewWorkspace* thumbnails_ = nullptr;
    TfrxPreviewWorkspace* workspace_ = nullptr;
    QLabel* messagePanel_ = nullptr;

    int pageNo_ = 1;
    double zoom_ = 1.0;
    TfrxZoomMode zoomMode_ = zmDefault;
    int outlineWidth_ = 120;
    bool locked_ = false;
    bool running_ = false;
    bool refreshing_ = false;
    bool busy_ = false;
    bool allowFindNext_ = false;
    QString loadedFile_;
    QElapsedTimer firstPageClock_;
    int updateInterval_ = 20;
};
