// Installs printing as the report's print service, and prints a prepared
// report without asking anything (the command line's --print).
#pragma once

#include <QString>

class TfrxReport;

void RegisterPrintingServices();

// Prints the report's prepared pages on the named printer (the default one
// when empty), copies collated, the pages the range text names (all when
// empty). False, with the error shown through the report, when the printer
// is unknown or the job failed.
bool PrintPreparedReport(TfrxReport& report, const QString& printer, int copies, const QString& pages);
