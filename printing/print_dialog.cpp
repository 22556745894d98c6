/*
 * Builds the print dialog from resource strings, loads the report's PrintOptions into it, and on
 * OK writes the choices back to the options and to the current printer's output file. The dialog
 * changes PrinterList's current printer as soon as another one is picked, so reject puts back the
 * index taken at construction. PrinterChanged rebuilds the sheet list for the chosen printer.
 * PrintModeChanged enables or disables that list and may preselect A4. ShowProperties copies the
 * duplex setting back from the printer's own dialog. The constructor calls PrinterChanged and
 * PrintModeChanged itself, because their signals are connected, or fire, only later.
 */
#include "printing/print_dialog.h"

#include "core/paper.h"
#include "preview/dialog_fit.h"
#include "preview/preview_icons.h"
#include "printing/print_dialog_pictures.h"
#include "printing/printers.h"
#include "report/custom_preview_pages.h"
#include "report/report.h"
#include "resources/resources.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Text looked up by resource key name.
QString res(const char* key)
{
    return Resources().Get(QString::fromLatin1(key));
}

// Text looked up by numeric resource id.
QString resId(int id)
{
    return Resources().GetById(id);
}

// Items go in the order of the keys, so an item's index is its key's position. accept relies on
// that to cast indices to enums.
void addKeys(QComboBox* box, std::initializer_list<const char*> keys)
{
    for (const char* key : keys)
        box->addItem(res(key));
}

// "Файл печати (*.prn)|*.prn" as a file dialog's filter.
QString fileFilter()
{
    // Keeps only the part before the first '|' of the resource, which QFileDialog reads as its
    // filter.
    return resId(510).section(QLatin1Char('|'), 0, 0);
}

} // namespace

// openingIndex_ is taken before anything can change the current printer, so reject can restore it.
TfrxPrintDialog::TfrxPrintDialog(TfrxReport& report, int duplexMode, QWidget* parent)
    : QDialog(parent), report_(report), duplexMode_(duplexMode), openingIndex_(PrinterList().PrinterIndex()),
      printers_(new QComboBox), port_(new QLabel), propButton_(new QPushButton(resId(209))),
      fileCB_(new QCheckBox(resId(210))), allRB_(new QRadioButton(resId(3))), curPageRB_(new QRadioButton(resId(4))),
      pageNumbersRB_(new QRadioButton(resId(5))), pageNumbers_(new QLineEdit), copies_(new QSpinBox),
      collateCB_(new QCheckBox(resId(204))), collateImage_(new QLabel), printMode_(new PrintModeBox), sheet_(new QComboBox),
      printPages_(new QComboBox), duplex_(new QComboBox), order_(new QComboBox)
{
    setWindowTitle(resId(200));
    ChooseFile = [this] {
        // The file dialog's own overwrite prompt is turned off, since accept replaces the
        // extension and asks about the final name itself.
        return QFileDialog::getSaveFileName(this, resId(507), QString(), fileFilter(), nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
    ConfirmOverwrite = [this](const QString& fileName) {
        // Counts as consent only when the answer is Yes.
        return QMessageBox::question(this, resId(200),
                                     Resources().Get(QStringLiteral("clFileExists")).arg(fileName)) ==
               QMessageBox::Yes;
    };

    auto* printerBox = new QGroupBox(resId(201));
    auto* printerGrid = new QGridLayout(printerBox);
    printerGrid->addWidget(new QLabel(resId(212)), 0, 0);
    printerGrid->addWidget(printers_, 0, 1);
    printerGrid->addWidget(propButton_, 0, 2);
    printerGrid->addWidget(new QLabel(resId(208)), 1, 0);
    printerGrid->addWidget(port_, 1, 1);
    printerGrid->addWidget(fileCB_, 1, 2);

    auto* pagesBox = new QGroupBox(resId(202));
    auto* pagesLayout = new QGridLayout(pagesBox);
    pagesLayout->addWidget(allRB_, 0, 0);
    pagesLayout->addWidget(curPageRB_, 1, 0);
    pagesLayout->addWidget(pageNumbersRB_, 2, 0);
    pagesLayout->addWidget(pageNumbers_, 2, 1);
    auto* hint = new QLabel(resId(9));
    hint->setWordWrap(true);
    pagesLayout->addWidget(hint, 3, 0, 1, 2);
    // Allows only digits, commas, hyphens and spaces, such as "1-3, 7". An empty field also
    // passes.
    pageNumbers_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,\\- ]*")), pageNumbers_));
    allRB_->setChecked(true);

    auto* copiesBox = new QGroupBox(resId(205));
    auto* copiesLayout = new QFormLayout(copiesBox);
    // The same range 1 to 1000 is applied to the stored copy count below, so an out-of-range
    // option cannot be rejected by the spin box.
    copies_->setRange(1, 1000);
    copiesLayout->addRow(resId(203), copies_);
    auto* collateRow = new QHBoxLayout;
    collateRow->addWidget(collateImage_);
    collateRow->addWidget(collateCB_);
    collateRow->addStretch();
    copiesLayout->addRow(collateRow);
    collateCB_->setChecked(true);
    // Called directly because the toggled signal is not connected yet.
    ShowCollatePicture();

    auto* modeBox = new QGroupBox(resId(213));
    auto* modeLayout = new QFormLayout(modeBox);
    modeLayout->addRow(printMode_);
    modeLayout->addRow(resId(214), sheet_);

    auto* otherBox = new QGroupBox(resId(207));
    auto* otherLayout = new QFormLayout(otherBox);
    // Order matters: printPages_ indices are cast to TfrxPrintPages, the duplex indices 0 to 3 are
    // also used by ShowProperties, and order_ index 1 means reverse.
    addKeys(printPages_, {"ppAll", "ppOdd", "ppEven"});
    addKeys(duplex_, {"dupDefault", "dupVert", "dupHorz", "dupSimpl"});
    addKeys(order_, {"poDirect", "poReverse"});
    otherLayout->addRow(resId(206), printPages_);
    otherLayout->addRow(resId(216), duplex_);
    otherLayout->addRow(resId(211), order_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(resId(1));
    buttons->button(QDialogButtonBox::Cancel)->setText(resId(2));
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrxPrintDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TfrxPrintDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(printerBox, 0, 0, 1, 2);
    grid->addWidget(pagesBox, 1, 0);
    grid->addWidget(copiesBox, 1, 1);
    grid->addWidget(modeBox, 2, 0);
    grid->addWidget(otherBox, 2, 1);
    grid->addWidget(buttons, 3, 0, 1, 2);

    // Creation: the printers with the current one chosen, and its sheets.
    for (const QString& name : PrinterList().Printers())
        printers_->addItem(PreviewIcon(2), name);
    // The index is set before the signal is connected, so PrinterChanged runs exactly once here,
    // filling the port and the sheet list.
    printers_->setCurrentIndex(openingIndex_);
    PrinterChanged(openingIndex_);
    connect(printers_, &QComboBox::currentIndexChanged, this, &TfrxPrintDialog::PrinterChanged);
    connect(printMode_, &QComboBox::currentIndexChanged, this, &TfrxPrintDialog::PrintModeChanged);
    connect(collateCB_, &QCheckBox::toggled, this, &TfrxPrintDialog::ShowCollatePicture);
    connect(propButton_, &QPushButton::clicked, this, &TfrxPrintDialog::ShowProperties);
    // Typing a page list selects its radio button. Otherwise allRB_ stays checked from its
    // default.
    connect(pageNumbers_, &QLineEdit::textEdited, this, [this] { pageNumbersRB_->setChecked(true); });
    connect(pageNumbersRB_, &QRadioButton::clicked, this, [this] { pageNumbers_->setFocus(); });
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, [] { Resources().ShowHelp(QStringLiteral("TfrxPrintDialog")); });

    // Showing: the report's print options.
    const TfrxPrintOptions& options = report_.PrintOptions();
    copies_->setValue(std::clamp(options.Copies, 1, 1000));
    collateCB_->setChecked(options.Collate);
    pageNumbers_->setText(options.PageNumbers);
    if (!options.PageNumbers.isEmpty())
        pageNumbersRB_->setChecked(true);
    printPages_->setCurrentIndex(int(options.PrintPages));
    order_->setCurrentIndex(options.Reverse ? 1 : 0);
    // Clamped to 0 to 3, the four duplex entries.
    duplex_->setCurrentIndex(std::clamp(duplexMode_, 0, 3));
    printMode_->setCurrentIndex(int(options.PrintMode));
    // Called by hand because setting index 0 on a box already at 0 emits nothing. The saved sheet
    // is applied after it, so the stored choice wins over the A4 preselection.
    PrintModeChanged(printMode_->currentIndex());
    if (options.PrintMode != pmDefault)
        if (TfrxCustomPrinter* printer = PrinterList().CurrentPrinter()) {
            const int at = printer->PaperIndex(options.PrintOnSheet);
            // The sheet list is the paper list with "По умолчанию" in place
            // of the custom entry, so that 256 (the printer's own paper)
            // shows as that first entry and OK gives 256 back.
            if (at >= 0)
                sheet_->setCurrentIndex(at);
        }
    FitDialog(this);
}

// The chosen sheet is remembered by name, not index, because each printer lists its papers
// differently. For example, a sheet at index 3 on the old printer that sits at index 5 on the new
// one stays chosen at 5. If it is absent, or the default entry was chosen, the list falls back to
// entry 0.
void TfrxPrintDialog::PrinterChanged(int index)
{
    const QString chosenSheet = sheet_->currentIndex() > 0 ? sheet_->currentText() : QString();
    // Changes the shared current printer at once. Only reject restores the earlier one.
    PrinterList().SetPrinterIndex(index);
    TfrxCustomPrinter* printer = PrinterList().CurrentPrinter();
    port_->setText(printer ? printer->Port() : QString());
    sheet_->clear();
    sheet_->addItem(res("pgDefault"));
    if (printer)
        for (int i = 1; i < printer->Papers().Count(); ++i)
            sheet_->addItem(printer->Papers().Name(i));
    const int again = chosenSheet.isEmpty() ? -1 : sheet_->findText(chosenSheet);
    sheet_->setCurrentIndex(again > 0 ? again : 0);
}

void TfrxPrintDialog::PrintModeChanged(int index)
{
    // In the default mode the sheet is always the first entry and cannot be changed.
    if (index == pmDefault) {
        sheet_->setCurrentIndex(0);
        sheet_->setEnabled(false);
        return;
    }
    sheet_->setEnabled(true);
    if (sheet_->currentIndex() == 0)
        if (TfrxCustomPrinter* printer = PrinterList().CurrentPrinter()) {
            const int a4 = printer->PaperIndex(PaperA4);
            // Preselects A4 only while the sheet is still on the default entry and the printer
            // lists A4 past index 0.
            if (a4 > 0)
                sheet_->setCurrentIndex(a4);
        }
}

void TfrxPrintDialog::ShowProperties()
{
    TfrxCustomPrinter* printer = PrinterList().CurrentPrinter();
    // Nothing changes unless the printer's dialog reports success.
    if (!printer || !printer->ShowPrinterProperties(this))
        return;
    // Maps the printer's duplex value onto the combo's order of default, vertical, horizontal,
    // simplex. Other values leave the combo as it was.
    switch (printer->Duplex) {
    case ddSimplex:
        duplex_->setCurrentIndex(3);
        break;
    case ddVertical:
        duplex_->setCurrentIndex(1);
        break;
    case ddHorizontal:
        duplex_->setCurrentIndex(2);
        break;
    default:
        break;
    }
}

void TfrxPrintDialog::ShowCollatePicture()
{
    collateImage_->setPixmap(CollatePicture(collateCB_->isChecked(), devicePixelRatioF()));
}

void TfrxPrintDialog::accept()
{
    TfrxCustomPrinter* printer = PrinterList().CurrentPrinter();
    // Cleared first, so an earlier print-to-file target does not carry over when the box is
    // unchecked.
    if (printer)
        printer->FileName.clear();
    if (fileCB_->isChecked()) {
        QString fileName = ChooseFile ? ChooseFile() : QString();
        if (fileName.isEmpty()) {
            // A cancelled file choice cancels the whole dialog, which also restores the opening
            // printer.
            reject();
            return;
        }
        const QFileInfo info(fileName);
        // The extension is always replaced with .prn. For example, "out.txt" becomes "out.prn",
        // and "a.b.c" becomes "a.b.prn" because completeBaseName keeps all but the last suffix.
        fileName = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".prn");
        // Asked here, after the extension is in place: the name the file
        // dialog checked may not be the one written.
        if (QFileInfo::exists(fileName) && !(ConfirmOverwrite && ConfirmOverwrite(fileName)))
            return;
        if (printer)
            printer->FileName = fileName;
    }
    TfrxPrintOptions& options = report_.PrintOptions();
    options.Copies = copies_->value();
    options.Collate = collateCB_->isChecked();
    if (allRB_->isChecked())
        options.PageNumbers.clear();
    else if (curPageRB_->isChecked())
        options.PageNumbers = report_.PreviewPages() ? QString::number(report_.PreviewPages()->CurPreviewPage)
                                                     : QStringLiteral("1");
    else
        options.PageNumbers = pageNumbers_->text();
    options.PrintPages = TfrxPrintPages(printPages_->currentIndex());
    // The duplex choice is kept in the dialog for DuplexMode, not in the print options.
    duplexMode_ = duplex_->currentIndex();
    options.Reverse = order_->currentIndex() == 1;
    options.PrintMode = TfrxPrintMode(printMode_->currentIndex());
    // The default entry, or no printer, is stored as PaperCustom. Any other entry is turned back
    // into the printer's paper number by its name.
    options.PrintOnSheet = sheet_->currentIndex() <= 0 || !printer ? PaperCustom
                                                                   : printer->PaperNameToNumber(sheet_->currentText());
    QDialog::accept();
}

void TfrxPrintDialog::reject()
{
    PrinterList().SetPrinterIndex(openingIndex_);
    QDialog::reject();
}
