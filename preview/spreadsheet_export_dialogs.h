// The setup dialogs of the two spreadsheet exports: the XML workbook (pages,
// options and how the rows are split over sheets) and the native workbook
// (pages and options). Both read and write the filter through its published
// properties. "Continuous" drops the page breaks: while it is ticked the
// page-breaks box is off and cannot be ticked.
#pragma once

#include <QDialog>

#include <map>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class TfrxCustomExportFilter;
class TfrxExportPageGroup;

// The base of both: the page group, the options group and the coupling of
// "continuous" and "page breaks".
class TfrxSpreadsheetExportDialog : public QDialog {
public:
    // Writes the choices back into the filter (what OK does).
    virtual void Store();

    QCheckBox* Box(const QString& property) const { return boxes_.at(property); }
    QCheckBox* ContinuousCB() const { return continuous_; }
    TfrxExportPageGroup* Pages() const { return pages_; }

protected:
    TfrxSpreadsheetExportDialog(TfrxCustomExportFilter& filter, const char* caption, QWidget* parent);
    // A box of the options group showing the Boolean property `property`.
    QCheckBox* AddBox(const QString& property, const char* key);
    // The continuous box, then (after it) the page-breaks box showing `property`.
    void AddContinuous();
    void AddPageBreaks(const QString& property);
    // The open-afterwards box: hidden and cleared for a subordinate filter.
    void AddOpenBox(const char* key);
    // Lays out the groups and the buttons; call last.
    void Finish(QWidget* extra = nullptr);

    TfrxCustomExportFilter& filter_;

private:
    TfrxExportPageGroup* pages_;
    QWidget* options_;
    QCheckBox* continuous_ = nullptr;
    QString pageBreaks_;
    std::map<QString, QCheckBox*> boxes_;
    QCheckBox* open_ = nullptr;
};

class TfrxXMLExportDialog : public TfrxSpreadsheetExportDialog {
public:
    explicit TfrxXMLExportDialog(TfrxCustomExportFilter& filter, QWidget* parent = nullptr);
    void Store() override;

    // The split choices in the order ssNotSplit, ssRPages, ssPrintOnPrev, ssRowsCount.
    QRadioButton* SplitChoice(int split) const { return split_[split]; }
    QLineEdit* ERows() const { return rows_; }

private:
    QRadioButton* split_[4] = {};
    QLineEdit* rows_ = nullptr;
};

class TfrxXLSExportDialog : public TfrxSpreadsheetExportDialog {
public:
    explicit TfrxXLSExportDialog(TfrxCustomExportFilter& filter, QWidget* parent = nullptr);
};

// Install the dialogs (followed by the file-save dialog) for TfrxXMLExport and TfrxXLSExport.
void RegisterSpreadsheetExportDialogs();
