#include "export/image/staged_files.h"

#include "core/exception.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

namespace {

// A temporary file is made private to its owner; the finished file gets what
// a newly created one would (or keeps the permissions of the file it replaces).
QFileDevice::Permissions finalPermissions(const QString& target)
{
    const QFileInfo existing(target);
    if (existing.exists())
        return existing.permissions();
    // The mask can be read only by setting it; it is put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t mode = 0666 & ~mask;
    QFileDevice::Permissions permissions;
    if (mode & S_IRUSR) permissions |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & S_IWUSR) permissions |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & S_IRGRP) permissions |= QFileDevice::ReadGroup;
    if (mode & S_IWGRP) permissions |= QFileDevice::WriteGroup;
    if (mode & S_IROTH) permissions |= QFileDevice::ReadOther;
    if (mode & S_IWOTH) permissions |= QFileDevice::WriteOther;
    return permissions;
}

} // namespace

StagedFiles::StagedFiles() = default;

StagedFiles::~StagedFiles()
{
    Discard();
}

QIODevice& StagedFiles::Begin(const QString& target)
{
    // A link stays a link: the file it points to is the one replaced.
    const QFileInfo link(target);
    const QString path = link.isSymLink() ? link.symLinkTarget() : target;
    const QFileInfo info(path);
    auto file = std::make_unique<QTemporaryFile>(info.dir().filePath(QStringLiteral(".%1.XXXXXX").arg(info.fileName())));
    if (!file->open())
        throw Exception(QStringLiteral("Cannot create file \"%1\": %2").arg(target, file->errorString()));
    files_.push_back({std::move(file), target, path});
    return *files_.back().file;
}

void StagedFiles::End()
{
    if (files_.empty())
        return;
    Staged& staged = files_.back();
    QTemporaryFile& file = *staged.file;
    if (!file.isOpen())
        return;
    const bool flushed = file.flush();
    const QString reason = file.errorString();
    file.close();
    if (!flushed || file.error() != QFileDevice::NoError)
        throw Exception(QStringLiteral("Cannot write file \"%1\": %2").arg(staged.target, reason));
}

QStringList StagedFiles::Commit()
{
    QStringList names;
    for (Staged& staged : files_) {
        QTemporaryFile& file = *staged.file;
        file.close();
        file.setPermissions(finalPermissions(staged.path));
        // rename() replaces the target in one step: a reader never sees it half written or missing.
        if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(staged.path).constData()) != 0)
            throw Exception(QStringLiteral("Cannot write file \"%1\": %2")
                                .arg(staged.target, QString::fromLocal8Bit(std::strerror(errno))));
        // The temporary name is gone: the object must not delete the finished file.
        file.setAutoRemove(false);
        names += staged.target;
    }
    files_.clear();
    return names;
}

void StagedFiles::Discard()
{
    // Each temporary file deletes itself.
    files_.clear();
}
