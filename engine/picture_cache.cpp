/*
 * Keeps picture bytes appended end to end in segments, each a temporary file or an in-memory
 * buffer, and records for each picture its segment and start offset. An image index is the 1-based
 * position in that record list. No length is stored: Get reads up to the next picture's offset in
 * the same segment, or to the segment's end.
 */
#include "engine/picture_cache.h"

#include "platform/temp_file.h"

#include "core/exception.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryFile>

TfrxPictureCache::TfrxPictureCache() = default;
TfrxPictureCache::~TfrxPictureCache() = default;

void TfrxPictureCache::SetCacheInFile(bool value, const QString& tempDir)
{
    // Once a segment exists, the mode and folder stay as they are until Clear empties the cache.
    if (!segments_.empty())
        return;
    inFile_ = value;
    tempDir_ = tempDir;
}

void TfrxPictureCache::Clear()
{
    items_.clear();
    segments_.clear(); // temporary files remove themselves
}

int TfrxPictureCache::Add(const QByteArray& data)
{
    // The limit is checked before writing, so a segment can grow past it by up to one picture.
    if (segments_.empty() || segments_.back()->size() > kSegmentLimit) {
        std::unique_ptr<QIODevice> segment;
        if (inFile_) {
            const QString folder = tempDir_.isEmpty() || !QDir(tempDir_).exists() ? QDir::tempPath() : tempDir_;
            auto file = std::make_unique<QTemporaryFile>(TempFileTemplate(folder, QStringLiteral("Pic")));
            if (!file->open())
                throw Exception(QStringLiteral("Cannot create a picture cache file in %1").arg(folder));
            // Asking for the name makes the file visible in the folder, where
            // an operator looking for the space a run takes can find it.
            file->fileName();
            segment = std::move(file);
        } else {
            auto buffer = std::make_unique<QBuffer>();
            buffer->open(QIODevice::ReadWrite);
            segment = std::move(buffer);
        }
        segments_.push_back(std::move(segment));
    }
    QIODevice& segment = *segments_.back();
    const qint64 offset = segment.size();
    if (!segment.seek(offset) || segment.write(data) != data.size())
        throw Exception(QStringLiteral("Cannot write to the picture cache"));
    items_.push_back(Item{int(segments_.size()) - 1, offset});
    return int(items_.size());
}

QByteArray TfrxPictureCache::Get(int index) const
{
    if (index < 1 || index > int(items_.size()))
        return {};
    const Item& item = items_[size_t(index - 1)];
    QIODevice& segment = *segments_[size_t(item.Segment)];
    qint64 end = segment.size();
    // Example: pictures 1 and 2 at offsets 0 and 100 of one segment: Get(1) reads 100 bytes, while
    // Get(2) reads to the segment's end.
    if (size_t(index) < items_.size() && items_[size_t(index)].Segment == item.Segment)
        end = items_[size_t(index)].Offset;
    if (!segment.seek(item.Offset))
        return {};
    return segment.read(end - item.Offset);
}
