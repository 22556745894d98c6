// What every export setup dialog shares: the page group (all pages, the
// current page or page numbers), the group of option boxes bound to the
// filter's Boolean properties, the buttons and the file-save dialog that
// follows OK.
#pragma once

#include "core/variant.h"

#include <QGroupBox>

#include <functional>
#include <map>

class QCheckBox;
class QDialog;
class QDialogButtonBox;
class QVBoxLayout;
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

// A group of check boxes, each showing and setting one Boolean property of
// the filter. The resource texts carry the blanks of their old group frames:
// they are trimmed here.
class TfrxExportOptionGroup : public QGroupBox {
public:
    TfrxExportOptionGroup(const QString& title, const TfrxCustomExportFilter& filter, QWidget* parent);

    // A box for the property `name`, captioned with the resource `key` and
    // checked as the filter has it.
    QCheckBox* Add(const QString& name, const char* key);
    // The "open after export" box: a filter driven by another (the mail
    // export) hands its file on, so there the box is cleared and hidden.
    QCheckBox* AddOpenAfterExport(const QString& name, const char* key);
    QCheckBox* Box(const QString& name) const { return boxes_.at(name); }
    // For rows other than boxes (a list of choices, say).
    QVBoxLayout* Rows() const { return rows_; }
    // Every box into its property.
    void Store(TfrxCustomExportFilter& filter) const;

private:
    const TfrxCustomExportFilter& filter_;
    QVBoxLayout* rows_;
    std::map<QString, QCheckBox*> boxes_;
};

// The file-save dialog of a filter after its setup dialog: nothing for a
// subordinate filter or one writing to a stream. 1 when a file was chosen
// (FileName holds it), 2 when cancelled.
int AskExportFileName(TfrxCustomExportFilter& filter, QWidget* parent);

// The OK and Cancel buttons of an export setup dialog, with the resource
// table's captions: OK closes the dialog as accepted when `confirm` agrees
// (it checks and stores the choices).
QDialogButtonBox* ExportDialogButtons(QDialog* dialog, std::function<bool()> confirm);

// The usual setup dialog: the page group, the option group and the buttons,
// one under another, the dialog fitted to them.
void LayOutExportDialog(QDialog* dialog, TfrxExportPageGroup* pages, QGroupBox* options,
                        std::function<bool()> confirm);

// The dialogs read and write a filter's options through its published
// properties: the export classes live below the windows and are not known here.
Variant ReadFilterProperty(const TfrxCustomExportFilter& filter, const QString& name);
void WriteFilterProperty(TfrxCustomExportFilter& filter, const QString& name, const Variant& value);
