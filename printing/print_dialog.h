// The dialog a print starts with: printer, pages, copies and collation, print
// mode and sheet, odd or even pages, duplex, order and printing to a file.
// On OK it writes the choices into the report's PrintOptions and the
// current printer's output file.
#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TfrxReport;

class TfrxPrintDialog : public QDialog {
    Q_OBJECT
public:
    TfrxPrintDialog(TfrxReport& report, int duplexMode, QWidget* parent = nullptr);

    // Asks for the output file of "Печать в файл"; empty when cancelled.
    std::function<QString()> ChooseFile;
    // Asks whether an existing output file may be replaced.
    std::function<bool(const QString& fileName)> ConfirmOverwrite;

    int DuplexMode() const { return duplexMode_; }

    QComboBox* PrinterCB() const { return printers_; }
    QLabel* PortL() const { return port_; }
    QPushButton* PropButton() const { return propButton_; }
    QCheckBox* FileCB() const { return fileCB_; }
    QRadioButton* AllRB() const { return allRB_; }
    QRadioButton* CurPageRB() const { return curPageRB_; }
    QRadioButton* PageNumbersRB() const { return pageNumbersRB_; }
    QLineEdit* PageNumbersE() const { return pageNumbers_; }
    QSpinBox* CopiesE() const { return copies_; }
    QCheckBox* CollateCB() const { return collateCB_; }
    // The collated or uncollated sheets beside CollateCB.
    QLabel* CollateImage() const { return collateImage_; }
    QComboBox* PrintModeCB() const { return printMode_; }
    QComboBox* SheetCB() const { return sheet_; }
    QComboBox* PrintPagesCB() const { return printPages_; }
    QComboBox* DuplexCB() const { return duplex_; }
    QComboBox* OrderCB() const { return order_; }

    void accept() override;
    void reject() override;

private:
    void PrinterChanged(int index);
    void PrintModeChanged(int index);
    void ShowProperties();
    void ShowCollatePicture();

    TfrxReport& report_;
    int duplexMode_;
    int openingIndex_;
    QComboBox* printers_;
    QLabel* port_;
    QPushButton* propButton_;
    QCheckBox* fileCB_;
    QRadioButton* allRB_;
    QRadioButton* curPageRB_;
    QRadioButton* pageNumbersRB_;
    QLineEdit* pageNumbers_;
    QSpinBox* copies_;
    QCheckBox* collateCB_;
    QLabel* collateImage_;
    QComboBox* printMode_;
    QComboBox* sheet_;
    QComboBox* printPages_;
    QComboBox* duplex_;
    QComboBox* order_;
};
