#include "export/export_filters.h"

#include "export/image/image_formats.h"
#include "export/odf/odf_export.h"
#include "export/pdf/pdf_export.h"
#include "export/rtf/rtf_export.h"
#include "export/text/simple_text_export.h"
#include "export/text/txt_export.h"
#include "export/xls/xls_export.h"
#include "export/xml/xml_export.h"
#include "report/registries.h"

#include <memory>
#include <vector>

namespace {

using FilterList = std::vector<std::unique_ptr<TfrxCustomExportFilter>>;

template <class T>
void add(FilterList& filters, const char* name, bool unregistered = false)
{
    auto filter = std::make_unique<T>(nullptr, unregistered);
    filter->SetName(QString::fromLatin1(name));
    filters.push_back(std::move(filter));
}

// Formats of the command line beyond the export menu: unregistered, so the
// menu (and the formats the mail export offers from it) stay as they are.
const FilterList& commandLineFilters()
{
    static const FilterList filters = [] {
        FilterList list;
        add<TfrxGIFExport>(list, "frxGIFExport1", true);
        add<TfrxPNGExport>(list, "frxPNGExport1", true);
        return list;
    }();
    return filters;
}

ExportFilterMaker& mailExportMaker()
{
    static ExportFilterMaker make;
    return make;
}

} // namespace

void SetMailExportMaker(ExportFilterMaker make)
{
    mailExportMaker() = std::move(make);
}

void RegisterExportFilters()
{
    // The registry must be made before the list below: statics go in the
    // reverse order of their making, and a filter leaving at exit needs the
    // registry still there.
    frxExportFilters();
    static FilterList filters;
    if (!filters.empty())
        return;
    // The order of the export menu.
    add<TfrxPDFExport>(filters, "frxPDFExport1");
    add<TfrxXLSExport>(filters, "frxXLSExport1");
    add<TfrxXMLExport>(filters, "frxXMLExport1");
    add<TfrxRTFExport>(filters, "frxRTFExport1");
    add<TfrxBMPExport>(filters, "frxBMPExport1");
    add<TfrxJPEGExport>(filters, "frxJPEGExport1");
    add<TfrxTIFFExport>(filters, "frxTIFFExport1");
    add<TfrxSimpleTextExport>(filters, "frxSimpleTextExport1");
    if (mailExportMaker()) {
        auto mail = mailExportMaker()();
        mail->SetName(QStringLiteral("frxMailExport1"));
        filters.push_back(std::move(mail));
    }
    add<TfrxODTExport>(filters, "frxODTExport1");
    add<TfrxODSExport>(filters, "frxODSExport1");
    add<TfrxTXTExport>(filters, "frxTXTExport1");
}

std::vector<TfrxCustomExportFilter*> CommandLineOnlyFilters()
{
    std::vector<TfrxCustomExportFilter*> filters;
    for (const auto& filter : commandLineFilters())
        filters.push_back(filter.get());
    return filters;
}
