// Which files the scripts of a report may read and write: those in the folder
// of the report file itself and in the temporary folder, and those in the
// folders the operator allows besides (TfrxReport::AllowedScriptFolders). A
// report received from elsewhere thus cannot reach the user's other files.
#pragma once

#include <QString>
#include <QStringList>

class TfrxReport;

// The folders the report's scripts may use, absolute and with their links
// resolved: the report file's own folder (none for a report that was not read
// from a file), the system's temporary folder, then the allowed ones.
QStringList ScriptFolders(const TfrxReport& report);

// The path a script of the report is to open for `fileName`: absolute, with
// its links resolved, so that no link in an allowed folder leads out of it.
// Raises Exception naming the file (where it really is) and the folders when
// it lies outside them.
QString CheckScriptFileAccess(const TfrxReport& report, const QString& fileName);

// What a script may set the report's IniFile to, where the preview's dialogs
// write their settings: the store in use already, or a store whose file passes
// the check above (a key path "\Software\..." stands for its file in the
// user's configuration folder). Returns the value to keep; raises otherwise.
QString CheckScriptIniFile(const TfrxReport& report, const QString& value);

// A base report a script names in ParentReport is read at once, so it passes
// the check above too; a relative name counts where the report looks first,
// beside the report file. Empty (no base) is always allowed.
void CheckScriptParentReport(const TfrxReport& report, const QString& value);
