/*
 * Writes a picture area as a GIF89a through giflib, whose output goes to a QIODevice by
 * writeToDevice. A monochrome picture gets a black-and-white table; otherwise ExactColours gathers
 * its colours, and when there are more than 256 each pixel is mapped by fixedIndex into the 6 × 7
 * × 6 table of fixedColours. The table is padded to a power of two, the rows are encoded top to
 * bottom, and a failure of giflib or of the device becomes an Exception once the file is closed.
 */
#include "export/image/gif_writer.h"

#include "core/exception.h"

#include <QIODevice>

#include <unordered_map>
#include <vector>

#include <gif_lib.h>

namespace {

struct Output {
    QIODevice* out;
    QString reason;
};

int writeToDevice(GifFileType* gif, const GifByteType* data, int size)
{
    auto* output = static_cast<Output*>(gif->UserData);
    // A short write returns 0, which giflib takes as a failure; only the first device error is
    // kept.
    if (output->out->write(reinterpret_cast<const char*>(data), size) == size)
        return size;
    if (output->reason.isEmpty())
        output->reason = output->out->errorString();
    return 0;
}

// The colours of the picture and the index of each, when it has few enough.
class ExactColours {
public:
    // False when the area holds more than 256 colours.
    bool Collect(const PictureArea& picture)
    {
        const QRect& area = picture.Area;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const auto* pixel = reinterpret_cast<const QRgb*>(picture.Bitmap.constScanLine(y)) + area.left();
            // The complement always differs from the first pixel, so each row's first colour is
            // looked up.
            QRgb last = ~*pixel;
            for (int x = 0; x < area.width(); ++x) {
                // Reports are mostly runs of one colour: the map is asked only where the colour changes.
                if (pixel[x] == last)
                    continue;
                last = pixel[x];
                // Alpha is masked off, so colours differing only there share one entry. A new
                // colour takes the next index; when 256 are already held, the next new one makes
                // Collect fail.
                if (index_.emplace(last & 0xFFFFFF, GifPixelType(colours_.size())).second) {
                    if (colours_.size() == 256)
                        return false;
                    colours_.push_back(last & 0xFFFFFF);
                }
            }
        }
        return true;
    }
    const std::vector<QRgb>& Colours() const { return colours_; }
    GifPixelType IndexOf(QRgb colour) const { return index_.at(colour & 0xFFFFFF); }

private:
    std::vector<QRgb> colours_;
    std::unordered_map<QRgb, GifPixelType> index_;
};

// Six levels of red and blue, seven of green (the eye tells green apart best).
constexpr int RedLevels = 6, GreenLevels = 7, BlueLevels = 6;

GifPixelType fixedIndex(QRgb colour)
{
    // Each channel rounds to its nearest level: red 200 gives (200 * 5 + 127) / 255 = 4.
    const int r = (qRed(colour) * (RedLevels - 1) + 127) / 255;
    const int g = (qGreen(colour) * (GreenLevels - 1) + 127) / 255;
    const int b = (qBlue(colour) * (BlueLevels - 1) + 127) / 255;
    // Red is the slowest digit and blue the fastest, as in the loops of fixedColours, so the index
    // matches that table's 252 entries.
    return GifPixelType((r * GreenLevels + g) * BlueLevels + b);
}

std::vector<GifColorType> fixedColours()
{
    std::vector<GifColorType> colours;
    for (int r = 0; r < RedLevels; ++r)
        for (int g = 0; g < GreenLevels; ++g)
            for (int b = 0; b < BlueLevels; ++b)
                colours.push_back({GifByteType(r * 255 / (RedLevels - 1)), GifByteType(g * 255 / (GreenLevels - 1)),
                                   GifByteType(b * 255 / (BlueLevels - 1))});
    return colours;
}

} // namespace

void WriteGif(QIODevice& out, const PictureArea& picture)
{
    const QRect& area = picture.Area;
    if (area.width() > 0xFFFF || area.height() > 0xFFFF)
        throw Exception(QStringLiteral("A GIF picture has at most 65535 pixels a side, not %1 × %2")
                            .arg(area.width())
                            .arg(area.height()));
    const bool mono = picture.Monochrome();
    ExactColours exact;
    const bool fitsExactly = mono || exact.Collect(picture);

    std::vector<GifColorType> table;
    if (mono) {
        table = {{0, 0, 0}, {255, 255, 255}};
    } else if (fitsExactly) {
        for (QRgb c : exact.Colours())
            table.push_back({GifByteType(qRed(c)), GifByteType(qGreen(c)), GifByteType(qBlue(c))});
    } else {
        table = fixedColours();
    }
    // The colour table of a GIF has a power of two entries, at least two.
    int bits = 1;
    // Three colours give 2 bits and 4 entries; 252 give 8 bits and 256 entries; a single colour
    // keeps 1 bit and 2 entries.
    while ((1u << bits) < table.size())
        ++bits;
    table.resize(size_t(1) << bits, GifColorType{0, 0, 0});

    Output output{&out, {}};
    int error = 0;
    GifFileType* gif = EGifOpen(&output, writeToDevice, &error);
    if (!gif)
        throw Exception(QStringLiteral("Cannot write the GIF picture: %1").arg(QString::fromLatin1(GifErrorString(error))));
    EGifSetGifVersion(gif, true);
    ColorMapObject* map = GifMakeMapObject(int(table.size()), table.data());
    // Each step runs only after the one before succeeded; a null map fails here without a call to
    // giflib.
    bool ok = map && EGifPutScreenDesc(gif, area.width(), area.height(), bits, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, area.width(), area.height(), false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(size_t(area.width()));
    std::vector<uchar> monoBits(mono ? size_t(area.width() + 7) / 8 : 0);
    for (int y = 0; ok && y < area.height(); ++y) {
        if (mono) {
            CopyMonoRow(picture, y, monoBits.data());
            for (int x = 0; x < area.width(); ++x)
                line[size_t(x)] = (monoBits[size_t(x) / 8] >> (7 - x % 8)) & 1;
        } else {
            const auto* pixel = reinterpret_cast<const QRgb*>(picture.Bitmap.constScanLine(area.top() + y)) + area.left();
            // As in Collect, the complement forces a lookup at the first pixel; after that the
            // index is worked out again only where the colour changes.
            QRgb last = ~pixel[0];
            GifPixelType index = 0;
            for (int x = 0; x < area.width(); ++x) {
                if (pixel[x] != last) {
                    last = pixel[x];
                    index = fitsExactly ? exact.IndexOf(last) : fixedIndex(last);
                }
                line[size_t(x)] = index;
            }
        }
        ok = EGifPutLine(gif, line.data(), area.width()) == GIF_OK;
    }
    // The error code is read from gif before closing frees it.
    if (!ok)
        error = gif->Error;
    if (map)
        GifFreeMapObject(map);
    int closeError = 0;
    // Closing writes the trailer and frees the file's state, also after an error.
    if (EGifCloseFile(gif, &closeError) != GIF_OK && ok) {
        ok = false;
        error = closeError;
    }
    if (!ok) {
        // The device's reason, when it gave one, is reported in place of giflib's error code.
        const QString reason = !output.reason.isEmpty() ? output.reason : QString::fromLatin1(GifErrorString(error));
        throw Exception(QStringLiteral("Cannot write the GIF picture: %1").arg(reason));
    }
}
