// The dialog that asks for the text to look for in the preview, with the
// choices of matching letter case and starting from the first page.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

class TfrxSearchDialog : public QDialog {
    Q_OBJECT
public:
    explicit TfrxSearchDialog(QWidget* parent = nullptr);

    QString Text() const;
    bool CaseSensitive() const;
    bool FromTop() const;

    QLineEdit* TextE() const { return textE_; }
    QCheckBox* TopCB() const { return topCB_; }
    QCheckBox* CaseCB() const { return caseCB_; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* textE_;
    QCheckBox* topCB_;
    QCheckBox* caseCB_;
};
