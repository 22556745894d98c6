#include "preview/odf_export_dialog.h"

#include "core/date_time.h"
#include "preview/dialog_fit.h"
#include "preview/export_setup_dialog.h"
#include "report/custom_export_filter.h"
#include "resources/resources.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QVBoxLayout>

namespace {

QString text(const char* key)
{
    return Resources().Get(QString::fromLatin1(key));
}

} // namespace

TfrxODFExportDialog::TfrxODFExportDialog(TfrxCustomExportFilter& filter, QWidget* parent)
    : QDialog(parent), filter_(filter)
{
    setWindowTitle(filter.DialogCaption);
    if (layoutDirection() == Qt::RightToLeft)
        setLayoutDirection(Qt::RightToLeft);
    pages_ = new TfrxExportPageGroup(this);
    pages_->Load(filter);

    // The resource texts carry the blanks of their old group frames: trimmed here.
    auto* options = new QGroupBox(text("8").trimmed(), this);
    auto* optionsLayout = new QVBoxLayout(options);
    auto box = [&](const QString& name, const char* key) {
        auto* check = new QCheckBox(text(key).trimmed(), options);
        check->setChecked(ReadFilterProperty(filter_, name).toBool());
        optionsLayout->addWidget(check);
        boxes_[name] = check;
        return check;
    };
    box(QStringLiteral("SingleSheet"), "8950");
    box(QStringLiteral("ExportPageBreaks"), "6");
    box(QStringLiteral("Wysiwyg"), "8102");
    box(QStringLiteral("Background"), "8103");
    QCheckBox* open = box(QStringLiteral("OpenAfterExport"), "8706");
    // A filter driven by another (the mail export) hands its file on.
    if (filter.Subordinate) {
        open->setChecked(false);
        open->hide();
    }

    QDialogButtonBox* buttons = ExportDialogButtons(this, [this] {
        Store();
        return true;
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addWidget(options);
    layout->addWidget(buttons);
    FitDialog(this);
}

void TfrxODFExportDialog::Store()
{
    pages_->Store(filter_);
    for (const auto& [name, check] : boxes_)
        WriteFilterProperty(filter_, name, Variant(check->isChecked()));
    filter_.CreationTime = Now();
}

void RegisterODFExportDialog(const QString& className)
{
    SetExportDialog(className, [](TfrxCustomExportFilter& filter) {
        TfrxODFExportDialog dialog(filter);
        if (dialog.exec() != QDialog::Accepted)
            return 2;
        return AskExportFileName(filter, &dialog);
    });
}
