/*
 * Packs a list of files into a zip archive written to any QIODevice. AddFile and AddFolder collect
 * paths into FileNames and fix RootFolder, from which EntryName makes each entry's name.
 * SaveToStream then reads each file whole and stores or raw-deflates it behind a local header.
 * After all entries it writes the central directory and the end record, which point back at those
 * headers. Offsets come from the Output byte count, and any write, read or size-limit failure
 * throws an Exception.
 */
#include "export/odf/zip_archive.h"

#include "core/exception.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <libdeflate.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Files of at most this many bytes are stored rather than deflated.
constexpr qint64 kLargestStored = 128;
constexpr int kDefaultLevel = 6;
constexpr quint16 kVersion = 20;
constexpr quint16 kStored = 0;
constexpr quint16 kDeflated = 8;
// Largest values of the 32-bit size and offset fields and of the 16-bit entry count.
constexpr qint64 kMaxOffset = std::numeric_limits<quint32>::max();
constexpr int kMaxEntries = std::numeric_limits<quint16>::max();

struct Entry {
    QByteArray name;
    quint16 method = kStored;
    DosDateTime time;
    quint32 crc = 0;
    quint32 packedSize = 0;
    quint32 size = 0;
    quint32 headerOffset = 0;
};

// Little endian: put16(0x1234) appends 0x34 then 0x12; put32 writes its low half first.
void put16(QByteArray& out, quint16 value)
{
    out.append(char(value & 0xFF));
    out.append(char(value >> 8));
}

void put32(QByteArray& out, quint32 value)
{
    put16(out, quint16(value & 0xFFFF));
    put16(out, quint16(value >> 16));
}

// Counts what goes out, so that offsets are right on pipes as on files.
class Output {
public:
    explicit Output(QIODevice& stream) : stream_(stream) {}

    // A short write throws with the device's error, or a generic reason if it gives none; written_
    // grows only after a full write.
    void write(const QByteArray& bytes)
    {
        if (bytes.isEmpty())
            return;
        if (stream_.write(bytes) != bytes.size()) {
            const QString reason = stream_.errorString().isEmpty() ? QStringLiteral("the device took only part of the data")
                                                                   : stream_.errorString();
            throw Exception(QStringLiteral("Cannot write the zip archive: %1").arg(reason));
        }
        written_ += bytes.size();
    }
    qint64 written() const { return written_; }

private:
    QIODevice& stream_;
    qint64 written_ = 0;
};

struct CompressorDeleter {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

// Raw deflate, the form a deflated entry holds; the buffer has libdeflate's bound for the input,
// so a zero result counts as failure.
QByteArray rawDeflate(libdeflate_compressor* compressor, const QByteArray& data)
{
    QByteArray packed(qsizetype(libdeflate_deflate_compress_bound(compressor, std::size_t(data.size()))),
                      Qt::Uninitialized);
    const std::size_t size = libdeflate_deflate_compress(compressor, data.constData(), std::size_t(data.size()),
                                                         packed.data(), std::size_t(packed.size()));
    if (size == 0)
        throw Exception(QStringLiteral("Cannot compress a zip entry of %1 bytes").arg(data.size()));
    packed.truncate(qsizetype(size));
    return packed;
}

// SOURCE_DATE_EPOCH as a time in UTC; invalid when it is not set or no number.
QDateTime pinnedTime()
{
    bool ok = false;
    const qint64 seconds = qgetenv("SOURCE_DATE_EPOCH").toLongLong(&ok);
    if (!ok)
        return {};
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

// Every size and the CRC are known before the header is written, since each file is packed in
// memory first.
QByteArray localHeader(const Entry& e)
{
    QByteArray h;
    put32(h, 0x04034B50);
    put16(h, kVersion);
    put16(h, 0);
    put16(h, e.method);
    put16(h, e.time.Time);
    put16(h, e.time.Date);
    put32(h, e.crc);
    put32(h, e.packedSize);
    put32(h, e.size);
    put16(h, quint16(e.name.size()));
    put16(h, 0);
    h.append(e.name);
    return h;
}

QByteArray centralHeader(const Entry& e)
{
    QByteArray h;
    put32(h, 0x02014B50);
    put16(h, kVersion);  // made by
    put16(h, kVersion);  // needed
    put16(h, 0);
    put16(h, e.method);
    put16(h, e.time.Time);
    put16(h, e.time.Date);
    put32(h, e.crc);
    put32(h, e.packedSize);
    put32(h, e.size);
    put16(h, quint16(e.name.size()));
    put16(h, 0);  // extra field
    put16(h, 0);  // comment
    put16(h, 0);  // disk number start
    put16(h, 0);  // internal attributes
    put32(h, 0);  // external attributes
    put32(h, e.headerOffset);
    h.append(e.name);
    return h;
}

QString tooLarge(const QString& what)
{
    return QStringLiteral("The zip archive cannot hold %1: the format is limited to 4 GiB and 65535 entries").arg(what);
}

}  // namespace

// Invalid times and times before the first representable day become midnight of that day; times
// after the last day become 23:59:58 on it.
DosDateTime ToDosDateTime(const QDateTime& local)
{
    const QDate first(1980, 1, 1);
    const QDate last(2107, 12, 31);
    QDate date = local.date();
    QTime time = local.time();
    if (!local.isValid() || date < first) {
        date = first;
        time = QTime(0, 0);
    } else if (date > last) {
        date = last;
        time = QTime(23, 59, 58);
    }
    DosDateTime dos;
    // Seconds are halved, rounding odd ones down: 13:45:31 gives (13 << 11) | (45 << 5) | 15 =
    // 28079.
    dos.Time = quint16((time.hour() << 11) | (time.minute() << 5) | (time.second() / 2));
    // The year goes in as its offset from 1980 in the top seven bits, kept to 0..127 by the
    // clamping; month and day fill the low nine.
    dos.Date = quint16(((date.year() - 1980) << 9) | (date.month() << 5) | date.day());
    return dos;
}

// A missing path only adds to Errors. The first file sets RootFolder to its folder if none is set,
// and later names are taken relative to it.
void TfrxZipArchive::AddFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        Errors.append(QStringLiteral("File %1 not found!").arg(path));
        return;
    }
    FileNames.append(path);
    if (RootFolder.isEmpty())
        RootFolder = info.path() + QLatin1Char('/');
}

void TfrxZipArchive::AddFolder(const QString& path)
{
    QString folder = QDir::fromNativeSeparators(path);
    if (!QFileInfo(folder).isDir())
        return;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // The package root is the folder given, never the folder of whichever
    // file the system happens to list first.
    if (RootFolder.isEmpty())
        RootFolder = folder;
    // The new paths are taken off, sorted and put back, so the order does not depend on how the
    // system lists them.
    const qsizetype before = FileNames.size();
    addTree(folder);
    QStringList added = FileNames.mid(before);
    FileNames.resize(before);
    const QString mimetype = RootFolder + QStringLiteral("mimetype");
    // A mimetype file in the root goes first and the rest follow by entry name; SaveToStream
    // stores it uncompressed, which is where OpenDocument readers expect it.
    std::sort(added.begin(), added.end(), [&](const QString& a, const QString& b) {
        const bool aFirst = a == mimetype, bFirst = b == mimetype;
        if (aFirst != bFirst)
            return aFirst;
        return EntryName(a) < EntryName(b);
    });
    FileNames += added;
}

// Entries that are neither folders nor files, such as broken links, are passed over.
void TfrxZipArchive::addTree(const QString& folder)
{
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                   QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        // A link to a folder could lead back up the tree.
        if (entry.isDir() && !entry.isSymLink())
            addTree(entry.filePath() + QLatin1Char('/'));
        else if (entry.isFile())
            AddFile(entry.filePath());
    }
}

void TfrxZipArchive::Clear()
{
    RootFolder.clear();
    Errors.clear();
    FileNames.clear();
}

// With RootFolder "out/pkg/", "out/pkg/META-INF/manifest.xml" gives "META-INF/manifest.xml"; a
// path outside the root keeps its form, less any leading slashes.
QString TfrxZipArchive::EntryName(const QString& path) const
{
    QString name = QDir::fromNativeSeparators(path);
    if (!RootFolder.isEmpty() && name.startsWith(RootFolder))
        name.remove(0, RootFolder.size());
    // An entry name never starts at the root of the reader's disk.
    while (name.startsWith(QLatin1Char('/')))
        name.remove(0, 1);
    return name;
}

void TfrxZipArchive::SaveToStream(QIODevice& stream)
{
    if (FileNames.size() > kMaxEntries)
        throw Exception(tooLarge(QStringLiteral("%1 files").arg(FileNames.size())));
    std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(libdeflate_alloc_compressor(kDefaultLevel));
    if (!compressor)
        throw Exception(QStringLiteral("Not enough memory to compress a zip archive"));
    // When SOURCE_DATE_EPOCH is set it replaces every file's time, so the same files give the same
    // bytes; otherwise each file's last change in local time is used.
    const QDateTime pinned = pinnedTime();

    Output out(stream);
    std::vector<Entry> entries;
    entries.reserve(std::size_t(FileNames.size()));
    for (const QString& path : FileNames) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Cannot open \"%1\" for the zip archive: %2").arg(path, file.errorString()));
        if (file.size() > kMaxOffset)
            throw Exception(tooLarge(QStringLiteral("\"%1\"").arg(path)));
        // Each file is read whole; an error, or fewer bytes than its size, throws.
        const QByteArray data = file.readAll();
        if (file.error() != QFileDevice::NoError || data.size() != file.size())
            throw Exception(QStringLiteral("Cannot read \"%1\" for the zip archive: %2").arg(path, file.errorString()));

        Entry e;
        e.name = EntryName(path).toUtf8();
        if (e.name.size() > std::numeric_limits<quint16>::max())
            throw Exception(tooLarge(QStringLiteral("a name of %1 bytes").arg(e.name.size())));
        e.time = ToDosDateTime(pinned.isValid() ? pinned : QFileInfo(file).lastModified().toLocalTime());
        e.crc = quint32(libdeflate_crc32(0, data.constData(), std::size_t(data.size())));
        e.size = quint32(data.size());
        // Entries of at most kLargestStored bytes and the one named exactly "mimetype" are stored;
        // all others are deflated.
        const bool store = data.size() <= kLargestStored || e.name == "mimetype";
        const QByteArray packed = store ? data : rawDeflate(compressor.get(), data);
        e.method = store ? kStored : kDeflated;
        e.packedSize = quint32(packed.size());
        // The local header's position must fit its 32-bit field, so it is checked before the
        // header goes out.
        if (out.written() > kMaxOffset)
            throw Exception(tooLarge(QStringLiteral("more than 4 GiB")));
        e.headerOffset = quint32(out.written());
        out.write(localHeader(e));
        out.write(packed);
        entries.push_back(e);
        if (OnProgress)
            OnProgress(this);
    }

    // The directory is built in memory, one record per entry in archive order; its start and end
    // must both fit 32 bits, as the end record stores its start and size.
    const qint64 directoryStart = out.written();
    QByteArray directory;
    for (const Entry& e : entries)
        directory += centralHeader(e);
    if (directoryStart > kMaxOffset || directoryStart + directory.size() > kMaxOffset)
        throw Exception(tooLarge(QStringLiteral("more than 4 GiB")));
    out.write(directory);

    // End record: zero disk numbers, the entry count twice, the directory's size and start, and a
    // zero comment length; the early count check keeps the casts exact.
    QByteArray end;
    put32(end, 0x06054B50);
    put16(end, 0);
    put16(end, 0);
    put16(end, quint16(entries.size()));
    put16(end, quint16(entries.size()));
    put32(end, quint32(directory.size()));
    put32(end, quint32(directoryStart));
    put16(end, 0);
    out.write(end);
}
