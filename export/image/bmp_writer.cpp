/*
 * Writes a picture area as an uncompressed BMP: a file header and an info header, a two-entry
 * colour table for a monochrome picture, then the rows from bottom to top, each padded to a
 * multiple of four bytes.
 */
#include "export/image/bmp_writer.h"

#include "core/exception.h"
#include "core/rounding.h"

#include <vector>

namespace {

constexpr int FileHeaderSize = 14;
constexpr int InfoHeaderSize = 40;

} // namespace

void WriteBmp(QIODevice& out, const PictureArea& picture)
{
    const bool mono = picture.Monochrome();
    const qint64 width = picture.Area.width(), height = picture.Area.height();
    // Rows are padded to whole 32-bit words.
    const qint64 rowBytes = mono ? (width + 31) / 32 * 4 : (width * 3 + 3) / 4 * 4;
    const int paletteSize = mono ? 2 * 4 : 0;
    const qint64 dataOffset = FileHeaderSize + InfoHeaderSize + paletteSize;
    const qint64 fileSize = dataOffset + rowBytes * height;
    // The size field of the header is 32 bits: a larger file cannot be described, so it is refused
    // before anything is written.
    if (fileSize > 0xFFFFFFFFLL)
        throw Exception(QStringLiteral("A BMP file holds at most 4 GiB; a picture of %1 × %2 pixels needs more")
                            .arg(width)
                            .arg(height));
    // The header counts pixels per metre: at 96 dpi, 96 / 0.0254 = 3779.5…, which rounds to 3780.
    const quint32 pixelsPerMetre = quint32(RoundHalfEven(picture.Dpi / 0.0254));

    // Room for both headers and the 8-byte palette; an RGB picture uses only the first 54 bytes.
    uchar header[FileHeaderSize + InfoHeaderSize + 8] = {};
    uchar* p = header;
    *p++ = 'B';
    *p++ = 'M';
    p = PutLe32(p, quint32(fileSize));
    p = PutLe32(p, 0); // reserved
    p = PutLe32(p, quint32(dataOffset));
    p = PutLe32(p, InfoHeaderSize);
    p = PutLe32(p, quint32(width));
    p = PutLe32(p, quint32(height)); // positive: the rows go bottom-up
    p = PutLe16(p, 1);               // planes
    p = PutLe16(p, mono ? 1 : 24);
    p = PutLe32(p, 0); // uncompressed
    p = PutLe32(p, quint32(rowBytes * height));
    p = PutLe32(p, pixelsPerMetre);
    p = PutLe32(p, pixelsPerMetre);
    p = PutLe32(p, mono ? 2 : 0); // colours used
    p = PutLe32(p, 0);            // all of them important
    if (mono) {
        p = PutLe32(p, 0x000000);   // index 0: black
        p = PutLe32(p, 0xFFFFFF);   // index 1: white
    }
    WriteBytes(out, header, p - header);

    std::vector<uchar> row(size_t(rowBytes), 0);
    // Last row first, as the positive height in the header requires.
    for (qint64 y = height - 1; y >= 0; --y) {
        if (mono)
            CopyMonoRow(picture, int(y), row.data());
        else
            CopyRgbRow(picture, int(y), row.data(), true);
        WriteBytes(out, row.data(), rowBytes);
    }
}
