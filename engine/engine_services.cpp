/*
 * Installs two factories in the shared report services: one makes preview pages tied to the given
 * report, the other makes the engine that lays that report out.
 */
#include "engine/engine_services.h"

#include "engine/engine.h"
#include "engine/preview_pages.h"
#include "report/report.h"
#include "report/report_services.h"

void RegisterEngineServices()
{
    ReportServices& services = reportServices();
    services.makePreviewPages = [](TfrxReport* report) -> std::unique_ptr<TfrxCustomPreviewPages> {
        auto pages = std::make_unique<TfrxPreviewPages>(report);
        // The pages get the report twice: as the constructor argument and through their Report
        // field.
        pages->Report = report;
        return pages;
    };
    services.makeEngine = [](TfrxReport* report) -> std::unique_ptr<TfrxCustomEngine> {
        return std::make_unique<TfrxEngine>(report);
    };
}
