// Picture views: a graphic from the report file, a file name or a binary data
// field, stretched, kept in proportion, centred or clipped into the view.
#pragma once

#include "platform/rect.h"
#include "report/picture.h"
#include "report/view.h"

class QIODevice;

class TfrxPictureView : public TfrxView {
    VANTOR_PERSISTENT(TfrxPictureView)
public:
    // The result of LoadPictureFromStream for data in no known format.
    static constexpr uint32_t E_INVALIDARG = 0x80070057;

    explicit TfrxPictureView(TfrxComponent* owner = nullptr);

    bool AutoSize() const { return autoSize_; }
    // Setting it takes the picture's size at once.
    void SetAutoSize(bool value);
    bool Center = false;
    QString FileLink;
    int ImageIndex = 0; // the picture's index in the prepared pages' picture store
    bool KeepAspectRatio = true;
    bool Stretched = true;
    bool HightQuality = false;
    bool Transparent() const { return transparent_; }
    // Transparent views have no fill; opaque ones a white one.
    void SetTransparent(bool value);
    TColor TransparentColor = clWhite;

    TPicture& Picture() { return picture_; }
    const TPicture& Picture() const { return picture_; }
    // Whether the picture goes to files with the view; the prepared pages
    // switch it off while they copy templates.
    bool IsPictureStored = true;
    // Set by every change of the picture; the prepared pages enter a changed
    // picture into their picture store (setting ImageIndex) and clear it.
    bool PictureChanged = false;

    // Loads the graphic that starts at the stream's start (or its current
    // position): 0 when one was recognised and loaded, E_INVALIDARG (and an
    // empty picture) otherwise. Why a recognised picture failed is in
    // Picture().LastError().
    uint32_t LoadPictureFromStream(QIODevice& stream, bool fromStart);
    // Loads a picture file; a missing or unreadable file or a picture that
    // fails to decode raises EPictureError and leaves the picture empty.
    void LoadFromFile(const QString& fileName);
    // The picture from FileLink when it has no brackets: loaded when the file
    // exists, cleared when it does not.
    void LoadFileLink();
    // For each printing: the file FileLink names (brackets expanded), or
    // else the binary data field; a file that does not exist clears the picture.
    void GetData() override;

    void Draw(Canvas& canvas, double scaleX, double scaleY, double offsetX, double offsetY) override;
    // What the view adds to the base difference: ImageIndex always, then
    // Transparent and TransparentColor where they or the reference's differ
    // from the defaults.
    QByteArray Diff(const TfrxComponent* reference, TfrxDiffReference* frozen = nullptr) override;

private:
    void PictureWasChanged();
    void DrawPictureInto(const TRect& rect);

    TPicture picture_;
    bool autoSize_ = false;
    bool transparent_ = false;
};
