// The setup dialog of the picture exports: pages, JPEG quality (for the JPEG
// export only), resolution, separate files, crop and monochrome (not for
// GIF). The export classes sit above this folder, so what the dialog shows
// and changes passes through a plain record that the program fills from the
// filter and puts back.
#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class TfrxCustomExportFilter;
class TfrxExportPageGroup;

struct TfrxIMGExportOptions {
    bool JPEG = false; // the quality field is enabled
    bool GIF = false;  // monochrome is not offered
    int JPEGQuality = 90;
    int Resolution = 96;
    bool SeparateFiles = true;
    bool CropImages = false;
    bool Monochrome = false;
};

class TfrxIMGExportDialog : public QDialog {
public:
    TfrxIMGExportDialog(TfrxCustomExportFilter& filter, const TfrxIMGExportOptions& options, QWidget* parent = nullptr);

    // Whether both number fields hold a whole number in range; if not, the
    // operator is told which does not and OK leaves the dialog open.
    bool Check();
    // The choices, into the filter's pages and `options` (after Check).
    void Store(TfrxIMGExportOptions& options) const;

    TfrxExportPageGroup* Pages() const { return pages_; }
    QLineEdit* QualityE() const { return quality_; }
    QLineEdit* ResolutionE() const { return resolution_; }
    QCheckBox* SeparateCB() const { return separate_; }
    QCheckBox* CropCB() const { return crop_; }
    QCheckBox* MonochromeCB() const { return monochrome_; }

private:
    TfrxCustomExportFilter& filter_;
    TfrxExportPageGroup* pages_;
    QLineEdit* quality_;
    QLineEdit* resolution_;
    QCheckBox* separate_;
    QCheckBox* crop_;
    QCheckBox* monochrome_;
};

// Installs the dialog (followed by the file-save dialog) for a picture export
// class; `get` and `set` carry the options between the filter and the dialog.
void RegisterIMGExportDialog(const QString& className,
                             std::function<TfrxIMGExportOptions(const TfrxCustomExportFilter&)> get,
                             std::function<void(TfrxCustomExportFilter&, const TfrxIMGExportOptions&)> set);
