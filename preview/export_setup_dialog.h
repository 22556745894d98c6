// What every export setup dialog shares: the page group (all pages, the
// current page or page numbers) and the file-save dialog that follows OK.
#pragma once

#include "core/variant.h"

#include <QGroupBox>

#include <functional>

class QDialog;
class QDialogButtonBox;
class QLineEdit;
class QRadioButton;
class QWidget;
class TfrxCustomExportFilter;

class TfrxExportPageGroup : public QGroupBox {
public:
    explicit TfrxExportPageGroup(QWidget* parent = nullptr);

    // A page range of the filter shows in the field with the numbers choice selected.
    void Load(const TfrxCustomExportFilter& filter);
    // PageRange and CurrentPageOnly from the choice.
    void Store(TfrxCustomExportFilter& filter) const;

    QRadioButton* AllPages() const { return all_; }
    QRadioButton* CurrentPage() const { return current_; }
    QRadioButton* PageNumbers() const { return numbers_; }
    QLineEdit* RangeEdit() const { return range_; }

private:
    QRadioButton* all_;
    QRadioButton* current_;
    QRadioButton* numbers_;
    QLineEdit* range_;
};

// The file-save dialog of a filter after its setup dialog: nothing for a
// subordinate filter or one writing to a stream. 1 when a file was chosen
// (FileName holds it), 2 when cancelled.
int AskExportFileName(TfrxCustomExportFilter& filter, QWidget* parent);

// The OK and Cancel buttons of an export setup dialog, with the resource
// table's captions: OK closes the dialog as accepted when `confirm` agrees
// (it checks and stores the choices).
QDialogButtonBox* ExportDialogButtons(QDialog* dialog, std::function<bool()> confirm);

// The dialogs read and write a filter's options through its published
// properties: the export classes live below the windows and are not known here.
Variant ReadFilterProperty(const TfrxCustomExportFilter& filter, const QString& name);
void WriteFilterProperty(TfrxCustomExportFilter& filter, const QString& name, const Variant& value);
