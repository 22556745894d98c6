// The report's part in running: owning the store and the engine and handing
// the prepared pages to the preview and printing layers.
#include "report/custom_engine.h"
#include "report/custom_preview_pages.h"
#include "report/report.h"
#include "report/report_services.h"

#include "core/exception.h"
#include "platform/temp_file.h"
#include "report/expression_cache.h"
#include "report/data_set.h"
#include "resources/resources.h"
#include "script/run_budget.h"
#include "script/script.h"

#include <QBuffer>

#include <algorithm>

ReportServices& reportServices()
{
    static ReportServices services;
    return services;
}

namespace {

[[noreturn]] void missingService(const char* what)
{
    throw Exception(QStringLiteral("This program was built without %1.").arg(QLatin1String(what)));
}

// The report as it was before a run, put back afterwards: scripts may change
// objects and variables freely while preparing, the design stays the same.
class Snapshot {
public:
    explicit Snapshot(TfrxReport& report) : report_(report)
    {
        splicingOverlap_ = report.PrintOptions().SplicingOverlap;
        if (report.EngineOptions().UseFileCache) {
            file_ = openTempFile(report.EngineOptions().TempDir);
            report.SaveToStream(*file_);
        } else {
            buffer_.open(QIODevice::ReadWrite);
            report.SaveToStream(buffer_);
        }
    }

    void Restore()
    {
        QIODevice& device = file_ ? static_cast<QIODevice&>(*file_) : buffer_;
        device.seek(0);
        const QStringList errors = report_.Errors.Items();
        // The objects the script was told about are about to go.
        report_.Script().RemoveSymbolsAddedBy(&report_);
        report_.Script().ClearProgram();
        report_.ExpressionCache().Clear();
        const TfrxSilentMode mode = report_.EngineOptions().NewSilentMode;
        report_.EngineOptions().NewSilentMode = simSilent;
        report_.LoadFromStream(device);
        report_.EngineOptions().NewSilentMode = mode;
        report_.Errors.Clear();
        report_.Errors.AddStrings(errors);
        report_.PrintOptions().SplicingOverlap = splicingOverlap_;
    }

private:
    TfrxReport& report_;
    QBuffer buffer_;
    std::unique_ptr<QTemporaryFile> file_;
    int splicingOverlap_ = 0;
};

// Errors are prefixed with the object they happened in.
void dropErrorsEndingWith(SortedStringList& errors, const QString& message)
{
    QStringList kept;
    for (const QString& error : errors.Items())
        if (!error.endsWith(message))
            kept << error;
    errors.Clear();
    errors.AddStrings(kept);
}

void progress(TfrxReport& report,
              const std::function<void(TfrxReport*, TfrxProgressType, int)>& event, int value)
{
    if (event)
        event(&report, ptRunning, value);
}

} // namespace

void TfrxReport::SetTerminated(bool value)
{
    terminated_ = value;
    // Every run and call of the script clears the script's own flag again.
    if (value && script_)
        script_->StopProgram();
}

bool TfrxReport::PrepareReport(bool clearLastReport)
{
    TfrxCustomPreviewPages* pages = PreviewPages();
    TfrxCustomEngine* engine = Engine();
    if (clearLastReport)
        pages->Clear();
    Errors.Clear();
    SetTerminated(false);
    TfsRunBudget& budget = ScriptBudget();
    budget.Start();
    bool result = false;

    for (int i = 0; i < DataSets().Count(); ++i) {
        TfrxDataSetBinding& binding = DataSets().Items(i)->DataSetBinding();
        if (!binding.DataSet())
            if (TfrxDataSet* found = FindDataSet(nullptr, binding.DataSetName()))
                binding.SetDataSet(found);
        if (!binding.DataSet()) {
            QString message = Resources().Get(QStringLiteral("clDSNotExist"));
            const qsizetype at = message.indexOf(QStringLiteral("%s"));
            if (at >= 0)
                message.replace(at, 2, binding.DataSetName());
            Errors.Add(message);
        }
    }

    if (Errors.IsEmpty()) {
        std::unique_ptr<Snapshot> snapshot;
        try {
            if (EngineOptions().DestroyForms)
                snapshot = std::make_unique<Snapshot>(*this);
        } catch (const Exception& e) {
            Errors.Add(e.message());
        }
        if (Errors.IsEmpty()) {
            try {
                if (OnBeginDoc)
                    OnBeginDoc(this);
                if (PrepareReportScript()) {
                    if (OnAfterScriptCompile)
                        OnAfterScriptCompile(this);
                    // The run shows as started before the main block: a
                    // block that spins is stopped by the preview's Cancel,
                    // which only a started run has.
                    progress(*this, OnProgressStart, 0);
                    struct Stop {
                        TfrxReport& report;
                        ~Stop() { progress(report, report.OnProgressStop, report.PreviewPages()->Count()); }
                    } stop{*this};
                    Script().RunProgram();
                    if (!Terminated()) {
                        const bool ran = engine->Run();
                        if (ran && !Terminated()) {
                            if (OnEndDoc)
                                OnEndDoc(this);
                            result = true;
                        }
                    }
                }
            } catch (const Exception& e) {
                Errors.Add(e.message());
            } catch (const std::exception& e) {
                Errors.Add(QString::fromLocal8Bit(e.what()));
            }
        }
        if (snapshot) {
            try {
                snapshot->Restore();
            } catch (const Exception& e) {
                Errors.Add(e.message());
            }
        }
    }

    if (budget.Cancelled()) {
        // The operator stopped the run: not an error to show, and the scripts
        // the preview runs afterwards get their allowance back.
        dropErrorsEndingWith(Errors, budget.StopMessage());
        budget.Start();
    } else if (budget.Exhausted()) {
        // Whoever caught the script's error on the way, the run failed.
        const QStringList& errors = Errors.Items();
        if (std::none_of(errors.begin(), errors.end(),
                         [&](const QString& e) { return e.endsWith(budget.StopMessage()); }))
            Errors.Add(budget.StopMessage());
    }

    if (!Errors.IsEmpty()) {
        result = false;
        ShowErrorMessage(Resources().Get(QStringLiteral("clErrors")) + QStringLiteral("\r\n") +
                         Errors.Items().join(QStringLiteral("\r\n")));
    }
    return result;
}

TfrxCustomPreviewPages* TfrxReport::PreviewPages()
{
    if (!previewPages_) {
        if (!reportServices().makePreviewPages)
            missingService("the report engine");
        previewPages_ = reportServices().makePreviewPages(this);
    }
    return previewPages_.get();
}

TfrxCustomEngine* TfrxReport::Engine()
{
    if (!engine_) {
        if (!reportServices().makeEngine)
            missingService("the report engine");
        TfrxCustomPreviewPages* pages = PreviewPages();
        engine_ = reportServices().makeEngine(this);
        pages->Engine = engine_.get();
    }
    return engine_.get();
}

void TfrxReport::ShowReport(bool clearLastReport)
{
    if (!reportServices().showPreview)
        missingService("a preview window");
    if (clearLastReport)
        PreviewPages()->Clear();
    if (OldStyleProgress) {
        // Old-style progress prepares before any preview exists, and a run
        // that failed (its errors already shown) brings up no preview.
        if (PrepareReport(false))
            reportServices().showPreview(this, false);
        return;
    }
    if (!clearLastReport) {
        // Appending needs the run now; the preview then shows what is there.
        PrepareReport(false);
        reportServices().showPreview(this, false);
        return;
    }
    reportServices().showPreview(this, true);
}

void TfrxReport::ShowPreparedReport()
{
    if (!reportServices().showPreview)
        missingService("a preview window");
    reportServices().showPreview(this, false);
}

bool TfrxReport::Print()
{
    if (!reportServices().print)
        missingService("printing");
    return reportServices().print(this);
}
