// The dialog of the e-mail export: the message and its attachment on one
// sheet, the sender and the mail server on the other. The mail export sits
// above this folder, so what the dialog shows and changes passes through a
// plain record that the program fills (from the filter or the settings
// store) and puts back.
#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

struct TfrxMailExportDialogValues {
    QString Address;
    QString Subject;
    QStringList Lines;
    bool ConfirmReading = false;
    QStringList RecentAddresses;
    QStringList RecentSubjects;
    // The attachment formats' descriptions, and the chosen one.
    QStringList Formats;
    int FormatIndex = 0;
    bool ShowAttachment = true;
    bool ShowExportDialog = true;
    bool UseMAPI = false;

    QString FromName;
    QString FromAddress;
    QString Organization;
    QStringList Signature;
    QString Host;
    QString Port = QStringLiteral("25");
    // 0 none, 1 STARTTLS, 2 TLS.
    int Security = 0;
    QString Login;
    QString Password;
    QString Timeout = QStringLiteral("60");
    bool Remember = false;
    bool ShowRemember = true;
};

class TfrxMailExportDialog : public QDialog {
public:
    explicit TfrxMailExportDialog(const TfrxMailExportDialogValues& values, QWidget* parent = nullptr);

    // What OK checks: every required field filled in. The labels of the
    // empty ones turn bold, their sheet comes to the front and the notice
    // shows; false then.
    bool CheckRequired();
    // Replaces the signature by a greeting with the sender's name, address
    // and organisation.
    void BuildSignature();
    TfrxMailExportDialogValues Values() const;

    QTabWidget* Sheets() const { return sheets_; }
    QComboBox* AddressE() const { return address_; }
    QComboBox* SubjectE() const { return subject_; }
    QPlainTextEdit* MessageM() const { return message_; }
    QComboBox* ExportsCombo() const { return formats_; }
    QGroupBox* AttachGroup() const { return attachGroup_; }
    QCheckBox* UseMapiCB() const { return mapi_; }
    QLineEdit* FromNameE() const { return fromName_; }
    QLineEdit* FromAddrE() const { return fromAddress_; }
    QLineEdit* OrgE() const { return organization_; }
    QPlainTextEdit* SignatureM() const { return signature_; }
    QPushButton* SignBuildBtn() const { return signBuild_; }
    QLineEdit* HostE() const { return host_; }
    QLineEdit* PortE() const { return port_; }
    QComboBox* SecurityCombo() const { return security_; }
    QLineEdit* PasswordE() const { return password_; }
    QLineEdit* TimeoutE() const { return timeout_; }
    QCheckBox* RememberCB() const { return remember_; }
    QLabel* ReqLB() const { return required_; }
    // The label of a required field by its name: "Address", "Subject",
    // "FromAddress", "Host", "Port".
    QLabel* RequiredLabel(const QString& field) const;

private:
    QTabWidget* sheets_;
    QComboBox* address_;
    QComboBox* subject_;
    QPlainTextEdit* message_;
    QCheckBox* reading_;
    QGroupBox* attachGroup_;
    QComboBox* formats_;
    QCheckBox* settings_;
    QCheckBox* mapi_;
    QLineEdit* fromName_;
    QLineEdit* fromAddress_;
    QLineEdit* organization_;
    QPlainTextEdit* signature_;
    QPushButton* signBuild_;
    QLineEdit* host_;
    QLineEdit* port_;
    QComboBox* security_;
    QLineEdit* login_;
    QLineEdit* password_;
    QLineEdit* timeout_;
    QCheckBox* remember_;
    QLabel* required_;
    QList<QLabel*> labels_;
    std::vector<std::pair<QString, QLabel*>> requiredLabels_;
    // The check may show the account sheet even while "Use MAPI" keeps the
    // operator from choosing it.
    bool showingRequired_ = false;
};
