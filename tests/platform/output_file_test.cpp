// Output files: a regular target is replaced only by a complete file, a
// device or a pipe is written directly and keeps being what it is.
#include "platform/output_file.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

// A marker no test writes, so an unreadable file fails the comparison visibly instead of matching
// empty content.
QByteArray readAll(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Three writers run in turn: one cancelled, one destroyed without Commit or Cancel, and one
// committed. Only the last may change the file, and only at Commit.
TEST(OutputFile, ARegularTargetIsReplacedOnlyWhenComplete)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("protocol.pdf"));
    writeFile(name, "old");

    {
        OutputFile cancelled(name);
        ASSERT_TRUE(cancelled.Open());
        // A regular target is not written directly; its bytes go to a temporary file first.
        EXPECT_FALSE(cancelled.Direct());
        cancelled.Device().write("half");
        cancelled.Cancel();
    }
    EXPECT_EQ(readAll(name), "old") << "a cancelled write keeps the old file";

    {
        OutputFile abandoned(name);
        ASSERT_TRUE(abandoned.Open());
        abandoned.Device().write("half");
    }
    EXPECT_EQ(readAll(name), "old") << "a write neither committed nor cancelled keeps it too";

    OutputFile done(name);
    ASSERT_TRUE(done.Open());
    done.Device().write("new");
    EXPECT_EQ(readAll(name), "old") << "nothing shows before the commit";
    ASSERT_TRUE(done.Commit()) << done.ErrorString().toStdString();
    EXPECT_EQ(readAll(name), "new");
    // QDir::Hidden makes dot-named temporary files count too, so any leftover would raise the
    // count above 1.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file is left";
}

TEST(OutputFile, TwoWritersOfOneTargetEachHaveTheirOwnTemporaryFile)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("protocol.fp3"));
    OutputFile first(name), second(name);
    ASSERT_TRUE(first.Open());
    // Both writers open before either commits. The first commit gives exactly "first" and the
    // second exactly "second", so neither partial file received the other's bytes.
    ASSERT_TRUE(second.Open());
    first.Device().write("first");
    second.Device().write("second");
    // Until the commit the partial files have no name where the file system
    // can make unnamed files; either way the target is untouched.
    EXPECT_FALSE(QFileInfo::exists(name));
    ASSERT_TRUE(first.Commit());
    EXPECT_EQ(readAll(name), "first");
    ASSERT_TRUE(second.Commit());
    EXPECT_EQ(readAll(name), "second") << "the last complete file wins, whole";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("protocol.fp3")});
}

// The kept target gets mode 0640 and the umask is set to 022. Replacing keeps 0640, while the new
// file gets 0666 & ~022 = 0644.
TEST(OutputFile, TheFinishedFileHasThePermissionsOfTheOneItReplaces)
{
    QTemporaryDir dir;
    const QString kept = dir.filePath(QStringLiteral("kept.pdf"));
    writeFile(kept, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), 0640), 0);
    const QString fresh = dir.filePath(QStringLiteral("fresh.pdf"));
    // The umask is process-wide, so the old one is saved here and put back after the loop.
    const mode_t mask = ::umask(022);
    for (const QString& name : {kept, fresh}) {
        OutputFile file(name);
        ASSERT_TRUE(file.Open());
        file.Device().write("new");
        ASSERT_TRUE(file.Commit());
    }
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(kept).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "replacing keeps the mode";
    ASSERT_EQ(::stat(QFile::encodeName(fresh).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u) << "a new file gets what the umask allows, not the temporary file's 0600";
}

TEST(OutputFile, OpeningRemovesWhatKilledWritersLeftAndNothingElse)
{
    QTemporaryDir dir;
    // The process id of a process that has ended.
    pid_t ended = ::fork();
    ASSERT_GE(ended, 0);
    // The child leaves at once with _exit, which skips the test framework's exit handlers, and
    // waitpid reaps it, so its id belongs to no running process.
    if (ended == 0)
        ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    struct Leftover {
        QString name;
        bool removed;
        const char* why;
    };
    // Only dot-prefixed names made of a target name, the id of an ended process, a suffix and the
    // program's part ending are removed, whatever their target. Process 1 is always running, so
    // its file stays.
    const Leftover files[] = {
        {QStringLiteral(".protocol.pdf.%1-a1B2c3.vantor-part").arg(ended), true, "its writer is gone"},
        {QStringLiteral(".other.odt.%1-Zz9Yy8.vantor-part").arg(ended), true, "of another target in the folder"},
        {QStringLiteral(".protocol.pdf.1-a1B2c3.vantor-part"), false, "its writer still runs"},
        {QStringLiteral(".protocol.pdf.%1-a1B2c3.part").arg(ended), false, "not a name this program gives"},
        {QStringLiteral("protocol.pdf.%1-a1B2c3.vantor-part").arg(ended), false, "not hidden: not ours"},
        {QStringLiteral(".protocol.pdf.backup"), false, "the operator's own file"},
    };
    for (const Leftover& f : files)
        writeFile(dir.filePath(f.name), "partial");
    // Opening a writer for protocol.pdf is what clears the leftovers in its folder.
    OutputFile file(dir.filePath(QStringLiteral("protocol.pdf")));
    ASSERT_TRUE(file.Open());
    for (const Leftover& f : files) {
        SCOPED_TRACE(f.why);
        EXPECT_EQ(QFileInfo::exists(dir.filePath(f.name)), !f.removed);
    }
}

TEST(OutputFile, AFifoIsWrittenIntoAndStaysAFifo)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(mkfifo(name.toLocal8Bit().constData(), 0600), 0);
    QByteArray received;
    // The reader takes bytes until end of file, which comes only after the write end is closed, so
    // it is joined after Commit.
    std::thread reader([&] {
        const int fd = ::open(name.toLocal8Bit().constData(), O_RDONLY);
        char buffer[256];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            received.append(buffer, n);
        ::close(fd);
    });
    OutputFile file(name);
    // Direct is already true before Open for a name that is a FIFO.
    EXPECT_TRUE(file.Direct());
    ASSERT_TRUE(file.Open()) << file.ErrorString().toStdString();
    file.Device().write("%PDF-1.5 through the pipe");
    EXPECT_TRUE(file.Commit()) << file.ErrorString().toStdString();
    reader.join();
    EXPECT_EQ(received, "%PDF-1.5 through the pipe") << "the reader gets what was written";
    struct stat info {};
    ASSERT_EQ(::stat(name.toLocal8Bit().constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the pipe was not replaced by a regular file";
}

// /dev/full can be opened but fails every write for lack of space, so the failure must surface
// from Commit, with a message.
TEST(OutputFile, AFullDeviceIsAFailureNotASuccess)
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full here";
    OutputFile file(QStringLiteral("/dev/full"));
    EXPECT_TRUE(file.Direct());
    ASSERT_TRUE(file.Open()) << file.ErrorString().toStdString();
    file.Device().write(QByteArray(100000, 'x'));
    EXPECT_FALSE(file.Commit());
    EXPECT_FALSE(file.ErrorString().isEmpty());
}

// A target whose folder does not exist and a target that is itself a folder both fail at Open,
// each with an error message.
TEST(OutputFile, AFolderThatIsMissingOrAFolderAsTargetFailsAtOpen)
{
    QTemporaryDir dir;
    for (const QString& name : {dir.filePath(QStringLiteral("missing/protocol.pdf")), dir.path()}) {
        SCOPED_TRACE(name.toStdString());
        OutputFile file(name);
        EXPECT_FALSE(file.Open());
        EXPECT_FALSE(file.ErrorString().isEmpty());
    }
}

} // namespace
