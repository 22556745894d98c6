#include "preview/rtf_export_dialog.h"

#include "preview/dialog_fit.h"
#include "preview/export_setup_dialog.h"
#include "report/custom_export_filter.h"
#include "resources/resources.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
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

    // The resource texts carry the blanks of their old group frames: trimmed here.
    auto* options = new QGroupBox(text("8").trimmed(), this);
    auto* optionsLayout = new QVBoxLayout(options);
    auto* modeRow = new QFormLayout;
    headerFooter_ = new QComboBox(options);
    headerFooter_->addItems({text("8952"), text("8953"), text("8954")});
    headerFooter_->setCurrentIndex(ReadFilterProperty(filter_, QStringLiteral("HeaderFooterMode")).toInt());
    modeRow->addRow(new QLabel(text("8951").trimmed(), options), headerFooter_);
    optionsLayout->addLayout(modeRow);
    auto box = [&](const QString& name, const char* key) {
        auto* check = new QCheckBox(text(key).trimmed(), options);
        check->setChecked(ReadFilterProperty(filter_, name).toBool());
        optionsLayout->addWidget(check);
        boxes_[name] = check;
        return check;
    };
    box(QStringLiteral("SuppressPageHeadersFooters"), "8950");
    box(QStringLiteral("ExportPictures"), "8501");
    box(QStringLiteral("ExportPageBreaks"), "6");
    box(QStringLiteral("Wysiwyg"), "8502");
    QCheckBox* open = box(QStringLiteral("OpenAfterExport"), "8503");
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

void TfrxRTFExportDialog::Store()
{
    pages_->Store(filter_);
    for (const auto& [name, check] : boxes_)
        WriteFilterProperty(filter_, name, Variant(check->isChecked()));
    const int mode = headerFooter_->currentIndex();
    WriteFilterProperty(filter_, QStringLiteral("HeaderFooterMode"), Variant(mode));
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
