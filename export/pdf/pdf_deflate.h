// Deflating of PDF streams, in the zlib format that FlateDecode reads.
#pragma once

#include <QByteArray>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

struct libdeflate_compressor;

// One compressor kept for a whole export: its fastest level compresses a
// page's content about as well as the general library's, in half the time.
class PdfDeflater {
public:
    PdfDeflater() = default;
    ~PdfDeflater();
    PdfDeflater(const PdfDeflater&) = delete;
    PdfDeflater& operator=(const PdfDeflater&) = delete;

    // Raises Exception when the stream cannot be compressed.
    QByteArray Deflate(const QByteArray& data);

private:
    libdeflate_compressor* zip_ = nullptr;
};

// Deflates a page's content on a thread of its own while the next page is
// drawn. The stream given is taken back before the next one is given, so
// the document's bytes never depend on which thread finished first.
class PdfBackgroundDeflater {
public:
    struct Stream {
        int Number = 0;     // the object the stream belongs to
        QByteArray Raw;     // as given
        QByteArray Packed;  // deflated
    };

    PdfBackgroundDeflater() = default;
    ~PdfBackgroundDeflater();
    PdfBackgroundDeflater(const PdfBackgroundDeflater&) = delete;
    PdfBackgroundDeflater& operator=(const PdfBackgroundDeflater&) = delete;

    // A stream was given and not taken back yet.
    bool Holding() const { return holding_; }
    // Only when not holding a stream.
    void Give(int number, QByteArray raw);
    // The stream given, deflated, waiting for it when needed; raises what
    // deflating it raised.
    Stream Take();

private:
    void run();

    PdfDeflater deflater_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    bool holding_ = false;
    bool working_ = false; // guarded by mutex_, as are the fields below
    bool quit_ = false;
    Stream stream_;
    std::exception_ptr failure_;
};
