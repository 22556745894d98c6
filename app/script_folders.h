// The folders, besides the report file's own and the temporary folder, whose
// files report scripts may read and write: what the operator allows with
// --script-folders and in the program's settings.
#pragma once

#include <QString>
#include <QStringList>

// The folders of `commandLineList` and of the key Folders in section Scripts
// of the program's own settings store (~/.config/Dudu Reduduz.conf), each a
// list separated by ":" as PATH is; "/" allows every file. The store is the
// program's, never the one a report file names in IniFile: a report must not
// be able to grant itself access.
QStringList AllowedScriptFolders(const QString& commandLineList);
