// Files a process names after its own process id so that, if it is killed
// before it can remove them, a later run can tell them from the files of a
// process still at work and remove them.
#pragma once

#include <QString>

class QRegularExpression;

// The process id to put into such a name.
qint64 OwnProcessId();

// Removes the files of `folder` whose names `form` matches with the writer's
// process id as its first group, when that process is gone; returns how
// many. A process id taken again by an unrelated process keeps its files
// until that process ends too.
int RemoveFilesOfEndedProcesses(const QString& folder, const QRegularExpression& form);
