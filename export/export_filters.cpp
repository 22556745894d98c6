#include "export/export_filters.h"

#include "export/pdf/pdf_export.h"

#include <memory>
#include <vector>

void RegisterExportFilters()
{
    static std::vector<std::unique_ptr<TfrxCustomExportFilter>> filters;
    if (!filters.empty())
        return;
    auto pdf = std::make_unique<TfrxPDFExport>();
    pdf->SetName(QStringLiteral("frxPDFExport1"));
    filters.push_back(std::move(pdf));
}
