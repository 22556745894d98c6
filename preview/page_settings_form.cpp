/*
 * Shows a report page's paper, orientation and margins in centimetres or inches, as the designer's
 * unit setting chooses, and writes them back to the page in millimetres. Picking a paper or
 * switching orientation refills width and height from the paper table, and typing a size selects
 * the custom entry. The filling_ flag keeps these reactions quiet while the boxes are filled from
 * code. accept checks all six boxes before it changes the page, so toMm may take a number for
 * granted.
 */
#include "preview/page_settings_form.h"

#include "core/format_settings.h"
#include "core/paper.h"
#include "platform/settings_store.h"
#include "preview/dialog_fit.h"
#include "preview/preview_icons.h"
#include "preview/preview_prompts.h"
#include "report/report.h"
#include "report/report_page.h"
#include "resources/resources.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

QLineEdit* numberBox(QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setMaximumWidth(80);
    return box;
}

} // namespace

TfrxPageSettingsForm::TfrxPageSettingsForm(TfrxReportPage& page, TfrxReport& report, QWidget* parent)
    : QDialog(parent), page_(page)
{
    const TfrxResources& res = Resources();
    // A Units value of 1 in the designer's section means inches; any other value, or none, gives
    // centimetres.
    inches_ = report.GetIniFile()->ReadInteger(QStringLiteral("Form.TfrxDesignerForm"), QStringLiteral("Units"), 0) == 1;
    const QString unit = res.Get(inches_ ? QStringLiteral("uInch") : QStringLiteral("uCm"));
    setWindowTitle(res.GetById(400));

    auto* layout = new QVBoxLayout(this);
    auto* paper = new QGroupBox(res.GetById(403), this);
    auto* paperLayout = new QGridLayout(paper);
    sizeCB_ = new QComboBox(paper);
    // The list a printer offers: the size of the page's own first, under the
    // printers' name for it, then the papers; typing a width or height
    // selects that first entry.
    sizeCB_->addItem(res.Get(QStringLiteral("prCustom")), PaperCustom);
    for (const PaperSize& size : PaperSizes())
        sizeCB_->addItem(size.Name(), size.number);
    paperLayout->addWidget(sizeCB_, 0, 0, 1, 3);
    widthE_ = numberBox(paper);
    heightE_ = numberBox(paper);
    paperLayout->addWidget(new QLabel(res.GetById(401), paper), 1, 0);
    paperLayout->addWidget(widthE_, 1, 1);
    paperLayout->addWidget(new QLabel(unit, paper), 1, 2);
    paperLayout->addWidget(new QLabel(res.GetById(402), paper), 2, 0);
    paperLayout->addWidget(heightE_, 2, 1);
    paperLayout->addWidget(new QLabel(unit, paper), 2, 2);
    layout->addWidget(paper);

    auto* orientation = new QGroupBox(res.GetById(404), this);
    auto* orientationLayout = new QGridLayout(orientation);
    portraitRB_ = new QRadioButton(res.GetById(410), orientation);
    landscapeRB_ = new QRadioButton(res.GetById(411), orientation);
    orientationPicture_ = new QLabel(orientation);
    orientationPicture_->setObjectName(QStringLiteral("OrientationPicture"));
    orientationLayout->addWidget(portraitRB_, 0, 0);
    orientationLayout->addWidget(landscapeRB_, 1, 0);
    orientationLayout->addWidget(orientationPicture_, 0, 1, 2, 1, Qt::AlignCenter);
    layout->addWidget(orientation);

    auto* marginsBox = new QGroupBox(res.GetById(409), this);
    auto* marginsLayout = new QGridLayout(marginsBox);
    const int labels[4] = {405, 406, 407, 408};
    for (int i = 0; i < 4; ++i) {
        margins_[i] = numberBox(marginsBox);
        // Four label, box and unit triples fill a two-by-two grid: left and top on the first row,
        // right and bottom on the second. This is the same order the margins array here and accept
        // use.
        marginsLayout->addWidget(new QLabel(res.GetById(labels[i]), marginsBox), i / 2, (i % 2) * 3);
        marginsLayout->addWidget(margins_[i], i / 2, (i % 2) * 3 + 1);
        marginsLayout->addWidget(new QLabel(unit, marginsBox), i / 2, (i % 2) * 3 + 2);
    }
    layout->addWidget(marginsBox);

    auto* other = new QGroupBox(res.GetById(412), this);
    auto* otherLayout = new QVBoxLayout(other);
    applyToCurRB_ = new QRadioButton(res.GetById(413), other);
    applyToAllRB_ = new QRadioButton(res.GetById(414), other);
    applyToCurRB_->setChecked(true);
    otherLayout->addWidget(applyToCurRB_);
    otherLayout->addWidget(applyToAllRB_);
    layout->addWidget(other);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(res.GetById(1), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(res.GetById(2), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Fill without reacting: the page's own sizes stand even when its paper
    // number would say otherwise.
    filling_ = true;
    const int index = sizeCB_->findData(page.PaperSize());
    // A paper number the list does not hold falls back to the custom entry.
    sizeCB_->setCurrentIndex(index >= 0 ? index : sizeCB_->findData(PaperCustom));
    // Page values are millimetres and the boxes show them divided by 10 or 25.4, so 210 mm shows
    // as 21 cm or as 8.27 in.
    const double unitMm = inches_ ? 25.4 : 10;
    widthE_->setText(FormatNumber(page.PaperWidth() / unitMm));
    heightE_->setText(FormatNumber(page.PaperHeight() / unitMm));
    const double margins[4] = {page.LeftMargin, page.TopMargin, page.RightMargin, page.BottomMargin};
    for (int i = 0; i < 4; ++i)
        margins_[i]->setText(FormatNumber(margins[i] / unitMm));
    (page.Orientation() == poLandscape ? landscapeRB_ : portraitRB_)->setChecked(true);
    filling_ = false;

    // These are connected only after filling, so setting the initial index and radio button does
    // not refill the sizes from the paper table.
    connect(sizeCB_, &QComboBox::currentIndexChanged, this, [this] { sizeChanged(); });
    // Portrait and landscape exclude each other, so portrait's toggled fires on every switch in
    // either direction. The sizes are then refilled for a paper FindPaper knows, turned the new
    // way.
    connect(portraitRB_, &QRadioButton::toggled, this, [this] {
        showOrientation();
        sizeChanged();
    });
    // Called once by hand because the initial check happened before the connection existed.
    showOrientation();
    const auto typed = [this] {
        if (!filling_)
            sizeCB_->setCurrentIndex(sizeCB_->findData(PaperCustom));
    };
    connect(widthE_, &QLineEdit::textEdited, this, typed);
    connect(heightE_, &QLineEdit::textEdited, this, typed);
    FitDialog(this);
}

void TfrxPageSettingsForm::showOrientation()
{
    orientationPicture_->setPixmap(OrientationPicture(landscapeRB_->isChecked()));
}

bool TfrxPageSettingsForm::ApplyToAll() const
{
    return applyToAllRB_->isChecked();
}

QString TfrxPageSettingsForm::FormatNumber(double value)
{
    // Rounds to hundredths: 8.2677 gives "8.27" with the decimal separator from formatSettings,
    // 21.0 gives "21" and 2.5 gives "2.50".
    const double rounded = std::round(value * 100) / 100;
    if (rounded == std::trunc(rounded))
        return QString::number(qint64(rounded));
    QString text = QString::number(rounded, 'f', 2);
    text.replace(u'.', formatSettings().DecimalSeparator);
    return text;
}

std::optional<double> TfrxPageSettingsForm::ParseNumber(const QString& text)
{
    QString clean = text;
    clean.remove(u' ');
    clean.replace(u',', u'.');
    bool ok = false;
    const double value = clean.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

void TfrxPageSettingsForm::sizeChanged()
{
    if (filling_)
        return;
    const PaperSize* paper = FindPaper(sizeCB_->currentData().toInt());
    if (!paper)
        return;
    // The paper's sizes are swapped for landscape, so a 210 by 297 paper shows as 29.7 by 21 cm.
    double w = paper->Width();
    double h = paper->Height();
    if (landscapeRB_->isChecked())
        std::swap(w, h);
    const double unitMm = inches_ ? 25.4 : 10;
    filling_ = true;
    widthE_->setText(FormatNumber(w / unitMm));
    heightE_->setText(FormatNumber(h / unitMm));
    filling_ = false;
}

double TfrxPageSettingsForm::toMm(const QLineEdit* box) const
{
    // Precondition: the box holds text that ParseNumber accepts. Only accept calls this, after its
    // check.
    return *ParseNumber(box->text()) * (inches_ ? 25.4 : 10);
}

void TfrxPageSettingsForm::accept()
{
    // Every box is checked before the page changes, so a typing error
    // leaves the page as it was and the dialog open.
    QLineEdit* boxes[] = {widthE_, heightE_, margins_[0], margins_[1], margins_[2], margins_[3]};
    for (QLineEdit* box : boxes) {
        const std::optional<double> value = ParseNumber(box->text());
        const bool isSize = box == widthE_ || box == heightE_;
        // Width and height must be above zero and margins zero or above. An empty or malformed box
        // fails too, and the dialog stays open with that box selected.
        if (!value || *value < 0 || (isSize && *value <= 0)) {
            previewPrompts().error(this, Resources().Get(QStringLiteral("clInvalidNumber")).arg(box->text()));
            box->setFocus();
            box->selectAll();
            return;
        }
    }
    page_.SetOrientation(landscapeRB_->isChecked() ? poLandscape : poPortrait);
    page_.SetPaperWidth(toMm(widthE_));
    page_.SetPaperHeight(toMm(heightE_));
    const int number = sizeCB_->currentData().toInt();
    // With the custom entry no paper number is written; only the width and height describe the
    // paper.
    if (number != PaperCustom)
        page_.SetPaperSize(number);
    page_.LeftMargin = toMm(margins_[0]);
    page_.TopMargin = toMm(margins_[1]);
    page_.RightMargin = toMm(margins_[2]);
    page_.BottomMargin = toMm(margins_[3]);
    // Runs after the orientation, the size and all four margins are written.
    page_.AlignChildren();
    QDialog::accept();
}
