/*
 * Checks the report classes' published properties and defaults, a report's state after
 * construction, and which settings Clear resets or keeps. It also covers how the silent-mode
 * setter maps onto NewSilentMode and error display, case-insensitive style names, frame sides that
 * follow their frame, and the order and duplicate rules of the class, object and export filter
 * registries.
 */
#include "report/report.h"
#include "report/registries.h"
#include "resources/resources.h"

#include <gtest/gtest.h>

namespace {

// A property's name, plus "=n" when it declares a default ordinal. For example, Tag gives "Tag=0"
// and Version, without one, gives "Version".
QString describe(const PropertyInfo& p)
{
    QString d = p.name;
    if (p.defaultOrdinal)
        d += QLatin1Char('=') + QString::number(*p.defaultOrdinal);
    return d;
}

TEST(Report, PublishedPropertiesInDeclarationOrderWithDefaults)
{
    QStringList list;
    // properties() yields declaration order, which the expected list fixes, defaults included.
    for (const PropertyInfo* p : TfrxReport::staticClassInfo().properties())
        list << describe(*p);
    EXPECT_EQ(list, QStringList({"Name", "Tag=0", "Version", "ParentReport", "DataSetName", "DotMatrixReport=0",
                                 "EngineOptions", "IniFile", "OldStyleProgress=0", "PreviewOptions", "PrintOptions",
                                 "ReportOptions", "ScriptLanguage", "ScriptText", "ShowProgress=1", "StoreInDFM=1",
                                 "OnReportPrint", "OnRunDialogs", "OnStartReport", "OnStopReport"}));

    QStringList engine;
    for (const PropertyInfo* p : TfrxEngineOptions::staticClassInfo().properties())
        engine << describe(*p);
    EXPECT_EQ(engine, QStringList({"ConvertNulls=1", "DoublePass=0", "MaxMemSize=10", "PrintIfEmpty=1", "SilentMode=0",
                                   "NewSilentMode=0", "TempDir", "UseFileCache=0", "IgnoreDevByZero=0",
                                   "DestroyForms=1", "UseGlobalDataSets=1"}));
}

TEST(Report, StateAfterConstruction)
{
    TfrxReport report;
    EXPECT_EQ(report.ScriptLanguage, QStringLiteral("PascalScript"));
    EXPECT_EQ(report.ScriptText, QStringList({"begin", "", "end."}));
    EXPECT_EQ(report.Version(), QStringLiteral("4.15"));
    EXPECT_TRUE(report.Errors.IsEmpty());
    EXPECT_EQ(report.PagesCount(), 0) << "a data page only arrives with loading";
    EXPECT_EQ(report.IniFile, QStringLiteral("\\Software\\Dudu Reduduz"));
    EXPECT_EQ(report.PrintOptions().Printer, QStringLiteral("По умолчанию"));
    // (1 << 12) - 1 is 4095: the twelve lowest bits, one per button from pbPrint to pbExportQuick.
    EXPECT_EQ(report.PreviewOptions().Buttons, (1 << 12) - 1) << "pbPrint … pbExportQuick";
    EXPECT_EQ(report.SysVariables.size(), 9);
    EXPECT_EQ(report.SysVariables.last(), QStringLiteral("CopyName#"));
    EXPECT_EQ(report.GetDescription(), QStringLiteral("obReport")) << "a key without a text shows as itself";
}

TEST(Report, VersionIsAlwaysTheFormatVersion)
{
    TfrxReport report;
    const PropertyInfo* version = report.classInfo().findProperty(QStringLiteral("Version"));
    // The setter accepts "5.0" without raising, yet the getter still answers the format version.
    version->set(report, Variant(QStringLiteral("5.0")));
    EXPECT_EQ(version->get(report).toString(), QStringLiteral("4.15"));
}

TEST(Report, ClearResetsOnlyWhatItShould)
{
    TfrxReport report;
    report.IniFile = QStringLiteral("/tmp/x.ini");
    report.ShowProgress = false;
    report.ParentReport = QStringLiteral("base.fr3");
    report.DataSetName = QStringLiteral("Data");
    report.ScriptText = {QStringLiteral("x")};
    report.EngineOptions().DoublePass = true;
    report.EngineOptions().TempDir = QStringLiteral("/var/tmp");
    report.PreviewOptions().OutlineVisible = true;
    report.PreviewOptions().Zoom = 2;
    report.PrintOptions().Copies = 3;
    report.ReportOptions().Author = QStringLiteral("me");
    report.OnStartReport = QStringLiteral("Go");
    report.Styles().Add()->SetName(QStringLiteral("Head"));

    // Expected effect: IniFile, ShowProgress, TempDir and Zoom survive. ScriptText returns to its
    // three-line default, DoublePass to false, Copies to 1, and the styles are emptied.
    report.Clear();

    EXPECT_EQ(report.IniFile, QStringLiteral("/tmp/x.ini")) << "a program's own settings survive";
    EXPECT_FALSE(report.ShowProgress);
    EXPECT_TRUE(report.ParentReport.isEmpty());
    EXPECT_TRUE(report.DataSetName.isEmpty());
    EXPECT_EQ(report.ScriptText.size(), 3);
    EXPECT_FALSE(report.EngineOptions().DoublePass);
    EXPECT_EQ(report.EngineOptions().TempDir, QStringLiteral("/var/tmp")) << "engine options reset only three values";
    EXPECT_FALSE(report.PreviewOptions().OutlineVisible);
    EXPECT_EQ(report.PreviewOptions().Zoom, 2) << "preview options reset only the outline and cache values";
    EXPECT_EQ(report.PrintOptions().Copies, 1) << "print options reset fully";
    EXPECT_TRUE(report.ReportOptions().Author.isEmpty());
    EXPECT_TRUE(report.OnStartReport.isEmpty());
    EXPECT_EQ(report.Styles().Count(), 0);
}

TEST(Report, SilentModeViewsNewSilentMode)
{
    TfrxReport report;
    // The Boolean setter with true stores simSilent in NewSilentMode, and ShowErrorMessage then
    // shows nothing.
    report.EngineOptions().SetSilentMode(true);
    EXPECT_EQ(report.EngineOptions().NewSilentMode, simSilent);
    report.ShowErrorMessage(QStringLiteral("quiet")); // nothing happens
    report.EngineOptions().NewSilentMode = simReThrow;
    EXPECT_THROW(report.ShowErrorMessage(QStringLiteral("boom")), Exception);

    QString shownCaption, shownText;
    // The presenter captures locals, so it is cleared before they go out of scope.
    SetErrorPresenter([&](const QString& c, const QString& t) { shownCaption = c; shownText = t; });
    report.EngineOptions().NewSilentMode = simMessageBoxes;
    report.ShowErrorMessage(QStringLiteral("visible"));
    EXPECT_EQ(shownCaption, QStringLiteral("Ошибка"));
    EXPECT_EQ(shownText, QStringLiteral("visible"));
    SetErrorPresenter(nullptr);
}

TEST(Report, StyleNamesAreUniqueWithinTheCollection)
{
    TfrxReport report;
    report.Styles().Add()->SetName(QStringLiteral("Title"));
    TfrxStyleItem* second = report.Styles().Add();
    // "TITLE" clashes with "Title" because names compare without case. The refused name leaves the
    // item free to take "Body", and Find matches "body" the same way.
    EXPECT_THROW(second->SetName(QStringLiteral("TITLE")), Exception);
    second->SetName(QStringLiteral("Body"));
    EXPECT_EQ(report.Styles().Find(QStringLiteral("body")), second);
    EXPECT_EQ(report.Styles().GetList(), QStringList({"Title", "Body"}));
}

TEST(Report, FrameSidesFollowTheFrameUntilChangedAlone)
{
    TfrxFrame frame;
    // A width set on the frame reaches each side until a side is changed alone. Only that side
    // counts as stored, and a copy's sides point at the copy, not at the original.
    frame.SetWidth(2);
    EXPECT_EQ(frame.TopLine().Width, 2);
    frame.TopLine().Width = 3;
    const PropertyInfo* lineWidth = TfrxFrameLine::staticClassInfo().findProperty(QStringLiteral("Width"));
    EXPECT_TRUE(lineWidth->isStored(frame.TopLine())) << "a side that departs from the frame is written";
    EXPECT_FALSE(lineWidth->isStored(frame.LeftLine()));
    TfrxFrame copy = frame;
    EXPECT_EQ(copy.TopLine().Width, 3);
    EXPECT_EQ(copy.TopLine().Frame(), &copy) << "a copied frame's sides belong to the copy";
}

TEST(Report, RegistriesKeepOrderAndNoDuplicates)
{
    RegisterReportClasses();
    // The lower-case name finds the class, so lookup ignores case.
    EXPECT_NE(classRegistry().Find(QStringLiteral("tfrxreport")), nullptr);

    TfrxObjectCollection objects;
    // A repeat with the same class and flags adds nothing, while flags 2 add a second entry.
    // Unregister by class then removes both.
    objects.Register(TfrxFrame::staticClassInfo(), {}, {}, 1);
    objects.Register(TfrxFrame::staticClassInfo(), {}, {}, 1);
    objects.Register(TfrxFrame::staticClassInfo(), {}, {}, 2);
    EXPECT_EQ(objects.Count(), 2) << "the same class with the same flags is entered once";
    objects.Unregister(TfrxFrame::staticClassInfo());
    EXPECT_EQ(objects.Count(), 0);

    TfrxExportFilterCollection filters;
    auto* a = reinterpret_cast<TfrxCustomExportFilter*>(0x10);
    auto* b = reinterpret_cast<TfrxCustomExportFilter*>(0x20);
    // b, a, b leaves two entries with b first. Unregistering b moves a to index 0.
    filters.Register(b);
    filters.Register(a);
    filters.Register(b);
    ASSERT_EQ(filters.Count(), 2);
    EXPECT_EQ(filters.Items(0), b) << "construction order is the export menu's order";
    filters.Unregister(b);
    EXPECT_EQ(filters.Items(0), a);
}

} // namespace
