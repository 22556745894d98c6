/*
 * Sets up the root of a report. The constructor registers the report classes and then resets the
 * report. Clear returns every settings group, collection and script field to its defaults.
 * staticClassInfo describes what a report file holds: published properties, script-named events
 * and three collections, each reached through callbacks. ShowErrorMessage routes an error by the
 * engine options' silent mode, either to a replaceable presenter, to nowhere, or to an exception.
 * RegisterReportClasses enters the classes by name once per process, but registers the script
 * module on every call.
 */
#include "report/report.h"

#include "report/custom_engine.h"
#include "report/custom_preview_pages.h"

#include "platform/app_folder.h"
#include "report/bands.h"
#include "report/data_band.h"
#include "report/data_set.h"
#include "report/data_page.h"
#include "report/dialog_page.h"
#include "report/check_box_view.h"
#include "report/line_view.h"
#include "report/memo_view.h"
#include "report/picture_view.h"
#include "report/registries.h"
#include "report/report_script_module.h"
#include "report/report_page.h"
#include "report/shape_view.h"
#include "report/subreport.h"
#include "platform/settings_store.h"
#include "resources/resources.h"

#include <cstdio>
#include <mutex>

namespace {

ErrorPresenter& errorPresenter()
{
    // A function-local static, so a presenter exists before any SetErrorPresenter call. The
    // default prints "caption: text" to standard error in the local 8-bit encoding.
    static ErrorPresenter presenter = [](const QString& caption, const QString& text) {
        std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(), text.toLocal8Bit().constData());
    };
    return presenter;
}

const QStringList& systemVariableNames()
{
    // Built once. Clear copies it into each report's SysVariables, so a report may change its own
    // list without touching other reports.
    static const QStringList names = {
        QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("Page"), QStringLiteral("Page#"),
        QStringLiteral("TotalPages"), QStringLiteral("TotalPages#"), QStringLiteral("Line"), QStringLiteral("Line#"),
        QStringLiteral("CopyName#")};
    return names;
}

} // namespace

void SetErrorPresenter(ErrorPresenter presenter)
{
    // Replaces the static in place, so every later ShowErrorMessage in message-box mode goes to
    // the new presenter.
    errorPresenter() = std::move(presenter);
}

TfrxReport::TfrxReport(TfrxComponent* owner) : TfrxComponent(owner)
{
    SetIsReport(true);
    // Every report constructed calls this; the std::call_once inside means only the first call
    // fills the class registry.
    RegisterReportClasses();
    // Clear gives the new report its defaults, including the three-line script "begin", blank
    // line, "end.".
    Clear();
}

// The base version is called by name, so the tree is freed without the dropping of the base and
// the resetting of collections that TfrxReport::Clear adds.
TfrxReport::~TfrxReport()
{
    // Free the tree while the report's own members still exist.
    TfrxComponent::Clear();
}

void TfrxReport::Clear()
{
    // A cleared report has no base any more, so its inherited components go too.
    SetParentReport(QString());
    // The base is dropped before the tree is freed. The inherited components it brought in then go
    // with the rest.
    TfrxComponent::Clear();
    dataSets_.Clear();
    variables_.Clear();
    styles_.Clear();
    engineOptions_.Clear();
    printOptions_.Clear();
    previewOptions_.Clear();
    reportOptions_.Clear();
    DataSetName.clear();
    DotMatrixReport = false;
    ParentReport.clear();
    // These defaults match the member initializers in report.h, so a cleared report and a new one
    // start alike.
    ScriptLanguage = QStringLiteral("PascalScript");
    ScriptText = {QStringLiteral("begin"), QString(), QStringLiteral("end.")};
    SysVariables = systemVariableNames();
    // Only the script-named events are emptied here. The program's std::function callbacks survive
    // Clear, so handlers set by the program stay across a reload.
    OnRunDialogs.clear();
    OnStartReport.clear();
    OnStopReport.clear();
}

QString TfrxReport::GetDescription() const
{
    // The designer's text for a report, taken from the resource string under "obReport".
    return Resources().Get(QStringLiteral("obReport"));
}

std::unique_ptr<SettingsStore> TfrxReport::GetIniFile() const
{
    // Each call returns a new store named by IniFile; the caller owns it and it ends with the
    // pointer.
    return std::make_unique<SettingsStore>(IniFile);
}

QString TfrxReport::GetApplicationFolder()
{
    return applicationFolder();
}

void TfrxReport::ShowErrorMessage(const QString& text)
{
    // simMessageBoxes shows the text under the "mbError" caption, simSilent drops it, and
    // simReThrow raises an Exception, so callers in that mode must be ready to catch it. A value
    // outside the three does nothing.
    switch (engineOptions_.NewSilentMode) {
    case simMessageBoxes:
        errorPresenter()(Resources().Get(QStringLiteral("mbError")), text);
        break;
    case simSilent:
        break;
    case simReThrow:
        throw Exception(text);
    }
}

const ClassInfo& TfrxReport::staticClassInfo()
{
    using T = TfrxReport;
    // Built on the first call only. Later calls return the same ClassInfo, so the property list is
    // described once.
    static const ClassInfo info = [] {
        // TfrxComponent is given as the parent class info. The factory casts the owner it receives
        // to a TfrxComponent.
        ClassInfo i(QStringLiteral("TfrxReport"), &TfrxComponent::staticClassInfo(),
                    [](Persistent* owner) { return new TfrxReport(ClassCast<TfrxComponent>(owner)); });
        PropertyBuilder<T> b(i);
        // SetVersion ignores its argument, so a version read from a file never changes the
        // reported "4.15".
        b.text("Version", &T::Version, &T::SetVersion);
        b.text("ParentReport", &T::ParentReport, &T::SetParentReport);
        b.text("DataSetName", &T::DataSetName, &T::DataSetName);
        // The last argument is the default value. It matches the member initializer: false here,
        // true for ShowProgress and StoreInDFM.
        b.boolean("DotMatrixReport", &T::DotMatrixReport, &T::DotMatrixReport, false);
        b.object("EngineOptions", TfrxEngineOptions::staticClassInfo(), [](const T& r) { return &r.EngineOptions(); });
        b.text("IniFile", &T::IniFile, &T::IniFile);
        b.boolean("OldStyleProgress", &T::OldStyleProgress, &T::OldStyleProgress, false);
        b.object("PreviewOptions", TfrxPreviewOptions::staticClassInfo(), [](const T& r) { return &r.PreviewOptions(); });
        b.object("PrintOptions", TfrxPrintOptions::staticClassInfo(), [](const T& r) { return &r.PrintOptions(); });
        b.object("ReportOptions", TfrxReportOptions::staticClassInfo(), [](const T& r) { return &r.ReportOptions(); });
        b.text("ScriptLanguage", &T::ScriptLanguage, &T::ScriptLanguage);
        b.lines("ScriptText", &T::ScriptText, &T::ScriptText);
        b.boolean("ShowProgress", &T::ShowProgress, &T::ShowProgress, true);
        b.boolean("StoreInDFM", &T::StoreInDFM, &T::StoreInDFM, true);
        // Script events are plain text properties holding procedure names; the program's callbacks
        // are not listed and are never stored.
        b.event("OnReportPrint", &T::OnReportPrint, &T::OnReportPrint);
        b.event("OnRunDialogs", &T::OnRunDialogs, &T::OnRunDialogs);
        b.event("OnStartReport", &T::OnStartReport, &T::OnStartReport);
        b.event("OnStopReport", &T::OnStopReport, &T::OnStopReport);

        // The collections stored with the report, in file order.
        ExtraDataInfo dataSets;
        dataSets.name = QStringLiteral("Datasets");
        dataSets.kind = ExtraDataKind::Collection;
        // Each static_cast assumes the object is a TfrxReport. That holds because these callbacks
        // are attached only to TfrxReport's class info.
        dataSets.count = [](const Persistent& o) { return static_cast<const T&>(o).DataSets().Count(); };
        dataSets.item = [](const Persistent& o, int index) -> Persistent* {
            return static_cast<const T&>(o).DataSets().Items(index);
        };
        dataSets.clear = [](Persistent& o) { static_cast<T&>(o).DataSets().Clear(); };
        // Add appends a fresh item and hands it back for the caller to fill; the report's
        // collection keeps ownership.
        dataSets.add = [](Persistent& o) -> Persistent* { return static_cast<T&>(o).DataSets().Add(); };
        i.addExtraData(std::move(dataSets));

        ExtraDataInfo variables;
        variables.name = QStringLiteral("Variables");
        variables.kind = ExtraDataKind::Collection;
        variables.count = [](const Persistent& o) { return static_cast<const T&>(o).Variables().Count(); };
        variables.item = [](const Persistent& o, int index) -> Persistent* {
            return static_cast<const T&>(o).Variables().Items(index);
        };
        variables.clear = [](Persistent& o) { static_cast<T&>(o).Variables().Clear(); };
        variables.add = [](Persistent& o) -> Persistent* { return static_cast<T&>(o).Variables().Add(); };
        i.addExtraData(std::move(variables));

        ExtraDataInfo style;
        // Stored under the name "Style", though the member is styles_.
        style.name = QStringLiteral("Style");
        style.kind = ExtraDataKind::Collection;
        style.count = [](const Persistent& o) { return static_cast<const T&>(o).Styles().Count(); };
        style.item = [](const Persistent& o, int index) -> Persistent* {
            return static_cast<const T&>(o).Styles().Items(index);
        };
        style.clear = [](Persistent& o) { static_cast<T&>(o).Styles().Clear(); };
        style.add = [](Persistent& o) -> Persistent* { return static_cast<T&>(o).Styles().Add(); };
        i.addExtraData(std::move(style));
        return i;
    }();
    return info;
}

void RegisterReportClasses()
{
    static std::once_flag once;
    // Class registration runs once even when reports are built on several threads; later callers
    // wait for the first to finish.
    std::call_once(once, [] {
        // Registering by name lets a reader make each class a report file names.
        for (const ClassInfo* info :
             {&TfrxReport::staticClassInfo(), &TfrxFrame::staticClassInfo(), &TfrxStyleItem::staticClassInfo(),
              &TfrxReportPage::staticClassInfo(), &TfrxDataPage::staticClassInfo(),
              &TfrxDialogPage::staticClassInfo(), &TfrxReportTitle::staticClassInfo(),
              &TfrxReportSummary::staticClassInfo(), &TfrxPageHeader::staticClassInfo(),
              &TfrxPageFooter::staticClassInfo(), &TfrxHeader::staticClassInfo(), &TfrxFooter::staticClassInfo(),
              &TfrxMasterData::staticClassInfo(), &TfrxDetailData::staticClassInfo(),
              &TfrxSubdetailData::staticClassInfo(), &TfrxDataBand4::staticClassInfo(),
              &TfrxDataBand5::staticClassInfo(), &TfrxDataBand6::staticClassInfo(),
              &TfrxGroupHeader::staticClassInfo(), &TfrxGroupFooter::staticClassInfo(),
              &TfrxChild::staticClassInfo(), &TfrxColumnHeader::staticClassInfo(),
              &TfrxColumnFooter::staticClassInfo(), &TfrxOverlay::staticClassInfo(),
              &TfrxNullBand::staticClassInfo(), &TfrxCustomMemoView::staticClassInfo(),
              &TfrxMemoView::staticClassInfo(), &TfrxSysMemoView::staticClassInfo(),
              &TfrxHighlight::staticClassInfo(), &TfrxCustomLineView::staticClassInfo(),
              &TfrxLineView::staticClassInfo(), &TfrxShapeView::staticClassInfo(),
              &TfrxPictureView::staticClassInfo(), &TfrxSubreport::staticClassInfo(),
              &TfrxDataSet::staticClassInfo(), &TfrxUserDataSet::staticClassInfo()})
            classRegistry().Register(*info);
        // The check box goes to the designer's object list rather than the class registry. It
        // takes image index 24 and the default category 2.
        frxObjects().Register(TfrxCheckBoxView::staticClassInfo(), {}, {}, 0, 24);
    });
    // Every report script gets the report's library module. Outside the
    // block above: the module makes report objects, which register the
    // classes again.
    RegisterReportScriptModule();
}
