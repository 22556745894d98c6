// The setup dialog of the rich-text export: pages, where page headers and
// footers go, continuous pages, pictures, page breaks, the WYSIWYG grid and
// opening the file afterwards. It reads and writes the filter through its
// published properties.
#pragma once

#include <QDialog>


class QCheckBox;
class QComboBox;
class TfrxCustomExportFilter;
class TfrxExportOptionGroup;
class TfrxExportPageGroup;

class TfrxRTFExportDialog : public QDialog {
public:
    explicit TfrxRTFExportDialog(TfrxCustomExportFilter& filter, QWidget* parent = nullptr);

    // Writes the choices back into the filter (what OK does). Headers and
    // footers of the document imply continuous pages.
    void Store();

    QCheckBox* Box(const QString& property) const;
    // Text, headers and footers, none: in the order of the filter's modes.
    QComboBox* HeaderFooterList() const { return headerFooter_; }
    TfrxExportPageGroup* Pages() const { return pages_; }

private:
    TfrxCustomExportFilter& filter_;
    TfrxExportPageGroup* pages_;
    QComboBox* headerFooter_;
    TfrxExportOptionGroup* options_;
};

// Installs the dialog (followed by the file-save dialog) for TfrxRTFExport.
void RegisterRtfExportDialog();
