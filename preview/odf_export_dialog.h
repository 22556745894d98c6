// The setup dialog of the OpenDocument exports (spreadsheet and text share
// it): pages, one continuous table, page breaks, WYSIWYG, the page
// background and opening the file afterwards. It reads and writes the filter
// through its published properties.
#pragma once

#include <QDialog>


class QCheckBox;
class TfrxCustomExportFilter;
class TfrxExportOptionGroup;
class TfrxExportPageGroup;

class TfrxODFExportDialog : public QDialog {
public:
    explicit TfrxODFExportDialog(TfrxCustomExportFilter& filter, QWidget* parent = nullptr);

    // Writes the choices back into the filter and dates the document now
    // (what OK does).
    void Store();

    QCheckBox* Box(const QString& property) const;
    TfrxExportPageGroup* Pages() const { return pages_; }

private:
    TfrxCustomExportFilter& filter_;
    TfrxExportPageGroup* pages_;
    TfrxExportOptionGroup* options_;
};

// Installs the dialog (followed by the file-save dialog) for a filter class
// ("TfrxODSExport", "TfrxODTExport").
void RegisterODFExportDialog(const QString& className);
