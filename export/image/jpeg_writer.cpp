#include "export/image/jpeg_writer.h"

#include "core/exception.h"

#include <QIODevice>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace {

constexpr size_t BufferSize = 64 * 1024;

// libjpeg reports a fatal error by calling error_exit, which must not
// return; it jumps back to the one place that started the compression. The
// message is kept for the exception raised there, once libjpeg's frames are
// left behind: an exception must not pass through C code.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Compressed bytes gather in a buffer that goes to the device when full.
struct Destination {
    jpeg_destination_mgr base;
    QIODevice* out;
    std::vector<JOCTET> buffer;
    char reason[256];
};

void errorExit(j_common_ptr cinfo)
{
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

void outputMessage(j_common_ptr)
{
    // Warnings are of no use to the caller: the file is either written or not.
}

void initDestination(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
    dest->base.next_output_byte = dest->buffer.data();
    dest->base.free_in_buffer = dest->buffer.size();
}

bool flush(Destination* dest, size_t size)
{
    const qint64 written = dest->out->write(reinterpret_cast<const char*>(dest->buffer.data()), qint64(size));
    if (written == qint64(size))
        return true;
    std::snprintf(dest->reason, sizeof dest->reason, "%s", dest->out->errorString().toLocal8Bit().constData());
    return false;
}

boolean emptyOutputBuffer(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
    if (!flush(dest, dest->buffer.size()))
        ERREXIT(cinfo, JERR_FILE_WRITE);
    dest->base.next_output_byte = dest->buffer.data();
    dest->base.free_in_buffer = dest->buffer.size();
    return TRUE;
}

void termDestination(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
    if (!flush(dest, dest->buffer.size() - dest->base.free_in_buffer))
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

// Everything libjpeg touches lives here, set up before the jump point, so
// that a jump back skips no destructor.
struct Compression {
    jpeg_compress_struct cinfo;
    ErrorManager errors;
    Destination dest;
    // A monochrome row: its bits, then one byte a pixel.
    std::vector<uchar> bits;
    std::vector<JSAMPLE> row;
};

// Returns false after a libjpeg error, its message in the compression.
bool compress(Compression& c, const PictureArea& picture, int quality)
{
    const bool mono = picture.Monochrome();
    jpeg_compress_struct& cinfo = c.cinfo;
    if (setjmp(c.errors.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    cinfo.dest = &c.dest.base;
    cinfo.image_width = JDIMENSION(picture.Area.width());
    cinfo.image_height = JDIMENSION(picture.Area.height());
    // The RGB32 bitmap goes in as it lies in memory, blue first, the fourth byte ignored.
    cinfo.input_components = mono ? 1 : 4;
    cinfo.in_color_space = mono ? JCS_GRAYSCALE : JCS_EXT_BGRX;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE); // baseline tables
    cinfo.density_unit = 1;                 // dots per inch
    cinfo.X_density = UINT16(std::min(picture.Dpi, 65535));
    cinfo.Y_density = cinfo.X_density;
    jpeg_start_compress(&cinfo, TRUE);
    const QRect& area = picture.Area;
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row;
        if (mono) {
            CopyMonoRow(picture, int(cinfo.next_scanline), c.bits.data());
            for (int x = 0; x < area.width(); ++x)
                c.row[size_t(x)] = (c.bits[size_t(x) / 8] & (0x80 >> (x % 8))) ? 255 : 0;
            row = c.row.data();
        } else {
            row = const_cast<JSAMPROW>(picture.Bitmap.constScanLine(area.top() + int(cinfo.next_scanline)) +
                                       area.left() * 4);
        }
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

void WriteJpeg(QIODevice& out, const PictureArea& picture, int quality)
{
    if (quality < 0 || quality > 100)
        throw Exception(QStringLiteral("The JPEG quality must be from 0 to 100, not %1").arg(quality));
    if (picture.Area.width() > JPEG_MAX_DIMENSION || picture.Area.height() > JPEG_MAX_DIMENSION)
        throw Exception(QStringLiteral("A JPEG picture has at most %1 pixels a side, not %2 × %3")
                            .arg(JPEG_MAX_DIMENSION)
                            .arg(picture.Area.width())
                            .arg(picture.Area.height()));
    Compression c{};
    c.cinfo.err = jpeg_std_error(&c.errors.base);
    c.errors.base.error_exit = errorExit;
    c.errors.base.output_message = outputMessage;
    c.dest.base.init_destination = initDestination;
    c.dest.base.empty_output_buffer = emptyOutputBuffer;
    c.dest.base.term_destination = termDestination;
    c.dest.out = &out;
    c.dest.buffer.resize(BufferSize);
    if (picture.Monochrome()) {
        c.bits.resize(size_t(picture.Area.width() + 7) / 8);
        c.row.resize(size_t(picture.Area.width()));
    }
    if (!compress(c, picture, quality)) {
        const QString reason = c.dest.reason[0] ? QString::fromLocal8Bit(c.dest.reason)
                                                : QString::fromLocal8Bit(c.errors.message);
        throw Exception(QStringLiteral("Cannot write the JPEG picture: %1").arg(reason));
    }
}
