// Base of the canvases that only want the text a page writes (the PDF
// writer's text placement, the preview's search): they keep the pen, brush
// and font they are given, draw nothing else, and take each text run in
// TextOut.
#pragma once

#include "platform/canvas.h"

class TextCaptureCanvas : public Canvas {
public:
    explicit TextCaptureCanvas(int dpi = 96) : dpi_(dpi) {}

    int DpiX() const override { return dpi_; }
    int DpiY() const override { return dpi_; }
    bool DrawsGraphics() const override { return false; }

    void SetPen(const CanvasPen& pen) override { pen_ = pen; }
    void SetBrush(const CanvasBrush& brush) override { brush_ = brush; }
    void SetFont(const CanvasFont& font) override { font_ = font; }
    const CanvasPen& Pen() const override { return pen_; }
    const CanvasBrush& Brush() const override { return brush_; }
    const CanvasFont& Font() const override { return font_; }

    void FillRect(const TRect&) override {}
    void Line(QPoint, QPoint) override {}
    void Rectangle(const TRect&) override {}
    void Ellipse(const TRect&) override {}
    void Polygon(const QPolygon&) override {}
    void DrawPicture(const TRect&, const QImage&) override {}
    void SetClipRect(const TRect&) override {}
    void ResetClip() override {}

private:
    int dpi_;
    CanvasPen pen_;
    CanvasBrush brush_;
    CanvasFont font_;
};
