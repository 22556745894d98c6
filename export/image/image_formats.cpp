/*
 * Five picture formats built on TfrxCustomImageExport. Each constructor sets the file extension
 * and the dialog filter from resources, ExportDescription names the format, and WritePicture
 * passes the finished picture to that format's writer. Each staticClassInfo builds its class
 * record once through formatClass, with a factory that makes the format for an owner; JPEG and
 * TIFF each add one stored property. TIFF alone keeps a writer between calls, so pictures sent to
 * one device become images of one file until EndOfDevice finishes it.
 */
#include "export/image/image_formats.h"

#include "core/exception.h"
#include "export/image/bmp_writer.h"
#include "export/image/gif_writer.h"
#include "export/image/jpeg_writer.h"
#include "export/image/png_writer.h"
#include "export/image/tiff_writer.h"
#include "resources/resources.h"

#include <algorithm>

namespace {

// Makes the class record for T under the given name, with the image export's record as its parent.
template <class T>
ClassInfo formatClass(const char* name)
{
    // The factory casts the persistent owner to TfrxComponent before it is passed to T's
    // constructor.
    return ClassInfo(QString::fromLatin1(name), &TfrxCustomImageExport::staticClassInfo(),
                     [](Persistent* owner) { return new T(ClassCast<TfrxComponent>(owner)); });
}

} // namespace

TfrxBMPExport::TfrxBMPExport(TfrxComponent* owner, bool unregistered) : TfrxCustomImageExport(owner, unregistered)
{
    FileExtension = QStringLiteral(".bmp");
    FileFilter = Resources().Get(QStringLiteral("BMPexportFilter"));
}

QString TfrxBMPExport::ExportDescription() const
{
    return Resources().Get(QStringLiteral("BMPexport"));
}

void TfrxBMPExport::WritePicture(QIODevice& out, const PictureArea& picture)
{
    WriteBmp(out, picture);
}

const ClassInfo& TfrxBMPExport::staticClassInfo()
{
    static const ClassInfo info = formatClass<TfrxBMPExport>("TfrxBMPExport");
    return info;
}

TfrxJPEGExport::TfrxJPEGExport(TfrxComponent* owner, bool unregistered) : TfrxCustomImageExport(owner, unregistered)
{
    FileExtension = QStringLiteral(".jpg");
    FileFilter = Resources().Get(QStringLiteral("JPEGexportFilter"));
}

QString TfrxJPEGExport::ExportDescription() const
{
    return Resources().Get(QStringLiteral("JPEGexport"));
}

bool TfrxJPEGExport::StartExport()
{
    if (JPEGQuality < 0 || JPEGQuality > 100)
        throw Exception(QStringLiteral("The JPEG quality must be from 0 to 100, not %1").arg(JPEGQuality));
    return TfrxCustomImageExport::StartExport();
}

void TfrxJPEGExport::WritePicture(QIODevice& out, const PictureArea& picture)
{
    WriteJpeg(out, picture, JPEGQuality);
}

const ClassInfo& TfrxJPEGExport::staticClassInfo()
{
    using T = TfrxJPEGExport;
    static const ClassInfo info = [] {
        ClassInfo i = formatClass<T>("TfrxJPEGExport");
        PropertyBuilder<T> b(i);
        // JPEGQuality is stored, with 90 as its default, the same value the field starts with.
        b.integer("JPEGQuality", &T::JPEGQuality, &T::JPEGQuality, 90);
        return i;
    }();
    return info;
}

TfrxTIFFExport::TfrxTIFFExport(TfrxComponent* owner, bool unregistered) : TfrxCustomImageExport(owner, unregistered)
{
    FileExtension = QStringLiteral(".tif");
    FileFilter = Resources().Get(QStringLiteral("TIFFexportFilter"));
}

TfrxTIFFExport::~TfrxTIFFExport() = default;

QString TfrxTIFFExport::ExportDescription() const
{
    return Resources().Get(QStringLiteral("TIFFexport"));
}

bool TfrxTIFFExport::StartExport()
{
    // A chain left by a pass that failed must not be taken up again.
    writer_.reset();
    return TfrxCustomImageExport::StartExport();
}

void TfrxTIFFExport::WritePicture(QIODevice& out, const PictureArea& picture)
{
    // A new writer is made when there is none or when the picture goes to another device. Each
    // file of a one-file-per-page pass then gets its own chain, while pictures into one stream
    // join the same chain.
    if (!writer_ || &writer_->Device() != &out)
        writer_ = std::make_unique<TiffWriter>(out);
    // Without MultiImage the whole area becomes one image of the file.
    if (!MultiImage) {
        writer_->Add(picture);
        return;
    }
    // Pieces are as large as the last page is in the bitmap, so a tall
    // picture comes apart at its page edges; the last row and column take
    // what is left, never nothing.
    const QRect& area = picture.Area;
    // The maximum with 1 keeps both steps above zero, so the loops end even when the last page
    // size is empty. For example, with pages of 800 × 1100 and an area of 800 × 3000, the pieces
    // start at tops 0, 1100 and 2200, and the last one is 800 × 700.
    const int pieceWidth = std::max(LastPageSize().width(), 1);
    const int pieceHeight = std::max(LastPageSize().height(), 1);
    for (int top = 0; top < area.height(); top += pieceHeight) {
        for (int left = 0; left < area.width(); left += pieceWidth) {
            const QRect piece(area.left() + left, area.top() + top, std::min(pieceWidth, area.width() - left),
                              std::min(pieceHeight, area.height() - top));
            writer_->Add({picture.Bitmap, piece, picture.Dpi});
        }
    }
}

void TfrxTIFFExport::EndOfDevice(QIODevice& out)
{
    // Only a chain on this same device is ended. The writer is moved out before Finish, so writer_
    // is already empty if Finish throws, and the next device starts a fresh chain.
    if (writer_ && &writer_->Device() == &out) {
        std::unique_ptr<TiffWriter> writer = std::move(writer_);
        writer->Finish();
    }
}

const ClassInfo& TfrxTIFFExport::staticClassInfo()
{
    using T = TfrxTIFFExport;
    static const ClassInfo info = [] {
        ClassInfo i = formatClass<T>("TfrxTIFFExport");
        PropertyBuilder<T> b(i);
        // MultiImage is stored, with false as its default.
        b.boolean("MultiImage", &T::MultiImage, &T::MultiImage, false);
        return i;
    }();
    return info;
}

TfrxGIFExport::TfrxGIFExport(TfrxComponent* owner, bool unregistered) : TfrxCustomImageExport(owner, unregistered)
{
    FileExtension = QStringLiteral(".gif");
    FileFilter = Resources().Get(QStringLiteral("GifexportFilter"));
}

QString TfrxGIFExport::ExportDescription() const
{
    return Resources().Get(QStringLiteral("GIFexport"));
}

void TfrxGIFExport::WritePicture(QIODevice& out, const PictureArea& picture)
{
    WriteGif(out, picture);
}

const ClassInfo& TfrxGIFExport::staticClassInfo()
{
    static const ClassInfo info = formatClass<TfrxGIFExport>("TfrxGIFExport");
    return info;
}

TfrxPNGExport::TfrxPNGExport(TfrxComponent* owner, bool unregistered) : TfrxCustomImageExport(owner, unregistered)
{
    FileExtension = QStringLiteral(".png");
    FileFilter = Resources().Get(QStringLiteral("PNGexportFilter"));
}

QString TfrxPNGExport::ExportDescription() const
{
    return Resources().Get(QStringLiteral("PNGexport"));
}

void TfrxPNGExport::WritePicture(QIODevice& out, const PictureArea& picture)
{
    WritePng(out, picture);
}

const ClassInfo& TfrxPNGExport::staticClassInfo()
{
    static const ClassInfo info = formatClass<TfrxPNGExport>("TfrxPNGExport");
    return info;
}
