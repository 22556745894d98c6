/*
 * Shows a dialog with a printer chooser and its properties button, a copies count, and a checkable
 * command list for the selected type. Every edit is written straight into the PrnInitChoices the
 * caller passes. Choosing a printer makes it current in the process-wide list at once, so reject
 * restores the index held when the dialog opened. Load and Save read and write the choices as a
 * settings file, and the shown type and commands are refreshed after a load.
 */
#include "printing/prn_init_dialog.h"

#include "core/exception.h"
#include "preview/dialog_fit.h"
#include "preview/preview_icons.h"
#include "preview/preview_prompts.h"
#include "printing/printers.h"
#include "resources/resources.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QString res(const char* key)
{
    return Resources().Get(QString::fromLatin1(key));
}

// "Настройки принтера (*.fpi)|*.fpi" as a file dialog's filter.
QString dialogFilter(const char* key)
{
    // Keeps the text before the first '|', so a two-part resource yields only its first part.
    return res(key).section(QLatin1Char('|'), 0, 0);
}

} // namespace

TfrxPrnInit::TfrxPrnInit(PrnInitChoices& choices, QWidget* parent)
    : QDialog(parent), choices_(choices), openingIndex_(PrinterList().PrinterIndex()), printers_(new QComboBox),
      propButton_(new QPushButton(res("8403"))), copies_(new QSpinBox), types_(new QComboBox), commands_(new QListWidget),
      load_(new QPushButton), save_(new QPushButton)
{
    setWindowTitle(res("8400"));
    if (layoutDirection() == Qt::RightToLeft)
        setLayoutDirection(Qt::RightToLeft);

    auto* printerGroup = new QGroupBox(res("8401").trimmed());
    auto* printerLayout = new QGridLayout(printerGroup);
    printerLayout->addWidget(new QLabel(res("8402")), 0, 0);
    printerLayout->addWidget(printers_, 0, 1);
    printerLayout->addWidget(propButton_, 0, 2);
    printerLayout->setColumnStretch(1, 1);
    for (const QString& name : PrinterList().Printers())
        printers_->addItem(PreviewIcon(2), name);
    // Items are added in the printer list's order, so the list's index is also the combo box
    // index.
    printers_->setCurrentIndex(openingIndex_);

    auto* copiesGroup = new QGroupBox(res("8404").trimmed());
    auto* copiesLayout = new QHBoxLayout(copiesGroup);
    copiesLayout->addWidget(new QLabel(res("8405")));
    copies_->setRange(1, 9999);
    copies_->setValue(1);
    copiesLayout->addWidget(copies_);
    copiesLayout->addStretch();

    auto* optionsGroup = new QGroupBox(res("8406").trimmed());
    auto* optionsLayout = new QGridLayout(optionsGroup);
    optionsLayout->addWidget(new QLabel(res("8407")), 0, 0);
    optionsLayout->addWidget(types_, 0, 1);
    load_->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    load_->setToolTip(dialogFilter("8409"));
    save_->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    save_->setToolTip(dialogFilter("8411"));
    optionsLayout->addWidget(load_, 0, 2);
    optionsLayout->addWidget(save_, 0, 3);
    optionsLayout->addWidget(commands_, 1, 0, 1, 4);
    optionsLayout->setColumnStretch(1, 1);
    types_->addItems(choices_.TypeNames());
    types_->setCurrentIndex(choices_.SelectedType());
    ShowCommands();

    auto* buttons = new QDialogButtonBox;
    buttons->addButton(res("1"), QDialogButtonBox::AcceptRole);
    buttons->addButton(res("2"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TfrxPrnInit::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(printerGroup);
    layout->addWidget(copiesGroup);
    layout->addWidget(optionsGroup);
    layout->addWidget(buttons);

    // Connected only after the widgets are filled, so setting their starting items above triggers
    // no printer switch or choice change.
    connect(printers_, &QComboBox::currentIndexChanged, this, [](int index) {
        // An index of -1 comes from an emptied box and is ignored, instead of letting
        // SetPrinterIndex pick the default printer.
        if (index >= 0)
            PrinterList().SetPrinterIndex(index);
    });
    connect(propButton_, &QPushButton::clicked, this, [this] {
        if (TfrxCustomPrinter* printer = PrinterList().CurrentPrinter())
            printer->ShowPrinterProperties(this);
    });
    connect(types_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            return;
        choices_.SelectType(index);
        ShowCommands();
    });
    connect(commands_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // The row number equals the command index, since ShowCommands adds the commands in order.
        choices_.SetCommandEnabled(choices_.SelectedType(), commands_->row(item), item->checkState() == Qt::Checked);
    });
    connect(load_, &QPushButton::clicked, this, &TfrxPrnInit::Load);
    connect(save_, &QPushButton::clicked, this, &TfrxPrnInit::Save);
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, [] { Resources().ShowHelp(QStringLiteral("TfrxPrnInit")); });
    FitDialog(this);
}

int TfrxPrnInit::Copies() const
{
    return copies_->value();
}

void TfrxPrnInit::ShowCommands()
{
    // Blocked so that rebuilding and checking the items fires no itemChanged, which would write
    // every state back into the choices.
    const QSignalBlocker blocker(commands_);
    commands_->clear();
    const int type = choices_.SelectedType();
    const QStringList names = choices_.CommandNames(type);
    for (int i = 0; i < names.size(); ++i) {
        auto* item = new QListWidgetItem(names[i], commands_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(choices_.CommandEnabled(type, i) ? Qt::Checked : Qt::Unchecked);
    }
}

void TfrxPrnInit::Load()
{
    const QString fileName = previewPrompts().openFileName(this, dialogFilter("8409"), QString());
    if (fileName.isEmpty())
        return;
    try {
        choices_.LoadSettings(fileName);
    } catch (const Exception& e) {
        previewPrompts().error(this, e.message());
        // On failure, the shown type and commands are left unrefreshed.
        return;
    }
    // Blocked so that showing the loaded type does not run the type handler, which would select it
    // again and rebuild the list a second time; ShowCommands follows explicitly.
    const QSignalBlocker blocker(types_);
    types_->setCurrentIndex(choices_.SelectedType());
    ShowCommands();
}

void TfrxPrnInit::Save()
{
    QString fileName = previewPrompts().saveFileName(this, dialogFilter("8411"), QString());
    if (fileName.isEmpty())
        return;
    // A name without a suffix gets the resource's extension appended; a name with any suffix is
    // kept as typed.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += res("8410");
    try {
        choices_.SaveSettings(fileName);
    } catch (const Exception& e) {
        previewPrompts().error(this, e.message());
    }
}

void TfrxPrnInit::reject()
{
    // Undoes any printer switch made while the dialog was open; accept keeps the printer that is
    // current.
    PrinterList().SetPrinterIndex(openingIndex_);
    QDialog::reject();
}
