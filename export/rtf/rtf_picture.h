// The picture of a matrix object as the content of a rich-text table cell:
// a PNG or JPEG picture group, or a bitmap wrapped in a Windows metafile for
// the readers that take only metafiles.
#pragma once

#include "export/matrix/matrix_picture.h"

#include <QByteArray>

struct TfrxIEMObject;

// The cell content, lines ending in CR LF: the picture group and "\cell}".
// Empty when the object has no picture.
QByteArray RtfPictureCell(const TfrxIEMObject& object, TfrxPictureType type);

// A Windows metafile that draws the bitmap of a BMP file (file header
// included) at its own size: header, window origin and extent, text and
// background colour, stretch mode, one STRETCHDIB record and the end record.
// Empty when the bitmap is too large for the metafile's 16-bit sizes.
QByteArray WmfWrappedBitmap(const QByteArray& bmpFile);

// Bytes as upper-case hexadecimal, 64 bytes to a line, each line ending in CR LF.
void AppendHexLines(QByteArray& out, const QByteArray& bytes);
