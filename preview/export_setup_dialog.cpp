/*
 * Builds the parts that export setup dialogs share and moves their choices between the widgets and
 * a TfrxCustomExportFilter. The page group reads the filter in Load, the option group reads it in
 * Add, and each writes back in Store; option boxes reach the filter only by property name.
 * ExportDialogButtons gates OK on a confirm callback, and AskExportFileName follows an accepted
 * dialog.
 */
#include "preview/export_setup_dialog.h"

#include "preview/dialog_fit.h"
#include "preview/file_dialog_paths.h"
#include "report/custom_export_filter.h"
#include "report/report.h"
#include "resources/resources.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

QString text(const char* key)
{
    return Resources().Get(QString::fromLatin1(key));
}

// "Description (*.pdf)|*.pdf" becomes the description the file dialog shows.
QString dialogFilter(const QString& fileFilter)
{
    // Example: "PDF file (*.pdf)|*.pdf" gives "PDF file (*.pdf)"; text with no bar passes through
    // whole.
    const qsizetype bar = fileFilter.indexOf(QLatin1Char('|'));
    return bar < 0 ? fileFilter : fileFilter.left(bar);
}

} // namespace

TfrxExportPageGroup::TfrxExportPageGroup(QWidget* parent) : QGroupBox(text("7"), parent)
{
    all_ = new QRadioButton(text("3"), this);
    current_ = new QRadioButton(text("4"), this);
    numbers_ = new QRadioButton(text("5"), this);
    range_ = new QLineEdit(this);
    range_->setToolTip(text("9"));
    // Digits, commas and dashes only, as the page-range syntax has no other characters.
    range_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,\\-]*")), range_));
    all_->setChecked(true);
    // Typing in the range selects the numbers choice; textEdited fires only on user edits, so
    // Load's setText does not trigger it.
    connect(range_, &QLineEdit::textEdited, this, [this] { numbers_->setChecked(true); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(all_);
    layout->addWidget(current_);
    auto* row = new QHBoxLayout;
    row->addWidget(numbers_);
    row->addWidget(range_, 1);
    layout->addLayout(row);
    auto* hint = new QLabel(text("9"), this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
}

void TfrxExportPageGroup::Load(const TfrxCustomExportFilter& filter)
{
    // A stored range wins over CurrentPageOnly; with neither set, all pages is chosen.
    if (!filter.PageRange.isEmpty()) {
        range_->setText(filter.PageRange);
        numbers_->setChecked(true);
    } else if (filter.CurrentPageOnly) {
        current_->setChecked(true);
    } else {
        all_->setChecked(true);
    }
}

void TfrxExportPageGroup::Store(TfrxCustomExportFilter& filter) const
{
    // Both fields are cleared first so only the chosen mode is stored; all pages leaves both
    // cleared, and a range is stored as typed.
    filter.PageRange.clear();
    filter.CurrentPageOnly = false;
    if (current_->isChecked())
        filter.CurrentPageOnly = true;
    else if (numbers_->isChecked())
        filter.PageRange = range_->text();
}

int AskExportFileName(TfrxCustomExportFilter& filter, QWidget* parent)
{
    // Stream output and subordinate filters need no file name, so they report 1 without showing a
    // dialog.
    if (filter.OutputStream || filter.Subordinate)
        return 1;
    QString initial = filter.FileName;
    if (initial.isEmpty())
        initial = SuggestedSavePath(filter.Report, filter.FileExtension);
    // Only the suggested file's name is kept under DefaultPath: with "/out" and
    // "/home/x/Report.pdf" the dialog opens at "/out/Report.pdf".
    if (!filter.DefaultPath.isEmpty() && !initial.isEmpty())
        initial = filter.DefaultPath + QLatin1Char('/') + QFileInfo(initial).fileName();
    QFileDialog::Options options;
    if (!filter.OverwritePrompt)
        options |= QFileDialog::DontConfirmOverwrite;
    const QString chosen =
        QFileDialog::getSaveFileName(parent, QString(), initial, dialogFilter(filter.FileFilter), nullptr, options);
    if (chosen.isEmpty())
        return 2;
    RememberUsedFolder(filter.Report, chosen);
    filter.FileName = chosen;
    // The extension is added only when the chosen name has none: "report" becomes "report.pdf",
    // while "report.txt" stays as it is.
    if (!filter.FileExtension.isEmpty() && QFileInfo(chosen).suffix().isEmpty())
        filter.FileName += filter.FileExtension;
    return 1;
}

Variant ReadFilterProperty(const TfrxCustomExportFilter& filter, const QString& name)
{
    const PropertyInfo* info = filter.classInfo().findProperty(name);
    // A name with no property or no getter reads as an empty Variant; WriteFilterProperty likewise
    // does nothing without a setter.
    return info && info->get ? info->get(filter) : Variant();
}

void WriteFilterProperty(TfrxCustomExportFilter& filter, const QString& name, const Variant& value)
{
    const PropertyInfo* info = filter.classInfo().findProperty(name);
    if (info && info->set)
        info->set(filter, value);
}

QDialogButtonBox* ExportDialogButtons(QDialog* dialog, std::function<bool()> confirm)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(text("1"));
    buttons->button(QDialogButtonBox::Cancel)->setText(text("2"));
    // The lambda owns the moved confirm callback; a false return keeps the dialog open, with no
    // message shown from here.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [dialog, confirm = std::move(confirm)] {
        if (confirm())
            dialog->accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// rows_ is created with this as parent and so becomes the group's layout; filter_ is a reference,
// so the filter must outlive the group.
TfrxExportOptionGroup::TfrxExportOptionGroup(const QString& title, const TfrxCustomExportFilter& filter,
                                             QWidget* parent)
    : QGroupBox(title.trimmed(), parent), filter_(filter), rows_(new QVBoxLayout(this))
{
}

QCheckBox* TfrxExportOptionGroup::Add(const QString& name, const char* key)
{
    auto* check = new QCheckBox(text(key).trimmed(), this);
    check->setChecked(ReadFilterProperty(filter_, name).toBool());
    rows_->addWidget(check);
    // Adding the same name twice replaces its map entry, so Store writes only the later box.
    boxes_[name] = check;
    return check;
}

QCheckBox* TfrxExportOptionGroup::AddOpenAfterExport(const QString& name, const char* key)
{
    QCheckBox* open = Add(name, key);
    if (filter_.Subordinate) {
        // Store still writes hidden boxes, so clearing the box makes a subordinate filter store
        // false.
        open->setChecked(false);
        open->hide();
    }
    return open;
}

void TfrxExportOptionGroup::Store(TfrxCustomExportFilter& filter) const
{
    for (const auto& [name, check] : boxes_)
        WriteFilterProperty(filter, name, Variant(check->isChecked()));
}

void LayOutExportDialog(QDialog* dialog, TfrxExportPageGroup* pages, QGroupBox* options,
                        std::function<bool()> confirm)
{
    QDialogButtonBox* buttons = ExportDialogButtons(dialog, std::move(confirm));
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(pages);
    layout->addWidget(options);
    layout->addWidget(buttons);
    FitDialog(dialog);
}
