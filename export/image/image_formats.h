// The picture formats of the export: each class names its format and hands
// the finished picture to that format's writer.
#pragma once

#include "export/image/image_export.h"

#include <memory>

class TiffWriter;

class TfrxBMPExport : public TfrxCustomImageExport {
    VANTOR_PERSISTENT(TfrxBMPExport)
public:
    explicit TfrxBMPExport(TfrxComponent* owner = nullptr, bool unregistered = false);
    QString ExportDescription() const override;

protected:
    void WritePicture(QIODevice& out, const PictureArea& picture) override;
};

class TfrxJPEGExport : public TfrxCustomImageExport {
    VANTOR_PERSISTENT(TfrxJPEGExport)
public:
    explicit TfrxJPEGExport(TfrxComponent* owner = nullptr, bool unregistered = false);
    QString ExportDescription() const override;
    // Refuses a quality outside 0 to 100 before anything is drawn.
    bool StartExport() override;

    int JPEGQuality = 90;

protected:
    void WritePicture(QIODevice& out, const PictureArea& picture) override;
};

class TfrxTIFFExport : public TfrxCustomImageExport {
    VANTOR_PERSISTENT(TfrxTIFFExport)
public:
    explicit TfrxTIFFExport(TfrxComponent* owner = nullptr, bool unregistered = false);
    ~TfrxTIFFExport() override;
    QString ExportDescription() const override;
    bool StartExport() override;

    // Each picture is cut into pieces the size of the last exported page,
    // left to right and then top to bottom, each an image of the one file.
    bool MultiImage = false;

protected:
    // Pictures written to one device follow one another as images of one
    // TIFF file (the pages of a pass into OutputStream or standard output).
    void WritePicture(QIODevice& out, const PictureArea& picture) override;
    void EndOfDevice(QIODevice& out) override;

private:
    std::unique_ptr<TiffWriter> writer_;
};

// Not made by the program for its export menu; reached from the command line.
class TfrxGIFExport : public TfrxCustomImageExport {
    VANTOR_PERSISTENT(TfrxGIFExport)
public:
    explicit TfrxGIFExport(TfrxComponent* owner = nullptr, bool unregistered = false);
    QString ExportDescription() const override;

protected:
    void WritePicture(QIODevice& out, const PictureArea& picture) override;
};

// The picture format Linux users expect; like GIF, reached from the command line only.
class TfrxPNGExport : public TfrxCustomImageExport {
    VANTOR_PERSISTENT(TfrxPNGExport)
public:
    explicit TfrxPNGExport(TfrxComponent* owner = nullptr, bool unregistered = false);
    QString ExportDescription() const override;

protected:
    void WritePicture(QIODevice& out, const PictureArea& picture) override;
};
