#include "export/image/tiff_writer.h"

#include "core/exception.h"

#include <vector>

namespace {

enum TiffType : quint16 { Ascii = 2, Short = 3, Long = 4, Rational = 5 };

// Written with its terminating zero, as TIFF's ASCII type requires.
constexpr char Software[] = "Reduduz Report";
constexpr int SoftwareCount = sizeof Software;  // 15
constexpr int SoftwareBlock = (SoftwareCount + 1) / 2 * 2;  // the next block starts on an even offset

struct Entry {
    quint16 tag;
    quint16 type;
    quint32 count;
    quint32 value; // SHORT values sit in the low half, as little-endian files keep them
};

} // namespace

void TiffWriter::write(const void* data, qint64 size)
{
    WriteBytes(out_, data, size);
    written_ += quint64(size);
}

void TiffWriter::Add(const PictureArea& picture)
{
    const bool mono = picture.Monochrome();
    const quint32 width = quint32(picture.Area.width()), height = quint32(picture.Area.height());
    if (width == 0 || height == 0)
        throw Exception(QStringLiteral("A TIFF image cannot be empty"));
    if (width > 0xFFFF || height > 0xFFFF)
        throw Exception(QStringLiteral("A TIFF image of %1 × %2 pixels does not fit the 16-bit size fields")
                            .arg(width)
                            .arg(height));
    const quint64 rowBytes = mono ? (width + 7) / 8 : quint64(width) * 3;
    const quint64 pixelBytes = rowBytes * height;

    if (written_ == 0) {
        const uchar header[4] = {'I', 'I', 42, 0};
        write(header, 4);
        pointerPending_ = true;
    }
    // Where each block lands: after the pending pointer come the sample
    // sizes (RGB only), the two resolutions, the software text, the pixels
    // and the directory, every block starting on an even offset.
    const quint64 bitsAt = written_ + 4;
    const quint64 xResolutionAt = bitsAt + (mono ? 0 : 6);
    const quint64 yResolutionAt = xResolutionAt + 8;
    const quint64 softwareAt = yResolutionAt + 8;
    const quint64 pixelsAt = softwareAt + SoftwareBlock;
    const quint64 directoryAt = (pixelsAt + pixelBytes + 1) / 2 * 2;

    std::vector<Entry> entries = {
        {254, Long, 1, 0},              // NewSubfileType
        {256, Short, 1, width},         // ImageWidth
        {257, Short, 1, height},        // ImageLength
        mono ? Entry{258, Short, 1, 1} : Entry{258, Short, 3, quint32(bitsAt)}, // BitsPerSample
        {259, Short, 1, 1},             // Compression: none
        {262, Short, 1, mono ? 1u : 2u}, // PhotometricInterpretation: BlackIsZero or RGB
        {273, Long, 1, quint32(pixelsAt)}, // StripOffsets
        {277, Short, 1, mono ? 1u : 3u}, // SamplesPerPixel
        {278, Long, 1, height},         // RowsPerStrip
        {279, Long, 1, quint32(pixelBytes)}, // StripByteCounts
        {282, Rational, 1, quint32(xResolutionAt)},
        {283, Rational, 1, quint32(yResolutionAt)},
    };
    if (!mono)
        entries.push_back({284, Short, 1, 1}); // PlanarConfiguration: chunky
    entries.push_back({296, Short, 1, 2});     // ResolutionUnit: inch
    entries.push_back({305, Ascii, SoftwareCount, quint32(softwareAt)});

    const quint64 directoryEnd = directoryAt + 2 + entries.size() * 12 + 4;
    if (directoryEnd > 0xFFFFFFFFULL)
        throw Exception(QStringLiteral("A TIFF file holds at most 4 GiB; these pictures need more"));

    uchar block[64];
    PutLe32(block, quint32(directoryAt));
    write(block, 4);
    pointerPending_ = false;
    if (!mono) {
        uchar* p = PutLe16(block, 8);
        p = PutLe16(p, 8);
        p = PutLe16(p, 8);
        write(block, p - block);
    }
    // The resolution in tenths of a dot per inch.
    uchar* p = PutLe32(block, quint32(picture.Dpi) * 10);
    p = PutLe32(p, 10);
    p = PutLe32(p, quint32(picture.Dpi) * 10);
    p = PutLe32(p, 10);
    write(block, p - block);
    const char software[SoftwareBlock] = "Reduduz Report";
    write(software, SoftwareBlock);

    std::vector<uchar> row(static_cast<size_t>(rowBytes));
    for (quint32 y = 0; y < height; ++y) {
        if (mono)
            CopyMonoRow(picture, int(y), row.data());
        else
            CopyRgbRow(picture, int(y), row.data(), false);
        write(row.data(), qint64(rowBytes));
    }
    if (written_ < directoryAt)
        write("", 1); // the pad byte that keeps the directory on an even offset

    std::vector<uchar> directory(2 + entries.size() * 12);
    p = PutLe16(directory.data(), unsigned(entries.size()));
    for (const Entry& e : entries) {
        p = PutLe16(p, e.tag);
        p = PutLe16(p, e.type);
        p = PutLe32(p, e.count);
        p = e.type == Short && e.count == 1 ? PutLe32(p, e.value & 0xFFFF) : PutLe32(p, e.value);
    }
    write(directory.data(), qint64(directory.size()));
    pointerPending_ = true;
}

void TiffWriter::Finish()
{
    if (!pointerPending_)
        return;
    const uchar none[4] = {};
    write(none, 4);
    pointerPending_ = false;
}
