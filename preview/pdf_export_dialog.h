// The setup dialog of the PDF export: pages, format options, document
// information, passwords and permissions, viewer preferences. It reads and
// writes the filter through its published properties.
#pragma once

#include <QDialog>

#include <map>

class QCheckBox;
class QLineEdit;
class TfrxCustomExportFilter;
class TfrxExportPageGroup;

class TfrxPDFExportDialog : public QDialog {
public:
    explicit TfrxPDFExportDialog(TfrxCustomExportFilter& filter, QWidget* parent = nullptr);

    // Writes the choices back into the filter (what OK does).
    void Store();

    QCheckBox* Box(const QString& property) const { return boxes_.at(property); }
    QLineEdit* Field(const QString& property) const { return fields_.at(property); }
    TfrxExportPageGroup* Pages() const { return pages_; }

private:
    TfrxCustomExportFilter& filter_;
    TfrxExportPageGroup* pages_;
    std::map<QString, QCheckBox*> boxes_;
    std::map<QString, QLineEdit*> fields_;
    std::map<int, QCheckBox*> permissions_;
};

// Installs the dialog (followed by the file-save dialog) for TfrxPDFExport.
void RegisterPdfExportDialog();
