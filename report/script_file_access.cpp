#include "report/script_file_access.h"

#include "core/exception.h"
#include "platform/settings_store.h"
#include "report/report.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A chain of links longer than this is taken for a loop.
constexpr int kMaxLinks = 40;

// Where `path` really is. A file that exists is its canonical path. A link
// that leads nowhere yet is followed, since writing through it creates its
// target. A new file is its folder's canonical path and its name; a folder
// that does not exist keeps the path as written (without "." and ".."),
// and opening it fails anyway. Empty for a loop of links.
QString realPath(QString path)
{
    for (int link = 0; link < kMaxLinks; ++link) {
        const QFileInfo info(path);
        if (info.exists())
            return info.canonicalFilePath();
        if (info.isSymLink()) {
            path = info.symLinkTarget();
            continue;
        }
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        if (folder.isEmpty())
            return QDir::cleanPath(info.absoluteFilePath());
        return QDir(folder).filePath(info.fileName());
    }
    return {};
}

bool isInside(const QString& path, const QString& folder)
{
    if (folder.isEmpty() || path.isEmpty())
        return false;
    if (path == folder)
        return true;
    return path.startsWith(folder.endsWith(u'/') ? folder : folder + u'/');
}

} // namespace

QStringList ScriptFolders(const TfrxReport& report)
{
    QStringList folders;
    const auto add = [&folders](const QString& folder) {
        const QString real = realPath(folder);
        if (!real.isEmpty() && !folders.contains(real))
            folders << real;
    };
    if (!report.FileName.isEmpty())
        add(QFileInfo(report.FileName).absolutePath());
    add(QDir::tempPath());
    for (const QString& folder : report.AllowedScriptFolders)
        if (!folder.isEmpty())
            add(folder);
    return folders;
}

QString CheckScriptFileAccess(const TfrxReport& report, const QString& fileName)
{
    const QStringList folders = ScriptFolders(report);
    const QString path = fileName.isEmpty() ? QString() : realPath(fileName);
    for (const QString& folder : folders)
        if (isInside(path, folder))
            return path;
    QStringList quoted;
    for (const QString& folder : folders)
        quoted << u'"' + folder + u'"';
    // The file as it really is: a relative name, "..", or a link say little.
    throw Exception(QStringLiteral("Access to the file \"%1\" refused: the scripts of this report may use files "
                                   "only in %2")
                        .arg(path.isEmpty() ? fileName : path, quoted.join(QStringLiteral(", "))));
}

QString CheckScriptIniFile(const TfrxReport& report, const QString& value)
{
    if (value == report.IniFile)
        return value;
    if (value.startsWith(QStringLiteral("\\Software\\"))) {
        CheckScriptFileAccess(report, SettingsStore(value).FileName());
        return value;
    }
    return CheckScriptFileAccess(report, value);
}

void CheckScriptParentReport(const TfrxReport& report, const QString& value)
{
    if (value.isEmpty())
        return;
    const bool absolute = QDir::isAbsolutePath(value);
    CheckScriptFileAccess(report, absolute ? value : QFileInfo(report.FileName).absoluteDir().filePath(value));
}
