// Printing a report's prepared pages: the print dialog, the sheet of the
// print mode, the report's print events and the job, with every failure
// shown through the report's ShowErrorMessage.
#pragma once

class TfrxReport;

// False when there is no printer, the dialog was cancelled, the job was
// cancelled or the printer refused it.
bool PrintReport(TfrxReport& report);
