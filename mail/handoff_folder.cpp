/*
 * Makes the per-message folder that holds attachments a desktop mail client reads later. The
 * shared root under the user's generic cache location is created and limited to its owner. Folders
 * there whose last change is older than the keep period are removed. A new, uniquely named folder
 * is then made and left in place. NewHandOffFolder calls ClearOldHandOffs itself, so old folders
 * are cleared at every hand-off.
 */
#include "mail/handoff_folder.h"

#include "core/exception.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

QString HandOffRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/vantor-protocol/mail");
}

void ClearOldHandOffs(std::chrono::hours keep)
{
    // The keep period in seconds, counted back from now: the default of 168 hours gives 604800
    // seconds.
    const QDateTime oldest = QDateTime::currentDateTime().addSecs(-std::chrono::seconds(keep).count());
    // Symbolic links in the root are not listed, so removal never follows one out of the root.
    const QFileInfoList folders = QDir(HandOffRoot()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& folder : folders)
        if (folder.lastModified() < oldest)
            QDir(folder.absoluteFilePath()).removeRecursively();
}

QString NewHandOffFolder(std::chrono::hours keep)
{
    const QString root = HandOffRoot();
    if (!QDir().mkpath(root))
        throw Exception(QStringLiteral("Cannot create the folder \"%1\"").arg(root));
    QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ClearOldHandOffs(keep);

    // QTemporaryDir makes the folder with owner-only permissions; it is kept.
    QTemporaryDir folder(root + QStringLiteral("/XXXXXX"));
    if (!folder.isValid())
        throw Exception(QStringLiteral("Cannot create a folder in \"%1\": %2").arg(root, folder.errorString()));
    // Without this the QTemporaryDir destructor would delete the folder on return, before the mail
    // client has read it.
    folder.setAutoRemove(false);
    return folder.path();
}
