// What a report asks of the layers above it: the engine layer makes the
// prepared-pages store and the engine, the preview layer shows a prepared
// report, the printing layer prints one. Each layer installs its part once
// at start (RegisterEngineServices, RegisterPreviewServices,
// RegisterPrintingServices); a report asked for a service nobody installed
// raises a clear error instead of doing nothing.
#pragma once

#include <functional>
#include <memory>

class TfrxCustomEngine;
class TfrxCustomPreviewPages;
class TfrxReport;

struct ReportServices {
    std::function<std::unique_ptr<TfrxCustomPreviewPages>(TfrxReport* report)> makePreviewPages;
    std::function<std::unique_ptr<TfrxCustomEngine>(TfrxReport* report)> makeEngine;
    // Shows the report's prepared pages; modal until the window closes.
    // prepare: the preview prepares the report itself once it is on screen.
    std::function<void(TfrxReport* report, bool prepare)> showPreview;
    // Prints the prepared pages as the report's PrintOptions say; false when
    // the job failed or was cancelled (the error already shown).
    std::function<bool(TfrxReport* report)> print;
};

ReportServices& reportServices();
