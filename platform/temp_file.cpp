#include "platform/temp_file.h"

#include "core/exception.h"

#include <QDir>
#include <QFileInfo>

namespace {

std::unique_ptr<QTemporaryFile> makeTempFile(const QString& folder)
{
    const QString dir = folder.isEmpty() ? QDir::tempPath() : folder;
    if (!QFileInfo(dir).isDir())
        throw Exception(QStringLiteral("The temporary folder \"%1\" does not exist").arg(dir));
    auto file = std::make_unique<QTemporaryFile>(QDir(dir).filePath(QStringLiteral("frXXXXXX.tmp")));
    if (!file->open())
        throw Exception(QStringLiteral("Cannot create a temporary file in \"%1\": %2").arg(dir, file->errorString()));
    return file;
}

} // namespace

QString createTempFile(const QString& folder)
{
    const auto file = makeTempFile(folder);
    file->setAutoRemove(false);
    const QString path = file->fileName();
    file->close();
    return path;
}

std::unique_ptr<QTemporaryFile> openTempFile(const QString& folder)
{
    return makeTempFile(folder);
}
