// The root of a report's component tree: its settings groups, script text,
// events, styles and error list. Pages are its children; every component of
// the report is owned by it.
#pragma once

#include "core/sorted_strings.h"
#include "core/variant.h"
#include "report/component.h"
#include "report/expanded_groups.h"
#include "report/report_data_sets.h"
#include "report/report_options.h"
#include "report/styles.h"
#include "report/system_values.h"
#include "report/variables.h"

#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class SettingsStore;
class TfrxXMLSerializer;
class TfrxCustomEngine;
class TfrxCustomExportFilter;
class TfrxCustomPreviewPages;
class TfrxDataSet;
class TfrxExpressionCache;
class TfsRunBudget;
class TfsScript;

enum TfrxProgressType { ptRunning, ptExporting, ptPrinting };

class TfrxReport : public TfrxComponent {
    VANTOR_PERSISTENT(TfrxReport)
public:
    explicit TfrxReport(TfrxComponent* owner = nullptr);
    ~TfrxReport() override;

    // Published settings.
    QString Version() const { return QStringLiteral("4.15"); }
    void SetVersion(const QString&) {} // always 4.15
    QString ParentReport;
    QString DataSetName;
    bool DotMatrixReport = false;
    TfrxEngineOptions& EngineOptions() { return engineOptions_; }
    const TfrxEngineOptions& EngineOptions() const { return engineOptions_; }
    QString IniFile = QStringLiteral("\\Software\\Dudu Reduduz");
    bool OldStyleProgress = false;
    TfrxPreviewOptions& PreviewOptions() { return previewOptions_; }
    const TfrxPreviewOptions& PreviewOptions() const { return previewOptions_; }
    TfrxPrintOptions& PrintOptions() { return printOptions_; }
    const TfrxPrintOptions& PrintOptions() const { return printOptions_; }
    TfrxReportOptions& ReportOptions() { return reportOptions_; }
    const TfrxReportOptions& ReportOptions() const { return reportOptions_; }
    QString ScriptLanguage = QStringLiteral("PascalScript");
    QStringList ScriptText;
    bool ShowProgress = true;
    bool StoreInDFM = true;

    // Events that name script procedures.
    QString OnRunDialogs;
    QString OnStartReport;
    QString OnStopReport;
    QString OnReportPrint;

    // Events the program handles.
    std::function<void(const QString& varName, Variant& value)> OnGetValue;
    std::function<void(TfrxComponent* sender, const QString& varName, Variant& value)> OnNewGetValue;
    std::function<void(TfrxReportComponent* sender)> OnBeforePrint;
    std::function<void(TfrxReportComponent* sender)> OnAfterPrint;
    std::function<void(TfrxComponent* sender)> OnBeginDoc;
    std::function<void(TfrxComponent* sender)> OnEndDoc;
    std::function<void(TfrxComponent* sender)> OnPreview;
    std::function<void(TfrxComponent* sender)> OnClosePreview;
    std::function<void(TfrxComponent* sender)> OnPrintReport;
    std::function<void(TfrxComponent* sender)> OnAfterPrintReport;
    std::function<void(TfrxComponent* sender)> OnAfterScriptCompile;
    std::function<void(TfrxComponent* page, int copyNo)> OnPrintPage;
    std::function<void(TfrxComponent* page)> OnManualBuild;
    std::function<void(TfrxReport* sender, TfrxProgressType type, int progress)> OnProgressStart;
    std::function<void(TfrxReport* sender, TfrxProgressType type, int progress)> OnProgress;
    std::function<void(TfrxReport* sender, TfrxProgressType type, int progress)> OnProgressStop;
    std::function<Variant(const QString& methodName, std::vector<Variant>& params)> OnUserFunction;
    std::function<void(TfrxReport* report, const QString& templateName)> OnLoadTemplate;
    std::function<void(TfrxReportComponent* view, int button, int shift, bool& modified)> OnClickObject;
    std::function<void(TfrxReportComponent* view, int button, int shift, bool& modified)> OnDblClickObject;
    std::function<void(TfrxReportComponent* view)> OnMouseOverObject;
    std::function<void(TfrxComponent* database, bool& connected)> OnBeforeConnect;
    std::function<void(TfrxComponent* database)> OnAfterDisconnect;

    // Run-time state.
    SortedStringList Errors;
    // Drill-down groups toggled in the preview; kept across the runs a
    // preview makes and emptied when it starts a fresh preparation.
    TfrxExpandedGroups ExpandedGroups;
    QStringList SysVariables; // "Date", "Time", "Page", ...
    QString CurObject;        // the object the engine works on: prefix of error messages
    QString FileName;         // of the last file loaded
    // Folders whose files the report's scripts may use besides the report
    // file's own and the temporary folder ("/" allows every file): set by the
    // program from what the operator allows, never read from a report file.
    QStringList AllowedScriptFolders;
    bool Terminated() const { return terminated_; }
    // Setting it also stops the report's script where it runs: a script (or a
    // handler) that ends the run goes no further itself.
    void SetTerminated(bool value);
    TfrxStyles& Styles() { return styles_; }
    const TfrxStyles& Styles() const { return styles_; }
    TfrxVariables& Variables() { return variables_; }
    const TfrxVariables& Variables() const { return variables_; }
    // The data sets the report uses ("Datasets" in report files).
    TfrxReportDataSets& DataSets() { return dataSets_; }
    const TfrxReportDataSets& DataSets() const { return dataSets_; }

    // The run's enabled data sets, filled by the engine.
    TfrxReportDataSets& EnabledDataSets() { return enabledDataSets_; }
    const TfrxReportDataSets& EnabledDataSets() const { return enabledDataSets_; }
    // What the system variables answer; the engine keeps it current.
    TfrxSystemValues SystemValues;

    // Values by name and expressions (report_values.cpp).
    // The lookup chain: a DataSet."Field" name, a system variable, the value
    // providers, a report variable (a text value being an expression), a
    // process-wide variable. None when nothing answers.
    std::optional<Variant> LookupValue(const QString& name);
    // A name the lookup answers, or else the compiled expression. A failure
    // is entered in Errors, prefixed with CurObject, and raised. The
    // expression sees the names of `script` (a running procedure's program,
    // with its local variables), or of the report's script when none is given.
    Variant EvaluateExpression(const QString& expression, TfsScript* script = nullptr);
    // As EvaluateExpression for scripts: the error carries "clErrorInExp"
    // and stays out of Errors.
    Variant Calc(const QString& expression);
    // Registers the report's objects, "Report", "Value", "Self", Get and Set
    // in its script and compiles ScriptText; a failure goes to Errors.
    bool PrepareReportScript();
    // The report's script, and the cache of expressions compiled on it.
    TfsScript& Script();
    TfrxExpressionCache& ExpressionCache();
    // What the report's scripts may spend in a run: the host sets a time
    // limit (headless runs) or a poll that cancels (the preview);
    // PrepareReport starts it anew.
    TfsRunBudget& ScriptBudget();
    // The data set of the first DataSets item bound to one of that user name.
    TfrxDataSet* GetDataset(const QString& alias) const;
    // Resolves a DataSetName for a view or band.
    TfrxDataSet* FindDataSet(TfrxDataSet* current, const QString& name) const;

    void Clear() override;
    QString GetDescription() const override;

    // Loading and saving report files. Loading replaces the content, adds a
    // data page when the file has none, keeps the program's own settings
    // (all but the report-specific engine and preview options), asks for the
    // password and reports the errors found; a wrong password clears the report.
    // Returns whether the file existed; a missing file raises only when asked to.
    bool LoadFromFile(const QString& fileName, bool exceptionIfNotFound = false);
    void LoadFromStream(QIODevice& stream) override;
    // Writes a temporary file beside the target and puts it in place, so a
    // failed write never loses the old file.
    void SaveToFile(const QString& fileName);
    void SaveToStream(QIODevice& stream, bool saveChildren = true, bool ignoreInheritance = false,
                      bool saveDefaultValues = false) override;
    // Takes the named report (through OnLoadTemplate, or from its file) as the
    // base of this one: its components become inherited. "" drops the base.
    void SetParentReport(const QString& value);
    // The reader running while this report loads, so that collections read on
    // the way resolve their references with the report's own.
    TfrxXMLSerializer* XMLSerializer = nullptr;

    // Pages are the report's direct children.
    TfrxComponent* Pages(int index) const { return Objects().at(index); }
    int PagesCount() const { return int(Objects().size()); }

    // Where dialogs keep the operator's choices (IniFile names it).
    std::unique_ptr<SettingsStore> GetIniFile() const;
    static QString GetApplicationFolder();

    // Running the report (report_run.cpp). The store of prepared pages and
    // the engine that fills it, both owned by the report and made on first
    // use by the engine layer's services.
    TfrxCustomPreviewPages* PreviewPages();
    TfrxCustomEngine* Engine();
    // Prepares the pages: checks the data sets, snapshots the report,
    // compiles and starts the script, runs the engine and restores the
    // snapshot on every path. clearLastReport false appends to the pages
    // already prepared. Errors of the run are collected in Errors and shown
    // through ShowErrorMessage; false when the run failed.
    bool PrepareReport(bool clearLastReport = true);
    // Opens the preview and prepares the report in it; with OldStyleProgress
    // prepares first and opens the preview only when the run worked.
    void ShowReport(bool clearLastReport = true);
    // Opens the preview on the pages prepared (or loaded) already.
    void ShowPreparedReport();
    // Prints the prepared pages as PrintOptions say; false when the job
    // failed or was cancelled.
    bool Print();
    // Runs the filter over the prepared pages; false when it failed or was cancelled.
    bool Export(TfrxCustomExportFilter* filter);
    // Prepares the report and exports it. A filter that takes pages in
    // order draws each page beside the engine as soon as the engine will
    // not change it again, where the store allows; otherwise, and whenever
    // the engine comes back to a page drawn already, the export runs after
    // the engine on the finished pages.
    struct ExportRun {
        bool Prepared = false;
        bool Exported = false;
        bool BesideEngine = false; // every page was drawn while the engine ran
    };
    ExportRun PrepareAndExport(TfrxCustomExportFilter* filter);

    // Shows an error as NewSilentMode says: a message box (through the
    // process-wide presenter), nothing, or a raised Exception.
    void ShowErrorMessage(const QString& text);

    // Event dispatch (report_events.cpp). A script handler runs only while
    // the engine prepares, unless runAlways: outside a run the objects it
    // would touch are the design's, not the prepared copies.
    void DoNotifyEvent(TfrxComponent* object, const QString& handlerName, bool runAlways = false);
    // As DoNotifyEvent with a parameter array the handler may change.
    void DoParamEvent(const QString& handlerName, Variant& params, bool runAlways = false);
    // The program's OnBeforePrint / OnAfterPrint, then the component's own script handler.
    void DoBeforePrint(TfrxReportComponent* component);
    void DoAfterPrint(TfrxReportComponent* component);
    // A click on a view in the preview: the view's OnPreviewClick or
    // OnPreviewDblClick handler (which may set Modified), then the program's
    // OnClickObject or OnDblClickObject.
    void DoPreviewClick(TfrxReportComponent* view, int button, int shift, bool& modified, bool dblClick);

private:
    // Adds the failure of an export pass to the errors and shows them; true
    // when there is none.
    bool reportExportFailure(std::exception_ptr failure);
    TfrxEngineOptions engineOptions_;
    TfrxPrintOptions printOptions_;
    TfrxPreviewOptions previewOptions_;
    TfrxReportOptions reportOptions_{this};
    TfrxStyles styles_{this};
    TfrxVariables variables_;
    TfrxReportDataSets dataSets_;
    TfrxReportDataSets enabledDataSets_;
    // Shared pointers so that the report's other files need not see these
    // types; both are made on first use (report_values.cpp).
    std::shared_ptr<TfsRunBudget> scriptBudget_; // before the script that refers to it
    std::shared_ptr<TfsScript> script_;
    std::shared_ptr<TfrxExpressionCache> expressionCache_;
    bool terminated_ = false;
    // The store is declared before the engine, so that the engine (which
    // writes into the store) goes first.
    std::unique_ptr<TfrxCustomPreviewPages> previewPages_;
    std::unique_ptr<TfrxCustomEngine> engine_;
    std::unique_ptr<TfrxReport> parentReportObject_; // the base as loaded, for saving differences
    int inheritanceDepth_ = 0;                       // bases being loaded inside one another
};

// How the program shows a message box: caption ("Ошибка") and text. Windowed
// programs install one; the default writes the text to standard error.
using ErrorPresenter = std::function<void(const QString& caption, const QString& text)>;
void SetErrorPresenter(ErrorPresenter presenter);

// Asks the operator for the password of a report being loaded; none when
// cancelled. Without a prompt (the default) a protected report cannot be opened.
using PasswordPrompt = std::function<std::optional<QString>()>;
void SetPasswordPrompt(PasswordPrompt prompt);

// Registers the report classes by name, once per process.
void RegisterReportClasses();
