// A zip archive of files on disk, in the classic format every reader knows:
// local headers, central directory and end record, no 64-bit extensions, no
// encryption, no data descriptors. The OpenDocument exports build their
// package in a folder and pack it with this.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;

class TfrxZipArchive {
public:
    // The folder taken off the front of every entry name, ending in "/". Set
    // by the first AddFolder (the package root), or by the first AddFile to
    // that file's folder when no folder was added before.
    QString RootFolder;
    // What could not be added ("File ... not found!").
    QStringList Errors;
    // The files to pack, in the order they are written.
    QStringList FileNames;
    // Called after each file is written.
    std::function<void(TfrxZipArchive* sender)> OnProgress;

    // Adds one file; a missing one is only noted in Errors.
    void AddFile(const QString& path);
    // Adds every file under the folder, sub-folders included. The files of
    // the archive are kept in one fixed order, whatever order the file system
    // lists them in: "mimetype" of the root first (a package's readers look
    // for it there), then the others sorted by entry name.
    void AddFolder(const QString& path);
    int Count() const { return int(FileNames.size()); }
    void Clear();

    // Writes the archive. Files of up to 128 bytes, and "mimetype" always,
    // are stored; larger ones are deflated. Entry times are the files' last
    // change in local time, or SOURCE_DATE_EPOCH when that is set, so that
    // the same files make the same bytes. Raises Exception when a file
    // cannot be read, when the archive would pass the limits of the classic
    // format (4 GiB, 65535 entries), or when the stream refuses the bytes.
    void SaveToStream(QIODevice& stream);

    // The entry name of a path: relative to RootFolder, with "/" separators.
    QString EntryName(const QString& path) const;

private:
    void addTree(const QString& folder);
};

// The date and time of a zip entry as the DOS format packs them; times
// outside the years the format holds are clamped to its first and last
// second (1980-01-01 00:00:00, 2107-12-31 23:59:58).
struct DosDateTime {
    quint16 Time = 0;
    quint16 Date = 0;
};
DosDateTime ToDosDateTime(const class QDateTime& local);
