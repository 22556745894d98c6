/*
 * Exports a list of data files into one output folder, either one after another in this process or
 * by starting copies of the program as worker processes that each get a share of the files.
 * RunBatch checks the folder, picks the number of jobs and takes one of the two paths. In both
 * paths a Tally counts each file as exported or failed and draws a progress line when standard
 * error is a terminal. Inside a worker, the Tally also prints an "ok" or "failed" line per file on
 * standard output. The parent reads these lines and records them in its own Tally, so the final
 * list of failures covers the whole batch.
 */
#include "app/batch_export.h"

#include "app/command_line.h"
#include "app/terminal_progress.h"
#include "core/exception.h"
#include "core/xml/xml_exception.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <cstdio>
#include <memory>

namespace {

// Set in the environment of worker processes: they report each data file on
// standard output as "ok<TAB>path" or "failed<TAB>path".
const char* const kWorkerVariable = "VANTOR_BATCH_WORKER";

void printLine(const QString& text)
{
    // Flushed at once so a message is on the terminal before the next progress line redraws it.
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Counters for one run. The caller sets total; done counts every recorded file, whether it was
// exported or failed.
struct Tally {
    int total = 0;
    int done = 0;
    QStringList failed;
    // A progress line is drawn only on a terminal, so redirected standard error gets the messages
    // alone.
    bool terminal = StandardErrorIsTerminal();
    // A worker reports each file to the process that started it, which
    // sums up the whole batch.
    bool worker = qEnvironmentVariableIsSet(kWorkerVariable);

    // Each file's status line is flushed as soon as the file is done, so the parent's handleOutput
    // can count it while the worker is still running.
    void record(const QString& dataFile, bool ok)
    {
        ++done;
        if (!ok)
            failed += dataFile;
        if (worker) {
            std::printf("%s\t%s\n", ok ? "ok" : "failed", dataFile.toLocal8Bit().constData());
            std::fflush(stdout);
        }
        showProgress();
    }
    void showProgress() const
    {
        if (terminal)
            WriteProgressLine(QStringLiteral("vantor-protocol: %1 of %2 data files exported").arg(done).arg(total));
    }
    // A message between progress lines: the line is cleared first.
    void message(const QString& text) const
    {
        if (terminal)
            WriteProgressLine(QString());
        printLine(text);
        showProgress();
    }
    // Returns 0 when nothing failed, else 1. Only the top-level process prints the summary: for
    // example, 2 failures out of 10 gives "2 of 10 data files failed: a.ini, b.ini". A worker's
    // failures reach the parent through its status lines instead.
    int finish() const
    {
        if (terminal)
            WriteProgressLine(QString());
        if (failed.isEmpty())
            return 0;
        if (!worker)
            printLine(QStringLiteral("vantor-protocol: %1 of %2 data files failed: %3")
                      .arg(failed.size())
                      .arg(total)
                      .arg(failed.join(QStringLiteral(", "))));
        return 1;
    }
};

// Exports the items one after another in this process.
void exportHere(const QList<BatchItem>& items, const CommandLine& commandLine,
                const std::function<int(const CommandLine&)>& exportOne, Tally& tally)
{
    for (const BatchItem& item : items) {
        if (item.renamed)
            tally.message(QStringLiteral("vantor-protocol: \"%1\" is exported to \"%2\": an earlier data file has its name")
                              .arg(item.dataFile, item.target));
        // Starts at 1 so that a missing file or a caught exception counts as a failure.
        int status = 1;
        // Here a data file that is not there is a failure: the program's
        // fallback to its default data file would export the wrong protocol.
        if (!QFileInfo(item.dataFile).isFile()) {
            tally.message(QStringLiteral("vantor-protocol: %1: no such data file").arg(item.dataFile));
        } else {
            // Turns a copy of the batch command line into a single-file run: only this data file,
            // no output folder, no job count, and item.target as the output file.
            CommandLine single = commandLine;
            single.arguments = QStringList{item.dataFile};
            single.outputDir.clear();
            single.jobs = 0;
            single.outputFile = item.target;
            // Catching here keeps one bad file from ending the loop. Exceptions of other types are
            // not caught and end the whole batch.
            try {
                status = exportOne(single);
            } catch (const Exception& error) {
                tally.message(QStringLiteral("vantor-protocol: %1: %2").arg(item.dataFile, DescribeError(error)));
            } catch (const std::exception& error) {
                tally.message(QStringLiteral("vantor-protocol: %1: %2")
                                  .arg(item.dataFile, QString::fromLocal8Bit(error.what())));
            }
        }
        tally.record(item.dataFile, status == 0);
    }
}

// Shares the data files out to `jobs` groups. Data files of the same name stay
// in one group, in their order, so that each worker names its targets as the
// whole batch would.
QList<QStringList> shareOut(const QStringList& dataFiles, int jobs)
{
    // Example with jobs 2: a/x.ini, b/y.ini, c/x.ini give the groups [a/x.ini, c/x.ini] and
    // [b/y.ini]. These groups then become the two shares.
    QList<QStringList> sameName;
    QHash<QString, qsizetype> groupOfName;
    for (const QString& file : dataFiles) {
        const QString name = QFileInfo(file).completeBaseName();
        auto found = groupOfName.constFind(name);
        if (found == groupOfName.constEnd()) {
            groupOfName.insert(name, sameName.size());
            sameName.append(QStringList{file});
        } else {
            sameName[*found].append(file);
        }
    }
    // There are never more shares than groups, so no worker is started with nothing to do. An
    // empty file list gives zero shares, and the modulo below is never reached.
    QList<QStringList> shares(qMin<qsizetype>(jobs, sameName.size()));
    for (qsizetype i = 0; i < sameName.size(); ++i)
        shares[i % shares.size()] += sameName[i];
    return shares;
}

// One worker process and the unfinished end of what it printed.
struct Worker {
    // Owned here; the process is destroyed along with its entry in the workers vector.
    std::unique_ptr<QProcess> process;
    QStringList files;
    // The files whose status line has arrived. Any file not in it after the worker ends is counted
    // as failed.
    QSet<QString> reported;
    // Partial output lines kept until their newline arrives; err does the same for standard error.
    QByteArray out;
    QByteArray err;
};

// Takes the complete lines off the front of `buffer`.
QList<QByteArray> takeLines(QByteArray& buffer)
{
    QList<QByteArray> lines;
    qsizetype end;
    // A trailing piece without a newline stays in the buffer for the next read.
    while ((end = buffer.indexOf('\n')) >= 0) {
        lines += buffer.left(end);
        buffer.remove(0, end + 1);
    }
    return lines;
}

void exportInWorkers(const QString& program, const CommandLine& commandLine, int jobs, Tally& tally)
{
    const QList<QStringList> shares = shareOut(commandLine.arguments, jobs);
    // Sized once and never resized, because the signal handlers below hold references to its
    // elements.
    std::vector<Worker> workers(shares.size());
    QEventLoop loop;
    // The number of started workers that have not yet finished; the loop quits when it reaches 0.
    int running = 0;
    auto handleOutput = [&tally](Worker& worker) {
        worker.out += worker.process->readAllStandardOutput();
        for (const QByteArray& line : takeLines(worker.out)) {
            const qsizetype tab = line.indexOf('\t');
            // Only lines with a tab are status lines; any other output line is dropped.
            if (tab < 0)
                continue;
            const QString file = QString::fromLocal8Bit(line.mid(tab + 1));
            worker.reported.insert(file);
            tally.record(file, line.left(tab) == "ok");
        }
    };
    auto handleErrors = [&tally](Worker& worker) {
        worker.err += worker.process->readAllStandardError();
        for (const QByteArray& line : takeLines(worker.err))
            tally.message(QString::fromLocal8Bit(line));
    };
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kWorkerVariable), QStringLiteral("1"));
    for (size_t i = 0; i < workers.size(); ++i) {
        Worker& worker = workers[i];
        worker.files = shares[qsizetype(i)];
        worker.process = std::make_unique<QProcess>();
        worker.process->setProcessEnvironment(environment);
        // Connected with the loop as context, so the handlers are dropped together with the loop.
        QObject::connect(worker.process.get(), &QProcess::readyReadStandardOutput, &loop,
                         [&worker, &handleOutput] { handleOutput(worker); });
        QObject::connect(worker.process.get(), &QProcess::readyReadStandardError, &loop,
                         [&worker, &handleErrors] { handleErrors(worker); });
        QObject::connect(worker.process.get(), &QProcess::finished, &loop, [&running, &loop] {
            if (--running == 0)
                loop.quit();
        });
        QObject::connect(worker.process.get(), &QProcess::errorOccurred, &loop,
                         [&running, &loop](QProcess::ProcessError error) {
                             // A worker that never started sends no "finished".
                             if (error == QProcess::FailedToStart && --running == 0)
                                 loop.quit();
                         });
        QStringList arguments = commandLine.optionArguments;
        // A later --jobs=1 overrides any --jobs already in the options, so each worker exports its
        // share in its own process. The "--" makes file names that start with "-" count as data
        // files.
        arguments << QStringLiteral("--jobs=1") << QStringLiteral("--") << worker.files;
        // Counted before start, so any decrement from the error or finished handlers has a start
        // to match.
        ++running;
        worker.process->start(program, arguments);
    }
    if (running > 0)
        loop.exec();
    // Reads whatever output was still buffered when the last worker ended, before looking for
    // files that were never reported.
    for (Worker& worker : workers) {
        handleOutput(worker);
        handleErrors(worker);
        // A worker that died leaves its remaining files unexported.
        for (const QString& file : worker.files)
            if (!worker.reported.contains(file))
                tally.record(file, false);
        // A normal nonzero exit is not reported here, since its own status lines already name the
        // files that failed.
        if (worker.process->exitStatus() == QProcess::CrashExit || worker.process->error() == QProcess::FailedToStart)
            tally.message(QStringLiteral("vantor-protocol: a worker process ended abnormally (%1)")
                              .arg(worker.process->errorString()));
    }
}

}  // namespace

QList<BatchItem> PlanBatch(const QStringList& dataFiles, const QString& folder, const QString& extension)
{
    QList<BatchItem> items;
    QHash<QString, int> uses;
    const QDir target(folder);
    for (const QString& file : dataFiles) {
        const QString name = QFileInfo(file).completeBaseName();
        // Counts uses of each name in order. Example with folder "out" and extension ".pdf":
        // a/x.ini, b/x.ini and y.ini map to out/x.pdf, out/x-2.pdf (renamed) and out/y.pdf.
        const int use = ++uses[name];
        BatchItem item;
        item.dataFile = file;
        item.renamed = use > 1;
        item.target = target.filePath(item.renamed ? QStringLiteral("%1-%2%3").arg(name).arg(use).arg(extension)
                                                   : name + extension);
        items += item;
    }
    return items;
}

int RunBatch(const QString& program, const CommandLine& commandLine, const QString& extension,
             const std::function<int(const CommandLine&)>& exportOne)
{
    const QFileInfo folder(commandLine.outputDir);
    // Checked before any progress is shown; the exception carries the message to the caller.
    if (!folder.isDir())
        throw Exception(QStringLiteral("the output folder \"%1\" does not exist").arg(commandLine.outputDir));
    Tally tally;
    tally.total = int(commandLine.arguments.size());
    tally.showProgress();
    // A job count of 0 means --jobs was not given, and then one job per processor thread is used.
    // With a single job or a single file there is nothing to run side by side, so the files are
    // exported in this process.
    const int jobs = commandLine.jobs > 0 ? commandLine.jobs : QThread::idealThreadCount();
    if (jobs <= 1 || commandLine.arguments.size() <= 1)
        exportHere(PlanBatch(commandLine.arguments, commandLine.outputDir, extension), commandLine, exportOne, tally);
    else
        exportInWorkers(program, commandLine, jobs, tally);
    return tally.finish();
}
