/*
 * Maps SettingsStore's section and name pairs onto a QSettings INI file. Each key is the escaped
 * section, "/", and the escaped name, so a section is one group and nothing nests deeper. The
 * constructor picks the file: a "\Software\" key path becomes a .conf file under the user's
 * configuration folder, and any other name is used as the path itself. All reads go through
 * ReadString, with integers and booleans parsed from its text. Each write or removal ends in
 * Flush, which syncs the file and throws when that fails.
 */
#include "platform/settings_store.h"

#include "core/exception.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

namespace {

const QString kKeyPathPrefix = QStringLiteral("\\Software\\");

// QSettings reads "/" and "\" in a name as group separators and drops an empty
// name; "%" is escaped too so that decoding is unambiguous. The empty name
// becomes a lone "%", which escaping never produces.
QString escapedName(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("%");
    QString escaped;
    escaped.reserve(name.size());
    for (const QChar c : name) {
        // For example, "a/b%" is stored as "a%2Fb%25".
        if (c == u'%')
            escaped += QStringLiteral("%25");
        else if (c == u'/')
            escaped += QStringLiteral("%2F");
        else if (c == u'\\')
            escaped += QStringLiteral("%5C");
        else
            escaped += c;
    }
    return escaped;
}

QString unescapedName(const QString& escaped)
{
    if (escaped == u'%')
        return QString();
    QString name = escaped;
    name.replace(QStringLiteral("%2F"), QStringLiteral("/"));
    name.replace(QStringLiteral("%5C"), QStringLiteral("\\"));
    // "%25" is decoded last, so "%252F", the escaped text "%2F", comes back as "%2F" rather than
    // "/".
    name.replace(QStringLiteral("%25"), QStringLiteral("%"));
    return name;
}

QString settingsKey(const QString& section, const QString& name)
{
    return escapedName(section) + u'/' + escapedName(name);
}

// "\Software\A\B" is the file A/B.conf in the user's configuration folder. Parts
// that would climb out of that folder ("." and "..") are kept as plain names.
QString keyPathFile(const QString& iniFile)
{
    QStringList parts;
    // Empty pieces are skipped, so doubled or trailing backslashes add no empty folder;
    // "\Software\" alone becomes Software.conf.
    const QStringList pieces = iniFile.mid(kKeyPathPrefix.size()).split(u'\\', Qt::SkipEmptyParts);
    for (const QString& piece : pieces) {
        // Only whole "." or ".." pieces are changed, to "%2E" and "%2E%2E"; "a..b" is kept as it
        // is.
        if (piece == u'.' || piece == QStringLiteral(".."))
            parts += QString(piece).replace(u'.', QStringLiteral("%2E"));
        else
            parts += piece;
    }
    if (parts.isEmpty())
        parts += QStringLiteral("Software");
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base + u'/' + parts.join(u'/') + QStringLiteral(".conf");
}

} // namespace

SettingsStore::SettingsStore(const QString& iniFile)
{
    // Without a name there would be no file to keep the settings in, so construction fails.
    if (iniFile.isEmpty())
        throw Exception(QStringLiteral("The settings store has no name (IniFile is empty)"));
    const QString fileName = iniFile.startsWith(kKeyPathPrefix) ? keyPathFile(iniFile) : iniFile;
    settings_ = std::make_unique<QSettings>(fileName, QSettings::IniFormat);
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::FileName() const
{
    return settings_->fileName();
}

QString SettingsStore::ReadString(const QString& section, const QString& name, const QString& defaultValue) const
{
    const QVariant value = settings_->value(settingsKey(section, name));
    // An invalid value means the key is absent. A key stored with empty text returns the empty
    // text, not the default.
    if (!value.isValid())
        return defaultValue;
    // An INI file written by hand may hold "0,2" unquoted, which QSettings hands
    // back as a list; put the commas back rather than lose the text.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(u',');
    return value.toString();
}

int SettingsStore::ReadInteger(const QString& section, const QString& name, int defaultValue) const
{
    bool ok = false;
    // Only decimal digits after trimming count: " 42 " reads as 42, while "0x10" and "" read as
    // the default.
    const int value = ReadString(section, name, QString()).trimmed().toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool SettingsStore::ReadBool(const QString& section, const QString& name, bool defaultValue) const
{
    // A value of "2" reads as true, and "yes" reads as the default.
    return ReadInteger(section, name, defaultValue ? 1 : 0) != 0;
}

void SettingsStore::WriteString(const QString& section, const QString& name, const QString& value)
{
    settings_->setValue(settingsKey(section, name), value);
    Flush();
}

void SettingsStore::WriteInteger(const QString& section, const QString& name, int value)
{
    WriteString(section, name, QString::number(value));
}

void SettingsStore::WriteBool(const QString& section, const QString& name, bool value)
{
    WriteString(section, name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool SettingsStore::SectionExists(const QString& section) const
{
    // Top-level groups are compared in escaped form, the way SettingsStore stored them.
    return settings_->childGroups().contains(escapedName(section));
}

bool SettingsStore::ValueExists(const QString& section, const QString& name) const
{
    return settings_->contains(settingsKey(section, name));
}

QStringList SettingsStore::ReadSection(const QString& section) const
{
    // endGroup must follow beginGroup, or the keys built later would land inside this group.
    settings_->beginGroup(escapedName(section));
    const QStringList keys = settings_->childKeys();
    settings_->endGroup();
    QStringList names;
    names.reserve(keys.size());
    for (const QString& key : keys)
        names += unescapedName(key);
    return names;
}

void SettingsStore::EraseSection(const QString& section)
{
    settings_->remove(escapedName(section));
    Flush();
}

void SettingsStore::DeleteKey(const QString& section, const QString& name)
{
    settings_->remove(settingsKey(section, name));
    Flush();
}

void SettingsStore::Flush()
{
    settings_->sync();
    if (settings_->status() != QSettings::NoError)
        throw Exception(QStringLiteral("Cannot write the settings file \"%1\"").arg(settings_->fileName()));
}
