/*
 * Checks how ResolveDataFilePath picks the data file from the command-line arguments and a program
 * folder. The first argument is taken only when it names an existing regular file; otherwise the
 * result is VantorProtocol.ini in the program folder. Each case in the table carries a
 * SCOPED_TRACE label naming the rule it checks.
 */
#include "app/data_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ResolveCase {
    QStringList arguments;
    QString expected; // "<default>" stands for the file beside the program
    const char* why;
};

TEST(DataFileTest, ResolvedAsTheProgramDoesIt)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath("run-0031.ini");
    const QString other = dir.filePath("other.ini");
    for (const QString& path : {existing, other}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The directory's name ends in .ini, so this case rejects it for being a folder, not for its
    // extension.
    QDir(dir.path()).mkdir("folder.ini");
    const QString programFolder = QStringLiteral("/opt/vantor/bin/");
    const QString byDefault = QStringLiteral("/opt/vantor/bin/VantorProtocol.ini");

    const ResolveCase cases[] = {
        {{}, byDefault, "no argument: the file beside the program, whether it exists or not"},
        {{existing}, existing, "an existing file is used"},
        {{existing, other}, existing, "further arguments are ignored"},
        {{dir.filePath("missing.ini"), existing}, byDefault, "only the first argument counts"},
        {{dir.filePath("folder.ini")}, byDefault, "a directory is not a file"},
        {{QString()}, byDefault, "an empty path never exists"},
        {{QStringLiteral("/dev/null")}, byDefault, "a device is not a data file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(ResolveDataFilePath(c.arguments, programFolder), c.expected);
    }
}

TEST(DataFileTest, RelativePathIsKeptAsGiven)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("relative.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The relative name must resolve against the working directory, so the test switches into the
    // temporary folder. EXPECT_EQ does not abort, so the previous directory is always restored
    // afterwards.
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    EXPECT_EQ(ResolveDataFilePath({QStringLiteral("relative.ini")}, "/bin/"), "relative.ini");
    QDir::setCurrent(saved);
}

} // namespace
