/*
 * Builds the setup dialog of the OpenDocument exports from shared parts: a page group loaded from
 * the filter and an option group of check boxes, each bound to a filter property by name. Store,
 * run from the callback that LayOutExportDialog receives, writes both groups back and stamps the
 * creation time. Registration pairs the dialog with the file-name question.
 */
#include "preview/odf_export_dialog.h"

#include "core/date_time.h"
#include "preview/export_setup_dialog.h"
#include "report/custom_export_filter.h"
#include "resources/resources.h"

#include <QCheckBox>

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

    // Each Add binds a box to the filter property named first, captioned by the resource key after
    // it, so Box and Store find it by that name.
    options_ = new TfrxExportOptionGroup(text("8"), filter, this);
    options_->Add(QStringLiteral("SingleSheet"), "8950");
    options_->Add(QStringLiteral("ExportPageBreaks"), "6");
    options_->Add(QStringLiteral("Wysiwyg"), "8102");
    options_->Add(QStringLiteral("Background"), "8103");
    options_->AddOpenAfterExport(QStringLiteral("OpenAfterExport"), "8706");
    LayOutExportDialog(this, pages_, options_, [this] {
        Store();
        return true;
    });
}

QCheckBox* TfrxODFExportDialog::Box(const QString& property) const
{
    return options_->Box(property);
}

void TfrxODFExportDialog::Store()
{
    pages_->Store(filter_);
    options_->Store(filter_);
    filter_.CreationTime = Now();
}

void RegisterODFExportDialog(const QString& className)
{
    SetExportDialog(className, [](TfrxCustomExportFilter& filter) {
        TfrxODFExportDialog dialog(filter);
        // Any result but Accepted returns 2 at once, without asking for a file name.
        if (dialog.exec() != QDialog::Accepted)
            return 2;
        return AskExportFileName(filter, &dialog);
    });
}
