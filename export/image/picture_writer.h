// What the picture writers share: the part of a finished bitmap that goes
// into a file, and writing bytes so that a failed write is never passed over.
#pragma once

#include <QImage>
#include <QRect>

class QIODevice;

// A finished picture: an RGB32 bitmap, or a 1-bit one (Format_Mono) whose
// index 0 is black. Only Area is written, so that cropping and cutting into
// pieces never copy the bitmap; Dpi is recorded where the format has room.
struct PictureArea {
    const QImage& Bitmap;
    QRect Area;
    int Dpi = 96;

    bool Monochrome() const { return Bitmap.format() == QImage::Format_Mono; }
};

// Writes every byte or raises Exception with the device's reason.
void WriteBytes(QIODevice& out, const void* data, qint64 size);

// One row of the area, y counted from the area's top: (width + 7) / 8 bytes,
// the first pixel in the highest bit, 0 black. Bits past the width are white.
void CopyMonoRow(const PictureArea& picture, int y, uchar* out);
// One row of the area as three bytes a pixel, red first or (bgr) blue first.
void CopyRgbRow(const PictureArea& picture, int y, uchar* out, bool bgr);

// Little-endian numbers into a byte buffer, as BMP and TIFF store them.
inline uchar* PutLe16(uchar* out, unsigned value)
{
    out[0] = uchar(value);
    out[1] = uchar(value >> 8);
    return out + 2;
}
inline uchar* PutLe32(uchar* out, quint32 value)
{
    out[0] = uchar(value);
    out[1] = uchar(value >> 8);
    out[2] = uchar(value >> 16);
    out[3] = uchar(value >> 24);
    return out + 4;
}
