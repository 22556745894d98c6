/*
 * Checks the two temporary-file helpers. createTempFile leaves an empty file whose name starts
 * with "fr" in the given folder, or in the system temporary folder when the folder string is
 * empty. openTempFile returns an owning pointer to an open read-write file that is deleted from
 * disk when the pointer is released. Both throw Exception when the folder does not exist.
 */
#include "platform/temp_file.h"

#include "core/exception.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(TempFileTest, CreatedEmptyWithPrefixInTheGivenFolder)
{
    QTemporaryDir dir;
    const QString first = createTempFile(dir.path());
    // A second call in the same folder must give a different name.
    const QString second = createTempFile(dir.path());
    for (const QString& path : {first, second}) {
        const QFileInfo info(path);
        EXPECT_TRUE(info.isFile()) << path.toStdString();
        EXPECT_EQ(info.size(), 0);
        EXPECT_EQ(info.absolutePath(), QDir(dir.path()).absolutePath());
        EXPECT_TRUE(info.fileName().startsWith("fr")) << path.toStdString();
    }
    EXPECT_NE(first, second);
}

TEST(TempFileTest, EmptyFolderMeansTheSystemOne)
{
    // This file lands outside any QTemporaryDir, so the test removes it itself; a true result from
    // remove also shows the file existed.
    const QString path = createTempFile(QString());
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(QDir::tempPath()).absolutePath());
    EXPECT_TRUE(QFile::remove(path));
}

TEST(TempFileTest, MissingFolderFails)
{
    QTemporaryDir dir;
    // Neither helper creates a missing folder.
    EXPECT_THROW(createTempFile(dir.filePath("missing")), Exception);
    EXPECT_THROW(openTempFile(dir.filePath("missing")), Exception);
}

TEST(TempFileTest, OpenFileIsGoneWhenReleased)
{
    QTemporaryDir dir;
    QString path;
    {
        const auto file = openTempFile(dir.path());
        path = file->fileName();
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith("fr"));
        // The file is open for both writing and reading: 8 bytes go in, then seeking back to 0
        // reads them out again.
        EXPECT_EQ(file->write("snapshot"), 8);
        EXPECT_TRUE(file->seek(0));
        EXPECT_EQ(file->readAll(), "snapshot");
    }
    // The pointer was destroyed at the closing brace, and with it the file on disk.
    EXPECT_FALSE(QFileInfo::exists(path));
}

} // namespace
