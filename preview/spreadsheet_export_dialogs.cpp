/*
 * A base dialog for the workbook exports keeps its check boxes by property name. Each subclass
 * constructor adds boxes in order and then calls Finish once to lay them out and wire OK to Store.
 * The continuous box ties three properties together. It starts checked when EmptyLines is off or
 * page headers are suppressed. Store writes EmptyLines and SuppressPageHeadersFooters from it, and
 * also the page-break property when one was tied to it. The XML dialog adds a split choice with a
 * row count. The XLS dialog keeps its page breaks independent of the continuous box.
 */
#include "preview/spreadsheet_export_dialogs.h"

#include "preview/dialog_fit.h"
#include "preview/export_setup_dialog.h"
#include "report/custom_export_filter.h"
#include "resources/resources.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

QString text(const char* key)
{
    return Resources().Get(QString::fromLatin1(key)).trimmed();
}

bool flag(const TfrxCustomExportFilter& filter, const char* name)
{
    return ReadFilterProperty(filter, QString::fromLatin1(name)).toBool();
}

// The values of the split property, as the filter's enumeration orders them.
enum { NotSplit, RPages, PrintOnPrev, RowsCount };

} // namespace

TfrxSpreadsheetExportDialog::TfrxSpreadsheetExportDialog(TfrxCustomExportFilter& filter, const char* caption,
                                                         QWidget* parent)
    : QDialog(parent), filter_(filter)
{
    setWindowTitle(text(caption));
    pages_ = new TfrxExportPageGroup(this);
    pages_->Load(filter);
    options_ = new QGroupBox(text("8"), this);
    // The layout installs itself on the group, and AddBox reaches it through options_->layout().
    new QVBoxLayout(options_);
}

QCheckBox* TfrxSpreadsheetExportDialog::AddBox(const QString& name, const char* key)
{
    auto* check = new QCheckBox(text(key), options_);
    check->setChecked(ReadFilterProperty(filter_, name).toBool());
    options_->layout()->addWidget(check);
    // Store writes every box in this map as a boolean property under its key.
    boxes_[name] = check;
    return check;
}

void TfrxSpreadsheetExportDialog::AddContinuous()
{
    continuous_ = new QCheckBox(text("8950"), options_);
    options_->layout()->addWidget(continuous_);
    // For example, EmptyLines on with suppression off leaves the box unchecked, and any other
    // combination checks it.
    continuous_->setChecked(!flag(filter_, "EmptyLines") || flag(filter_, "SuppressPageHeadersFooters"));
}

// AddContinuous must have run first, because continuous_ is dereferenced here.
void TfrxSpreadsheetExportDialog::AddPageBreaks(const QString& property)
{
    pageBreaks_ = property;
    QCheckBox* breaks = AddBox(property, "6");
    const bool continuous = continuous_->isChecked();
    // A page-break box that is on in the filter shows as off while continuous is checked.
    breaks->setChecked(breaks->isChecked() && !continuous);
    breaks->setEnabled(!continuous);
    // Turning continuous off enables the box again but does not restore its check.
    connect(continuous_, &QCheckBox::toggled, breaks, [breaks](bool on) {
        if (on)
            breaks->setChecked(false);
        breaks->setEnabled(!on);
    });
}

void TfrxSpreadsheetExportDialog::AddOpenBox(const char* key)
{
    // The open box belongs to the dialog, not the option group, so Finish places it after the
    // extra widget.
    open_ = new QCheckBox(text(key), this);
    open_->setChecked(flag(filter_, "OpenExcelAfterExport"));
    boxes_[QStringLiteral("OpenExcelAfterExport")] = open_;
    // A filter driven by another (the mail export) hands its file on.
    if (filter_.Subordinate) {
        open_->setChecked(false);
        open_->hide();
    }
}

void TfrxSpreadsheetExportDialog::Finish(QWidget* extra)
{
    QDialogButtonBox* buttons = ExportDialogButtons(this, [this] {
        Store();
        return true;
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addWidget(options_);
    if (extra)
        layout->addWidget(extra);
    if (open_)
        layout->addWidget(open_);
    layout->addWidget(buttons);
    FitDialog(this);
}

void TfrxSpreadsheetExportDialog::Store()
{
    pages_->Store(filter_);
    // This also writes the open box, which is in the map.
    for (const auto& [name, check] : boxes_)
        WriteFilterProperty(filter_, name, Variant(check->isChecked()));
    if (continuous_) {
        const bool continuous = continuous_->isChecked();
        // Written after the loop so that it overrides the plain value the loop stored for the same
        // property when continuous is on.
        if (!pageBreaks_.isEmpty())
            WriteFilterProperty(filter_, pageBreaks_, Variant(boxes_.at(pageBreaks_)->isChecked() && !continuous));
        WriteFilterProperty(filter_, QStringLiteral("EmptyLines"), Variant(!continuous));
        WriteFilterProperty(filter_, QStringLiteral("SuppressPageHeadersFooters"), Variant(continuous));
    }
}

TfrxXMLExportDialog::TfrxXMLExportDialog(TfrxCustomExportFilter& filter, QWidget* parent)
    : TfrxSpreadsheetExportDialog(filter, "8100", parent)
{
    AddBox(QStringLiteral("Wysiwyg"), "8102");
    AddContinuous();
    AddPageBreaks(QStringLiteral("ExportPageBreaks"));
    AddBox(QStringLiteral("Background"), "8103");
    AddOpenBox("8104");

    auto* split = new QGroupBox(text("9001"), this);
    auto* grid = new QGridLayout(split);
    auto* choices = new QButtonGroup(split);
    const char* const keys[] = {"9002", "9003", "9004", "9000"};
    // Each button's id equals its enumeration value.
    for (int i = 0; i < 4; ++i) {
        split_[i] = new QRadioButton(text(keys[i]), split);
        choices->addButton(split_[i], i);
        grid->addWidget(split_[i], i, 0);
    }
    rows_ = new QLineEdit(split);
    // At most nine digits, so toInt always fits an int. An empty field is allowed.
    rows_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), rows_));
    grid->addWidget(rows_, 3, 1);
    // Typing a count selects the rows choice.
    connect(rows_, &QLineEdit::textEdited, split_[RowsCount], [this] { split_[RowsCount]->setChecked(true); });

    int current = ReadFilterProperty(filter, QStringLiteral("Split")).toInt();
    const int rows = ReadFilterProperty(filter, QStringLiteral("RowsCount")).toInt();
    // A non-zero stored count overrides the stored Split value.
    if (rows != 0) {
        rows_->setText(QString::number(rows));
        current = RowsCount;
    }
    // A Split value outside 0..3 falls back to no split.
    split_[current >= 0 && current < 4 ? current : NotSplit]->setChecked(true);
    Finish(split);
}

void TfrxXMLExportDialog::Store()
{
    TfrxSpreadsheetExportDialog::Store();
    // The button group is exclusive, so at most one index is written.
    for (int i = 0; i < 4; ++i) {
        if (split_[i]->isChecked())
            WriteFilterProperty(filter_, QStringLiteral("Split"), Variant(i));
    }
    // A count sets the split itself: a positive one splits by rows, none
    // (an empty field or 0) turns the split off.
    if (split_[RowsCount]->isChecked())
        WriteFilterProperty(filter_, QStringLiteral("RowsCount"), Variant(rows_->text().toInt()));
}

TfrxXLSExportDialog::TfrxXLSExportDialog(TfrxCustomExportFilter& filter, QWidget* parent)
    : TfrxSpreadsheetExportDialog(filter, "8000", parent)
{
    // No AddPageBreaks here, so pageBreaks_ stays empty and Store writes only EmptyLines and the
    // suppression from the continuous box.
    AddContinuous();
    AddBox(QStringLiteral("ExportPictures"), "8002");
    AddBox(QStringLiteral("MergeCells"), "8003");
    // The workbook breaks its pages where they end also on a continuous
    // sheet (the rows it drops move the page ends up with them), so the
    // page breaks stay the operator's own choice here.
    AddBox(QStringLiteral("PageBreaks"), "6");
    AddBox(QStringLiteral("FastExport"), "8004");
    AddBox(QStringLiteral("Wysiwyg"), "8005");
    AddBox(QStringLiteral("AsText"), "8006");
    AddBox(QStringLiteral("Background"), "8007");
    AddBox(QStringLiteral("GridLines"), "9155");
    AddOpenBox("8008");
    // Called without an extra widget, so the layout goes pages, options, open box, buttons.
    Finish();
}

void RegisterSpreadsheetExportDialogs()
{
    // Both registrations return 2 on reject, and otherwise return the result of asking for the
    // file name.
    SetExportDialog(QStringLiteral("TfrxXMLExport"), [](TfrxCustomExportFilter& filter) {
        TfrxXMLExportDialog dialog(filter);
        if (dialog.exec() != QDialog::Accepted)
            return 2;
        return AskExportFileName(filter, &dialog);
    });
    SetExportDialog(QStringLiteral("TfrxXLSExport"), [](TfrxCustomExportFilter& filter) {
        TfrxXLSExportDialog dialog(filter);
        if (dialog.exec() != QDialog::Accepted)
            return 2;
        return AskExportFileName(filter, &dialog);
    });
}
