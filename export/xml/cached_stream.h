// A write cache in front of an output device: the XML workbook is written
// as many small pieces, which are gathered into chunks before they reach the
// device. Write-only by nature; a failed write raises Exception.
#pragma once

#include <QByteArray>

class QIODevice;

class CachedStream {
public:
    static constexpr int ChunkSize = 4096;

    explicit CachedStream(QIODevice& device) : device_(device) { chunk_.reserve(ChunkSize); }
    // What is still cached is passed on where possible; a failure at this
    // point is not reported (call Flush to know).
    ~CachedStream();
    CachedStream(const CachedStream&) = delete;
    CachedStream& operator=(const CachedStream&) = delete;

    void Write(const QByteArray& bytes);
    // Passes on what is cached.
    void Flush();

private:
    QIODevice& device_;
    QByteArray chunk_;
};
