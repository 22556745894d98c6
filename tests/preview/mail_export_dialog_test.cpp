// The e-mail dialog: the required fields, the signature builder, the sheet
// that "Use MAPI" keeps closed, and the values OK hands back.
#include "preview/mail_export_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// Returns values with every required field filled, so CheckRequired passes until a test clears one
// of them.
TfrxMailExportDialogValues filledIn()
{
    TfrxMailExportDialogValues v;
    v.Address = QStringLiteral("chief@example.org");
    v.Subject = QStringLiteral("Протокол");
    v.FromAddress = QStringLiteral("lab@example.org");
    v.Host = QStringLiteral("mail.example.org");
    v.Formats = {QStringLiteral("Документ PDF"), QStringLiteral("Reduduz Report файл")};
    return v;
}

// A required field that is missing is marked by showing its label in bold.
bool bold(const QLabel* label)
{
    return label->font().bold();
}

} // namespace

TEST(MailExportDialog, RequiredFieldsKeepTheDialogOpen)
{
    struct Case {
        // empty clears one field, field names the label to look up, sheet is the tab expected in
        // front after the failed check, and mapi sets UseMAPI.
        std::function<void(TfrxMailExportDialog&)> empty;
        const char* field;
        int sheet;
        bool mapi;
        const char* why;
    };
    const Case cases[] = {
        {[](TfrxMailExportDialog& d) { d.AddressE()->setCurrentText(QString()); }, "Address", 0, false, "no address"},
        {[](TfrxMailExportDialog& d) { d.SubjectE()->setCurrentText(QString()); }, "Subject", 0, false, "no subject"},
        {[](TfrxMailExportDialog& d) { d.HostE()->clear(); }, "Host", 1, false,
         "no server: the account sheet comes to the front"},
        {[](TfrxMailExportDialog& d) { d.PortE()->clear(); }, "Port", 1, true,
         "no port, with \"Use MAPI\": the check still shows the account sheet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TfrxMailExportDialogValues values = filledIn();
        values.UseMAPI = c.mapi;
        TfrxMailExportDialog dialog(values);
        // The filled-in values pass and the required-fields notice starts hidden.
        ASSERT_TRUE(dialog.CheckRequired());
        EXPECT_TRUE(dialog.ReqLB()->isHidden());
        c.empty(dialog);
        EXPECT_FALSE(dialog.CheckRequired());
        EXPECT_TRUE(bold(dialog.RequiredLabel(QString::fromLatin1(c.field))));
        EXPECT_EQ(dialog.Sheets()->currentIndex(), c.sheet);
        EXPECT_FALSE(dialog.ReqLB()->isHidden());
        // Filled in again, the label is plain and the notice goes.
        TfrxMailExportDialog again(values);
        EXPECT_TRUE(again.CheckRequired());
        EXPECT_FALSE(bold(again.RequiredLabel(QString::fromLatin1(c.field))));
    }
}

TEST(MailExportDialog, UseMapiKeepsTheAccountSheetClosed)
{
    TfrxMailExportDialogValues values = filledIn();
    values.UseMAPI = true;
    TfrxMailExportDialog dialog(values);
    // While UseMAPI is checked, switching to the account sheet is undone and index 0 stays
    // current. Unchecking it allows the switch.
    dialog.Sheets()->setCurrentIndex(1);
    EXPECT_EQ(dialog.Sheets()->currentIndex(), 0);
    dialog.UseMapiCB()->setChecked(false);
    dialog.Sheets()->setCurrentIndex(1);
    EXPECT_EQ(dialog.Sheets()->currentIndex(), 1);
}

TEST(MailExportDialog, SignatureBuilder)
{
    struct Case {
        const char* name;
        const char* address;
        const char* organisation;
        const char* signature;
    };
    const Case cases[] = {
        {"Иван Петров", "ivan@lab.ru", "Лаборатория", "--\nС уважением,\n  Иван Петров\n  mailto: ivan@lab.ru\n  Лаборатория"},
        {"", "ivan@lab.ru", "", "--\nС уважением,\n  mailto: ivan@lab.ru"},
    };
    for (const Case& c : cases) {
        TfrxMailExportDialog dialog(filledIn());
        dialog.FromNameE()->setText(QString::fromUtf8(c.name));
        dialog.FromAddrE()->setText(QString::fromUtf8(c.address));
        dialog.OrgE()->setText(QString::fromUtf8(c.organisation));
        dialog.SignatureM()->setPlainText(QStringLiteral("old"));
        // The button replaces whatever was in the signature box, here "old".
        dialog.SignBuildBtn()->click();
        EXPECT_EQ(dialog.SignatureM()->toPlainText(), QString::fromUtf8(c.signature));
    }
}

TEST(MailExportDialog, ShowsAndHandsBackTheValues)
{
    TfrxMailExportDialogValues values = filledIn();
    values.Lines = {QStringLiteral("Строка 1"), QStringLiteral("Строка 2")};
    values.RecentAddresses = {QStringLiteral("old@example.org")};
    values.FormatIndex = 1;
    values.Security = 1;
    values.Password = QStringLiteral("секрет");
    values.ShowAttachment = false;
    values.ShowRemember = false;
    TfrxMailExportDialog dialog(values);
    EXPECT_EQ(dialog.AddressE()->currentText(), values.Address);
    // The address combo lists the one recent address, while its current text is the address from
    // the values.
    EXPECT_EQ(dialog.AddressE()->count(), 1) << "recent addresses are offered";
    EXPECT_FALSE(dialog.ExportsCombo()->isEditable());
    EXPECT_EQ(dialog.PasswordE()->echoMode(), QLineEdit::Password);
    // ShowAttachment and ShowRemember set to false hide the attachment group and the remember box.
    EXPECT_TRUE(dialog.AttachGroup()->isHidden()) << "a subordinate mail export has no attachment to choose";
    EXPECT_TRUE(dialog.RememberCB()->isHidden());
    // The number fields take digits only.
    dialog.PortE()->setText(QString());
    // Inserts one character at a time so each is checked on its own: the letter and the minus are
    // refused, leaving "587".
    for (const QChar c : QStringLiteral("5a8-7"))
        dialog.PortE()->insert(c);
    EXPECT_EQ(dialog.PortE()->text(), QStringLiteral("587"));

    // The account sheet, kept for a person to look at.
    dialog.Sheets()->setCurrentIndex(1);
    // mkpath creates the screenshots folder if needed. The saved picture is only for a person to
    // look at; the test does not check it.
    QDir().mkpath(QStringLiteral(VANTOR_BINARY_DIR "/screenshots"));
    dialog.grab().save(QStringLiteral(VANTOR_BINARY_DIR "/screenshots/mail-account-sheet.png"));

    // Values reads the current widget contents, so the port edited above comes back as "587".
    const TfrxMailExportDialogValues back = dialog.Values();
    EXPECT_EQ(back.Lines, values.Lines);
    EXPECT_EQ(back.FormatIndex, 1);
    EXPECT_EQ(back.Security, 1);
    EXPECT_EQ(back.Password, values.Password);
    EXPECT_EQ(back.Port, QStringLiteral("587"));
}
