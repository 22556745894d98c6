#include "core/replacing_file.h"

#include "core/leftover_files.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kPartSuffix = QStringLiteral(".vantor-part");

// ".NAME.PID-XXXXXX.vantor-part"; the first group is the process id.
const QRegularExpression& partForm()
{
    static const QRegularExpression form(QStringLiteral("^\\..+\\.([0-9]+)-[A-Za-z0-9]{6}\\.vantor-part$"));
    return form;
}

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// The mode bits a newly created file gets: 0666 less the umask. Read from
// /proc rather than with umask(), which would change it for every thread
// for a moment.
QFileDevice::Permissions newFilePermissions()
{
    mode_t mask = 022;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint value = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    mask = mode_t(value);
                break;
            }
        }
    }
    const mode_t mode = 0666 & ~mask;
    QFileDevice::Permissions p;
    if (mode & S_IRUSR) p |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & S_IWUSR) p |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & S_IRGRP) p |= QFileDevice::ReadGroup;
    if (mode & S_IWGRP) p |= QFileDevice::WriteGroup;
    if (mode & S_IROTH) p |= QFileDevice::ReadOther;
    if (mode & S_IWOTH) p |= QFileDevice::WriteOther;
    return p;
}

QString resolvedTarget(const QString& target)
{
    const QFileInfo info(target);
    if (!info.isSymLink())
        return info.absoluteFilePath();
    return QFileInfo(info.symLinkTarget()).absoluteFilePath();
}

// Leftovers are looked for once per folder and process: a picture export
// opens a file per page in the same folder.
void sweepOnce(const QString& folder)
{
    static std::mutex lock;
    static QSet<QString> swept;
    {
        const std::lock_guard<std::mutex> guard(lock);
        if (swept.contains(folder))
            return;
        swept.insert(folder);
    }
    ReplacingFile::RemoveLeftovers(folder);
}

} // namespace

ReplacingFile::ReplacingFile(const QString& target) : target_(resolvedTarget(target))
{
    const QFileInfo info(target_);
    file_.setFileTemplate(info.dir().filePath(QStringLiteral(".%1.%2-XXXXXX%3")
                                                  .arg(info.fileName())
                                                  .arg(OwnProcessId())
                                                  .arg(kPartSuffix)));
}

ReplacingFile::~ReplacingFile()
{
    Cancel();
}

bool ReplacingFile::IsPartName(const QString& fileName)
{
    return partForm().match(fileName).hasMatch();
}

int ReplacingFile::RemoveLeftovers(const QString& folder)
{
    return RemoveFilesOfEndedProcesses(folder, partForm());
}

bool ReplacingFile::Open()
{
    error_.clear();
    closed_ = false;
    sweepOnce(QFileInfo(target_).absolutePath());
    if (!file_.open()) {
        error_ = file_.errorString();
        return false;
    }
    return true;
}

bool ReplacingFile::Close()
{
    if (!file_.isOpen())
        return error_.isEmpty();
    bool written = file_.error() == QFileDevice::NoError && file_.flush();
    // On the disk before the name points at it: after a crash the target is
    // the old file or the complete new one, never an empty one.
    if (written && ::fsync(file_.handle()) != 0) {
        error_ = systemError(errno);
        written = false;
    } else if (!written) {
        error_ = file_.errorString();
    }
    file_.close();
    closed_ = true;
    if (!written)
        file_.remove();
    return written;
}

bool ReplacingFile::Commit()
{
    if (!closed_ && !Close())
        return false;
    if (!closed_ || !error_.isEmpty())
        return false;
    const auto fail = [this](const QString& why) {
        error_ = why;
        file_.remove();
        closed_ = false;
        return false;
    };
    const QFileInfo old(target_);
    if (!file_.setPermissions(old.exists() ? old.permissions() : newFilePermissions()))
        return fail(file_.errorString());
    if (::rename(QFile::encodeName(file_.fileName()).constData(), QFile::encodeName(target_).constData()) != 0)
        return fail(systemError(errno));
    file_.setAutoRemove(false);
    closed_ = false;
    return true;
}

void ReplacingFile::Cancel()
{
    if (!file_.isOpen() && !closed_)
        return;
    file_.close();
    file_.remove();
    closed_ = false;
}
