// The program without a window, for scripts and servers: the protocol is
// prepared (or a prepared report opened) and then saved, exported or printed
// as the command line asks.
#pragma once

#include <QString>

struct CommandLine;
class TfrxCustomExportFilter;
class TfrxReport;

// The program's filter for an export format name; null, with the message on
// standard error naming the formats there are, for a name it does not know.
TfrxCustomExportFilter* ExportFilterNamed(const QString& format);

// The report is loaded and connected to its values already. Returns the exit
// code: 0 when every step succeeded, 1 when one failed (its message is on
// standard error; the steps after it do not run), 2 for options that do not
// go together (--dpi with a format that is no picture).
int RunHeadless(const CommandLine& commandLine, TfrxReport& report);
