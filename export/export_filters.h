// The export filters of the program, made once in the order of the preview's
// export menu and kept until the program ends.
#pragma once

#include <QString>
#include <QStringList>

class TfrxCustomExportFilter;

// Creates the filters (each enters the filter registry as it is made); a
// second call changes nothing.
void RegisterExportFilters();

// The filter that writes a format named on the command line ("pdf", "jpeg",
// "tif", ...; letter case ignored): one of the export menu's, or one of the
// formats the command line offers beyond it (GIF and PNG pictures), which are
// made on first use and stay out of the menu. Null for an unknown format.
TfrxCustomExportFilter* FindExportFilter(const QString& format);
// The format names FindExportFilter knows, one for each filter.
QStringList ExportFormatNames();
