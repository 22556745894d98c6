// The OpenDocument exports' setup dialog on the real filters: the boxes show
// and set the options by their published names, OK dates the document, the
// caption names the format, and a filter driven by the mail export has no
// file of its own to open.
#include "app/export_dialogs.h"
#include "core/date_time.h"
#include "export/odf/odf_export.h"
#include "preview/export_setup_dialog.h"
#include "preview/odf_export_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

TEST(ODFExportDialog, ShowsAndStoresTheFiltersOptions)
{
    // The dialog shows the filter's options when it is constructed and writes them back only in
    // Store(). Wysiwyg false and a page range are the values it must reflect.
    TfrxODSExport filter(nullptr, true);
    filter.Wysiwyg = false;
    filter.PageRange = QStringLiteral("1,3");
    TfrxODFExportDialog dialog(filter);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Open Document Таблица"));
    EXPECT_FALSE(dialog.Box(QStringLiteral("SingleSheet"))->isChecked());
    EXPECT_TRUE(dialog.Box(QStringLiteral("ExportPageBreaks"))->isChecked());
    EXPECT_FALSE(dialog.Box(QStringLiteral("Wysiwyg"))->isChecked());
    EXPECT_TRUE(dialog.Box(QStringLiteral("Background"))->isChecked());
    EXPECT_EQ(dialog.Box(QStringLiteral("SingleSheet"))->text(), QStringLiteral("Неразрывный"));
    // A non-empty PageRange selects the page-numbers choice.
    EXPECT_TRUE(dialog.Pages()->PageNumbers()->isChecked());

    dialog.Box(QStringLiteral("SingleSheet"))->setChecked(true);
    dialog.Box(QStringLiteral("ExportPageBreaks"))->setChecked(false);
    dialog.Box(QStringLiteral("Wysiwyg"))->setChecked(true);
    dialog.Box(QStringLiteral("Background"))->setChecked(false);
    dialog.Box(QStringLiteral("OpenAfterExport"))->setChecked(true);
    // Choosing all pages must leave PageRange empty after Store.
    dialog.Pages()->AllPages()->setChecked(true);
    // CreationTime is zeroed and Now() is taken before Store. A time not below before therefore
    // proves that Store set it.
    filter.CreationTime = 0;
    const double before = Now();
    dialog.Store();
    EXPECT_TRUE(filter.SingleSheet);
    EXPECT_FALSE(filter.ExportPageBreaks);
    EXPECT_TRUE(filter.Wysiwyg);
    EXPECT_FALSE(filter.Background);
    EXPECT_TRUE(filter.OpenAfterExport);
    EXPECT_TRUE(filter.PageRange.isEmpty());
    EXPECT_GE(filter.CreationTime, before) << "the document is dated by the OK";
}

TEST(ODFExportDialog, ASubordinateFilterOpensNothing)
{
    TfrxODTExport filter(nullptr, true);
    filter.Subordinate = true;
    // OpenAfterExport starts true, to show that Store clears it and does not merely hide the box.
    filter.OpenAfterExport = true;
    TfrxODFExportDialog dialog(filter);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Open Document Текст"));
    EXPECT_TRUE(dialog.Box(QStringLiteral("OpenAfterExport"))->isHidden());
    dialog.Store();
    EXPECT_FALSE(filter.OpenAfterExport);
}

TEST(ODFExportDialog, RegisteredForBothFormats)
{
    RegisterExportDialogs();
    for (bool text : {false, true}) {
        SCOPED_TRACE(text ? "odt" : "ods");
        TfrxODSExport ods(nullptr, true);
        TfrxODTExport odt(nullptr, true);
        // Both filters are built on each pass, and the common base reference lets the same code
        // check ODS and ODT.
        TfrxODFExport& filter = text ? static_cast<TfrxODFExport&>(odt) : ods;
        bool seen = false;
        // ShowSetupDialog blocks in the modal dialog, so the timer works inside its loop. It ticks
        // SingleSheet and then cancels.
        QTimer::singleShot(0, [&] {
            auto* dialog = dynamic_cast<TfrxODFExportDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            seen = true;
            dialog->Box(QStringLiteral("SingleSheet"))->setChecked(true);
            dialog->reject();
        });
        // 2 is what a cancelled dialog gives.
        EXPECT_EQ(filter.ShowSetupDialog(), 2);
        EXPECT_TRUE(seen);
        EXPECT_FALSE(filter.SingleSheet) << "Cancel keeps the options as they were";
    }
}
