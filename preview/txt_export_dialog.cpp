/*
 * Builds the setup dialog of the text export from the filter's published properties and writes the
 * choices back on OK. While the preview panel is open, it also shows one page exported with the
 * current choices. Every control that affects the output calls RefreshIfShown, which runs
 * RefreshPreview only while the panel is visible. RefreshPreview copies the options into the
 * private instance made by TxtExportPreviewAccess, exports one page to a temporary file, then
 * decodes and shows it. Store and RefreshPreview both go through StoreOptions, so the file and the
 * preview follow the same settings.
 */
#include "preview/txt_export_dialog.h"

#include "core/codepage.h"
#include "core/exception.h"
#include "preview/dialog_fit.h"
#include "preview/export_setup_dialog.h"
#include "platform/temp_file.h"
#include "report/custom_export_filter.h"
#include "report/custom_preview_pages.h"
#include "report/report.h"
#include "resources/resources.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Looks up a resource text by its key, given as a Latin-1 string.
QString text(const char* key)
{
    return Resources().Get(QString::fromLatin1(key));
}

// Shows a scale factor as a whole percentage, from 10 to 500 in steps of 10. A scale of 1.25 shows
// as 125, while 0.05 becomes 5 and is then lifted to 10 by the range.
QSpinBox* scaleBox(double scale)
{
    auto* box = new QSpinBox;
    box->setRange(10, 500);
    box->setSingleStep(10);
    box->setValue(int(std::lround(scale * 100)));
    return box;
}

// The bounds, in points, that Zoom keeps the preview font within.
constexpr int MinPreviewPoints = 2;
constexpr int MaxPreviewPoints = 30;

} // namespace

// Every control is created in the initializers, so the body can lay out and connect any of them in
// any order. The scale boxes start from the filter's ScaleWidth and ScaleHeight factors.
TfrxTXTExportDialog::TfrxTXTExportDialog(TfrxCustomExportFilter& filter, TxtExportPreviewAccess access, QWidget* parent)
    : QDialog(parent), filter_(filter), access_(std::move(access)),
      scaleX_(scaleBox(ReadFilterProperty(filter, QStringLiteral("ScaleWidth")).toDouble())),
      scaleY_(scaleBox(ReadFilterProperty(filter, QStringLiteral("ScaleHeight")).toDouble())),
      noFrames_(new QRadioButton(text("8313"))), simpleFrames_(new QRadioButton(text("8314"))),
      graphFrames_(new QRadioButton(text("8315"))), pageBreaks_(new QCheckBox(text("8303"))),
      oem_(new QCheckBox(text("8304"))), emptyLines_(new QCheckBox(text("8305"))),
      leadSpaces_(new QCheckBox(text("8306"))), printAfter_(new QCheckBox(text("8317"))), range_(new QLineEdit),
      previewButton_(new QToolButton), panel_(new QGroupBox(text("8319").trimmed())), pageWidth_(new QLabel),
      pageHeight_(new QLabel), page_(new QSpinBox), zoomIn_(new QToolButton), zoomOut_(new QToolButton),
      preview_(new QPlainTextEdit)
{
    setWindowTitle(text("8300"));
    if (layoutDirection() == Qt::RightToLeft)
        setLayoutDirection(Qt::RightToLeft);
    // The preview instance exists only when the access supplies a factory; without one,
    // RefreshPreview returns at once.
    if (access_.makePreviewInstance)
        previewInstance_ = access_.makePreviewInstance();
    // Reads a filter property by its Latin-1 name as a Boolean.
    auto property = [&](const char* name) { return ReadFilterProperty(filter_, QString::fromLatin1(name)).toBool(); };

    // The resource texts carry the blanks of their old group frames: trimmed here.
    auto* scales = new QGroupBox(text("8309").trimmed());
    auto* scalesLayout = new QGridLayout(scales);
    scalesLayout->addWidget(new QLabel(text("8310")), 0, 0);
    scalesLayout->addWidget(scaleX_, 0, 1);
    scalesLayout->addWidget(new QLabel(QStringLiteral("%")), 0, 2);
    scalesLayout->addWidget(new QLabel(text("8311")), 1, 0);
    scalesLayout->addWidget(scaleY_, 1, 1);
    scalesLayout->addWidget(new QLabel(QStringLiteral("%")), 1, 2);

    auto* frames = new QGroupBox(text("8312").trimmed());
    auto* framesLayout = new QVBoxLayout(frames);
    framesLayout->addWidget(noFrames_);
    framesLayout->addWidget(simpleFrames_);
    framesLayout->addWidget(graphFrames_);
    graphFrames_->setToolTip(text("8316"));
    // Borders off wins. Graphical frames are chosen only when both Borders and Pseudogrpahic are
    // set, and simple frames when Borders alone is set.
    if (!property("Borders"))
        noFrames_->setChecked(true);
    else if (property("Pseudogrpahic"))
        graphFrames_->setChecked(true);
    else
        simpleFrames_->setChecked(true);

    auto* options = new QGroupBox(text("8302").trimmed());
    auto* optionsLayout = new QVBoxLayout(options);
    // Each option box starts from the filter property it writes back to in StoreOptions.
    for (auto [box, name] : {std::pair{pageBreaks_, "PageBreaks"}, std::pair{oem_, "OEMCodepage"},
                             std::pair{emptyLines_, "EmptyLines"}, std::pair{leadSpaces_, "LeadSpaces"}}) {
        box->setChecked(property(name));
        optionsLayout->addWidget(box);
    }
    // Runs after the OEM box is set. Graphical frames read from a filter without the OEM code page
    // are therefore disabled and dropped back to simple frames.
    OemClicked();

    auto* pages = new QGroupBox(text("7").trimmed());
    auto* pagesLayout = new QGridLayout(pages);
    pagesLayout->addWidget(new QLabel(text("8307")), 0, 0);
    pagesLayout->addWidget(range_, 0, 1);
    auto* description = new QLabel(text("8308"));
    description->setWordWrap(true);
    pagesLayout->addWidget(description, 1, 0, 1, 2);

    printAfter_->setChecked(property("PrintAfter"));
    // A filter driven by another (the mail export) hands its file on and
    // must not print it.
    if (filter_.Subordinate) {
        printAfter_->hide();
        printAfter_->setChecked(false);
        // The property is cleared in the filter at once, not only when OK is pressed.
        WriteFilterProperty(filter_, QStringLiteral("PrintAfter"), Variant(false));
    }

    // The button's checked state drives ShowPreview, so a second click hides the panel again.
    previewButton_->setCheckable(true);
    previewButton_->setText(QStringLiteral("»"));
    previewButton_->setToolTip(text("8301"));

    // The preview panel: the page's size in characters, the page shown, the font size.
    auto* panelLayout = new QVBoxLayout(panel_);
    auto* panelBar = new QHBoxLayout;
    panelBar->addWidget(new QLabel(text("8320")));
    panelBar->addWidget(pageWidth_);
    panelBar->addWidget(new QLabel(text("8321")));
    panelBar->addWidget(pageHeight_);
    panelBar->addWidget(new QLabel(text("8322")));
    // The page box covers the report's prepared pages. With no report or no preview pages it still
    // allows page 1, and the max keeps the range valid when the count is 0.
    const int pageCount = filter_.Report && filter_.Report->PreviewPages() ? filter_.Report->PreviewPages()->Count() : 1;
    page_->setRange(1, std::max(pageCount, 1));
    page_->setValue(1);
    panelBar->addWidget(page_);
    zoomIn_->setText(QStringLiteral("+"));
    zoomIn_->setToolTip(text("8323"));
    zoomOut_->setText(QStringLiteral("−"));
    zoomOut_->setToolTip(text("8324"));
    panelBar->addWidget(zoomIn_);
    panelBar->addWidget(zoomOut_);
    panelBar->addStretch();
    panelLayout->addLayout(panelBar);
    preview_->setReadOnly(true);
    preview_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The texts are decoded from their code page, so one monospace face
    // shows both pages' letters and line characters.
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setPointSize(10);
    preview_->setFont(font);
    preview_->setMinimumSize(340, 300);
    panelLayout->addWidget(preview_);
    // Hidden at first, so RefreshIfShown does nothing until the preview button is toggled on.
    panel_->hide();

    // OK runs Store, putting the choices into the edited filter before the dialog closes.
    QDialogButtonBox* buttons = ExportDialogButtons(this, [this] {
        Store();
        return true;
    });
    auto* settings = new QVBoxLayout;
    settings->addWidget(scales);
    settings->addWidget(frames);
    settings->addWidget(options);
    settings->addWidget(pages);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(printAfter_);
    bottom->addStretch();
    bottom->addWidget(previewButton_);
    settings->addLayout(bottom);
    settings->addStretch();
    settings->addWidget(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(settings);
    layout->addWidget(panel_, 1);
    // A fixed size constraint makes the dialog follow its layout's size hint, so showing or hiding
    // the panel resizes it in ShowPreview.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The OEM box decides whether graphical frames are allowed, so OemClicked must run before the
    // refresh. The clicked signal fires for user clicks but not for setChecked.
    connect(oem_, &QCheckBox::clicked, this, [this] {
        OemClicked();
        RefreshIfShown();
    });
    // Only the button that turns on triggers a refresh, so switching frames exports once rather
    // than twice.
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{noFrames_, simpleFrames_, graphFrames_}) {
        connect(button, &QAbstractButton::toggled, this, [this](bool on) {
            if (on)
                RefreshIfShown();
        });
    }
    for (QCheckBox* box : {pageBreaks_, emptyLines_, leadSpaces_})
        connect(box, &QCheckBox::toggled, this, &TfrxTXTExportDialog::RefreshIfShown);
    // Changing the page box also refreshes, which exports the newly chosen page.
    for (QSpinBox* box : {scaleX_, scaleY_, page_})
        connect(box, &QSpinBox::valueChanged, this, &TfrxTXTExportDialog::RefreshIfShown);
    connect(previewButton_, &QToolButton::toggled, this, &TfrxTXTExportDialog::ShowPreview);
    connect(zoomIn_, &QToolButton::clicked, this, [this] { Zoom(1); });
    connect(zoomOut_, &QToolButton::clicked, this, [this] { Zoom(-1); });
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, [] { Resources().ShowHelp(QStringLiteral("TfrxTXTExportDialog")); });
    FitDialog(this);
}

TfrxTXTExportDialog::~TfrxTXTExportDialog() = default;

void TfrxTXTExportDialog::OemClicked()
{
    // The box-drawing characters exist only in the OEM code page.
    graphFrames_->setEnabled(oem_->isChecked());
    // Falls back to simple frames rather than leave the choice on a disabled button. Otherwise
    // Pseudogrpahic would be stored without the OEM code page.
    if (!oem_->isChecked() && graphFrames_->isChecked())
        simpleFrames_->setChecked(true);
}

// Writes the frame, option and scale controls into any filter, turning percentages back into
// factors: 125 becomes 1.25. Borders is false only for no frames, and Pseudogrpahic is true only
// for graphical frames. The page range and PrintAfter are left out.
void TfrxTXTExportDialog::StoreOptions(TfrxCustomExportFilter& filter) const
{
    WriteFilterProperty(filter, QStringLiteral("Borders"), Variant(!noFrames_->isChecked()));
    WriteFilterProperty(filter, QStringLiteral("Pseudogrpahic"), Variant(graphFrames_->isChecked()));
    WriteFilterProperty(filter, QStringLiteral("PageBreaks"), Variant(pageBreaks_->isChecked()));
    WriteFilterProperty(filter, QStringLiteral("OEMCodepage"), Variant(oem_->isChecked()));
    WriteFilterProperty(filter, QStringLiteral("EmptyLines"), Variant(emptyLines_->isChecked()));
    WriteFilterProperty(filter, QStringLiteral("LeadSpaces"), Variant(leadSpaces_->isChecked()));
    WriteFilterProperty(filter, QStringLiteral("ScaleWidth"), Variant(scaleX_->value() / 100.0));
    WriteFilterProperty(filter, QStringLiteral("ScaleHeight"), Variant(scaleY_->value() / 100.0));
}

// Adds what only the edited filter gets: the page range as typed and export of the whole range
// rather than the current page. PrintAfter is always false for a subordinate filter, whatever the
// box shows.
void TfrxTXTExportDialog::Store()
{
    filter_.PageRange = range_->text();
    filter_.CurrentPageOnly = false;
    StoreOptions(filter_);
    WriteFilterProperty(filter_, QStringLiteral("PrintAfter"), Variant(printAfter_->isChecked() && !filter_.Subordinate));
}

void TfrxTXTExportDialog::ShowPreview(bool shown)
{
    // The width is taken before the panel changes so the difference can be split. A dialog growing
    // from 400 to 800 pixels moves 200 to the left.
    const int before = width();
    panel_->setVisible(shown);
    adjustSize();
    // The dialog grows to the left as much as to the right, and shrinks back.
    move(x() - (width() - before) / 2, y());
    // The preview is filled only when the panel is shown; hiding it leaves the old text in place.
    if (shown)
        RefreshPreview();
}

void TfrxTXTExportDialog::RefreshIfShown()
{
    if (panel_->isVisible())
        RefreshPreview();
}

void TfrxTXTExportDialog::RefreshPreview()
{
    // The refreshing_ flag stops a refresh from starting while one is running. Without a preview
    // instance or a report, there is nothing to export.
    if (refreshing_ || !previewInstance_ || !filter_.Report)
        return;
    refreshing_ = true;
    // The scales refuse changes while the page is being made.
    scaleX_->setEnabled(false);
    scaleY_->setEnabled(false);
    TfrxCustomExportFilter& instance = *previewInstance_;
    // The instance works silently, with no setup dialog or progress window of its own.
    instance.ShowDialog = false;
    instance.ShowProgress = false;
    // The instance gets only the current options, not the edited filter's page range or
    // PrintAfter.
    StoreOptions(instance);
    QString fileName;
    QByteArray bytes;
    try {
        fileName = createTempFile(QString());
        instance.FileName = fileName;
        // Only the page in the page box is exported: page 3 gives the range "3".
        instance.PageRange = QString::number(page_->value());
        // The file is read only when Export reports success. On failure, or on an Exception, the
        // bytes stay empty and the preview shows no text.
        if (filter_.Report->Export(&instance)) {
            QFile file(fileName);
            if (file.open(QIODevice::ReadOnly))
                bytes = file.readAll();
        }
    } catch (const Exception&) {
        bytes.clear();
    }
    // The temporary file is removed whether or not the export worked, but only if its name was
    // obtained.
    if (!fileName.isEmpty())
        QFile::remove(fileName);
    // Form feed characters are removed so they do not show up in the plain-text view.
    bytes.replace('\f', QByteArray());
    // Decoded with the same code page that the OEM box chooses for the file.
    preview_->setPlainText(ToUnicode(bytes, oem_->isChecked() ? OemCodePage : AnsiCodePage));
    // With no pageSize callback both labels show -1, the width and height of a default QSize.
    const QSize size = access_.pageSize ? access_.pageSize(instance) : QSize();
    pageWidth_->setText(QString::number(size.width()));
    pageHeight_->setText(QString::number(size.height()));
    // The scales are enabled again and the flag released only after the text and size are shown.
    scaleX_->setEnabled(true);
    scaleY_->setEnabled(true);
    refreshing_ = false;
}

// Changes the preview font by one point per click within 2 to 30 points. At 30, a further zoom-in
// leaves the font as it is.
void TfrxTXTExportDialog::Zoom(int step)
{
    QFont font = preview_->font();
    const int points = font.pointSize();
    if ((step > 0 && points < MaxPreviewPoints) || (step < 0 && points > MinPreviewPoints)) {
        font.setPointSize(points + step);
        preview_->setFont(font);
    }
}

// Each export makes a fresh dialog. The installed callback returns 2 when the dialog is cancelled,
// and otherwise returns AskExportFileName's result.
void RegisterTxtExportDialog(TxtExportPreviewAccess access)
{
    SetExportDialog(QStringLiteral("TfrxTXTExport"), [access](TfrxCustomExportFilter& filter) {
        TfrxTXTExportDialog dialog(filter, access);
        if (dialog.exec() != QDialog::Accepted)
            return 2;
        return AskExportFileName(filter, &dialog);
    });
}
