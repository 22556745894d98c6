#include "platform/output_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <unistd.h>

namespace {

bool writtenDirectly(const QString& fileName)
{
    if (fileName == u"-")
        return true;
    // Follows links: a link to a device is the device.
    const QFileInfo info(fileName);
    return info.exists() && !info.isFile();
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
    if (!direct_) {
        // QSaveFile follows a link to its target, so the link stays a link.
        auto file = std::make_unique<QSaveFile>(fileName_);
        // Writing straight into the target would leave half a file behind on
        // a cancel or a full disk; without a writable folder the write fails.
        file->setDirectWriteFallback(false);
        if (!file->open(QIODevice::WriteOnly)) {
            error_ = file->errorString();
            return false;
        }
        device_ = std::move(file);
        return true;
    }
    auto file = std::make_unique<QFile>();
    // Unbuffered, so that a failing write (a full device, a closed pipe) is
    // seen at once rather than lost in a buffer.
    const bool opened = fileName_ == u"-"
        ? file->open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)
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
    return *device_;
}

bool OutputFile::Commit()
{
    if (!device_)
        return error_.isEmpty();
    std::unique_ptr<QFileDevice> device = std::move(device_);
    if (auto* save = dynamic_cast<QSaveFile*>(device.get())) {
        if (!save->commit()) {
            error_ = save->errorString();
            return false;
        }
        return true;
    }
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
    if (!device_)
        return;
    std::unique_ptr<QFileDevice> device = std::move(device_);
    if (auto* save = dynamic_cast<QSaveFile*>(device.get()))
        save->cancelWriting();
}

QString OutputFile::ErrorString() const
{
    if (error_.isEmpty() && device_)
        return device_->errorString();
    return error_;
}
