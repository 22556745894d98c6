/*
 * Holds the printer behaviour shared by every platform. ResetLists starts the paper list with a
 * custom entry and the bin list with automatic selection. It also provides the properties dialog
 * for bin and duplex, and looks up papers by number and by name.
 */
#include "printing/custom_printer.h"

#include "core/paper.h"
#include "printing/printer_properties_dialog.h"
#include "resources/resources.h"

#include <QApplication>

TfrxCustomPrinter::TfrxCustomPrinter(QString name, QString port) : name_(std::move(name)), port_(std::move(port))
{
    ResetLists();
}

void TfrxCustomPrinter::ResetLists()
{
    papers_.Clear();
    papers_.Add(Resources().Get(QStringLiteral("prCustom")), PaperCustom);
    bins_.Clear();
    bins_.Add(Resources().Get(QStringLiteral("prDefault")), BinAuto);
}

bool TfrxCustomPrinter::ShowPrinterProperties(QWidget* parent)
{
    // Without a widget application no dialog can be shown, so the call returns false as if
    // cancelled.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    TfrxPrinterPropertiesDialog dialog(*this, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Bin and Duplex change only on OK and apply to the jobs that follow.
    Bin = dialog.ChosenBin();
    Duplex = dialog.ChosenDuplex();
    return true;
}

int TfrxCustomPrinter::PaperIndex(int paper) const
{
    return papers_.IndexOfNumber(paper);
}

int TfrxCustomPrinter::PaperNameToNumber(const QString& name) const
{
    for (const auto& entry : papers_.Entries())
        if (entry.name.compare(name, Qt::CaseInsensitive) == 0)
            return entry.number;
    // An unknown name falls back to the number of the first entry, which is the custom paper after
    // ResetLists.
    return papers_.Number(0);
}
