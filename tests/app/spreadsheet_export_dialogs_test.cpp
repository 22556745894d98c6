// The spreadsheet exports' setup dialogs on the real filters: what they show
// comes from the options, "continuous" and the page breaks exclude each
// other in the XML workbook's dialog and not in the native one's, the split choice and its row count go back into the filter, and a
// filter driven by the mail export has nothing to open.
#include "export/xls/xls_export.h"
#include "export/xml/xml_export.h"
#include "preview/export_setup_dialog.h"
#include "preview/spreadsheet_export_dialogs.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QCoreApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

// Types `text` into the field key by key, as the keyboard would.
void type(QWidget* field, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field, &release);
    }
}

} // namespace

TEST(SpreadsheetExportDialogs, XmlDialogShowsAndStoresTheOptions)
{
    TfrxXMLExport filter(nullptr, true);
    filter.SetRowsCount(50);
    filter.Wysiwyg = false;
    TfrxXMLExportDialog dialog(filter);
    EXPECT_TRUE(dialog.SplitChoice(ssRowsCount)->isChecked());
    EXPECT_EQ(dialog.ERows()->text(), QStringLiteral("50"));
    EXPECT_FALSE(dialog.Box(QStringLiteral("Wysiwyg"))->isChecked());
    EXPECT_FALSE(dialog.ContinuousCB()->isChecked());
    EXPECT_TRUE(dialog.Box(QStringLiteral("ExportPageBreaks"))->isChecked());

    // Continuous takes the page breaks away.
    dialog.ContinuousCB()->setChecked(true);
    EXPECT_FALSE(dialog.Box(QStringLiteral("ExportPageBreaks"))->isChecked());
    EXPECT_FALSE(dialog.Box(QStringLiteral("ExportPageBreaks"))->isEnabled());
    dialog.SplitChoice(ssRPages)->setChecked(true);
    dialog.Store();
    EXPECT_FALSE(filter.ExportPageBreaks);
    EXPECT_FALSE(filter.EmptyLines);
    EXPECT_TRUE(filter.SuppressPageHeadersFooters);
    EXPECT_EQ(filter.Split, ssRPages);
    EXPECT_EQ(filter.RowsCount(), 50) << "other choices leave the count as it was";

    // Typing a count selects its choice; letters are refused.
    dialog.ERows()->end(false);
    type(dialog.ERows(), QStringLiteral("x7"));
    EXPECT_EQ(dialog.ERows()->text(), QStringLiteral("507"));
    EXPECT_TRUE(dialog.SplitChoice(ssRowsCount)->isChecked());
    dialog.Store();
    EXPECT_EQ(filter.Split, ssRowsCount);
    EXPECT_EQ(filter.RowsCount(), 507);
    dialog.ERows()->clear();
    dialog.Store();
    EXPECT_EQ(filter.Split, ssNotSplit) << "no count: no split";
}

TEST(SpreadsheetExportDialogs, WorkbookDialogMapsItsBoxesOneToOne)
{
    TfrxXLSExport filter(nullptr, true);
    filter.SuppressPageHeadersFooters = true;
    filter.GridLines = false;
    TfrxXLSExportDialog dialog(filter);
    EXPECT_TRUE(dialog.ContinuousCB()->isChecked()) << "suppressed page headers show as continuous";
    EXPECT_TRUE(dialog.Box(QStringLiteral("PageBreaks"))->isChecked()) << "shown as it is, continuous or not";
    EXPECT_TRUE(dialog.Box(QStringLiteral("PageBreaks"))->isEnabled());
    EXPECT_FALSE(dialog.Box(QStringLiteral("GridLines"))->isChecked());
    EXPECT_TRUE(dialog.Box(QStringLiteral("FastExport"))->isChecked());

    // Continuous with page breaks: both kept.
    dialog.Store();
    EXPECT_FALSE(filter.EmptyLines);
    EXPECT_TRUE(filter.SuppressPageHeadersFooters);
    EXPECT_TRUE(filter.PageBreaks);

    dialog.ContinuousCB()->setChecked(false);
    EXPECT_TRUE(dialog.Box(QStringLiteral("PageBreaks"))->isChecked());
    dialog.Box(QStringLiteral("PageBreaks"))->setChecked(false);
    dialog.Box(QStringLiteral("AsText"))->setChecked(true);
    dialog.Box(QStringLiteral("MergeCells"))->setChecked(false);
    dialog.Box(QStringLiteral("GridLines"))->setChecked(true);
    dialog.Box(QStringLiteral("OpenExcelAfterExport"))->setChecked(true);
    dialog.Store();
    EXPECT_TRUE(filter.EmptyLines);
    EXPECT_FALSE(filter.SuppressPageHeadersFooters);
    EXPECT_FALSE(filter.PageBreaks);
    EXPECT_TRUE(filter.AsText);
    EXPECT_FALSE(filter.MergeCells);
    EXPECT_TRUE(filter.GridLines);
    EXPECT_TRUE(filter.OpenExcelAfterExport);
}

TEST(SpreadsheetExportDialogs, ASubordinateFilterOpensNothing)
{
    TfrxXLSExport workbook(nullptr, true);
    workbook.Subordinate = true;
    workbook.OpenExcelAfterExport = true;
    TfrxXLSExportDialog dialog(workbook);
    EXPECT_TRUE(dialog.Box(QStringLiteral("OpenExcelAfterExport"))->isHidden());
    dialog.Store();
    EXPECT_FALSE(workbook.OpenExcelAfterExport);
}
