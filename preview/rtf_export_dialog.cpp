/*
 * Builds the rich-text export setup from the shared page and option groups and adds a combo box
 * for the header and footer mode, all filled from the filter's properties. OK runs Store, which
 * writes the groups back first and then the mode. The registration ties the dialog to the filter's
 * class name, and the file name is asked only after the dialog is accepted.
 */
#include "preview/rtf_export_dialog.h"

#include "preview/export_setup_dialog.h"
#include "report/custom_export_filter.h"
#include "resources/resources.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QString text(const char* key)
{
    return Resources().Get(QString::fromLatin1(key));
}

// The ordinal of hfPrint among the filter's modes (text, print, none).
constexpr int HeadersAndFooters = 1;

} // namespace

TfrxRTFExportDialog::TfrxRTFExportDialog(TfrxCustomExportFilter& filter, QWidget* parent)
    : QDialog(parent), filter_(filter)
{
    setWindowTitle(text("8500"));
    if (layoutDirection() == Qt::RightToLeft)
        setLayoutDirection(Qt::RightToLeft);
    pages_ = new TfrxExportPageGroup(this);
    pages_->Load(filter);

    options_ = new TfrxExportOptionGroup(text("8"), filter, this);
    auto* modeRow = new QFormLayout;
    headerFooter_ = new QComboBox(options_);
    headerFooter_->addItems({text("8952"), text("8953"), text("8954")});
    // The stored mode is used directly as the combo index, so the three items must keep the
    // filter's order.
    headerFooter_->setCurrentIndex(ReadFilterProperty(filter_, QStringLiteral("HeaderFooterMode")).toInt());
    modeRow->addRow(new QLabel(text("8951").trimmed(), options_), headerFooter_);
    options_->Rows()->addLayout(modeRow);
    options_->Add(QStringLiteral("SuppressPageHeadersFooters"), "8950");
    options_->Add(QStringLiteral("ExportPictures"), "8501");
    options_->Add(QStringLiteral("ExportPageBreaks"), "6");
    options_->Add(QStringLiteral("Wysiwyg"), "8502");
    options_->AddOpenAfterExport(QStringLiteral("OpenAfterExport"), "8503");
    LayOutExportDialog(this, pages_, options_, [this] {
        Store();
        return true;
    });
}

QCheckBox* TfrxRTFExportDialog::Box(const QString& property) const
{
    return options_->Box(property);
}

void TfrxRTFExportDialog::Store()
{
    pages_->Store(filter_);
    options_->Store(filter_);
    const int mode = headerFooter_->currentIndex();
    WriteFilterProperty(filter_, QStringLiteral("HeaderFooterMode"), Variant(mode));
    // This runs after the option group has stored its boxes, so mode 1 overrides whatever the
    // SuppressPageHeadersFooters box says. Swapping the order would lose that.
    if (mode == HeadersAndFooters)
        WriteFilterProperty(filter_, QStringLiteral("SuppressPageHeadersFooters"), Variant(true));
}

void RegisterRtfExportDialog()
{
    SetExportDialog(QStringLiteral("TfrxRTFExport"), [](TfrxCustomExportFilter& filter) {
        TfrxRTFExportDialog dialog(filter);
        if (dialog.exec() != QDialog::Accepted)
            return 2;
        return AskExportFileName(filter, &dialog);
    });
}
