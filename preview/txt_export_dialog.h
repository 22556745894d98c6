// The setup dialog of the dot-matrix export: scales, frames, options, pages
// and printing afterwards, with a live preview of one page as the file will
// hold it. It reads and writes the filter through its published properties.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QToolButton;
class TfrxCustomExportFilter;

// What the preview needs of the export beyond its published properties.
struct TxtExportPreviewAccess {
    // A private instance that writes neither the init string nor the final
    // form feed and stays out of the export menu.
    std::function<std::unique_ptr<TfrxCustomExportFilter>()> makePreviewInstance;
    // Of the last page the instance wrote: its longest line and its number of lines.
    std::function<QSize(const TfrxCustomExportFilter& instance)> pageSize;
};

class TfrxTXTExportDialog : public QDialog {
    Q_OBJECT
public:
    TfrxTXTExportDialog(TfrxCustomExportFilter& filter, TxtExportPreviewAccess access, QWidget* parent = nullptr);
    ~TfrxTXTExportDialog() override;

    // Writes the choices back into the filter (what OK does).
    void Store();
    // Exports the page of EPage with the choices of the moment into the preview.
    void RefreshPreview();

    QSpinBox* E_ScaleX() const { return scaleX_; }
    QSpinBox* E_ScaleY() const { return scaleY_; }
    QRadioButton* RB_NoneFrames() const { return noFrames_; }
    QRadioButton* RB_Simple() const { return simpleFrames_; }
    QRadioButton* RB_Graph() const { return graphFrames_; }
    QCheckBox* CB_PageBreaks() const { return pageBreaks_; }
    QCheckBox* CB_OEM() const { return oem_; }
    QCheckBox* CB_EmptyLines() const { return emptyLines_; }
    QCheckBox* CB_LeadSpaces() const { return leadSpaces_; }
    QCheckBox* CB_PrintAfter() const { return printAfter_; }
    QLineEdit* E_Range() const { return range_; }
    QToolButton* BtnPreview() const { return previewButton_; }
    QGroupBox* PreviewPanel() const { return panel_; }
    QLabel* PgWidth() const { return pageWidth_; }
    QLabel* PgHeight() const { return pageHeight_; }
    QSpinBox* EPage() const { return page_; }
    QToolButton* ToolButton1() const { return zoomIn_; }
    QToolButton* ToolButton2() const { return zoomOut_; }
    QPlainTextEdit* Preview() const { return preview_; }

private:
    void OemClicked();
    void ShowPreview(bool shown);
    void RefreshIfShown();
    // The options of the controls into a filter (the one edited or the preview's).
    void StoreOptions(TfrxCustomExportFilter& filter) const;
    void Zoom(int step);

    TfrxCustomExportFilter& filter_;
    TxtExportPreviewAccess access_;
    std::unique_ptr<TfrxCustomExportFilter> previewInstance_;
    bool refreshing_ = false;
    QSpinBox* scaleX_;
    QSpinBox* scaleY_;
    QRadioButton* noFrames_;
    QRadioButton* simpleFrames_;
    QRadioButton* graphFrames_;
    QCheckBox* pageBreaks_;
    QCheckBox* oem_;
    QCheckBox* emptyLines_;
    QCheckBox* leadSpaces_;
    QCheckBox* printAfter_;
    QLineEdit* range_;
    QToolButton* previewButton_;
    QGroupBox* panel_;
    QLabel* pageWidth_;
    QLabel* pageHeight_;
    QSpinBox* page_;
    QToolButton* zoomIn_;
    QToolButton* zoomOut_;
    QPlainTextEdit* preview_;
};

// Installs the dialog (followed by the file-save dialog) for TfrxTXTExport.
void RegisterTxtExportDialog(TxtExportPreviewAccess access);
