// The canvas on a QPainter: the preview's widget, a printer or a QImage.
// The painter stays the caller's; its own transform applies on top.
#pragma once

#include "platform/canvas.h"

#include <vector>

class FontFace;
class QColor;
class QPainter;

class PainterCanvas : public Canvas {
public:
    PainterCanvas(QPainter& painter, int dpiX, int dpiY, bool printer = false);

    int DpiX() const override { return dpiX_; }
    int DpiY() const override { return dpiY_; }
    bool IsPrinter() const override { return printer_; }

    void SetPen(const CanvasPen& pen) override { pen_ = pen; }
    void SetBrush(const CanvasBrush& brush) override { brush_ = brush; }
    void SetFont(const CanvasFont& font) override { font_ = font; }
    const CanvasPen& Pen() const override { return pen_; }
    const CanvasBrush& Brush() const override { return brush_; }
    const CanvasFont& Font() const override { return font_; }

    void FillRect(const TRect& rect) override;
    void Line(QPoint from, QPoint to) override;
    void Rectangle(const TRect& rect) override;
    void Ellipse(const TRect& rect) override;
    void Polygon(const QPolygon& points) override;
    void DrawPicture(const TRect& rect, const QImage& picture) override;
    void SetClipRect(const TRect& rect) override;
    void ResetClip() override;
    std::optional<TRect> ClipRect() const override { return clip_; }
    // Places the run (face at the font's size, advances, visual order,
    // clip, rotation, slant), has DrawPlacedText draw its characters and
    // adds the underline and strike-out rules.
    void TextOut(int x, int y, int options, const TRect& clip, QStringView text, const int* advances) override;

protected:
    // A text run as TextOut placed it: the painter stands at the run's origin,
    // turned and slanted as the font asks.
    struct PlacedText {
        const FontFace& face;
        int ppem;
        int baseline;
        // Where each character starts, in visual order.
        const std::vector<qint64>& at;
    };
    // Draws the characters of a placed run: here the face's glyphs at the
    // layout's positions, twice for a synthetic bold.
    virtual void DrawPlacedText(QPainter& painter, const PlacedText& run, QStringView text, const QColor& color);

private:
    QPainter& painter_;
    int dpiX_;
    int dpiY_;
    bool printer_;
    CanvasPen pen_;
    CanvasBrush brush_;
    CanvasFont font_;
    std::optional<TRect> clip_;
};
