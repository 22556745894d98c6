/*
 * Removes leftover files whose names carry a process id once that process has ended, probing each
 * id with kill and signal 0, which tests for the process without signalling it; only ESRCH counts
 * as ended.
 */
#include "core/leftover_files.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <limits>
#include <signal.h>
#include <unistd.h>

qint64 OwnProcessId()
{
    return qint64(::getpid());
}

int RemoveFilesOfEndedProcesses(const QString& folder, const QRegularExpression& form)
{
    const QDir dir(folder);
    int removed = 0;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch match = form.match(name);
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const qint64 pid = match.captured(1).toLongLong(&ok);
        // Zero and negative ids are skipped because kill would then address process groups, and
        // larger ids do not fit pid_t.
        if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max() || pid == OwnProcessId())
            continue;
        // EPERM: the process lives, under another user.
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        if (QFile::remove(dir.filePath(name)))
            ++removed;
    }
    return removed;
}
