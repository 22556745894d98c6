// The file that replaces a regular file once it is complete. It is written
// beside its target (a rename is atomic only within one file system). Where
// the file system can make unnamed files the partial file has no name until
// the commit links it in, so a killed process leaves nothing behind; elsewhere
// it has a unique hidden name that carries the writer's process id,
// ".NAME.PID-XXXXXX.vantor-part": two runs writing one target never share a
// file, and a later run tells a file that a killed process left (its process
// is gone) from one still being written, and removes the former.
#pragma once

#include <QString>
#include <QTemporaryFile>

class ReplacingFile {
public:
    // `target` is the file to replace; a link is followed, so it stays a link.
    explicit ReplacingFile(const QString& target);
    // Neither committed nor cancelled: the partial file is removed.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Clears the folder of leftovers, then creates the partial file; false
    // with ErrorString() when it cannot be created.
    bool Open();
    QFileDevice& Device() { return file_; }
    // Done writing: flushes and closes the file, which waits under its
    // partial name for Commit. False with ErrorString() when a write failed.
    bool Close();
    // Flushes the written bytes to the disk, gives the file the target's
    // permissions (or those a new file gets) and renames it over the target.
    // False with ErrorString() when any write failed or the rename did; the
    // target is then as it was and the partial file gone.
    bool Commit();
    void Cancel();
    QString ErrorString() const { return error_; }
    // The path of the partial file while open (tests look for leftovers).
    QString PartName() const { return file_.fileName(); }

    // Removes the partial files in `folder` whose writing process is gone;
    // returns how many.
    static int RemoveLeftovers(const QString& folder);
    // Whether a file name has the form of a partial file.
    static bool IsPartName(const QString& fileName);

private:
    QString target_;
    QTemporaryFile file_;
    QString error_;
    bool closed_ = false;
};
