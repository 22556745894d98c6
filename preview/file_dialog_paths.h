// Where the preview's file dialogs start: in the folder the operator chose a
// file in last, with a name made from the report's name, so that saving the
// protocol mostly means pressing Enter.
#pragma once

#include <QString>

class TfrxReport;

// The path a save dialog suggests for a file of the report with that
// extension (".pdf"): the report file's base name, else the report's name,
// in the last folder used.
QString SuggestedSavePath(const TfrxReport* report, const QString& extension);
// The folder an open dialog starts in: the last folder used, else none.
QString LastUsedFolder(const TfrxReport* report);
// Remembers the folder of a file the operator chose, in the report's
// settings store (a store that cannot be written is passed over).
void RememberUsedFolder(const TfrxReport* report, const QString& chosenFile);
