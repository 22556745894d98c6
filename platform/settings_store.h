// The settings store named by a report's IniFile, where the preview, export and
// mail dialogs remember the operator's choices between runs.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QSettings;

// IniFile "\Software\<path>" names a key path of the current user's settings:
// it is kept in the INI file "<path>.conf" under the user's configuration folder
// ($XDG_CONFIG_HOME or ~/.config), the backslashes of the path becoming folders,
// so "\Software\Dudu Reduduz" is ~/.config/Dudu Reduduz.conf. Any other IniFile is
// the path of an INI file. Either way a section is a group of the file and a name
// a key in it.
//
// Section and key names may hold any character, "/" and "\" included (a mail
// subject is stored as a key name): they are escaped so that they neither nest
// groups nor get rewritten. Names are compared with case, as they are written.
// Writes reach the file at once; a file that cannot be written raises Exception.
class SettingsStore {
public:
    explicit SettingsStore(const QString& iniFile);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The file the settings live in.
    QString FileName() const;

    QString ReadString(const QString& section, const QString& name, const QString& defaultValue) const;
    // A value that is not a whole decimal number reads as the default.
    int ReadInteger(const QString& section, const QString& name, int defaultValue) const;
    // Stored as 1 or 0; any other integer reads as true, a non-number as the default.
    bool ReadBool(const QString& section, const QString& name, bool defaultValue) const;

    void WriteString(const QString& section, const QString& name, const QString& value);
    void WriteInteger(const QString& section, const QString& name, int value);
    void WriteBool(const QString& section, const QString& name, bool value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& name) const;
    // The names of the section's values, sorted.
    QStringList ReadSection(const QString& section) const;
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& name);

private:
    void Flush();

    std::unique_ptr<QSettings> settings_;
};
