/*
 * Asks for a report file's password in a modal dialog with a masked line edit. Ask builds the
 * dialog under the given parent or, without one, under the application's active window. It returns
 * the text only when the dialog is accepted.
 */
#include "preview/password_form.h"

#include "preview/dialog_fit.h"
#include "resources/resources.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The numbered texts of this window are not in the built-in table; where a
// loaded table has none, the program's own entries stand in.
QString text(int id, const char* fallbackKey)
{
    const QString key = QString::number(id);
    // The numbered key is used only when the loaded table holds it; otherwise the named key is
    // looked up.
    return Resources().Get(Resources().Contains(key) ? key : QString::fromLatin1(fallbackKey));
}

} // namespace

TfrxPasswordForm::TfrxPasswordForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(text(5000, "clPasswordTitle"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* picture = new QLabel(this);
    // A standard warning icon from the current style, drawn at 32 by 32.
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    row->addWidget(picture);
    auto* column = new QVBoxLayout;
    column->addWidget(new QLabel(text(5001, "clPasswordPrompt"), this));
    passwordE_ = new QLineEdit(this);
    passwordE_->setEchoMode(QLineEdit::Password);
    // The style sheet sets the character drawn in place of each typed one.
    passwordE_->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    column->addWidget(passwordE_);
    row->addLayout(column);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(Resources().GetById(1), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(Resources().GetById(2), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    FitDialog(this);
}

std::optional<QString> TfrxPasswordForm::Ask(QWidget* parent)
{
    TfrxPasswordForm form(parent ? parent : QApplication::activeWindow());
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    // An empty field still returns an empty string, which differs from the nullopt returned on
    // cancel.
    return form.PasswordE()->text();
}
