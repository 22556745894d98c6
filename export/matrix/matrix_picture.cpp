/*
 * Encodes the picture of a matrix object into the bytes of an embedded image file, together with
 * its extension and media type. EncodeMatrixPicture maps the requested type to a format and draws
 * the object's vector picture or bitmap onto a background with DrawPicture. It then writes PNG
 * through Qt, keeping transparency, or JPEG, GIF and BMP through the export's own writers, on
 * white. An object with nothing to draw gives an empty result.
 */
#include "export/matrix/matrix_picture.h"

#include "core/class_info.h"
#include "core/exception.h"
#include "export/image/bmp_writer.h"
#include "export/image/gif_writer.h"
#include "export/image/jpeg_writer.h"
#include "export/matrix/ie_matrix.h"

#include <QBuffer>
#include <QPainter>
#include <QPicture>

#include <algorithm>
#include <cmath>

namespace {

// What the JPEG library uses when nobody sets a quality.
constexpr int kLibraryDefaultJpegQuality = 75;

struct EmbeddedPictureType {
    const char* Extension;
    const char* MediaType;
};

EmbeddedPictureType FormatOf(TfrxPictureType type)
{
    // EMF and WMF are not embedded as such: like PNG and any other value, they fall through to
    // PNG.
    switch (type) {
    case gpBMP: return {"bmp", "image/bmp"};
    case gpJPG: return {"jpg", "image/jpeg"};
    case gpGIF: return {"gif", "image/gif"};
    case gpPNG:
    case gpEMF:
    case gpWMF: break;
    }
    return {"png", "image/png"};
}

QImage DrawPicture(const TfrxIEMObject& object, const QColor& background)
{
    // A vector picture is used only when the object has a positive size; otherwise the bitmap is
    // used, and with neither the result is null. Example: Width 40.6 and Height 0.4 give a 41 × 1
    // image.
    const bool vector = object.VectorImage && object.Width > 0 && object.Height > 0;
    if (!vector && object.Image.isNull())
        return {};
    // A view drawn as a metafile covers its rectangle at its rounded size; a
    // bitmap comes with the one pixel more it was drawn with.
    const QSize size = vector ? QSize(std::max(int(std::lround(object.Width)), 1),
                                      std::max(int(std::lround(object.Height)), 1))
                              : object.Image.size();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    if (vector)
        object.VectorImage->play(&painter);
    else
        painter.drawImage(0, 0, object.Image);
    painter.end();
    return image;
}

}  // namespace

const EnumInfo& pictureTypeEnum()
{
    static const EnumInfo e{QStringLiteral("TfrxPictureType"),
                            {QStringLiteral("gpPNG"), QStringLiteral("gpBMP"), QStringLiteral("gpEMF"),
                             QStringLiteral("gpWMF"), QStringLiteral("gpJPG"), QStringLiteral("gpGIF")}};
    return e;
}

EncodedPicture EncodeMatrixPicture(const TfrxIEMObject& object, TfrxPictureType type)
{
    const EmbeddedPictureType format = FormatOf(type);
    const bool alpha = QLatin1String(format.Extension) == QLatin1String("png");
    QImage image = DrawPicture(object, alpha ? QColor(Qt::transparent) : QColor(Qt::white));
    if (image.isNull())
        return {};

    EncodedPicture picture;
    picture.Extension = QString::fromLatin1(format.Extension);
    picture.MediaType = QString::fromLatin1(format.MediaType);
    QBuffer buffer(&picture.Bytes);
    buffer.open(QIODevice::WriteOnly);
    if (alpha) {
        if (!image.save(&buffer, "PNG"))
            throw Exception(QStringLiteral("The picture of %1 could not be encoded as PNG.").arg(object.Name));
        return picture;
    }
    // The encoders get opaque pixels; the white fill from DrawPicture already stands wherever the
    // object drew nothing.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const PictureArea area{rgb, rgb.rect()};
    if (type == gpJPG)
        WriteJpeg(buffer, area, kLibraryDefaultJpegQuality);
    else if (type == gpGIF)
        WriteGif(buffer, area);
    else
        WriteBmp(buffer, area);
    return picture;
}
