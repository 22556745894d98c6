// The pictures of prepared pages, each output once and referred to by its
// image index (1-based), in memory or in temporary files ("frPic...").
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class QIODevice;

class TfrxPictureCache {
public:
    // A segment grows to this size before the next one starts.
    static constexpr qint64 kSegmentLimit = 1789569705;

    TfrxPictureCache();
    ~TfrxPictureCache();
    TfrxPictureCache(const TfrxPictureCache&) = delete;
    TfrxPictureCache& operator=(const TfrxPictureCache&) = delete;

    // Takes effect only while the cache holds no segment.
    void SetCacheInFile(bool value, const QString& tempDir);
    void Clear();
    int Count() const { return int(items_.size()); }
    // Stores the bytes and returns their image index.
    int Add(const QByteArray& data);
    // The bytes of an image index; empty for an index outside 1..Count.
    QByteArray Get(int index) const;

private:
    struct Item {
        int Segment;
        qint64 Offset;
    };
    std::vector<std::unique_ptr<QIODevice>> segments_;
    std::vector<Item> items_;
    bool inFile_ = false;
    QString tempDir_;
};
