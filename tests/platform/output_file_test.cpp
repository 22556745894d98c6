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

#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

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

TEST(OutputFile, ARegularTargetIsReplacedOnlyWhenComplete)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("protocol.pdf"));
    writeFile(name, "old");

    {
        OutputFile cancelled(name);
        ASSERT_TRUE(cancelled.Open());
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
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "no temporary file is left";
}

TEST(OutputFile, AFifoIsWrittenIntoAndStaysAFifo)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(mkfifo(name.toLocal8Bit().constData(), 0600), 0);
    QByteArray received;
    std::thread reader([&] {
        const int fd = ::open(name.toLocal8Bit().constData(), O_RDONLY);
        char buffer[256];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            received.append(buffer, n);
        ::close(fd);
    });
    OutputFile file(name);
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
