// The report's part in running: owning the store and the engine and handing
// the prepared pages to the preview and printing layers.
#include "report/custom_engine.h"
#include "report/custom_preview_pages.h"
#include "report/report.h"
#include "report/report_services.h"

#include "core/exception.h"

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

} // namespace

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
