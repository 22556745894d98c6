// The zip writer, read back by unzip and zipinfo: entry names relative to the
// folder added, the package order, stored and deflated entries, DOS times,
// and what becomes of files that are missing.
#include "core/exception.h"
#include "export/odf/zip_archive.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Run {
    int code = -1;
    QString out;
};

// Starts the program, waits up to 60 seconds for it and captures only standard output; a crash
// leaves code at -1, so a crashed unzip can never pass as exit code 0.
Run run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    Run result;
    result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    return result;
}

// Creates the parent folders first, so nested entries such as Thumbnails/thumbnail.jpg can be
// written; a failing ASSERT here returns from this helper only, not from the calling test.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Serialises the archive into memory through a QBuffer and returns whatever SaveToStream wrote;
// exceptions from the write reach the caller, which the missing-file test relies on.
QByteArray archiveOf(TfrxZipArchive& zip)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    zip.SaveToStream(buffer);
    return bytes;
}

// Pins the entry times for the test and puts the variable back after it.
struct PinnedEpoch {
    // Member initialisers run before the constructor body, so old and had capture the value from
    // before the test pins it.
    QByteArray old = qgetenv("SOURCE_DATE_EPOCH");
    // Kept apart from old so the destructor can tell an unset variable from one set to an empty
    // value.
    bool had = qEnvironmentVariableIsSet("SOURCE_DATE_EPOCH");
    explicit PinnedEpoch(const char* value) { qputenv("SOURCE_DATE_EPOCH", value); }
    ~PinnedEpoch()
    {
        if (had)
            qputenv("SOURCE_DATE_EPOCH", old);
        else
            qunsetenv("SOURCE_DATE_EPOCH");
    }
};

} // namespace

TEST(ZipArchive, PackageFolderReadBackByUnzip)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("package"));
    // Names that a listing of the folder would give in another order than
    // the package needs: mimetype is neither first by name nor by age.
    writeFile(root + QStringLiteral("/Thumbnails/thumbnail.jpg"), QByteArray(300, 'j'));
    writeFile(root + QStringLiteral("/content.xml"), QByteArray("<x>") + QByteArray(4000, 'c') + "</x>");
    writeFile(root + QStringLiteral("/a128"), QByteArray(128, 'a'));
    writeFile(root + QStringLiteral("/b129"), QByteArray(129, 'b'));
    writeFile(root + QStringLiteral("/mimetype"), "application/vnd.oasis.opendocument.spreadsheet");
    writeFile(root + QStringLiteral("/META-INF/manifest.xml"), QByteArray(500, 'm'));

    TfrxZipArchive zip;
    zip.AddFolder(root);
    EXPECT_EQ(zip.RootFolder, root + QLatin1Char('/'));
    EXPECT_EQ(zip.Count(), 6);
    EXPECT_TRUE(zip.Errors.isEmpty());

    // Epoch 0 pins every entry time to 1970, which lies before the DOS range; the loop below
    // expects the clamped first DOS date.
    const PinnedEpoch epoch("0");
    const QString file = dir.filePath(QStringLiteral("p.zip"));
    writeFile(file, archiveOf(zip));

    // unzip -t checks every entry's structure and CRC and exits 0 only when all of them pass.
    EXPECT_EQ(run(QStringLiteral("unzip"), {QStringLiteral("-tq"), file}).code, 0);
    const QStringList names = run(QStringLiteral("zipinfo"), {QStringLiteral("-1"), file}).out.split(u'\n', Qt::SkipEmptyParts);
    // After mimetype the names sort with capitals before lower case, so META-INF and Thumbnails
    // come before a128; the nested names are relative to root.
    EXPECT_EQ(names, (QStringList{"mimetype", "META-INF/manifest.xml", "Thumbnails/thumbnail.jpg", "a128", "b129",
                                  "content.xml"}))
        << "mimetype first, then sorted by name, relative to the folder added";

    struct Case {
        const char* entry;
        const char* method;
        const char* why;
    };
    // 128 and 129 bytes straddle the size at which entries switch from stored to deflated.
    const Case cases[] = {
        {"mimetype", "stor", "mimetype is stored for the readers that look at its bytes"},
        {"a128", "stor", "128 bytes are stored"},
        {"b129", "defN", "129 bytes are deflated"},
        {"content.xml", "defN", "larger files too"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const QString line = run(QStringLiteral("zipinfo"), {file, QString::fromLatin1(c.entry)}).out.trimmed();
        // -rw----     2.0 fat      128 b- stor 80-Jan-01 00:00 a128
        const QStringList fields = line.split(u' ', Qt::SkipEmptyParts);
        // The fields are: permissions, version, host system, size, flags, method, date, time,
        // name; nine are needed before indexing up to fields[7].
        ASSERT_GE(fields.size(), 9) << line.toStdString();
        EXPECT_EQ(fields[1], QStringLiteral("2.0")) << "made by version 2.0";
        EXPECT_EQ(fields[2], QStringLiteral("fat"));
        EXPECT_EQ(fields[5], QString::fromLatin1(c.method));
        EXPECT_EQ(fields[6] + u' ' + fields[7], QStringLiteral("80-Jan-01 00:00"))
            << "1970 is before the first DOS date: clamped to it";
    }
    // Reads the deflated entry back through unzip to prove it inflates to the same 129 bytes.
    EXPECT_EQ(run(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("b129")}).out,
              QString(129, u'b'));
}

// With SOURCE_DATE_EPOCH pinned, the file's own modification time must not reach the archive, so
// adding the same files twice gives identical bytes.
TEST(ZipArchive, SameFilesSameBytesWithPinnedTime)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("p/mimetype")), "application/vnd.oasis.opendocument.text");
    writeFile(dir.filePath(QStringLiteral("p/content.xml")), QByteArray(1000, 'x'));
    const PinnedEpoch epoch("1765650000");
    TfrxZipArchive first, second;
    first.AddFolder(dir.filePath(QStringLiteral("p")));
    const QByteArray before = archiveOf(first);
    QFile touched(dir.filePath(QStringLiteral("p/content.xml")));
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    // Moves the modification time three days back; had the archive used file times, before and
    // after would differ.
    ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
    touched.close();
    second.AddFolder(dir.filePath(QStringLiteral("p")));
    EXPECT_EQ(archiveOf(second), before);
}

TEST(ZipArchive, EmptyArchiveIsTheEndRecordAlone)
{
    TfrxZipArchive zip;
    const QByteArray bytes = archiveOf(zip);
    // An archive with no entries is the 22-byte end record alone: its 4-byte signature followed by
    // zero counts, sizes, offset and comment length.
    EXPECT_EQ(bytes, QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
}

TEST(ZipArchive, MissingFilesAreNotedAndTheRestIsWritten)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("here.txt")), "here");
    TfrxZipArchive zip;
    zip.AddFile(dir.filePath(QStringLiteral("gone.txt")));
    zip.AddFile(dir.filePath(QStringLiteral("here.txt")));
    zip.AddFolder(dir.filePath(QStringLiteral("no-folder")));
    // Only the missing file is reported; the missing folder adds no error.
    EXPECT_EQ(zip.Errors, QStringList{QStringLiteral("File %1 not found!").arg(dir.filePath(QStringLiteral("gone.txt")))});
    // gone.txt does not exist, so RootFolder is taken from here.txt, the next file added.
    EXPECT_EQ(zip.RootFolder, dir.path() + QLatin1Char('/')) << "the folder of the first file that exists";
    const QString file = dir.filePath(QStringLiteral("z.zip"));
    writeFile(file, archiveOf(zip));
    EXPECT_EQ(run(QStringLiteral("zipinfo"), {QStringLiteral("-1"), file}).out, QStringLiteral("here.txt\n"));

    // A file that vanishes between adding and writing is an error of the write.
    QFile::remove(dir.filePath(QStringLiteral("here.txt")));
    // Existence is checked again at write time, and a vanished file throws rather than producing
    // an archive without it.
    EXPECT_THROW(archiveOf(zip), Exception);
}

TEST(ZipArchive, DosTimesClampToTheFormat)
{
    struct Case {
        QDateTime time;
        quint16 dosTime, dosDate;
        const char* why;
    };
    // Time is hour<<11 | minute<<5 | seconds/2 and date is (year−1980)<<9 | month<<5 | day; for
    // example 2026 gives 46 and 41 s gives 20, and 2107, the last year, gives 127.
    const Case cases[] = {
        {QDateTime(QDate(2026, 12, 13), QTime(18, 30, 41)), quint16((18 << 11) | (30 << 5) | 20),
         quint16((46 << 9) | (12 << 5) | 13), "two-second steps: 41 s is step 20"},
        {QDateTime(QDate(1979, 12, 31), QTime(23, 59, 59)), 0, quint16((1 << 5) | 1), "before 1980: its first second"},
        {QDateTime(QDate(2150, 1, 1), QTime(0, 0)), quint16((23 << 11) | (59 << 5) | 29),
         quint16((127 << 9) | (12 << 5) | 31), "after 2107: its last second"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const DosDateTime dos = ToDosDateTime(c.time);
        EXPECT_EQ(dos.Time, c.dosTime);
        EXPECT_EQ(dos.Date, c.dosDate);
    }
}

TEST(ZipArchive, MoreEntriesThanTheFormatCountsIsAnErrorNotABrokenArchive)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("a")), "a");
    TfrxZipArchive zip;
    // Appends to FileNames directly instead of calling AddFile; 65536 is one more than the 65535
    // that a 16-bit count holds.
    for (int i = 0; i < 65536; ++i)
        zip.FileNames.append(dir.filePath(QStringLiteral("a")));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    try {
        zip.SaveToStream(buffer);
        ADD_FAILURE() << "65536 entries do not fit the 16-bit counts of the end record";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("65535 entries"))) << e.message().toStdString();
    }
    // The count is checked before anything is written, so the buffer stays empty.
    EXPECT_TRUE(bytes.isEmpty()) << "nothing written before the error";
}
