// A file the program writes for the operator (an export, a prepared report, a
// report file), written so that a failure loses nothing that was there.
//
// A regular file, or a name that does not exist yet, is written to a
// temporary file beside it (see ReplacingFile) and renamed over it only when
// complete: a full disk, a cancelled export or a killed process leaves the
// old file as it was. A folder is refused. Anything else (a
// character device, a FIFO, a terminal, and standard output for "-") is
// written directly, with every write error reported: renaming over it would
// replace the device node itself, and a reader of the pipe would get nothing.
#pragma once

#include <QString>

#include <memory>

class QFileDevice;
class ReplacingFile;
class QIODevice;

class OutputFile {
public:
    explicit OutputFile(QString fileName);
    // A file neither committed nor cancelled is cancelled.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const QString& FileName() const { return fileName_; }
    // Whether the target is written directly rather than replaced.
    bool Direct() const { return direct_; }

    // Opens for writing; false with ErrorString() when that fails.
    bool Open();
    // What to write into, once open.
    QIODevice& Device();
    // Finishes the file: the complete temporary file replaces the target, or
    // the direct target is flushed. False with ErrorString() when any write
    // failed; the old regular file is then kept.
    bool Commit();
    // Gives up the file: a regular target keeps its old content. A direct
    // target has what was already written, as a pipe cannot take it back.
    void Cancel();
    QString ErrorString() const;

private:
    QString fileName_;
    bool direct_ = false;
    std::unique_ptr<ReplacingFile> replacing_; // a regular target
    std::unique_ptr<QFileDevice> device_;      // a target written directly
    QString error_;
};
