// Baseline TIFF: little-endian, uncompressed, one strip an image, bilevel
// (1 bit, 0 black) or RGB. Several images may follow one another in one
// stream, each directory pointing to the next. The bytes go out strictly in
// order (every offset is worked out before it is written), so the device
// needs no seeking: a pipe or a socket will do.
#pragma once

#include "export/image/picture_writer.h"

class TiffWriter {
public:
    explicit TiffWriter(QIODevice& out) : out_(out) {}

    QIODevice& Device() const { return out_; }
    // Appends the area as one more image; the first also writes the header.
    void Add(const PictureArea& picture);
    // Ends the chain of directories. Nothing may be added afterwards.
    void Finish();

private:
    void write(const void* data, qint64 size);

    QIODevice& out_;
    // Bytes since the header's first byte: offsets in the file count from there.
    quint64 written_ = 0;
    // The last directory's pointer to the next one (or the header's to the
    // first) is written only when it is known whether another image follows.
    bool pointerPending_ = false;
};
