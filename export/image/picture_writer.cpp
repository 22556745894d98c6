/*
 * Byte writing and row copying shared by the picture writers. WriteBytes turns a short write into
 * an Exception. The row copiers read one row of a PictureArea's area from its bitmap into the
 * caller's buffer, in the layout each format needs.
 */
#include "export/image/picture_writer.h"

#include "core/exception.h"

#include <QIODevice>

#include <algorithm>

void WriteBytes(QIODevice& out, const void* data, qint64 size)
{
    // A zero or negative size writes nothing, so an empty row never reaches the device.
    if (size <= 0)
        return;
    if (out.write(static_cast<const char*>(data), size) != size) {
        // When the device gives no error string, a generic reason stands in.
        const QString reason = out.errorString().isEmpty() ? QStringLiteral("the device took only part of the data")
                                                           : out.errorString();
        throw Exception(QStringLiteral("Cannot write the picture: %1").arg(reason));
    }
}

void CopyMonoRow(const PictureArea& picture, int y, uchar* out)
{
    const QRect& area = picture.Area;
    const uchar* row = picture.Bitmap.constScanLine(area.top() + y);
    const int bytes = (area.width() + 7) / 8;
    // For example, with area.left() 10, reading starts at row byte 1 with shift 2. Each output
    // byte takes the low six bits of one byte and the high two bits of the next.
    const int shift = area.left() % 8;
    const uchar* from = row + area.left() / 8;
    if (shift == 0) {
        std::copy(from, from + bytes, out);
    } else {
        // The area starts inside a byte of the bitmap: every output byte is
        // the tail of one bitmap byte and the head of the next.
        const int available = (picture.Bitmap.width() + 7) / 8 - area.left() / 8;
        for (int i = 0; i < bytes; ++i) {
            const unsigned high = from[i];
            // Past the end of the bitmap row, the next byte reads as all ones, which is white.
            const unsigned low = i + 1 < available ? from[i + 1] : 0xFF;
            out[i] = uchar((high << shift) | (low >> (8 - shift)));
        }
    }
    // With a width of 10 there are 2 bytes and 6 spare bits, so the last byte is ORed with 0x3F.
    if (const int spare = bytes * 8 - area.width())
        out[bytes - 1] |= uchar((1u << spare) - 1);
}

void CopyRgbRow(const PictureArea& picture, int y, uchar* out, bool bgr)
{
    const QRect& area = picture.Area;
    const auto* pixel = reinterpret_cast<const QRgb*>(picture.Bitmap.constScanLine(area.top() + y)) + area.left();
    const auto* end = pixel + area.width();
    if (bgr) {
        for (; pixel != end; ++pixel, out += 3) {
            out[0] = uchar(qBlue(*pixel));
            out[1] = uchar(qGreen(*pixel));
            out[2] = uchar(qRed(*pixel));
        }
    } else {
        for (; pixel != end; ++pixel, out += 3) {
            out[0] = uchar(qRed(*pixel));
            out[1] = uchar(qGreen(*pixel));
            out[2] = uchar(qBlue(*pixel));
        }
    }
}
