/*
 * Builds the allowed script folders from the Scripts/Folders list in the settings store and the
 * command-line list, stored ones first; a command-line folder already present is not added again.
 */
#include "app/script_folders.h"

#include "platform/settings_store.h"

namespace {

// The settings store of the program (the default IniFile of its report).
const QString kProgramSettings = QStringLiteral("\\Software\\Dudu Reduduz");

QStringList splitList(const QString& list)
{
    // Skipping empty parts turns "/a::/b:" into two folders and an empty list into none.
    return list.split(u':', Qt::SkipEmptyParts);
}

} // namespace

QStringList AllowedScriptFolders(const QString& commandLineList)
{
    const SettingsStore settings(kProgramSettings);
    QStringList folders = splitList(settings.ReadString(QStringLiteral("Scripts"), QStringLiteral("Folders"), QString()));
    for (const QString& folder : splitList(commandLineList))
        if (!folders.contains(folder))
            folders << folder;
    return folders;
}
