// The print dialog on the printer list as it is without a print server (the
// virtual printer with the whole paper table): what it shows from the
// report's options and what OK writes back.
#include "cups_server.h"
#include "print_fixture.h"

#include "printing/print_dialog.h"
#include "printing/printers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class PrintDialog : public ::testing::Test {
protected:
    void SetUp() override { PrinterList().Reload(); }
    void TearDown() override { PrinterList().Reload(); }

    NoCupsServer none_;
};

} // namespace

TEST_F(PrintDialog, ShowsTheOptions)
{
    PrintFixture f(3);
    TfrxPrintOptions& o = f.report.PrintOptions();
    o.Copies = 3;
    o.Collate = false;
    o.PageNumbers = QStringLiteral("2-3");
    o.Reverse = true;
    o.PrintPages = ppEven;
    o.PrintMode = pmJoin;
    o.PrintOnSheet = 11;
    TfrxPrintDialog d(f.report, 2);
    EXPECT_EQ(d.PrinterCB()->currentText(), PrinterList().CurrentPrinter()->Name());
    EXPECT_EQ(d.CopiesE()->value(), 3);
    EXPECT_FALSE(d.CollateCB()->isChecked());
    EXPECT_TRUE(d.PageNumbersRB()->isChecked()) << "a range chooses the numbers button";
    EXPECT_EQ(d.PageNumbersE()->text(), QStringLiteral("2-3"));
    EXPECT_EQ(d.OrderCB()->currentText(), QStringLiteral("Обратный (9-1)"));
    EXPECT_EQ(d.PrintPagesCB()->currentText(), QStringLiteral("Четные страницы"));
    EXPECT_EQ(d.DuplexCB()->currentText(), QStringLiteral("Горизонтальный"));
    EXPECT_EQ(d.PrintModeCB()->currentText(), QStringLiteral("Объединять маленькие страницы"));
    EXPECT_TRUE(d.SheetCB()->isEnabled());
    EXPECT_EQ(PrinterList().CurrentPrinter()->PaperNameToNumber(d.SheetCB()->currentText()), 11);
}

TEST_F(PrintDialog, ModeChoosesTheSheet)
{
    PrintFixture f(1);
    TfrxPrintDialog d(f.report, 0);
    EXPECT_EQ(d.SheetCB()->itemText(0), QStringLiteral("По умолчанию"));
    EXPECT_FALSE(d.SheetCB()->isEnabled()) << "the default mode prints on each page's own paper";
    d.PrintModeCB()->setCurrentIndex(pmSplit);
    EXPECT_TRUE(d.SheetCB()->isEnabled());
    EXPECT_EQ(PrinterList().CurrentPrinter()->PaperNameToNumber(d.SheetCB()->currentText()), 9)
        << "a sheet mode starts on A4";
    d.PrintModeCB()->setCurrentIndex(pmDefault);
    EXPECT_EQ(d.SheetCB()->currentIndex(), 0);
}

TEST_F(PrintDialog, OkWritesTheChoices)
{
    struct Case {
        int pagesButton; // 0 all, 1 current, 2 numbers
        QString expectedNumbers;
        int sheetMode;
        int expectedSheet;
        const char* why;
    };
    const Case cases[] = {
        {0, "", pmDefault, 256, "all pages; the default sheet is the custom number"},
        {1, "2", pmScale, 9, "the current preview page; a sheet mode's A4"},
        {2, "1,3", pmDefault, 256, "the typed numbers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        PrintFixture f(3);
        f.report.PreviewPages()->CurPreviewPage = 2;
        TfrxPrintDialog d(f.report, 0);
        QRadioButton* buttons[] = {d.AllRB(), d.CurPageRB(), d.PageNumbersRB()};
        d.PageNumbersE()->setText(QStringLiteral("1,3"));
        buttons[c.pagesButton]->setChecked(true);
        d.CopiesE()->setValue(4);
        d.CollateCB()->setChecked(false);
        d.OrderCB()->setCurrentIndex(1);
        d.PrintPagesCB()->setCurrentIndex(ppOdd);
        d.DuplexCB()->setCurrentIndex(3);
        d.PrintModeCB()->setCurrentIndex(c.sheetMode);
        d.accept();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        const TfrxPrintOptions& o = f.report.PrintOptions();
        EXPECT_EQ(o.PageNumbers, c.expectedNumbers);
        EXPECT_EQ(o.Copies, 4);
        EXPECT_FALSE(o.Collate);
        EXPECT_TRUE(o.Reverse);
        EXPECT_EQ(o.PrintPages, ppOdd);
        EXPECT_EQ(d.DuplexMode(), 3);
        EXPECT_EQ(o.PrintMode, TfrxPrintMode(c.sheetMode));
        EXPECT_EQ(o.PrintOnSheet, c.expectedSheet);
        EXPECT_TRUE(PrinterList().CurrentPrinter()->FileName.isEmpty());
    }
}

TEST_F(PrintDialog, PrintToFile)
{
    QTemporaryDir dir;
    QFile existing(dir.filePath(QStringLiteral("taken.prn")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    struct Case {
        QString chosen;
        bool replace;
        QString fileName; // empty: no output file
        int result;
        bool asked;
        const char* why;
    };
    const Case cases[] = {
        {"out.pdf", false, "out.prn", QDialog::Accepted, false, "the extension becomes .prn"},
        {"taken", false, "", -1, true, "an existing file is not replaced without asking; the dialog stays open"},
        {"taken.prn", true, "taken.prn", QDialog::Accepted, true, "replaced when the answer is yes"},
        {"", false, "", QDialog::Rejected, false, "cancelling the file dialog cancels the print dialog"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        PrintFixture f(1);
        TfrxPrintDialog d(f.report, 0);
        d.setResult(-1);
        bool asked = false;
        d.ChooseFile = [&] { return c.chosen.isEmpty() ? QString() : dir.filePath(c.chosen); };
        d.ConfirmOverwrite = [&](const QString&) {
            asked = true;
            return c.replace;
        };
        d.FileCB()->setChecked(true);
        d.accept();
        EXPECT_EQ(d.result(), c.result);
        EXPECT_EQ(asked, c.asked);
        const QString& fileName = PrinterList().CurrentPrinter()->FileName;
        EXPECT_EQ(fileName, c.fileName.isEmpty() ? QString() : dir.filePath(c.fileName));
        PrinterList().CurrentPrinter()->FileName.clear();
    }
}
