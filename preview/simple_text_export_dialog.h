// The setup dialog of the plain-text export: pages, page breaks, frames,
// empty lines, the OEM code page and opening the file afterwards. It reads
// and writes the filter through its published properties.
#pragma once

#include <QDialog>


class QCheckBox;
class TfrxCustomExportFilter;
class TfrxExportOptionGroup;
class TfrxExportPageGroup;

class TfrxSimpleTextExportDialog : public QDialog {
public:
    explicit TfrxSimpleTextExportDialog(TfrxCustomExportFilter& filter, QWidget* parent = nullptr);

    // Writes the choices back into the filter (what OK does).
    void Store();

    QCheckBox* Box(const QString& property) const;
    TfrxExportPageGroup* Pages() const { return pages_; }

private:
    TfrxCustomExportFilter& filter_;
    TfrxExportPageGroup* pages_;
    TfrxExportOptionGroup* options_;
};

// Installs the dialog (followed by the file-save dialog) for TfrxSimpleTextExport.
void RegisterSimpleTextExportDialog();
