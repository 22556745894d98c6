/*
 * Builds the PDF export dialog on four tabs: export options with the page range, document
 * information, passwords and permissions, and viewer preferences. Each check box and line edit is
 * filed by filter property name in boxes_ or fields_ when it is made, and the four permission
 * boxes are filed by bit in permissions_. Store walks these maps and writes every value back, so a
 * control made through box or field is saved with no further code. Store runs from the callback
 * given to ExportDialogButtons, and registration then asks for the file name.
 */
#include "preview/pdf_export_dialog.h"

#include "preview/dialog_fit.h"
#include "preview/export_setup_dialog.h"
#include "report/custom_export_filter.h"
#include "resources/resources.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString text(const char* key)
{
    return Resources().Get(QString::fromLatin1(key));
}

// Permission bits of the security tab: print, modify, copy, annotations.
constexpr int PermissionBits[] = {1, 2, 4, 8};
const char* const PermissionKeys[] = {"8966", "8967", "8968", "8969"};

} // namespace

TfrxPDFExportDialog::TfrxPDFExportDialog(TfrxCustomExportFilter& filter, QWidget* parent)
    : QDialog(parent), filter_(filter)
{
    setWindowTitle(text("8700"));
    if (layoutDirection() == Qt::RightToLeft)
        setLayoutDirection(Qt::RightToLeft);
    auto* tabs = new QTabWidget(this);

    auto box = [this](QWidget* owner, QLayout* layout, const QString& name, const char* key) {
        auto* check = new QCheckBox(text(key), owner);
        // The box starts from the filter property read as a bool and is filed under that name for
        // Store.
        check->setChecked(ReadFilterProperty(filter_, name).toBool());
        layout->addWidget(check);
        boxes_[name] = check;
        return check;
    };
    auto field = [this](QWidget* owner, QFormLayout* layout, const QString& name, const char* key) {
        // The same as box for text: the edit starts from the property read as a string, with its
        // row captioned by the resource key.
        auto* edit = new QLineEdit(ReadFilterProperty(filter_, name).toString(), owner);
        layout->addRow(text(key), edit);
        fields_[name] = edit;
        return edit;
    };

    auto* exportTab = new QWidget(tabs);
    auto* exportLayout = new QVBoxLayout(exportTab);
    pages_ = new TfrxExportPageGroup(exportTab);
    pages_->Load(filter);
    exportLayout->addWidget(pages_);
    box(exportTab, exportLayout, QStringLiteral("Compressed"), "8701");
    box(exportTab, exportLayout, QStringLiteral("EmbeddedFonts"), "8702");
    box(exportTab, exportLayout, QStringLiteral("PrintOptimized"), "8703");
    QCheckBox* outline = box(exportTab, exportLayout, QStringLiteral("Outline"), "8704");
    // The outline can be chosen only when the report shows one.
    outline->setEnabled(outline->isChecked());
    box(exportTab, exportLayout, QStringLiteral("Background"), "8705");
    QCheckBox* open = box(exportTab, exportLayout, QStringLiteral("OpenAfterExport"), "8706");
    // A subordinate export unchecks and hides the box. It stays in boxes_, so Store writes false
    // for it.
    if (filter.Subordinate) {
        open->setChecked(false);
        open->hide();
    }
    auto* qualityRow = new QFormLayout;
    // Starts at 100 and is not read from the filter. The validator limits typing to integers from
    // 1 to 100, and Store writes this field as an integer through toInt; it is the only field not
    // stored as text.
    auto* quality = new QLineEdit(QStringLiteral("100"), exportTab);
    quality->setValidator(new QIntValidator(1, 100, quality));
    qualityRow->addRow(text("8963"), quality);
    fields_[QStringLiteral("Quality")] = quality;
    exportLayout->addLayout(qualityRow);
    exportLayout->addStretch();
    tabs->addTab(exportTab, text("107"));

    auto* infoTab = new QWidget(tabs);
    auto* infoGroup = new QGroupBox(text("8971"), infoTab);
    auto* infoLayout = new QFormLayout(infoGroup);
    field(infoGroup, infoLayout, QStringLiteral("Title"), "8973");
    field(infoGroup, infoLayout, QStringLiteral("Author"), "8974");
    field(infoGroup, infoLayout, QStringLiteral("Subject"), "8975");
    field(infoGroup, infoLayout, QStringLiteral("Keywords"), "8976");
    field(infoGroup, infoLayout, QStringLiteral("Creator"), "8977");
    field(infoGroup, infoLayout, QStringLiteral("Producer"), "8978");
    (new QVBoxLayout(infoTab))->addWidget(infoGroup);
    tabs->addTab(infoTab, text("8972"));

    auto* securityTab = new QWidget(tabs);
    auto* securityLayout = new QVBoxLayout(securityTab);
    auto* passwords = new QGroupBox(text("8979"), securityTab);
    auto* passwordLayout = new QFormLayout(passwords);
    // Both passwords are shown masked and are read and stored like the other text fields.
    field(passwords, passwordLayout, QStringLiteral("OwnerPassword"), "8964")->setEchoMode(QLineEdit::Password);
    field(passwords, passwordLayout, QStringLiteral("UserPassword"), "8965")->setEchoMode(QLineEdit::Password);
    securityLayout->addWidget(passwords);
    auto* rights = new QGroupBox(text("8980"), securityTab);
    auto* rightsLayout = new QVBoxLayout(rights);
    const int flags = ReadFilterProperty(filter, QStringLiteral("ProtectionFlags")).toInt();
    for (int i = 0; i < 4; ++i) {
        auto* check = new QCheckBox(text(PermissionKeys[i]), rights);
        // A box starts checked when its bit is set in ProtectionFlags; flags 5 checks print and
        // copy.
        check->setChecked(flags & PermissionBits[i]);
        rightsLayout->addWidget(check);
        permissions_[PermissionBits[i]] = check;
    }
    securityLayout->addWidget(rights);
    securityLayout->addStretch();
    tabs->addTab(securityTab, text("8962"));

    auto* viewerTab = new QWidget(tabs);
    auto* viewerGroup = new QGroupBox(text("8982"), viewerTab);
    auto* viewerLayout = new QVBoxLayout(viewerGroup);
    box(viewerGroup, viewerLayout, QStringLiteral("HideToolbar"), "8983");
    box(viewerGroup, viewerLayout, QStringLiteral("HideMenubar"), "8984");
    box(viewerGroup, viewerLayout, QStringLiteral("HideWindowUI"), "8985");
    box(viewerGroup, viewerLayout, QStringLiteral("FitWindow"), "8986");
    box(viewerGroup, viewerLayout, QStringLiteral("CenterWindow"), "8987");
    box(viewerGroup, viewerLayout, QStringLiteral("PrintScaling"), "8988");
    (new QVBoxLayout(viewerTab))->addWidget(viewerGroup);
    tabs->addTab(viewerTab, text("8981"));

    QDialogButtonBox* buttons = ExportDialogButtons(this, [this] {
        Store();
        return true;
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
    FitDialog(this);
}

void TfrxPDFExportDialog::Store()
{
    pages_->Store(filter_);
    for (const auto& [name, check] : boxes_)
        WriteFilterProperty(filter_, name, Variant(check->isChecked()));
    for (const auto& [name, edit] : fields_)
        WriteFilterProperty(filter_, name, name == QStringLiteral("Quality") ? Variant(edit->text().toInt()) : Variant(edit->text()));
    // The flags are rebuilt from zero out of the four boxes, so print and copy checked give 1 | 4
    // = 5, and any other bit the filter held is cleared.
    int flags = 0;
    for (const auto& [bit, check] : permissions_)
        flags |= check->isChecked() ? bit : 0;
    WriteFilterProperty(filter_, QStringLiteral("ProtectionFlags"), Variant(flags));
}

void RegisterPdfExportDialog()
{
    SetExportDialog(QStringLiteral("TfrxPDFExport"), [](TfrxCustomExportFilter& filter) {
        TfrxPDFExportDialog dialog(filter);
        // Any result but Accepted returns 2 at once, without asking for a file name.
        if (dialog.exec() != QDialog::Accepted)
            return 2;
        return AskExportFileName(filter, &dialog);
    });
}
