// The text export's setup dialog on the real filter: the boxes show and set
// the filter's options by their published names, and a filter driven by the
// mail export has no file of its own to open.
#include "export/text/simple_text_export.h"
#include "preview/export_setup_dialog.h"
#include "preview/simple_text_export_dialog.h"

#include <QCheckBox>
#include <QRadioButton>

#include <gtest/gtest.h>

TEST(SimpleTextExportDialog, ShowsAndStoresTheFiltersOptions)
{
    TfrxSimpleTextExport filter(nullptr, true);
    filter.Frames = true;
    filter.PageRange = QStringLiteral("2-3");
    TfrxSimpleTextExportDialog dialog(filter);
    EXPECT_TRUE(dialog.Box(QStringLiteral("PageBreaks"))->isChecked());
    EXPECT_TRUE(dialog.Box(QStringLiteral("Frames"))->isChecked());
    EXPECT_FALSE(dialog.Box(QStringLiteral("EmptyLines"))->isChecked());
    EXPECT_FALSE(dialog.Box(QStringLiteral("OEMCodepage"))->isChecked());
    EXPECT_TRUE(dialog.Pages()->PageNumbers()->isChecked());

    dialog.Box(QStringLiteral("PageBreaks"))->setChecked(false);
    dialog.Box(QStringLiteral("EmptyLines"))->setChecked(true);
    dialog.Box(QStringLiteral("OEMCodepage"))->setChecked(true);
    dialog.Box(QStringLiteral("OpenAfterExport"))->setChecked(true);
    dialog.Pages()->CurrentPage()->setChecked(true);
    dialog.Store();
    EXPECT_FALSE(filter.PageBreaks);
    EXPECT_TRUE(filter.Frames);
    EXPECT_TRUE(filter.EmptyLines);
    EXPECT_TRUE(filter.OEMCodepage);
    EXPECT_TRUE(filter.OpenAfterExport);
    EXPECT_TRUE(filter.CurrentPageOnly);
    EXPECT_TRUE(filter.PageRange.isEmpty());
}

TEST(SimpleTextExportDialog, ASubordinateFilterOpensNothing)
{
    TfrxSimpleTextExport filter(nullptr, true);
    filter.Subordinate = true;
    filter.OpenAfterExport = true;
    TfrxSimpleTextExportDialog dialog(filter);
    EXPECT_TRUE(dialog.Box(QStringLiteral("OpenAfterExport"))->isHidden());
    dialog.Store();
    EXPECT_FALSE(filter.OpenAfterExport);
}
