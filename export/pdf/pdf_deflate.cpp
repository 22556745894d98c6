/*
 * Runs a libdeflate compressor at its fastest level, made on first use and then kept, and hands
 * one stream at a time to a worker thread. Give stores the stream and wakes the thread, run
 * deflates it outside the lock, and Take waits on the same mutex for the result or the failure.
 */
#include "export/pdf/pdf_deflate.h"

#include "core/exception.h"

#include <libdeflate.h>

PdfDeflater::~PdfDeflater()
{
    if (zip_)
        libdeflate_free_compressor(zip_);
}

QByteArray PdfDeflater::Deflate(const QByteArray& data)
{
    if (!zip_ && !(zip_ = libdeflate_alloc_compressor(1)))
        throw Exception(QStringLiteral("Cannot compress a PDF stream"));
    // The buffer has the library's bound for this input, so a zero size means failure, not lack of
    // room.
    QByteArray result(qsizetype(libdeflate_zlib_compress_bound(zip_, std::size_t(data.size()))), Qt::Uninitialized);
    const std::size_t size =
        libdeflate_zlib_compress(zip_, data.constData(), std::size_t(data.size()), result.data(), std::size_t(result.size()));
    if (size == 0)
        throw Exception(QStringLiteral("Cannot compress a PDF stream"));
    result.truncate(qsizetype(size));
    return result;
}

PdfBackgroundDeflater::~PdfBackgroundDeflater()
{
    // Only Give starts the thread; without one there is nothing to stop.
    if (!thread_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void PdfBackgroundDeflater::Give(int number, QByteArray raw)
{
    if (!thread_.joinable())
        thread_ = std::thread([this] { run(); });
    {
        std::lock_guard lock(mutex_);
        stream_ = {number, std::move(raw), QByteArray()};
        failure_ = nullptr;
        working_ = true;
    }
    holding_ = true;
    wake_.notify_one();
}

PdfBackgroundDeflater::Stream PdfBackgroundDeflater::Take()
{
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return !working_; });
    holding_ = false;
    if (failure_)
        std::rethrow_exception(std::exchange(failure_, nullptr));
    return std::move(stream_);
}

void PdfBackgroundDeflater::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        // When a stream and quit are both pending, the stream is still deflated first.
        wake_.wait(lock, [this] { return working_ || quit_; });
        if (!working_)
            return;
        // The stream is the thread's until it says it is done.
        lock.unlock();
        try {
            stream_.Packed = deflater_.Deflate(stream_.Raw);
        } catch (...) {
            failure_ = std::current_exception();
        }
        lock.lock();
        working_ = false;
        done_.notify_all();
    }
}
