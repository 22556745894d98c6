// The preview window: the tool bar of preview commands, the preview control
// and a status bar with the page position, the link and the hint under the
// pointer. Closing it raises the report's OnClosePreview.
#pragma once

#include "report/report.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QToolBar;
class QToolButton;
class TfrxCustomExportFilter;
class TfrxPreview;
class TfrxProgress;

class TfrxPreviewForm : public QDialog {
    Q_OBJECT
public:
    explicit TfrxPreviewForm(QWidget* parent = nullptr);
    ~TfrxPreviewForm() override;

    // Binds the preview to the report and its store and follows the report's
    // progress while this window exists.
    void SetReport(TfrxReport* report);
    TfrxReport* Report() const { return report_; }
    TfrxPreview* Preview() const { return preview_; }
    void InitWindow();
    void UpdateControls();
    void ShowZoom();
    void ShowPageNumber();
    void SetMessage(int slot, const QString& text);
    QString StatusText(int panel) const;
    // Prepares the report in this window, as the show operation's timer does.
    void PrepareInWindow();
    bool FullScreen() const { return fullScreen_; }
    // The file the shown report comes from (the data file of the protocol),
    // named in the title beside the report's name.
    void SetDocumentFile(const QString& fileName);
    // A line in the status bar's first message slot for a while (a finished
    // export, a warning about the data); the page position stays in view.
    void ShowNotice(const QString& text);
    void SetFullScreen(bool on);

    QToolBar* ToolBar() const { return toolBar_; }
    QComboBox* ZoomCB() const { return zoomCB_; }
    QLineEdit* PageE() const { return pageE_; }
    QPushButton* CancelB() const { return cancelB_; }
    QMenu* ExportMenu() const { return exportMenu_; }
    QMenu* RightClickMenu() const { return rightMenu_; }
    // The tool-bar command of that name ("PrintB", "OutlineB", ...).
    QAction* Command(const QString& name) const;

    void ZoomCBClick();
    void PageEClick();
    void CancelBClick();

    // Closing is refused while the report is prepared, printed or exported.
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QAction* addCommand(const char* name, int image, int caption, int hint);
    void showShortcuts();
    void guarded(const std::function<void()>& command);
    void updateCaption();
    // Collapses or expands every drill-down group and prepares the report again.
    void setDrillDown(bool expanded);
    void hookProgress();
    void unhookProgress();
    bool busy() const;

    TfrxReport* report_ = nullptr;
    QToolBar* toolBar_;
    TfrxPreview* preview_;
    QStatusBar* statusBar_;
    QLabel* panels_[3];
    QComboBox* zoomCB_;
    QLineEdit* pageE_;
    QPushButton* cancelB_;
    QToolButton* exportButton_;
    QMenu* exportMenu_;
    QMenu* rightMenu_;
    QAction* rightExport_ = nullptr;
    QList<QAction*> separators_;
    std::unique_ptr<TfrxProgress> progress_;
    TfrxCustomExportFilter* pdfFilter_ = nullptr;
    TfrxCustomExportFilter* emailFilter_ = nullptr;
    QString documentFile_;
    bool fullScreen_ = false;
    bool closed_ = false;
    Qt::WindowStates savedState_;

    // The report's own progress handlers, called on before ours.
    decltype(TfrxReport::OnProgressStart) oldStart_;
    decltype(TfrxReport::OnProgress) oldStep_;
    decltype(TfrxReport::OnProgressStop) oldStop_;
};
