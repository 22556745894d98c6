/*
 * Creates temporary files named by TempFileTemplate in the given folder or the system's, and
 * sweeps away leftovers. Both creators go through makeTempFile, which checks the folder and opens
 * the file, throwing Exception on failure.
 */
#include "platform/temp_file.h"

#include "core/exception.h"
#include "core/leftover_files.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

std::unique_ptr<QTemporaryFile> makeTempFile(const QString& folder)
{
    const QString dir = folder.isEmpty() ? QDir::tempPath() : folder;
    if (!QFileInfo(dir).isDir())
        throw Exception(QStringLiteral("The temporary folder \"%1\" does not exist").arg(dir));
    auto file = std::make_unique<QTemporaryFile>(TempFileTemplate(dir));
    if (!file->open())
        throw Exception(QStringLiteral("Cannot create a temporary file in \"%1\": %2").arg(dir, file->errorString()));
    return file;
}

} // namespace

QString createTempFile(const QString& folder)
{
    const auto file = makeTempFile(folder);
    // Turning off auto-removal before the object is destroyed at return keeps the file on disk for
    // the caller.
    file->setAutoRemove(false);
    const QString path = file->fileName();
    file->close();
    return path;
}

std::unique_ptr<QTemporaryFile> openTempFile(const QString& folder)
{
    return makeTempFile(folder);
}

QString TempFileTemplate(const QString& folder, const QString& kind)
{
    return QDir(folder).filePath(QStringLiteral("fr%1%2-XXXXXX.tmp").arg(kind).arg(OwnProcessId()));
}

int RemoveTempFileLeftovers(const QString& folder)
{
    // Group 1 captures the process id, as in "frPic1234-ab12CD.tmp" or "fr1234-ab12CD.tmp",
    // matching both TempFileTemplate forms.
    static const QRegularExpression form(QStringLiteral("^fr(?:Pic)?([0-9]+)-[A-Za-z0-9]{6}\\.tmp$"));
    return RemoveFilesOfEndedProcesses(folder.isEmpty() ? QDir::tempPath() : folder, form);
}
