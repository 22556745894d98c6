/*
 * Builds the two-sheet mail dialog from a TfrxMailExportDialogValues record and reads the edited
 * state back with Values. The first sheet holds the message and attachment, the second the sender
 * and server; five required fields are paired with their labels in requiredLabels_. CheckRequired
 * runs when OK is pressed, bolding each empty required label and turning to its sheet. A
 * tab-change handler keeps the second sheet out of reach while the MAPI box is checked, unless
 * showingRequired_ is set.
 */
#include "preview/mail_export_dialog.h"

#include "preview/dialog_fit.h"
#include "preview/export_setup_dialog.h"
#include "resources/resources.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString text(const char* key)
{
    return Resources().Get(QString::fromLatin1(key));
}

QComboBox* editableList(const QStringList& items, const QString& current, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    // NoInsert keeps typed text out of the list, so the recent entries stay as given; on an
    // editable box setCurrentText fills the edit text even when it is not in the list.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    box->setCurrentText(current);
    box->setMinimumContentsLength(40);
    return box;
}

QLineEdit* digitsField(const QString& value, QWidget* parent)
{
    auto* field = new QLineEdit(value, parent);
    // At most five digits and nothing else, so port and timeout may be empty but never hold
    // letters.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), field));
    return field;
}

} // namespace

TfrxMailExportDialog::TfrxMailExportDialog(const TfrxMailExportDialogValues& values, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(text("8900"));
    if (layoutDirection() == Qt::RightToLeft)
        setLayoutDirection(Qt::RightToLeft);
    sheets_ = new QTabWidget(this);
    // Every label made through this lambda is recorded in labels_, which CheckRequired un-bolds
    // before each check.
    auto label = [this](const QString& caption, QWidget* parent) {
        auto* l = new QLabel(caption, parent);
        labels_ += l;
        return l;
    };

    // The message and its attachment.
    auto* exportSheet = new QWidget(sheets_);
    auto* messageGroup = new QGroupBox(text("8912"), exportSheet);
    auto* messageForm = new QFormLayout(messageGroup);
    address_ = editableList(values.RecentAddresses, values.Address, messageGroup);
    address_->setToolTip(text("expMailAddr"));
    subject_ = editableList(values.RecentSubjects, values.Subject, messageGroup);
    // Lines are joined with newlines for editing; Values splits them back.
    message_ = new QPlainTextEdit(values.Lines.join(u'\n'), messageGroup);
    reading_ = new QCheckBox(text("8989"), messageGroup);
    reading_->setChecked(values.ConfirmReading);
    QLabel* addressL = label(text("8904"), messageGroup);
    QLabel* subjectL = label(text("8922"), messageGroup);
    messageForm->addRow(addressL, address_);
    messageForm->addRow(subjectL, subject_);
    messageForm->addRow(label(text("8913"), messageGroup), message_);
    messageForm->addRow(reading_);

    attachGroup_ = new QGroupBox(text("8905"), exportSheet);
    auto* attachForm = new QFormLayout(attachGroup_);
    formats_ = new QComboBox(attachGroup_);
    formats_->addItems(values.Formats);
    // An out-of-range FormatIndex falls back to index 0.
    formats_->setCurrentIndex(values.FormatIndex >= 0 && values.FormatIndex < values.Formats.size() ? values.FormatIndex : 0);
    settings_ = new QCheckBox(text("8919"), attachGroup_);
    settings_->setChecked(values.ShowExportDialog);
    attachForm->addRow(label(text("8906"), attachGroup_), formats_);
    attachForm->addRow(settings_);
    // The whole attachment group is hidden when ShowAttachment is false; Values reports this back
    // from isHidden.
    attachGroup_->setVisible(values.ShowAttachment);
    mapi_ = new QCheckBox(QStringLiteral("Use MAPI"), exportSheet);
    mapi_->setChecked(values.UseMAPI);

    auto* exportLayout = new QVBoxLayout(exportSheet);
    exportLayout->addWidget(messageGroup);
    exportLayout->addWidget(attachGroup_);
    exportLayout->addWidget(mapi_);
    sheets_->addTab(exportSheet, text("8901"));

    // The sender and the server.
    auto* accountSheet = new QWidget(sheets_);
    auto* mailGroup = new QGroupBox(text("8911"), accountSheet);
    auto* mailForm = new QFormLayout(mailGroup);
    fromName_ = new QLineEdit(values.FromName, mailGroup);
    fromAddress_ = new QLineEdit(values.FromAddress, mailGroup);
    organization_ = new QLineEdit(values.Organization, mailGroup);
    signature_ = new QPlainTextEdit(values.Signature.join(u'\n'), mailGroup);
    signBuild_ = new QPushButton(text("8921"), mailGroup);
    QLabel* fromAddressL = label(text("8907"), mailGroup);
    mailForm->addRow(label(text("8908"), mailGroup), fromName_);
    mailForm->addRow(fromAddressL, fromAddress_);
    mailForm->addRow(label(text("8914"), mailGroup), organization_);
    mailForm->addRow(label(text("8920"), mailGroup), signature_);
    mailForm->addRow(QString(), signBuild_);

    auto* accountGroup = new QGroupBox(text("8903"), accountSheet);
    auto* accountForm = new QFormLayout(accountGroup);
    host_ = new QLineEdit(values.Host, accountGroup);
    port_ = digitsField(values.Port, accountGroup);
    security_ = new QComboBox(accountGroup);
    security_->addItems({Resources().Get(QStringLiteral("clMailSecurityNone")), QStringLiteral("STARTTLS"), QStringLiteral("TLS")});
    // Index 0 is no security, 1 STARTTLS and 2 TLS; any other stored value selects 0.
    security_->setCurrentIndex(values.Security >= 0 && values.Security <= 2 ? values.Security : 0);
    login_ = new QLineEdit(values.Login, accountGroup);
    password_ = new QLineEdit(values.Password, accountGroup);
    password_->setEchoMode(QLineEdit::Password);
    timeout_ = digitsField(values.Timeout, accountGroup);
    remember_ = new QCheckBox(text("8917"), accountGroup);
    remember_->setChecked(values.Remember);
    remember_->setVisible(values.ShowRemember);
    QLabel* hostL = label(text("8909"), accountGroup);
    QLabel* portL = label(text("8916"), accountGroup);
    accountForm->addRow(hostL, host_);
    accountForm->addRow(portL, port_);
    accountForm->addRow(label(Resources().Get(QStringLiteral("clMailSecurity")), accountGroup), security_);
    accountForm->addRow(label(text("8910"), accountGroup), login_);
    accountForm->addRow(label(text("8915"), accountGroup), password_);
    accountForm->addRow(label(QStringLiteral("Time out"), accountGroup), timeout_);
    accountForm->addRow(remember_);

    auto* accountLayout = new QVBoxLayout(accountSheet);
    accountLayout->addWidget(mailGroup);
    accountLayout->addWidget(accountGroup);
    sheets_->addTab(accountSheet, text("8902"));

    // CheckRequired uses the result of RequiredLabel without a null check, so every name it tests
    // must be listed here with its label.
    requiredLabels_ = {{QStringLiteral("Address"), addressL}, {QStringLiteral("Subject"), subjectL},
                       {QStringLiteral("FromAddress"), fromAddressL}, {QStringLiteral("Host"), hostL},
                       {QStringLiteral("Port"), portL}};

    // The desktop mail client sends from its own account.
    connect(sheets_, &QTabWidget::currentChanged, this, [this](int index) {
        // Index 1 is the account sheet; with MAPI checked the handler turns back to sheet 0,
        // except while CheckRequired itself switches sheets.
        if (index == 1 && mapi_->isChecked() && !showingRequired_)
            sheets_->setCurrentIndex(0);
    });
    connect(signBuild_, &QPushButton::clicked, this, &TfrxMailExportDialog::BuildSignature);

    required_ = new QLabel(text("8918"), this);
    required_->setStyleSheet(QStringLiteral("color: #b00000"));
    required_->hide();
    // OK accepts only when CheckRequired finds every required field filled.
    QDialogButtonBox* buttons = ExportDialogButtons(this, [this] { return CheckRequired(); });
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(required_, 1);
    bottom->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sheets_);
    layout->addLayout(bottom);
    address_->setFocus();
    FitDialog(this);
}

QLabel* TfrxMailExportDialog::RequiredLabel(const QString& field) const
{
    for (const auto& [name, label] : requiredLabels_)
        if (name == field)
            return label;
    return nullptr;
}

bool TfrxMailExportDialog::CheckRequired()
{
    // Labels bolded by an earlier check are reset first, so only fields that are still empty stay
    // marked.
    for (QLabel* label : labels_) {
        QFont font = label->font();
        font.setBold(false);
        label->setFont(font);
    }
    const std::pair<QString, QString> fields[] = {
        {QStringLiteral("Address"), address_->currentText()}, {QStringLiteral("Subject"), subject_->currentText()},
        {QStringLiteral("FromAddress"), fromAddress_->text()}, {QStringLiteral("Host"), host_->text()},
        {QStringLiteral("Port"), port_->text()}};
    bool complete = true;
    // Every empty field is marked, and the sheet shown at the end belongs to the last empty one in
    // list order: with Subject and Host empty, both labels are bold and the account sheet shows.
    for (const auto& [name, value] : fields) {
        if (!value.isEmpty())
            continue;
        complete = false;
        QLabel* label = RequiredLabel(name);
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        // Setting the flag lets the tab handler allow the switch to the account sheet even while
        // MAPI is checked.
        showingRequired_ = true;
        sheets_->setCurrentIndex(name == QStringLiteral("Address") || name == QStringLiteral("Subject") ? 0 : 1);
        showingRequired_ = false;
    }
    required_->setVisible(!complete);
    return complete;
}

void TfrxMailExportDialog::BuildSignature()
{
    // The signature is rebuilt from scratch, replacing the field's text, and empty sender fields
    // add no line: with only the organization "Sales" the lines are "--", the resource text with a
    // comma, and "  Sales".
    QStringList lines{QStringLiteral("--"), text("8923") + u','};
    if (!fromName_->text().isEmpty())
        lines += QStringLiteral("  ") + fromName_->text();
    if (!fromAddress_->text().isEmpty())
        lines += QStringLiteral("  mailto: ") + fromAddress_->text();
    if (!organization_->text().isEmpty())
        lines += QStringLiteral("  ") + organization_->text();
    signature_->setPlainText(lines.join(u'\n'));
}

TfrxMailExportDialogValues TfrxMailExportDialog::Values() const
{
    TfrxMailExportDialogValues v;
    v.Address = address_->currentText();
    v.Subject = subject_->currentText();
    v.Lines = message_->toPlainText().split(u'\n');
    // Splitting an empty string yields one empty element, so an empty message becomes no lines;
    // Signature below is handled the same way.
    if (message_->toPlainText().isEmpty())
        v.Lines.clear();
    v.ConfirmReading = reading_->isChecked();
    v.Formats.clear();
    // The format list is copied back whole, so Values also carries the choices the dialog was
    // built with.
    for (int i = 0; i < formats_->count(); ++i)
        v.Formats += formats_->itemText(i);
    v.FormatIndex = formats_->currentIndex();
    // isHidden is used because isVisible is false whenever the dialog itself is not shown.
    v.ShowAttachment = !attachGroup_->isHidden();
    v.ShowExportDialog = settings_->isChecked();
    v.UseMAPI = mapi_->isChecked();
    v.FromName = fromName_->text();
    v.FromAddress = fromAddress_->text();
    v.Organization = organization_->text();
    v.Signature = signature_->toPlainText().isEmpty() ? QStringList() : signature_->toPlainText().split(u'\n');
    v.Host = host_->text();
    v.Port = port_->text();
    v.Security = security_->currentIndex();
    v.Login = login_->text();
    v.Password = password_->text();
    v.Timeout = timeout_->text();
    v.Remember = remember_->isChecked();
    v.ShowRemember = !remember_->isHidden();
    return v;
}
