// A file handed to the program by the desktop (a double click, "Open with")
// is told apart by its content, not its name: a prepared report opens in the
// preview, a report file is previewed with the default data file, anything
// else is the data file as always.
#pragma once

#include <QString>

struct CommandLine;
class TfrxReport;

enum class DocumentKind { DataFile, PreparedReport, ReportFile };

// Reads the file's XML root element; a file that cannot be read, is no
// regular file or holds no XML counts as a data file.
DocumentKind DocumentKindOf(const QString& path);

// The first argument, when it is a prepared report or a report file and no
// --open or --template was given, is taken as the one or the other.
void TakeDocumentArgument(CommandLine& commandLine);

// Loads a prepared report file into the report's pages; a failure names the file.
void LoadPreparedReport(TfrxReport& report, const QString& path);
