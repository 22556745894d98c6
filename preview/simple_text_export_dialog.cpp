/*
 * Builds the plain-text export setup from the shared page group and an option group with one check
 * box per boolean property of the filter, each loaded from that property. OK runs Store, which
 * writes both groups back. The registration maps the filter's class name to a function that runs
 * the dialog and asks for the file name only when it is accepted.
 */
#include "preview/simple_text_export_dialog.h"

#include "preview/export_setup_dialog.h"
#include "report/custom_export_filter.h"
#include "resources/resources.h"

#include <QCheckBox>
#include <QPushButton>

namespace {

QString text(const char* key)
{
    return Resources().Get(QString::fromLatin1(key));
}

} // namespace

TfrxSimpleTextExportDialog::TfrxSimpleTextExportDialog(TfrxCustomExportFilter& filter, QWidget* parent)
    : QDialog(parent), filter_(filter)
{
    setWindowTitle(text("8800"));
    if (layoutDirection() == Qt::RightToLeft)
        setLayoutDirection(Qt::RightToLeft);
    pages_ = new TfrxExportPageGroup(this);
    pages_->Load(filter);

    options_ = new TfrxExportOptionGroup(text("8302"), filter, this);
    // The first argument must match the filter's published property name, and the second is a
    // resource key.
    options_->Add(QStringLiteral("PageBreaks"), "6");
    options_->Add(QStringLiteral("Frames"), "8312");
    options_->Add(QStringLiteral("EmptyLines"), "8305");
    options_->Add(QStringLiteral("OEMCodepage"), "8304");
    options_->AddOpenAfterExport(QStringLiteral("OpenAfterExport"), "8706");
    LayOutExportDialog(this, pages_, options_, [this] {
        Store();
        return true;
    });
}

QCheckBox* TfrxSimpleTextExportDialog::Box(const QString& property) const
{
    return options_->Box(property);
}

void TfrxSimpleTextExportDialog::Store()
{
    pages_->Store(filter_);
    options_->Store(filter_);
}

void RegisterSimpleTextExportDialog()
{
    SetExportDialog(QStringLiteral("TfrxSimpleTextExport"), [](TfrxCustomExportFilter& filter) {
        TfrxSimpleTextExportDialog dialog(filter);
        // Rejecting returns 2 without asking for a file name.
        if (dialog.exec() != QDialog::Accepted)
            return 2;
        return AskExportFileName(filter, &dialog);
    });
}
