#include "export/export_filters.h"

#include "export/pdf/pdf_export.h"
#include "export/text/simple_text_export.h"
#include "report/registries.h"

#include <memory>
#include <vector>

void RegisterExportFilters()
{
    // The registry must be made before the list below: statics go in the
    // reverse order of their making, and a filter leaving at exit needs the
    // registry still there.
    frxExportFilters();
    static std::vector<std::unique_ptr<TfrxCustomExportFilter>> filters;
    if (!filters.empty())
        return;
    // The order of the export menu.
    auto pdf = std::make_unique<TfrxPDFExport>();
    pdf->SetName(QStringLiteral("frxPDFExport1"));
    filters.push_back(std::move(pdf));
    auto text = std::make_unique<TfrxSimpleTextExport>();
    text->SetName(QStringLiteral("frxSimpleTextExport1"));
    filters.push_back(std::move(text));
}
