/*
 * Builds the search dialog from resource texts and fills the field with the last confirmed search
 * text, which a function-local static keeps for the whole process. Only accept stores the text, so
 * cancelling keeps the previous one. The two check boxes are not remembered and start unchecked
 * each time.
 */
#include "preview/search_dialog.h"

#include "preview/dialog_fit.h"
#include "resources/resources.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The text of the last search confirmed in any search dialog of the process.
QString& lastSearchText()
{
    // Created on first use and shared by every dialog in the process.
    static QString text;
    return text;
}

} // namespace

TfrxSearchDialog::TfrxSearchDialog(QWidget* parent) : QDialog(parent)
{
    const TfrxResources& res = Resources();
    setWindowTitle(res.GetById(300));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(res.GetById(301), this));
    textE_ = new QLineEdit(this);
    layout->addWidget(textE_);
    auto* group = new QGroupBox(res.GetById(302), this);
    auto* groupLayout = new QVBoxLayout(group);
    topCB_ = new QCheckBox(res.GetById(304), group);
    caseCB_ = new QCheckBox(res.GetById(305), group);
    groupLayout->addWidget(topCB_);
    groupLayout->addWidget(caseCB_);
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(res.GetById(1), QDialogButtonBox::AcceptRole);
    buttons->addButton(res.GetById(2), QDialogButtonBox::RejectRole);
    // Makes Enter in the text field accept the dialog.
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    textE_->setText(lastSearchText());
    FitDialog(this);
}

QString TfrxSearchDialog::Text() const
{
    return textE_->text();
}

bool TfrxSearchDialog::CaseSensitive() const
{
    return caseCB_->isChecked();
}

bool TfrxSearchDialog::FromTop() const
{
    return topCB_->isChecked();
}

void TfrxSearchDialog::accept()
{
    // The text is stored before the base accept closes the dialog.
    lastSearchText() = textE_->text();
    QDialog::accept();
}

void TfrxSearchDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs on every show, so typing at once replaces the remembered text.
    textE_->setFocus();
    textE_->selectAll();
}
