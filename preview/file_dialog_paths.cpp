#include "preview/file_dialog_paths.h"

#include "core/exception.h"
#include "platform/settings_store.h"
#include "report/report.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kSection = QStringLiteral("Preview");
const QString kKey = QStringLiteral("LastFolder");

// Characters no file name may hold on one desktop or another; a report named
// "Протокол 11/12" still gets a usable suggestion.
QString fileNameFrom(QString name)
{
    for (QChar& c : name)
        if (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = u'_';
    return name.trimmed();
}

} // namespace

QString LastUsedFolder(const TfrxReport* report)
{
    if (!report)
        return QString();
    const QString folder = report->GetIniFile()->ReadString(kSection, kKey, QString());
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void RememberUsedFolder(const TfrxReport* report, const QString& chosenFile)
{
    if (!report || chosenFile.isEmpty())
        return;
    try {
        report->GetIniFile()->WriteString(kSection, kKey, QFileInfo(chosenFile).absolutePath());
    } catch (const Exception&) {
        // Forgetting the folder costs the operator a click, not the file.
    }
}

QString SuggestedSavePath(const TfrxReport* report, const QString& extension)
{
    if (!report)
        return QString();
    QString base;
    if (!report->FileName.isEmpty())
        base = QFileInfo(report->FileName).completeBaseName();
    else
        base = fileNameFrom(report->ReportOptions().Name);
    if (base.isEmpty())
        return LastUsedFolder(report);
    const QString name = base + extension;
    const QString folder = LastUsedFolder(report);
    return folder.isEmpty() ? name : QDir(folder).filePath(name);
}
