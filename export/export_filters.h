// The export filters of the program, made once in the order of the preview's
// export menu and kept until the program ends.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TfrxCustomExportFilter;

// The mail export lives in a layer above the exports (it drives them) yet has
// its place in the menu between them: its layer installs the maker before
// RegisterExportFilters runs. Without one the menu has no mail entry.
using ExportFilterMaker = std::function<std::unique_ptr<TfrxCustomExportFilter>()>;
void SetMailExportMaker(ExportFilterMaker make);

// Creates the filters (each enters the filter registry as it is made); a
// second call changes nothing.
void RegisterExportFilters();

// The filters the command line offers beyond the export menu (GIF and PNG
// pictures): made on first use and kept out of the registry, so that the
// menu and the formats the mail export offers stay as they are.
std::vector<TfrxCustomExportFilter*> CommandLineOnlyFilters();
