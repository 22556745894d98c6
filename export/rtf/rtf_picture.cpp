#include "export/rtf/rtf_picture.h"

#include "core/rounding.h"
#include "export/matrix/ie_matrix.h"

#include <QtEndian>

namespace {

constexpr int BmpFileHeaderSize = 14;
constexpr int BmpInfoHeaderSize = 40;
// Words of the STRETCHDIB record before the bitmap: size, function, raster
// operation, colour use and the eight coordinates.
constexpr int StretchDibFixedWords = 14;

// Report pixels to the hundredths of a millimetre of the picture's frame,
// as the format's readers have always been given them.
constexpr double PictureUnitsPerPixel = 25.3;

void putWord(QByteArray& out, quint16 value)
{
    out += char(value & 0xFF);
    out += char(value >> 8);
}

void putDword(QByteArray& out, quint32 value)
{
    putWord(out, quint16(value & 0xFFFF));
    putWord(out, quint16(value >> 16));
}

// A record of function `function` with word parameters, in the order the
// file holds them.
void putRecord(QByteArray& out, quint16 function, std::initializer_list<quint16> parameters)
{
    putDword(out, quint32(3 + parameters.size()));
    putWord(out, function);
    for (quint16 p : parameters)
        putWord(out, p);
}

QByteArray hexLine(const QByteArray& bytes)
{
    return bytes.toHex().toUpper() + "\r\n";
}

QByteArray number(double value)
{
    return QByteArray::number(RoundHalfEven(value));
}

} // namespace

void AppendHexLines(QByteArray& out, const QByteArray& bytes)
{
    constexpr qsizetype PerLine = 64;
    out.reserve(out.size() + bytes.size() * 2 + bytes.size() / PerLine * 2 + 2);
    for (qsizetype at = 0; at < bytes.size(); at += PerLine)
        out += hexLine(bytes.mid(at, PerLine));
}

QByteArray WmfWrappedBitmap(const QByteArray& bmpFile)
{
    if (bmpFile.size() < BmpFileHeaderSize + BmpInfoHeaderSize || !bmpFile.startsWith("BM"))
        return {};
    const auto* info = reinterpret_cast<const uchar*>(bmpFile.constData()) + BmpFileHeaderSize;
    const qint32 width = qFromLittleEndian<qint32>(info + 4);
    const qint32 height = qAbs(qFromLittleEndian<qint32>(info + 8));
    // The record's coordinates are 16-bit and signed.
    if (width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF)
        return {};
    const QByteArray dib = bmpFile.mid(BmpFileHeaderSize);
    const quint32 stretchWords = quint32(StretchDibFixedWords + (dib.size() + 1) / 2);
    const quint16 w = quint16(width), h = quint16(height);

    QByteArray out;
    // Header: a metafile in memory of 9 header words, version 3; the file
    // size counts the header, the five small records (5 + 5 + 5 + 5 + 4
    // words), the bitmap's record and the end record (3 words).
    putWord(out, 1);
    putWord(out, 9);
    putWord(out, 0x0300);
    putDword(out, stretchWords + 36);
    putWord(out, 0);
    putDword(out, stretchWords);
    putWord(out, 0);
    putRecord(out, 0x020B, {0, 0});          // SETWINDOWORG y, x
    putRecord(out, 0x020C, {h, w});          // SETWINDOWEXT height, width
    putRecord(out, 0x0209, {0x0000, 0x0000}); // SETTEXTCOLOR black
    putRecord(out, 0x0201, {0xFFFF, 0x00FF}); // SETBKCOLOR white
    putRecord(out, 0x0107, {3});              // SETSTRETCHBLTMODE colour on colour

    putDword(out, stretchWords);
    putWord(out, 0x0F43); // STRETCHDIB
    putDword(out, 0x00CC0020); // SRCCOPY
    putWord(out, 0);           // DIB_RGB_COLORS
    for (quint16 p : {h, w, quint16(0), quint16(0), h, w, quint16(0), quint16(0)})
        putWord(out, p); // source height, width, y, x; destination the same
    out += dib;
    if (dib.size() % 2)
        out += '\0';
    return out;
}

QByteArray RtfPictureCell(const TfrxIEMObject& object, TfrxPictureType type)
{
    QByteArray out;
    if (type == gpBMP) {
        const EncodedPicture bmp = EncodeMatrixPicture(object, gpBMP);
        const QByteArray wmf = bmp.IsNull() ? QByteArray() : WmfWrappedBitmap(bmp.Bytes);
        if (!wmf.isEmpty()) {
            out += "{\\sb0\\li0\\sl0\\slmult0 {\\pict\\wmetafile8\\picw" +
                   number(RoundHalfEvenValue(object.Width) * PictureUnitsPerPixel) + "\\pich" +
                   number(RoundHalfEvenValue(object.Height) * PictureUnitsPerPixel) + "\\picbmp\\picbpp4\r\n";
            // The header and the small records on one line; the bitmap's
            // record in lines of 64 bytes, the end record closing the last.
            constexpr int SmallRecordsSize = 18 + 10 + 10 + 10 + 10 + 8;
            out += hexLine(wmf.left(SmallRecordsSize));
            AppendHexLines(out, wmf.mid(SmallRecordsSize));
            out += "030000000000}\\cell}\r\n";
            return out;
        }
        // A bitmap too large for a metafile goes as PNG rather than not at all.
    }
    // The format has picture groups for PNG and JPEG only; every other type
    // is written as PNG.
    const EncodedPicture picture = EncodeMatrixPicture(object, type == gpJPG ? gpJPG : gpPNG);
    if (picture.IsNull())
        return {};
    const char* blip = picture.Extension == QLatin1String("jpg") ? "jpegblip" : "pngblip";
    out += "{\\sb0\\li0\\sl0\\slmult0 {\\pict\\picw" + number(object.Width * PictureUnitsPerPixel) + "\\pich" +
           number(object.Height * PictureUnitsPerPixel) +
           "\\picscalex98\\picscaley98\\piccropl0\\piccropr0\\piccropt0\\piccropb0\\" + blip + "\r\n";
    AppendHexLines(out, picture.Bytes);
    out += "}\\cell}\r\n";
    return out;
}
