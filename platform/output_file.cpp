#include "platform/output_file.h"

#include "core/replacing_file.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <utility>

namespace {

// The standard output or error a name stands for ("-", /dev/stdout,
// /dev/fd/2, ...), or -1: written through the descriptor the program was
// given, which keeps what it was opened with (appending to a log, say).
int standardDescriptor(const QString& fileName)
{
    if (fileName == u"-")
        return STDOUT_FILENO;
    for (const auto& [name, descriptor] :
         {std::pair{u"/dev/stdout", STDOUT_FILENO}, {u"/dev/fd/1", STDOUT_FILENO}, {u"/proc/self/fd/1", STDOUT_FILENO},
          {u"/dev/stderr", STDERR_FILENO}, {u"/dev/fd/2", STDERR_FILENO}, {u"/proc/self/fd/2", STDERR_FILENO}})
        if (fileName == QStringView(name))
            return descriptor;
    return -1;
}

bool writtenDirectly(const QString& fileName)
{
    if (standardDescriptor(fileName) >= 0)
        return true;
    // Names of devices and of the descriptors of the process: their folder
    // is no place for a temporary file, and a descriptor's name may lead
    // to a regular file the shell opened.
    if (fileName.startsWith(u"/dev/") || fileName.startsWith(u"/proc/"))
        return true;
    // Follows links: a link to a device is the device. A folder is neither:
    // Open refuses it.
    const QFileInfo info(fileName);
    return info.exists() && !info.isFile() && !info.isDir();
}

} // namespace

OutputFile::OutputFile(QString fileName) : fileName_(std::move(fileName)), direct_(writtenDirectly(fileName_)) {}

OutputFile::~OutputFile()
{
    Cancel();
}

bool OutputFile::Open()
{
    error_.clear();
    if (QFileInfo(fileName_).isDir()) {
        error_ = QStringLiteral("it is a folder");
        return false;
    }
    if (!direct_) {
        auto file = std::make_unique<ReplacingFile>(fileName_);
        if (!file->Open()) {
            error_ = file->ErrorString();
            return false;
        }
        replacing_ = std::move(file);
        return true;
    }
    auto file = std::make_unique<QFile>();
    // Unbuffered, so that a failing write (a full device, a closed pipe) is
    // seen at once rather than lost in a buffer.
    const int descriptor = standardDescriptor(fileName_);
    const bool opened = descriptor >= 0
        ? file->open(descriptor, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)
        : (file->setFileName(fileName_), file->open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    if (!opened) {
        error_ = file->errorString();
        return false;
    }
    device_ = std::move(file);
    return true;
}

QIODevice& OutputFile::Device()
{
    if (replacing_)
        return replacing_->Device();
    return *device_;
}

bool OutputFile::Commit()
{
    if (replacing_) {
        const std::unique_ptr<ReplacingFile> file = std::move(replacing_);
        if (!file->Commit()) {
            error_ = file->ErrorString();
            return false;
        }
        return true;
    }
    if (!device_)
        return error_.isEmpty();
    std::unique_ptr<QFileDevice> device = std::move(device_);
    const bool written = device->error() == QFileDevice::NoError && device->flush();
    if (!written || device->error() != QFileDevice::NoError) {
        error_ = device->errorString();
        return false;
    }
    device->close();
    return true;
}

void OutputFile::Cancel()
{
    if (replacing_)
        std::exchange(replacing_, nullptr)->Cancel();
    device_.reset();
}

QString OutputFile::ErrorString() const
{
    if (error_.isEmpty() && replacing_)
        return replacing_->Device().errorString();
    if (error_.isEmpty() && device_)
        return device_->errorString();
    return error_;
}
