// The program's export dialogs reach the filters: what a picture or RTF
// dialog shows comes from its filter, and what OK takes goes back into it.
#include "app/export_dialogs.h"
#include "export/image/image_formats.h"
#include "export/rtf/rtf_export.h"
#include "preview/img_export_dialog.h"
#include "preview/rtf_export_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

TEST(ExportDialogs, PictureOptionsGoThroughTheDialogAndBack)
{
    // RegisterExportDialogs runs before ShowSetupDialog so the filter has a dialog to show.
    RegisterExportDialogs();
    TfrxJPEGExport jpeg(nullptr, true);
    jpeg.JPEGQuality = 55;
    jpeg.Resolution = 150;
    jpeg.SeparateFiles = true;

    bool seen = false;
    // ShowSetupDialog blocks in the modal dialog. The checks and edits therefore go on a
    // zero-delay timer that fires inside the dialog's event loop, where the dialog is the active
    // modal widget.
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<TfrxIMGExportDialog*>(QApplication::activeModalWidget());
        // ASSERT_NE only returns from the lambda. In that case seen stays false, and
        // EXPECT_TRUE(seen) then reports the missing dialog.
        ASSERT_NE(dialog, nullptr);
        seen = true;
        EXPECT_EQ(dialog->QualityE()->text(), QStringLiteral("55"));
        EXPECT_TRUE(dialog->QualityE()->isEnabled());
        EXPECT_EQ(dialog->ResolutionE()->text(), QStringLiteral("150"));
        dialog->ResolutionE()->setText(QStringLiteral("300"));
        dialog->QualityE()->setText(QStringLiteral("70"));
        dialog->SeparateCB()->setChecked(false);
        dialog->MonochromeCB()->setChecked(true);
        // The file-save dialog follows OK; cancelling it cancels the export.
        QTimer::singleShot(200, [] {
            // By this point the active modal window is the file-save dialog, and closing it
            // cancels the export.
            if (QWidget* files = QApplication::activeModalWidget())
                files->close();
        });
        dialog->accept();
    });
    // 2 is also what Cancel gives, so the export does not go ahead. Even so, the values OK took
    // are already in the filter, as the checks below show.
    EXPECT_EQ(jpeg.ShowSetupDialog(), 2);
    EXPECT_TRUE(seen);
    EXPECT_EQ(jpeg.JPEGQuality, 70);
    EXPECT_EQ(jpeg.Resolution, 300);
    EXPECT_FALSE(jpeg.SeparateFiles);
    EXPECT_TRUE(jpeg.Monochrome);
}

TEST(ExportDialogs, RtfOptionsGoThroughTheDialogAndBack)
{
    RegisterExportDialogs();
    TfrxRTFExport rtf(nullptr, true);
    // These are the starting values the dialog must show: hfNone as the list's current text and
    // the pictures box unchecked.
    rtf.HeaderFooterMode = hfNone;
    rtf.ExportPictures = false;
    // Subordinate marks a filter driven by another export. Its dialog hides OpenAfterExport, and
    // ShowSetupDialog asks for no file name.
    rtf.Subordinate = true;

    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<TfrxRTFExportDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = true;
        EXPECT_EQ(dialog->HeaderFooterList()->currentText(), QStringLiteral("Нет"));
        EXPECT_FALSE(dialog->Box(QStringLiteral("ExportPictures"))->isChecked());
        EXPECT_TRUE(dialog->Box(QStringLiteral("Wysiwyg"))->isChecked());
        EXPECT_TRUE(dialog->Box(QStringLiteral("OpenAfterExport"))->isHidden())
            << "a filter driven by another opens nothing";
        dialog->HeaderFooterList()->setCurrentIndex(1);
        dialog->Box(QStringLiteral("ExportPageBreaks"))->setChecked(false);
        dialog->Box(QStringLiteral("SuppressPageHeadersFooters"))->setChecked(false);
        // This clicks the button box's OK, the same path a user takes, unlike accept() in the
        // picture test.
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    // A subordinate filter asks for no file name: OK is the answer.
    EXPECT_EQ(rtf.ShowSetupDialog(), 1);
    EXPECT_TRUE(seen);
    // List index 1 comes back as hfPrint.
    EXPECT_EQ(rtf.HeaderFooterMode, hfPrint);
    EXPECT_FALSE(rtf.ExportPageBreaks);
    EXPECT_TRUE(rtf.SuppressPageHeadersFooters) << "the document's header and footer come with continuous pages";
}
