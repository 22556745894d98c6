/*
 * Shows the picture-export options from a TfrxIMGExportOptions record, checks the two number
 * fields when OK is pressed, and writes the choices back into the record and the filter's pages.
 * RegisterIMGExportDialog chains it: get fills the record, the dialog runs, Store and set return
 * the options, and the file-save dialog follows.
 */
#include "preview/img_export_dialog.h"

#include "preview/dialog_fit.h"
#include "preview/export_setup_dialog.h"
#include "preview/preview_prompts.h"
#include "report/custom_export_filter.h"
#include "resources/resources.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace {

QString text(const char* key)
{
    return Resources().Get(QString::fromLatin1(key));
}

// The whole number in the field, or an error message naming what is wrong.
std::optional<int> fieldNumber(const QLineEdit& field, int low, int high, const QString& what, QString& error)
{
    bool ok = false;
    // Blanks around the number are trimmed first, so " 150 " passes, while an empty field fails as
    // not an integer.
    const int value = field.text().trimmed().toInt(&ok);
    if (!ok) {
        error = QStringLiteral("'%1' is not a valid integer value").arg(field.text());
        return std::nullopt;
    }
    // Example: resolution "0" against 1 to 9600 fails with a message naming the field, 1, 9600 and
    // 0.
    if (value < low || value > high) {
        error = QStringLiteral("\"%1\" must be from %2 to %3, not %4").arg(what).arg(low).arg(high).arg(value);
        return std::nullopt;
    }
    return value;
}

// Far beyond any printer; the export says so when a page would not fit in memory.
constexpr int MaxResolution = 9600;

} // namespace

TfrxIMGExportDialog::TfrxIMGExportDialog(TfrxCustomExportFilter& filter, const TfrxIMGExportOptions& options,
                                         QWidget* parent)
    : QDialog(parent), filter_(filter)
{
    setWindowTitle(text("8600"));
    if (layoutDirection() == Qt::RightToLeft)
        setLayoutDirection(Qt::RightToLeft);

    pages_ = new TfrxExportPageGroup(this);
    // The page group reads the filter here and writes back to it only in Store.
    pages_->Load(filter);

    auto* group = new QGroupBox(text("8601").trimmed(), this);
    auto* fields = new QFormLayout;
    quality_ = new QLineEdit(QString::number(options.JPEGQuality), group);
    // The validators only limit typing; partial text such as an empty field can remain, so Check
    // repeats the range test.
    quality_->setValidator(new QIntValidator(0, 100, quality_));
    quality_->setEnabled(options.JPEG);
    fields->addRow(text("8602"), quality_);
    resolution_ = new QLineEdit(QString::number(options.Resolution), group);
    resolution_->setValidator(new QIntValidator(1, MaxResolution, resolution_));
    fields->addRow(text("8603"), resolution_);
    separate_ = new QCheckBox(text("8604"), group);
    separate_->setChecked(options.SeparateFiles);
    // A subordinate export (the mail export) hands on a single file.
    if (filter.Subordinate) {
        separate_->setChecked(false);
        separate_->hide();
    }
    crop_ = new QCheckBox(text("8605"), group);
    crop_->setChecked(options.CropImages);
    monochrome_ = new QCheckBox(text("8606"), group);
    monochrome_->setChecked(options.Monochrome);
    // GIF exports get monochrome disabled, though Store still writes its checked state.
    monochrome_->setEnabled(!options.GIF);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(fields);
    groupLayout->addWidget(separate_);
    groupLayout->addWidget(crop_);
    groupLayout->addWidget(monochrome_);

    QDialogButtonBox* buttons = ExportDialogButtons(this, [this] { return Check(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addWidget(group);
    layout->addWidget(buttons);
    FitDialog(this);
}

bool TfrxIMGExportDialog::Check()
{
    QString error;
    // Quality is checked only while enabled, that is for JPEG; the first failing field gets the
    // focus and OK leaves the dialog open.
    if (quality_->isEnabled() && !fieldNumber(*quality_, 0, 100, text("8602"), error)) {
        previewPrompts().error(this, error);
        quality_->setFocus();
        return false;
    }
    if (!fieldNumber(*resolution_, 1, MaxResolution, text("8603"), error)) {
        previewPrompts().error(this, error);
        resolution_->setFocus();
        return false;
    }
    return true;
}

void TfrxIMGExportDialog::Store(TfrxIMGExportOptions& options) const
{
    pages_->Store(filter_);
    // A disabled quality field leaves JPEGQuality as it came in; parsing relies on Check having
    // passed, as toInt gives 0 on bad text.
    if (quality_->isEnabled())
        options.JPEGQuality = quality_->text().trimmed().toInt();
    options.Resolution = resolution_->text().trimmed().toInt();
    // A subordinate filter keeps its incoming SeparateFiles; the hidden box was cleared only for
    // display.
    if (!filter_.Subordinate)
        options.SeparateFiles = separate_->isChecked();
    options.CropImages = crop_->isChecked();
    options.Monochrome = monochrome_->isChecked();
}

void RegisterIMGExportDialog(const QString& className,
                             std::function<TfrxIMGExportOptions(const TfrxCustomExportFilter&)> get,
                             std::function<void(TfrxCustomExportFilter&, const TfrxIMGExportOptions&)> set)
{
    // The handler returns 2 when the dialog is cancelled; on OK the options go back through set
    // before the file-save dialog, whose 1 or 2 is returned.
    SetExportDialog(className, [get, set](TfrxCustomExportFilter& filter) {
        TfrxIMGExportOptions options = get(filter);
        TfrxIMGExportDialog dialog(filter, options);
        if (dialog.exec() != QDialog::Accepted)
            return 2;
        dialog.Store(options);
        set(filter, options);
        return AskExportFileName(filter, &dialog);
    });
}
