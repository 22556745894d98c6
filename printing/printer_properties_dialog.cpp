/*
 * Builds a form with two combo boxes, one for the printer's paper sources and one for duplex. Each
 * item carries its number as item data, and ChosenBin and ChosenDuplex read the current item's
 * data back. OK and Cancel close the dialog as accept and reject.
 */
#include "printing/printer_properties_dialog.h"

#include "printing/custom_printer.h"
#include "resources/resources.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>

#include <algorithm>

TfrxPrinterPropertiesDialog::TfrxPrinterPropertiesDialog(const TfrxCustomPrinter& printer, QWidget* parent)
    : QDialog(parent), bins_(new QComboBox(this)), duplex_(new QComboBox(this))
{
    setWindowTitle(printer.Name());
    for (const auto& bin : printer.Bins().Entries())
        bins_->addItem(bin.name, bin.number);
    // Bin -1 means no source is set on the printer, so the device's default bin is preselected.
    // findData gives -1 when that number is not listed, and max clamps it to the first entry.
    const int bin = printer.Bin != -1 ? printer.Bin : printer.DefaultBin();
    bins_->setCurrentIndex(std::max(0, bins_->findData(bin)));

    const struct {
        const char* key;
        int value;
    } duplexes[] = {{"dupDefault", -1}, {"dupVert", ddVertical}, {"dupHorz", ddHorizontal}, {"dupSimpl", ddSimplex}};
    for (const auto& d : duplexes)
        duplex_->addItem(Resources().Get(QString::fromLatin1(d.key)), d.value);
    // A Duplex value that is not among these four falls back to the first item, -1.
    duplex_->setCurrentIndex(std::max(0, duplex_->findData(printer.Duplex)));

    auto* form = new QFormLayout(this);
    // The resource table has no caption for the source: this dialog is ours.
    form->addRow(Resources().Get(QStringLiteral("clPaperSource")), bins_);
    form->addRow(Resources().GetById(216), duplex_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(Resources().GetById(1));
    buttons->button(QDialogButtonBox::Cancel)->setText(Resources().GetById(2));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

int TfrxPrinterPropertiesDialog::ChosenBin() const
{
    return bins_->currentData().toInt();
}

int TfrxPrinterPropertiesDialog::ChosenDuplex() const
{
    return duplex_->currentData().toInt();
}
