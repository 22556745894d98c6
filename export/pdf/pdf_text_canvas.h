// A canvas that keeps the text a view writes on it (font, position and
// advances of every run) and draws nothing, so that PDF text is placed by
// the same layout code that draws the preview.
#pragma once

#include "platform/text_capture_canvas.h"

#include <QString>

#include <vector>

class FontFace;

class TfrxPDFTextCanvas : public TextCaptureCanvas {
public:
    struct Run {
        CanvasFont Font;
        int X = 0, Y = 0; // top-left of the first character cell, device pixels
        int Options = 0;
        QString Text;
        std::vector<int> Advances; // device pixels, one per UTF-16 unit
    };

    // Frames, fills and pictures are written by the PDF writer itself.
    explicit TfrxPDFTextCanvas(int dpi) : TextCaptureCanvas(dpi) {}

    void TextOut(int x, int y, int options, const TRect& clip, QStringView text, const int* advances) override;
    // Measured as every canvas measures, with the face of the last font kept:
    // the layout measures each line of each text object here.
    void TextAdvances(QStringView text, int* advances) const override;

    // The runs written since the last Clear.
    const Run* begin() const { return runs_.data(); }
    const Run* end() const { return runs_.data() + used_; }
    // Forgets the runs; their storage is kept for the next text.
    void Clear() { used_ = 0; }

private:
    std::vector<Run> runs_;
    size_t used_ = 0;
    mutable const FontFace* face_ = nullptr;
    mutable CanvasFont faceFont_;
};
