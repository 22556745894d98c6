// Exporting many data files in one run (--output-dir): each data file's
// protocol goes to DIR/<data file name without extension><format extension>.
// Files are shared out to worker processes of the program, one per
// processor, each exporting its share one after another; a data file that
// fails does not stop the others, and the run ends with the failed ones listed.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct CommandLine;

struct BatchItem {
    QString dataFile;
    QString target;
    // Another data file took the plain name first: this one has a suffix.
    bool renamed = false;
};

// The targets of the data files in `folder`, in order. Data files of the same
// name (from different folders) never share a target: the later ones get
// "-2", "-3", ... before the extension.
QList<BatchItem> PlanBatch(const QStringList& dataFiles, const QString& folder, const QString& extension);

// Runs the batch of `commandLine` (its arguments are the data files).
// `exportOne` exports one data file as an ordinary headless run (arguments
// holding the data file, outputFile the target) and returns its exit status;
// it runs in this process when there is one job, else in worker processes of
// `program`. Returns 0 when every file was exported, 1 otherwise.
int RunBatch(const QString& program, const CommandLine& commandLine, const QString& extension,
             const std::function<int(const CommandLine&)>& exportOne);
