// One graphic of a picture view: a bitmap, JPEG, PNG, GIF or icon recognised
// from its first bytes, kept as the bytes it came from plus the decoded pixels.
#pragma once

#include "core/class_info.h"
#include "core/exception.h"

#include <QByteArray>
#include <QImage>

class QIODevice;

enum class PictureFormat { None, Bitmap, Jpeg, Png, Gif, Icon, Metafile };

// Picture data that is recognised but cannot be decoded, or is too large.
class EPictureError : public Exception {
public:
    using Exception::Exception;
};

// The largest picture accepted, checked from the header before decoding.
constexpr int kMaxPictureSide = 32767;
constexpr qint64 kMaxPicturePixels = 40'000'000;

// The format whose first-bytes test passes at `pos`, in the order the tests
// are tried; None when none passes.
PictureFormat RecognisePicture(const QByteArray& data, qsizetype pos = 0);

class TPicture : public Persistent {
    VANTOR_PERSISTENT(TPicture)
public:
    bool IsEmpty() const { return format_ == PictureFormat::None; }
    PictureFormat Format() const { return format_; }
    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    const QImage& Image() const { return image_; }
    // The bytes the picture was decoded from, as they are written back.
    const QByteArray& Bytes() const { return bytes_; }

    void Clear();
    // Recognises and decodes `data`. On failure the picture is left empty and
    // EPictureError says why.
    void LoadFromData(const QByteArray& data);
    void LoadFromFile(const QString& fileName);
    void Assign(const TPicture& source);

    // The stored "Data" entry: a length byte and the format's name, a 32-bit
    // length, the picture's own bytes.
    QByteArray SaveData() const;
    // Failures leave the picture empty and are kept in LastError().
    void LoadData(const QByteArray& data);
    const QString& LastError() const { return lastError_; }

    // Called after every change of the graphic (loading and clearing).
    std::function<void()> OnChange;

private:
    void changed();

    PictureFormat format_ = PictureFormat::None;
    QByteArray bytes_;
    QImage image_;
    QString lastError_;
};
