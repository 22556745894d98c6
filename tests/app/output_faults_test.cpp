// Every file the program writes, under the faults of real machines: a full
// device, a full disk, a read-only folder, a folder that is missing or
// vanishes during the write, a folder where the file should be, and the
// program killed in the middle of a long write. After each the caller sees
// exit status 1 and a message, the previous file is as it was, and no
// partial file is left under the target's name or beside it for long.
#include "support/program_run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/mount.h>
#include <unistd.h>

namespace {

using program::FileBytes;
using program::kExample;
using program::Outcome;

const QString kRows = QStringLiteral(VANTOR_SOURCE_DIR "/tests/data/reports/rows.fr3");

// One writer of the command line: the options before the file name, and the
// name the file gets (pictures are numbered per page).
struct Writer {
    const char* name;
    QStringList options;
    const char* extension;
    bool numbered = false;

    QString Target(const QString& folder) const
    {
        return QDir(folder).filePath(QStringLiteral("out") + (numbered ? QStringLiteral(".1.") : QStringLiteral(".")) +
                                     QString::fromLatin1(extension));
    }
    QStringList Arguments(const QString& folder) const
    {
        const QString named = QDir(folder).filePath(QStringLiteral("out.") + QString::fromLatin1(extension));
        return options + QStringList{named};
    }
};

std::vector<Writer> writers()
{
    std::vector<Writer> list = {
        {"report file", {"--save-template"}, "fr3"},
        {"prepared report", {kExample, "--save"}, "fp3"},
    };
    for (const char* format : {"pdf", "rtf", "txt", "xml", "xlsx", "ods", "odt", "prn"})
        list.push_back({format, {kExample, "--export", format, "--output"}, format});
    // Pictures take their format's extension.
    const std::pair<const char*, const char*> pictures[] = {
        {"bmp", "bmp"}, {"jpeg", "jpg"}, {"tiff", "tif"}, {"gif", "gif"}, {"png", "png"}};
    for (const auto& [format, extension] : pictures)
        list.push_back({format, {kExample, "--export", format, "--output"}, extension, true});
    return list;
}

// The names in a folder, hidden ones included.
QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// A small file system of its own, mounted for the test and gone after it.
class Mount {
public:
    Mount(const QString& path, const char* options) : path_(path)
    {
        QDir().mkpath(path_);
        mounted_ = ::mount("tmpfs", QFile::encodeName(path_).constData(), "tmpfs", 0, options) == 0;
    }
    ~Mount()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(path_).constData(), MNT_DETACH);
    }
    bool Mounted() const { return mounted_; }
    bool MakeReadOnly()
    {
        return ::mount("tmpfs", QFile::encodeName(path_).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    QString path_;
    bool mounted_ = false;
};

const QByteArray kPrevious = "the previous file, which a failed run must leave as it was\n";

TEST(OutputFaults, EveryWriterFailsCleanlyOnEveryFault)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<Writer> all = writers();

    // A full disk: previous files of every writer, then a filler that takes
    // every block left.
    const QString full = dir.filePath("full");
    Mount fullDisk(full, "size=256k");
    // A read-only folder: root writes through permission bits, not through
    // a file system mounted read-only.
    const QString readOnly = dir.filePath("ro");
    Mount readOnlyDisk(readOnly, "size=256k");
    if (!fullDisk.Mounted() || !readOnlyDisk.Mounted())
        GTEST_SKIP() << "this machine does not let the test mount a file system (it needs root)";
    for (const Writer& w : all) {
        ASSERT_TRUE(writeFile(w.Target(full), kPrevious));
        ASSERT_TRUE(writeFile(w.Target(readOnly), kPrevious));
    }
    {
        QFile filler(QDir(full).filePath("filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
    }
    ASSERT_TRUE(readOnlyDisk.MakeReadOnly());
    const QStringList fullBefore = namesIn(full);
    const QStringList readOnlyBefore = namesIn(readOnly);

    // A folder where the file should be.
    const QString folders = dir.filePath("folders");
    for (const Writer& w : all)
        ASSERT_TRUE(QDir().mkpath(w.Target(folders)));

    struct Fault {
        QString folder;
        const char* message; // part of standard error
        const char* why;
    };
    const Fault faults[] = {
        {full, "No space left on device", "the disk fills up: the old file stays, no partial file"},
        {readOnly, "Read-only file system", "a read-only folder"},
        {dir.filePath("missing"), "No such file or directory", "a folder that is not there"},
        {folders, "folder", "the target is a folder: refused, not written into nor replaced"},
    };
    for (const Writer& w : all) {
        for (const Fault& f : faults) {
            SCOPED_TRACE(std::string(w.name) + ": " + f.why);
            const Outcome result = program::Run(w.Arguments(f.folder));
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_TRUE(result.err.contains(QString::fromLatin1(f.message))) << result.err.toStdString();
            EXPECT_TRUE(result.err.contains(QStringLiteral("out."))) << "the message names the file";
        }
        SCOPED_TRACE(w.name);
        EXPECT_EQ(FileBytes(w.Target(full)), kPrevious);
        EXPECT_EQ(FileBytes(w.Target(readOnly)), kPrevious);
        EXPECT_TRUE(QFileInfo(w.Target(folders)).isDir());
    }
    EXPECT_EQ(namesIn(full), fullBefore) << "no partial file is left on the full disk";
    EXPECT_EQ(namesIn(readOnly), readOnlyBefore);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing")));

    // A full device is written into directly; every write error counts.
    for (const Writer& w : all) {
        if (w.numbered || QString::fromLatin1(w.extension) == u"fr3")
            continue; // pictures into a device are covered by program_test; a report file is written whole below
        SCOPED_TRACE(w.name);
        QStringList arguments = w.options;
        arguments << QStringLiteral("/dev/full");
        const Outcome result = program::Run(arguments);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.err.contains(QStringLiteral("/dev/full"))) << result.err.toStdString();
    }
    const Outcome templateIntoFull = program::Run({"--save-template", "/dev/full"});
    EXPECT_EQ(templateIntoFull.exitCode, 1);
    EXPECT_TRUE(templateIntoFull.err.contains(QStringLiteral("No space left on device"))) << templateIntoFull.err.toStdString();
}

// A report of `pages` pages of banded rows.
QString rowsReport(const QTemporaryDir& dir, const char* name, int pages)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    writeFile(path, FileBytes(kRows).replace("RowCount=\"100\"", "RowCount=\"" + QByteArray::number(pages * 40) + "\""));
    return path;
}

// Starts a PDF export into `folder` and waits until the program holds a file
// open there with bytes in it: its partial file, which may have no name yet
// (an unnamed file of the folder's file system) and so is found through the
// process's open files. False when that never happened.
bool startLongWrite(QProcess& process, const QString& report, const QString& folder)
{
    process.setProcessEnvironment(program::Headless());
    process.start(program::kPath, {"--template", report, "--export", "pdf", "--output", QDir(folder).filePath("out.pdf")});
    if (!process.waitForStarted())
        return false;
    const QString fds = QStringLiteral("/proc/%1/fd").arg(process.processId());
    const QString inFolder = QFileInfo(folder).absoluteFilePath() + u'/';
    while (!process.waitForFinished(10)) {
        for (const QFileInfo& fd : QDir(fds).entryInfoList(QDir::Files | QDir::System)) {
            char link[4096];
            const ssize_t n = ::readlink(QFile::encodeName(fd.filePath()).constData(), link, sizeof link - 1);
            if (n <= 0 || !QString::fromLocal8Bit(link, n).startsWith(inFolder))
                continue;
            // The link leads to the file itself, named or not.
            if (fd.size() > 64 * 1024)
                return true;
        }
    }
    return false;
}

TEST(OutputFaults, AKilledWriteKeepsThePreviousFileAndLeavesNothingBehind)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 1 000 pages: long enough to be caught in the middle of the write.
    const QString report = rowsReport(dir, "thousand.fr3", 1000);
    const QString target = dir.filePath("out.pdf");
    ASSERT_TRUE(writeFile(target, kPrevious));

    QProcess killed;
    ASSERT_TRUE(startLongWrite(killed, report, dir.path())) << "the export never started writing";
    const qint64 pid = killed.processId();
    killed.kill(); // SIGKILL: nothing of the program runs after it
    killed.waitForFinished();
    EXPECT_EQ(FileBytes(target), kPrevious);
    EXPECT_EQ(namesIn(dir.path()), (QStringList{"out.pdf", "thousand.fr3"}))
        << "the partial file has no name until it is complete, so the kernel frees it with the process";

    // Where the file system cannot make unnamed files, the partial file has
    // a name; the next run writing into the folder removes what the killed
    // process left, and only that.
    const QString leftover = dir.filePath(QStringLiteral(".out.pdf.%1-AbC123.vantor-part").arg(pid));
    ASSERT_TRUE(writeFile(leftover, "partial"));
    const Outcome next = program::Run({"--template", kRows, "--export", "pdf", "--output", target});
    EXPECT_EQ(next.exitCode, 0) << next.err.toStdString();
    EXPECT_TRUE(FileBytes(target).startsWith("%PDF-"));
    EXPECT_EQ(namesIn(dir.path()), (QStringList{"out.pdf", "thousand.fr3"}));
}

TEST(OutputFaults, AFolderThatVanishesDuringTheWriteIsAFailedRun)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString report = rowsReport(dir, "hundred.fr3", 100);
    const QString folder = dir.filePath("vanishing");
    ASSERT_TRUE(QDir().mkpath(folder));

    // The writer is held still while its folder goes, so the fault falls in
    // the middle of the write however fast the machine.
    QProcess process;
    ASSERT_TRUE(startLongWrite(process, report, folder));
    ::kill(pid_t(process.processId()), SIGSTOP);
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ::kill(pid_t(process.processId()), SIGCONT);
    ASSERT_TRUE(process.waitForFinished(300000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("out.pdf")) && err.contains(QStringLiteral("No such file or directory")))
        << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder)) << "the run does not make the folder again";
}

TEST(OutputFaults, TwoRunsWritingOneTargetDoNotShareATemporaryFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath("out.fp3");
    QProcess first, second;
    for (QProcess* p : {&first, &second}) {
        p->setProcessEnvironment(program::Headless());
        p->start(program::kPath, {"--template", kRows, "--save", target});
    }
    for (QProcess* p : {&first, &second}) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    EXPECT_TRUE(FileBytes(target).contains("</preparedreport>")) << "one complete file, not two interleaved";
    EXPECT_EQ(namesIn(dir.path()), QStringList{"out.fp3"});
}

} // namespace
