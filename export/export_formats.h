// The format names of the command line's --export: one table that finds the
// filter of a name and lists the names in messages and in the help text. A
// format joins the command line by a row here (and its filter in
// RegisterExportFilters).
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <span>

class TfrxCustomExportFilter;

// What a format is, for the command-line options that belong to one kind:
// --dpi goes with pictures only, raw printing with printer text only.
enum class ExportFormatKind { Document, Picture, PrinterText };

struct ExportFormat {
    // As typed after --export; letter case does not matter.
    const char* Name;
    // The class of the filter that writes it.
    const char* ClassName;
    ExportFormatKind Kind;
};

// The rows, in the order the help text lists them.
std::span<const ExportFormat> ExportFormats();
// The row of a name; null for a name the program does not know.
const ExportFormat* FindExportFormat(QStringView name);
// The program's filter for a format name (the filters are made on first
// use); null for an unknown name.
TfrxCustomExportFilter* FindExportFilter(QStringView name);
// The names of the table, for messages: "pdf", "txt", ...
QStringList ExportFormatNames();
