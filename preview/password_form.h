// The dialog that asks for the password of a protected report file; the text
// typed is hidden behind asterisks.
#pragma once

#include <QDialog>

#include <optional>

class QLineEdit;

class TfrxPasswordForm : public QDialog {
    Q_OBJECT
public:
    explicit TfrxPasswordForm(QWidget* parent = nullptr);

    QLineEdit* PasswordE() const { return passwordE_; }
    // Shows the dialog; the text typed, or none when cancelled.
    static std::optional<QString> Ask(QWidget* parent = nullptr);

private:
    QLineEdit* passwordE_;
};
