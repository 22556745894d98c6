// The properties of one printer that a job can choose: its paper source and
// duplex. Our own dialog, since the print server offers none to programs.
#pragma once

#include <QDialog>

class QComboBox;
class TfrxCustomPrinter;

class TfrxPrinterPropertiesDialog : public QDialog {
    Q_OBJECT
public:
    TfrxPrinterPropertiesDialog(const TfrxCustomPrinter& printer, QWidget* parent = nullptr);

    // The bin number chosen (7 for the automatic source).
    int ChosenBin() const;
    // The device duplex value chosen, -1 for the device's own default.
    int ChosenDuplex() const;

    QComboBox* BinBox() const { return bins_; }
    QComboBox* DuplexBox() const { return duplex_; }

private:
    QComboBox* bins_;
    QComboBox* duplex_;
};
