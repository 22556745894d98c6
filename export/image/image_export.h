// The picture exports: every exported page drawn on a bitmap at a chosen
// resolution, by the same drawing the preview uses, and written one file per
// page (report.1.bmp, report.2.bmp, ...) or as one tall picture holding the
// pages one below the other. The formats differ only in their writer.
#pragma once

#include "report/custom_export_filter.h"

#include <QImage>
#include <QRect>

#include <memory>
#include <set>
#include <vector>

class Canvas;
class OutputFile;
class QPainter;
class StagedFiles;
struct PictureArea;

class TfrxCustomImageExport : public TfrxCustomExportFilter {
    VANTOR_PERSISTENT(TfrxCustomImageExport)
public:
    // The largest bitmap drawn: 2^28 pixels (1 GiB at four bytes a pixel),
    // and no side beyond what every format's size fields can hold.
    static constexpr qint64 MaxPixels = qint64(1) << 28;
    static constexpr int MaxSide = 65500;
    // The tall picture of all pages stops here each way: pages further down,
    // and whatever of a page lies further right, are cut off.
    static constexpr int MaxTallSide = 30000;

    explicit TfrxCustomImageExport(TfrxComponent* owner = nullptr, bool unregistered = false);
    ~TfrxCustomImageExport() override;

    // Cut each picture to the area the page's objects cover.
    bool CropImages = false;
    // Draw in colour, then keep black (0) and white (1) only.
    bool Monochrome = false;
    // Dots per inch of the pictures (not stored; the dialog and the command line set it).
    int Resolution = 96;
    // One file per page; otherwise one tall picture. Not stored.
    bool SeparateFiles = true;

    bool StartExport() override;
    void StartExportPage(TfrxReportPage* page, int index) override;
    void ExportComponent(TfrxComponent* component) override;
    void EndExportPage(TfrxReportPage* page, int index) override;
    void EndExport() override;

protected:
    // Writes one finished picture. Called once per file, or once per picture
    // into one stream (OutputStream, standard output), one after another.
    virtual void WritePicture(QIODevice& out, const PictureArea& picture) = 0;
    // The device is done with (a file about to close, or the stream at the
    // end of the pass): a format that chains pictures ends its chain.
    virtual void EndOfDevice(QIODevice& /*out*/) {}
    // The size of the last page in the bitmap, in pixels.
    QSize LastPageSize() const { return lastPageSize_; }

private:
    // A page's size in bitmap pixels; raises Exception when the resolution
    // makes it too large.
    QSize pixelsOf(double width, double height, int page) const;
    void newBitmap(QSize size);
    void finishPicture();
    void releaseBitmap();
    // The part of the bitmap that makes the finished picture.
    QRect pictureArea() const;
    QString pictureFileName() const;
    // Where every picture of the pass goes when they go to one place: the
    // OutputStream, or a target that is written into directly (standard
    // output for "-", a device, a FIFO). Null when each picture is a file.
    QIODevice* stream() const;

    double scale_ = 1;
    std::unique_ptr<QImage> bitmap_;
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<Canvas> canvas_;
    int pageTop_ = 0;   // of the current page in the tall picture
    int pageCount_ = 0; // pages exported so far
    // Edges of what was drawn, right and bottom exclusive.
    int cropLeft_ = 0, cropTop_ = 0, cropRight_ = 0, cropBottom_ = 0;
    QSize lastPageSize_;
    // The tall picture: its bitmap is sized before the first page from the
    // page sizes the store gives (whole report pixels, so each is given half
    // a pixel more); a page that is drawn takes its exact share, and a page
    // left out its size from the store.
    std::vector<QSizeF> storeSizes_;
    std::set<int> exported_;
    int tallWidth_ = 0;
    bool streamUsed_ = false;
    bool savedSeparateFiles_ = true;
    bool restoreSeparateFiles_ = false;
    std::unique_ptr<StagedFiles> files_;
    std::unique_ptr<OutputFile> direct_;
};
