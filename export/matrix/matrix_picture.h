// The picture of a matrix object as the table and text formats store it: a
// file of the chosen type, its extension and its media type. The formats
// that embed pictures (rich text, OpenDocument) share this.
#pragma once

#include <QByteArray>
#include <QString>

struct EnumInfo;
struct TfrxIEMObject;

enum TfrxPictureType { gpPNG, gpBMP, gpEMF, gpWMF, gpJPG, gpGIF };

// The names of the picture types, for the PictureType option of the filters
// that embed pictures.
const EnumInfo& pictureTypeEnum();

struct EncodedPicture {
    QByteArray Bytes;
    QString Extension;  // "png", "bmp", "jpg" or "gif"
    QString MediaType;  // "image/png", ...

    bool IsNull() const { return Bytes.isEmpty(); }
};

// Draws the object's picture (its recorded drawing when that has a size, else
// its bitmap) onto a new image of its size and encodes it. PNG keeps the
// parts the picture leaves undrawn transparent; the formats without an alpha
// channel get white there. Metafiles cannot be written on this platform: the
// metafile types are written as PNG. Null for an object without a picture.
EncodedPicture EncodeMatrixPicture(const TfrxIEMObject& object, TfrxPictureType type);
