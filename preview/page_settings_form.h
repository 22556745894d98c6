// The dialog that changes the paper, orientation and margins of a prepared
// page, for that page alone or for every page of the report.
#pragma once

#include <QDialog>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TfrxReport;
class TfrxReportPage;

class TfrxPageSettingsForm : public QDialog {
    Q_OBJECT
public:
    TfrxPageSettingsForm(TfrxReportPage& page, TfrxReport& report, QWidget* parent = nullptr);

    // "Применить ко всем страницам" was chosen.
    bool ApplyToAll() const;

    QComboBox* SizeCB() const { return sizeCB_; }
    QLineEdit* WidthE() const { return widthE_; }
    QLineEdit* HeightE() const { return heightE_; }
    QLineEdit* MarginE(int side) const { return margins_[side]; } // left, top, right, bottom
    QRadioButton* PortraitRB() const { return portraitRB_; }
    QRadioButton* LandscapeRB() const { return landscapeRB_; }
    QRadioButton* ApplyToCurRB() const { return applyToCurRB_; }
    QRadioButton* ApplyToAllRB() const { return applyToAllRB_; }

    // A number as the form shows it: two decimals when it has a fraction.
    static QString FormatNumber(double value);
    // A number typed in a box: comma or point, blanks ignored; none when it is not one.
    static std::optional<double> ParseNumber(const QString& text);

    void accept() override;

private:
    void sizeChanged();
    // The picture of a sheet in the chosen orientation.
    void showOrientation();
    double toMm(const QLineEdit* box) const;

    TfrxReportPage& page_;
    bool inches_ = false;
    bool filling_ = false;
    QComboBox* sizeCB_;
    QLineEdit* widthE_;
    QLineEdit* heightE_;
    QLineEdit* margins_[4];
    QRadioButton* portraitRB_;
    QRadioButton* landscapeRB_;
    QLabel* orientationPicture_;
    QRadioButton* applyToCurRB_;
    QRadioButton* applyToAllRB_;
};
