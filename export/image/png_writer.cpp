#include "export/image/png_writer.h"

#include "core/exception.h"
#include "core/rounding.h"

#include <QIODevice>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <png.h>
#include <zlib.h>

namespace {

// libpng reports a fatal error through a jump back to the place that
// started the writing (an exception must not pass through C code); the
// message is kept for the exception raised there.
struct Output {
    QIODevice* out;
    char message[256];
};

void writeData(png_structp png, png_bytep data, size_t size)
{
    auto* output = static_cast<Output*>(png_get_io_ptr(png));
    if (output->out->write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size)) {
        std::snprintf(output->message, sizeof output->message, "%s",
                      output->out->errorString().toLocal8Bit().constData());
        png_error(png, output->message);
    }
}

void flushData(png_structp)
{
}

void onError(png_structp png, png_const_charp message)
{
    auto* output = static_cast<Output*>(png_get_error_ptr(png));
    if (message != output->message)
        std::snprintf(output->message, sizeof output->message, "%s", message);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp)
{
    // Warnings are of no use to the caller: the file is either written or not.
}

// Everything libpng touches is made before the jump point, so that a jump
// back skips no destructor.
struct Writing {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_byte> row;
};

bool write(Writing& w, Output& output, const PictureArea& picture)
{
    const bool mono = picture.Monochrome();
    const QRect& area = picture.Area;
    if (setjmp(png_jmpbuf(w.png)))
        return false;
    png_set_write_fn(w.png, &output, writeData, flushData);
    png_set_IHDR(w.png, w.info, png_uint_32(area.width()), png_uint_32(area.height()), mono ? 1 : 8,
                 mono ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    const auto dotsPerMetre = png_uint_32(RoundHalfEven(picture.Dpi / 0.0254));
    png_set_pHYs(w.png, w.info, dotsPerMetre, dotsPerMetre, PNG_RESOLUTION_METER);
    // A page is mostly long runs of one colour, which run-length deflate
    // without row filters packs well: for the protocol at 600 dpi a file half
    // again as large as libpng's default makes, written in half the time.
    png_set_filter(w.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_strategy(w.png, Z_RLE);
    png_write_info(w.png, w.info);
    if (!mono) {
        // The RGB32 rows go in as they lie in memory: blue first, a fourth byte to drop.
        png_set_bgr(w.png);
        png_set_filler(w.png, 0, PNG_FILLER_AFTER);
    }
    for (int y = 0; y < area.height(); ++y) {
        if (mono) {
            CopyMonoRow(picture, y, w.row.data());
            png_write_row(w.png, w.row.data());
        } else {
            png_write_row(w.png, const_cast<png_bytep>(picture.Bitmap.constScanLine(area.top() + y) + area.left() * 4));
        }
    }
    png_write_end(w.png, nullptr);
    return true;
}

} // namespace

void WritePng(QIODevice& out, const PictureArea& picture)
{
    Output output{&out, {}};
    Writing w;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &output, onError, onWarning);
    w.info = w.png ? png_create_info_struct(w.png) : nullptr;
    if (!w.info) {
        png_destroy_write_struct(&w.png, nullptr);
        throw Exception(QStringLiteral("Cannot write the PNG picture: not enough memory"));
    }
    if (picture.Monochrome())
        w.row.resize(size_t(picture.Area.width() + 7) / 8);
    const bool written = write(w, output, picture);
    png_destroy_write_struct(&w.png, &w.info);
    if (!written)
        throw Exception(QStringLiteral("Cannot write the PNG picture: %1").arg(QString::fromLocal8Bit(output.message)));
}
