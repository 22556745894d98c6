// A canvas that keeps the text a view writes on it (font, position and
// advances of every run) and draws nothing, so that PDF text is placed by
// the same layout code that draws the preview.
#pragma once

#include "platform/canvas.h"

#include <QString>

#include <vector>

class TfrxPDFTextCanvas : public Canvas {
public:
    struct Run {
        CanvasFont Font;
        int X = 0, Y = 0; // top-left of the first character cell, device pixels
        int Options = 0;
        QString Text;
        std::vector<int> Advances; // device pixels, one per UTF-16 unit
    };

    explicit TfrxPDFTextCanvas(int dpi) : dpi_(dpi) {}

    int DpiX() const override { return dpi_; }
    int DpiY() const override { return dpi_; }

    void SetPen(const CanvasPen& pen) override { pen_ = pen; }
    void SetBrush(const CanvasBrush& brush) override { brush_ = brush; }
    void SetFont(const CanvasFont& font) override { font_ = font; }
    const CanvasPen& Pen() const override { return pen_; }
    const CanvasBrush& Brush() const override { return brush_; }
    const CanvasFont& Font() const override { return font_; }

    // Frames, fills and pictures are written by the PDF writer itself.
    void FillRect(const TRect&) override {}
    void Line(QPoint, QPoint) override {}
    void Rectangle(const TRect&) override {}
    void Ellipse(const TRect&) override {}
    void Polygon(const QPolygon&) override {}
    void DrawPicture(const TRect&, const QImage&) override {}
    void SetClipRect(const TRect&) override {}
    void ResetClip() override {}

    void TextOut(int x, int y, int options, const TRect& clip, QStringView text, const int* advances) override;

    std::vector<Run> Runs;

private:
    int dpi_;
    CanvasPen pen_;
    CanvasBrush brush_;
    CanvasFont font_;
};
