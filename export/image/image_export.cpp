#include "export/image/image_export.h"

#include "core/exception.h"
#include "core/rounding.h"
#include "core/units.h"
#include "export/image/picture_writer.h"
#include "export/image/staged_files.h"
#include "platform/output_file.h"
#include "platform/painter_canvas.h"
#include "report/custom_preview_pages.h"
#include "report/report.h"
#include "report/report_page.h"
#include "report/view.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

namespace {

// The canvas of the bitmap counts 96 pixels to the inch, as the preview's
// does; the resolution enters as the drawing scale.
constexpr int CanvasDpi = 96;

// Black where the colour is darker than middle grey (by qGray's weights),
// white elsewhere; index 0 of the result is black.
QImage threshold(const QImage& bitmap, const QRect& area)
{
    QImage mono(area.size(), QImage::Format_Mono);
    if (mono.isNull())
        throw Exception(QStringLiteral("Not enough memory for a picture of %1 × %2 pixels").arg(area.width()).arg(area.height()));
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < area.height(); ++y) {
        const auto* pixel = reinterpret_cast<const QRgb*>(bitmap.constScanLine(area.top() + y)) + area.left();
        uchar* out = mono.scanLine(y);
        std::memset(out, 0, size_t(mono.bytesPerLine()));
        for (int x = 0; x < area.width(); ++x) {
            if (qGray(pixel[x]) >= 128)
                out[x >> 3] |= uchar(0x80 >> (x & 7));
        }
    }
    return mono;
}

} // namespace

TfrxCustomImageExport::TfrxCustomImageExport(TfrxComponent* owner, bool unregistered)
    : TfrxCustomExportFilter(owner, unregistered)
{
}

TfrxCustomImageExport::~TfrxCustomImageExport() = default;

QSize TfrxCustomImageExport::pixelsOf(double width, double height, int page) const
{
    const double w = std::max(RoundHalfEvenValue(width * scale_), 1.0);
    const double h = std::max(RoundHalfEvenValue(height * scale_), 1.0);
    if (!(w <= MaxSide && h <= MaxSide && w * h <= double(MaxPixels))) {
        throw Exception(QStringLiteral("At %1 dpi page %2 would be a picture of %3 × %4 pixels; a picture may have "
                                       "at most %5 pixels a side and %6 million pixels in all (1 GiB): choose a "
                                       "lower resolution")
                            .arg(Resolution)
                            .arg(page)
                            .arg(w, 0, 'f', 0)
                            .arg(h, 0, 'f', 0)
                            .arg(MaxSide)
                            .arg(MaxPixels / 1000000));
    }
    return {int(w), int(h)};
}

bool TfrxCustomImageExport::StartExport()
{
    if (Resolution <= 0)
        throw Exception(QStringLiteral("The resolution must be a positive number of dots per inch, not %1").arg(Resolution));
    releaseBitmap();
    files_ = std::make_unique<StagedFiles>();
    OutputFiles.clear();
    storeSizes_.clear();
    exported_.clear();
    pageCount_ = 0;
    pageTop_ = 0;
    tallWidth_ = 0;
    streamUsed_ = false;
    scale_ = Resolution / double(CanvasDpi);
    direct_.reset();
    if (!PrepareFileName())
        return false;
    if (!OutputStream) {
        // A pipe or a device cannot take numbered files: all pictures go
        // into it one after another, as into an OutputStream.
        auto target = std::make_unique<OutputFile>(FileName);
        if (target->Direct()) {
            if (!target->Open())
                throw Exception(QStringLiteral("Cannot create file \"%1\": %2").arg(FileName, target->ErrorString()));
            direct_ = std::move(target);
        }
    }

    // A subordinate filter (the mail export) hands on one file.
    const bool separate = SeparateFiles && !Subordinate;
    if (!separate) {
        // The tall picture is as wide as the widest page and as high as all
        // pages together, exported or not. The store tells their sizes
        // without rebuilding them.
        if (TfrxCustomPreviewPages* pages = Report ? Report->PreviewPages() : nullptr) {
            for (int i = 0; i < pages->Count(); ++i)
                storeSizes_.push_back(pages->PageSize(i));
        }
    }
    if (Subordinate) {
        // Put back after the pass: the operator's own exports keep their choice.
        savedSeparateFiles_ = SeparateFiles;
        restoreSeparateFiles_ = true;
        SeparateFiles = false;
    }
    return true;
}

void TfrxCustomImageExport::newBitmap(QSize size)
{
    bitmap_ = std::make_unique<QImage>(size, QImage::Format_RGB32);
    if (bitmap_->isNull()) {
        bitmap_.reset();
        throw Exception(QStringLiteral("Not enough memory for a picture of %1 × %2 pixels").arg(size.width()).arg(size.height()));
    }
    bitmap_->fill(Qt::white);
    painter_ = std::make_unique<QPainter>(bitmap_.get());
    canvas_ = std::make_unique<PainterCanvas>(*painter_, CanvasDpi, CanvasDpi);
    // Nothing drawn yet: the crop starts empty, its minimum at the far edges.
    cropLeft_ = size.width();
    cropTop_ = size.height();
    cropRight_ = 0;
    cropBottom_ = 0;
}

void TfrxCustomImageExport::StartExportPage(TfrxReportPage* page, int index)
{
    ++pageCount_;
    exported_.insert(index);
    // The paper itself, not its size in whole report pixels: an A4 page at
    // 192 dpi is 1587 × 2245 pixels, as the preview clips it at that scale.
    lastPageSize_ = pixelsOf(page->PaperWidth() * fr01cm, page->PaperHeight() * fr01cm, index + 1);
    if (SeparateFiles) {
        newBitmap(lastPageSize_);
        return;
    }
    tallWidth_ = std::max(tallWidth_, lastPageSize_.width());
    if (bitmap_)
        return;
    double width = lastPageSize_.width(), height = 0;
    for (const QSizeF& size : storeSizes_) {
        width = std::max(width, std::ceil((size.width() + 0.5) * scale_));
        height += std::ceil((size.height() + 0.5) * scale_);
    }
    width = std::min(width, double(MaxTallSide));
    height = std::min(std::max(height, double(lastPageSize_.height())), double(MaxTallSide));
    if (!(width <= MaxSide && width * height <= double(MaxPixels))) {
        throw Exception(QStringLiteral("At %1 dpi the picture of all pages would be %2 × %3 pixels; a picture may "
                                       "have at most %4 pixels a side and %5 million pixels in all (1 GiB): choose "
                                       "a lower resolution or separate files")
                            .arg(Resolution)
                            .arg(width, 0, 'f', 0)
                            .arg(height, 0, 'f', 0)
                            .arg(MaxSide)
                            .arg(MaxPixels / 1000000));
    }
    newBitmap(QSize(int(width), int(height)));
}

void TfrxCustomImageExport::ExportComponent(TfrxComponent* component)
{
    auto* view = ClassCast<TfrxView>(component);
    if (!view || !view->Printable || !bitmap_)
        return;
    if (view->Name() != QStringLiteral("_pagebackground")) {
        const double left = view->AbsLeft(), top = view->AbsTop();
        cropLeft_ = std::min(cropLeft_, RoundHalfEvenToInt(left * scale_));
        cropTop_ = std::min(cropTop_, RoundHalfEvenToInt(top * scale_) + pageTop_);
        cropRight_ = std::max(cropRight_, RoundHalfEvenToInt((left + view->Width()) * scale_) + 1);
        cropBottom_ = std::max(cropBottom_, RoundHalfEvenToInt((top + view->Height()) * scale_) + pageTop_ + 1);
    }
    // Pages below the end of the tall picture are cut off; drawing them would show nothing.
    if (pageTop_ >= bitmap_->height())
        return;
    view->Draw(*canvas_, scale_, scale_, 0, pageTop_);
}

void TfrxCustomImageExport::EndExportPage(TfrxReportPage* /*page*/, int /*index*/)
{
    // A page that failed half way is not written: the pass is being abandoned.
    if (std::uncaught_exceptions() > 0 || !bitmap_)
        return;
    if (SeparateFiles)
        finishPicture();
    else
        pageTop_ += lastPageSize_.height();
}

void TfrxCustomImageExport::EndExport()
{
    struct Restore {
        TfrxCustomImageExport& filter;
        ~Restore()
        {
            if (filter.restoreSeparateFiles_) {
                filter.SeparateFiles = filter.savedSeparateFiles_;
                filter.restoreSeparateFiles_ = false;
            }
        }
    } restore{*this};
    try {
        if (Cancelled()) {
            releaseBitmap();
            files_.reset();
            direct_.reset();
            return;
        }
        if (bitmap_)
            finishPicture();
        if (QIODevice* out = stream()) {
            if (streamUsed_)
                EndOfDevice(*out);
        } else if (files_) {
            OutputFiles += files_->Commit();
        }
        files_.reset();
        if (direct_) {
            std::unique_ptr<OutputFile> target = std::move(direct_);
            if (!target->Commit())
                throw Exception(QStringLiteral("Cannot write file \"%1\": %2").arg(FileName, target->ErrorString()));
            OutputFiles += FileName;
        }
    } catch (...) {
        releaseBitmap();
        files_.reset();
        direct_.reset();
        throw;
    }
}

QRect TfrxCustomImageExport::pictureArea() const
{
    QRect whole = bitmap_->rect();
    if (!SeparateFiles) {
        // The pages not exported keep their share at the bottom.
        double width = tallWidth_, height = pageTop_;
        for (int i = 0; i < int(storeSizes_.size()); ++i) {
            if (exported_.count(i))
                continue;
            width = std::max(width, RoundHalfEvenValue(storeSizes_[size_t(i)].width() * scale_));
            height += RoundHalfEvenValue(storeSizes_[size_t(i)].height() * scale_);
        }
        whole = QRect(0, 0, int(std::min(width, double(whole.width()))), int(std::min(height, double(whole.height()))));
    }
    if (!CropImages)
        return whole;
    // The edges are clipped to the picture: an object may reach past the
    // page, and the +1 of the right and bottom edges past the bitmap.
    const int left = std::max(cropLeft_, 0), top = std::max(cropTop_, 0);
    const int right = std::min(cropRight_, whole.width()), bottom = std::min(cropBottom_, whole.height());
    // A page on which nothing was drawn is not cropped to nothing.
    if (right <= left || bottom <= top)
        return whole;
    return QRect(left, top, right - left, bottom - top);
}

QString TfrxCustomImageExport::pictureFileName() const
{
    // report.bmp becomes report.3.bmp for the third page; the extension of
    // the name given is replaced by the format's.
    const qsizetype slash = FileName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = FileName.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > slash + 1 ? FileName.left(dot) : FileName;
    const QString suffix = SeparateFiles ? QStringLiteral(".%1").arg(pageCount_) : QString();
    return base + suffix + FileExtension;
}

void TfrxCustomImageExport::finishPicture()
{
    painter_->end();
    canvas_.reset();
    painter_.reset();
    QRect area = pictureArea();
    if (Monochrome) {
        // Only the area is kept, and the colour bitmap goes before writing.
        auto mono = std::make_unique<QImage>(threshold(*bitmap_, area));
        bitmap_ = std::move(mono);
        area = bitmap_->rect();
    }
    const PictureArea picture{*bitmap_, area, Resolution};
    if (QIODevice* out = stream()) {
        WritePicture(*out, picture);
        streamUsed_ = true;
    } else {
        QIODevice& file = files_->Begin(pictureFileName());
        WritePicture(file, picture);
        EndOfDevice(file);
        files_->End();
    }
    releaseBitmap();
}

QIODevice* TfrxCustomImageExport::stream() const
{
    return OutputStream ? OutputStream : direct_ ? &direct_->Device() : nullptr;
}

void TfrxCustomImageExport::releaseBitmap()
{
    canvas_.reset();
    painter_.reset();
    bitmap_.reset();
}

const ClassInfo& TfrxCustomImageExport::staticClassInfo()
{
    using T = TfrxCustomImageExport;
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TfrxCustomImageExport"), &TfrxCustomExportFilter::staticClassInfo());
        PropertyBuilder<T> b(i);
        b.boolean("CropImages", &T::CropImages, &T::CropImages, false);
        b.boolean("Monochrome", &T::Monochrome, &T::Monochrome, false);
        return i;
    }();
    return info;
}
