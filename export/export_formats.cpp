/*
 * Maps a --export format name, in any letter case, to its table row and then to a filter object.
 * FindExportFilter first finds the row, then makes the filters (a repeated call changes nothing),
 * and looks for the row's class name among the registered filters before the command-line-only
 * ones. ExportFormatNames lists the table in its order.
 */
#include "export/export_formats.h"

#include "export/export_filters.h"
#include "report/custom_export_filter.h"
#include "report/registries.h"

namespace {

// By name, not by file extension: extensions repeat (".xls" is written by
// two filters) and some formats are known by other names than their
// extension ("jpeg" for ".jpg").
constexpr ExportFormat kFormats[] = {
    {"pdf", "TfrxPDFExport", ExportFormatKind::Document},
    {"txt", "TfrxSimpleTextExport", ExportFormatKind::Document},
    {"rtf", "TfrxRTFExport", ExportFormatKind::Document},
    {"xml", "TfrxXMLExport", ExportFormatKind::Document},
    {"xlsx", "TfrxXLSExport", ExportFormatKind::Document},
    {"ods", "TfrxODSExport", ExportFormatKind::Document},
    {"odt", "TfrxODTExport", ExportFormatKind::Document},
    {"bmp", "TfrxBMPExport", ExportFormatKind::Picture},
    {"jpeg", "TfrxJPEGExport", ExportFormatKind::Picture},
    {"tiff", "TfrxTIFFExport", ExportFormatKind::Picture},
    {"gif", "TfrxGIFExport", ExportFormatKind::Picture},
    {"png", "TfrxPNGExport", ExportFormatKind::Picture},
    {"prn", "TfrxTXTExport", ExportFormatKind::PrinterText},
};

} // namespace

const ExportFormat* FindExportFormat(QStringView name)
{
    for (const ExportFormat& format : kFormats) {
        // Compared without regard to case, so "PDF" and "pdf" find the same row.
        if (name.compare(QLatin1String(format.Name), Qt::CaseInsensitive) == 0)
            return &format;
    }
    return nullptr;
}

TfrxCustomExportFilter* FindExportFilter(QStringView name)
{
    const ExportFormat* format = FindExportFormat(name);
    if (!format)
        return nullptr;
    // An unknown name has already returned, so no filter is made for it.
    RegisterExportFilters();
    for (int i = 0; i < frxExportFilters().Count(); ++i) {
        TfrxCustomExportFilter* filter = frxExportFilters().Items(i);
        if (filter->ClassName() == QLatin1String(format->ClassName))
            return filter;
    }
    // The GIF and PNG filters are kept out of the registry, so they are found only here.
    for (TfrxCustomExportFilter* filter : CommandLineOnlyFilters())
        if (filter->ClassName() == QLatin1String(format->ClassName))
            return filter;
    return nullptr;
}

QStringList ExportFormatNames()
{
    QStringList names;
    for (const ExportFormat& format : kFormats)
        names += QString::fromLatin1(format.Name);
    return names;
}
