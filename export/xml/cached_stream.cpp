/*
 * Gathers small writes into one chunk of at most ChunkSize bytes and passes it to the device as a
 * whole, while large pieces go straight through.
 */
#include "export/xml/cached_stream.h"

#include "core/exception.h"

#include <QIODevice>

#include <utility>

CachedStream::~CachedStream()
{
    if (!chunk_.isEmpty())
        device_.write(chunk_);
}

void CachedStream::Write(const QByteArray& bytes)
{
    // For example, with 4000 bytes cached, a 200-byte piece first flushes the 4000 and is then
    // cached on its own.
    if (chunk_.size() + bytes.size() > ChunkSize)
        Flush();
    if (bytes.size() >= ChunkSize) {
        if (device_.write(bytes) != bytes.size())
            throw Exception(QStringLiteral("Cannot write the workbook: %1").arg(device_.errorString()));
        return;
    }
    chunk_.append(bytes);
}

void CachedStream::Flush()
{
    if (chunk_.isEmpty())
        return;
    // The cache is emptied before the write, so after a throw the destructor finds nothing to
    // write a second time.
    const QByteArray bytes = std::exchange(chunk_, QByteArray());
    chunk_.reserve(ChunkSize);
    if (device_.write(bytes) != bytes.size())
        throw Exception(QStringLiteral("Cannot write the workbook: %1").arg(device_.errorString()));
}
