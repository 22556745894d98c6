// The dot-matrix export's dialogs on the real filter: the setup dialog shows
// and stores the options, follows the OEM box with its frame choice, keeps a
// subordinate export from printing and previews the page as the file holds
// it; the print dialog edits printer type, commands and copies and reads
// settings files.
#include "app/txt_export_printing.h"
#include "export/export_fixture.h"
#include "export/text/txt_export.h"
#include "preview/preview_prompts.h"
#include "preview/txt_export_dialog.h"
#include "printing/cups_server.h"
#include "printing/printers.h"
#include "printing/prn_init_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

TxtExportPreviewAccess previewAccess()
{
    // Gives the dialog a separate filter marked PreviewInstance to render the preview, so
    // previewing does not touch the filter under edit.
    TxtExportPreviewAccess access;
    access.makePreviewInstance = []() -> std::unique_ptr<TfrxCustomExportFilter> {
        auto instance = std::make_unique<TfrxTXTExport>(nullptr, true);
        instance->PreviewInstance = true;
        return instance;
    };
    access.pageSize = [](const TfrxCustomExportFilter& instance) {
        const auto& text = static_cast<const TfrxTXTExport&>(instance);
        // The preview's page size is width = longest line and height = line count.
        return QSize(text.MaxLineWidth, text.LineCount);
    };
    return access;
}

} // namespace

TEST(TxtExportDialog, ShowsAndStoresTheFiltersOptions)
{
    TfrxTXTExport filter(nullptr, true);
    filter.ScaleWidth = 1.5;
    filter.Borders = true;
    filter.Pseudogrpahic = true;
    filter.OEMCodepage = true;
    filter.LeadSpaces = true;
    TfrxTXTExportDialog dialog(filter, previewAccess());
    // A ScaleWidth of 1.5 shows as 150 percent. The untouched ScaleHeight shows as 100, and Store
    // maps 250 back to 2.5.
    EXPECT_EQ(dialog.E_ScaleX()->value(), 150);
    EXPECT_EQ(dialog.E_ScaleY()->value(), 100);
    // Pseudographic frames need the OEM page, so with both set, the graph option is checked and
    // enabled.
    EXPECT_TRUE(dialog.RB_Graph()->isChecked());
    EXPECT_TRUE(dialog.RB_Graph()->isEnabled());
    EXPECT_TRUE(dialog.CB_PageBreaks()->isChecked());
    EXPECT_TRUE(dialog.CB_LeadSpaces()->isChecked());
    EXPECT_FALSE(dialog.CB_PrintAfter()->isHidden());
    EXPECT_TRUE(dialog.PreviewPanel()->isHidden()) << "the preview waits for its button";

    // Without the OEM code page there are no box-drawing characters.
    dialog.CB_OEM()->click();
    EXPECT_FALSE(dialog.RB_Graph()->isEnabled());
    EXPECT_TRUE(dialog.RB_Simple()->isChecked());

    dialog.E_ScaleY()->setValue(250);
    dialog.CB_EmptyLines()->setChecked(true);
    dialog.CB_PrintAfter()->setChecked(true);
    dialog.E_Range()->setText(QStringLiteral("2-"));
    dialog.Store();
    EXPECT_DOUBLE_EQ(filter.ScaleWidth, 1.5);
    EXPECT_DOUBLE_EQ(filter.ScaleHeight, 2.5);
    EXPECT_TRUE(filter.Borders);
    EXPECT_FALSE(filter.Pseudogrpahic);
    EXPECT_FALSE(filter.OEMCodepage);
    EXPECT_TRUE(filter.EmptyLines);
    EXPECT_TRUE(filter.PrintAfter);
    EXPECT_EQ(filter.PageRange, QStringLiteral("2-"));

    // Store can run again; choosing no frames clears Borders on the next call.
    dialog.RB_NoneFrames()->setChecked(true);
    dialog.Store();
    EXPECT_FALSE(filter.Borders);
}

TEST(TxtExportDialog, ASubordinateFilterPrintsNothing)
{
    TfrxTXTExport filter(nullptr, true);
    filter.Subordinate = true;
    filter.PrintAfter = true;
    // For a subordinate filter, the constructor already hides the box and clears PrintAfter. Store
    // keeps it false even when the hidden box is checked.
    TfrxTXTExportDialog dialog(filter, previewAccess());
    EXPECT_TRUE(dialog.CB_PrintAfter()->isHidden());
    EXPECT_FALSE(filter.PrintAfter);
    dialog.CB_PrintAfter()->setChecked(true);
    dialog.Store();
    EXPECT_FALSE(filter.PrintAfter);
}

TEST(TxtExportDialog, PreviewShowsThePageAsTheFileHoldsIt)
{
    ExportFixture f;
    // Frames on all four sides, so the preview has borders to draw.
    f.dataMemo->Frame().Typ = ftLeft | ftRight | ftTop | ftBottom;
    f.addPages(2);
    TfrxTXTExport filter(nullptr, true);
    filter.Report = &f.report;
    filter.Borders = true;
    // The init string is set only to check that the preview leaves it out.
    filter.InitString = "\x1B@";
    TfrxTXTExportDialog dialog(filter, previewAccess());
    // The dialog must be shown before its width is taken, so the widening on preview can be
    // measured.
    dialog.show();
    const int narrow = dialog.width();
    dialog.BtnPreview()->click();
    ASSERT_TRUE(dialog.PreviewPanel()->isVisible());
    EXPECT_GT(dialog.width(), narrow);
    // The page spinner's maximum follows the report's page count.
    EXPECT_EQ(dialog.EPage()->maximum(), 2);
    QString shown = dialog.Preview()->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("|Строка 1"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("+---")));
    EXPECT_FALSE(shown.contains(QLatin1Char('\x1B'))) << "the preview has no init string";
    EXPECT_GT(dialog.PgWidth()->text().toInt(), 8);
    // The height label must equal the number of lines in the shown text.
    EXPECT_EQ(dialog.PgHeight()->text().toInt(), shown.count(QLatin1Char('\n')));

    // Changing the page, the OEM box or the frame style redraws the preview at once. OEM text is
    // decoded from code page 866, so box-drawing characters appear.
    dialog.EPage()->setValue(2);
    dialog.CB_OEM()->click();
    dialog.RB_Graph()->setChecked(true);
    shown = dialog.Preview()->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("│Строка 2"))) << "decoded from code page 866: " << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("┌─")));

    const int points = dialog.Preview()->font().pointSize();
    // This button enlarges the preview font by one point.
    dialog.ToolButton1()->click();
    EXPECT_EQ(dialog.Preview()->font().pointSize(), points + 1);

    QDir(QStringLiteral(VANTOR_BINARY_DIR)).mkpath(QStringLiteral("screenshots"));
    dialog.grab().save(QStringLiteral(VANTOR_BINARY_DIR "/screenshots/txt_export_dialog.png"));
    dialog.BtnPreview()->click();
    EXPECT_FALSE(dialog.PreviewPanel()->isVisible());
    // Only Store writes to the filter; previewing with other options leaves it as it was.
    EXPECT_EQ(filter.Borders, true) << "the preview leaves the filter's options alone until OK";
    EXPECT_FALSE(filter.OEMCodepage);
}

TEST(TxtExportPrintDialog, EditsTypesCommandsAndCopies)
{
    NoCupsServer noServer;
    // The printer list is reloaded while noServer is alive, and reloaded again at the end.
    PrinterList().Reload();
    RegisterTxtExportDialogs();
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("hp.fpi"));
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A settings file whose first line selects a type; after loading, the dialog shows type 2 with
    // six commands, the first one checked.
    file.write("2\r\nTrue\r\n");
    file.close();
    const QString bad = dir.filePath(QStringLiteral("bad.fpi"));
    QFile badFile(bad);
    ASSERT_TRUE(badFile.open(QIODevice::WriteOnly));
    // Type 17 lies outside the dialog's four types, so loading this file must be refused.
    badFile.write("17\r\n");
    badFile.close();

    // The prompts are saved and restored at the end. Here, file choice returns toOpen, and errors
    // are collected instead of being shown.
    const PreviewPrompts saved = previewPrompts();
    QStringList errors;
    QString toOpen;
    previewPrompts().openFileName = [&](QWidget*, const QString&, const QString&) { return toOpen; };
    previewPrompts().error = [&](QWidget*, const QString& text) { errors += text; };

    TfrxTXTExport filter(nullptr, true);
    bool seen = false;
    // A zero-delay timer fires only once printDialog's modal loop is running, so the lambda finds
    // the dialog as the active modal widget; seen proves that it ran.
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<TfrxPrnInit*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = true;
        EXPECT_EQ(dialog->ComboBox1()->count(), 4);
        EXPECT_EQ(dialog->ComboBox1()->currentIndex(), 0);
        EXPECT_EQ(dialog->CheckListBox1()->count(), 0) << "NONE has no commands";

        // Changing the type writes SelectedPrinterType at once and fills the list with that type's
        // commands; type 1 has twelve.
        dialog->ComboBox1()->setCurrentIndex(1);
        EXPECT_EQ(filter.SelectedPrinterType, 1);
        ASSERT_EQ(dialog->CheckListBox1()->count(), 12);
        EXPECT_EQ(dialog->CheckListBox1()->item(5)->text(), QStringLiteral("Bold"));
        dialog->CheckListBox1()->item(5)->setCheckState(Qt::Checked);
        EXPECT_TRUE(filter.PrinterTypes.Type(1).Commands[5].Enabled) << "a command is set at once";

        toOpen = bad;
        dialog->Button1()->click();
        EXPECT_EQ(errors.size(), 1) << "a type outside the table is refused";
        EXPECT_EQ(dialog->ComboBox1()->currentIndex(), 1);

        toOpen = settings;
        dialog->Button1()->click();
        EXPECT_EQ(dialog->ComboBox1()->currentIndex(), 2);
        EXPECT_EQ(dialog->CheckListBox1()->count(), 6);
        EXPECT_EQ(dialog->CheckListBox1()->item(0)->checkState(), Qt::Checked);

        // E1 holds the copy count, which reaches the filter only on accept.
        dialog->E1()->setValue(4);
        QDir(QStringLiteral(VANTOR_BINARY_DIR)).mkpath(QStringLiteral("screenshots"));
        dialog->grab().save(QStringLiteral(VANTOR_BINARY_DIR "/screenshots/prn_init_dialog.png"));
        dialog->accept();
    });
    EXPECT_TRUE(txtExportPrinting().printDialog(filter));
    EXPECT_TRUE(seen);
    EXPECT_EQ(filter.Copies, 4);
    EXPECT_EQ(filter.SelectedPrinterType, 2);
    // The expected bytes come from the loaded settings file, not from the commands checked by hand
    // earlier.
    EXPECT_EQ(filter.InitString, QByteArray("\x1B" "E\x1B&l0O\x1B(s0S\x1B(s0B\x1B(s2Q\x1B(s10H"))
        << "loading a settings file builds the init string";

    // Cancelled: the type chosen stays, the copies do not change.
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<TfrxPrnInit*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->ComboBox1()->setCurrentIndex(3);
        dialog->E1()->setValue(9);
        dialog->reject();
    });
    EXPECT_FALSE(txtExportPrinting().printDialog(filter));
    EXPECT_EQ(filter.SelectedPrinterType, 3);
    EXPECT_EQ(filter.Copies, 4);
    previewPrompts() = saved;
    // Clears the printDialog hook so later tests start without it.
    txtExportPrinting().printDialog = nullptr;
    PrinterList().Reload();
}
