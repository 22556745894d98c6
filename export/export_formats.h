// The format names of the command line's --export: one table that finds the
// filter of a name and lists the names in messages and in the help text. A
// format joins the command line by a row here (and its filter in
// RegisterExportFilters).
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

class TfrxCustomExportFilter;

// What a format is: an option that belongs to one kind of format (the
// resolution of pictures, raw printing of printer text) is bad usage with
// the formats of another.
enum class ExportFormatKind { Document, Picture, PrinterText };

struct ExportFormat {
    // As typed after --export; letter case does not matter.
    const char* Name;
    // The class of the filter that writes it.
    const char* ClassName;
    ExportFormatKind Kind;
};

// The row of a name; null for a name the program does not know.
const ExportFormat* FindExportFormat(QStringView name);
// The program's filter for a format name (the filters are made on first
// use); null for an unknown name.
TfrxCustomExportFilter* FindExportFilter(QStringView name);
// The names of the table in its order, for messages and the help text.
QStringList ExportFormatNames();
