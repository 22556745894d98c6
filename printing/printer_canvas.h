// The canvas a print job draws a page on: passes every call to the device's
// canvas and keeps one fixed clip (the tile of a split page) that the views'
// own clipping can narrow but never widen or drop.
#pragma once

#include "platform/canvas.h"

#include <optional>

class TfrxPrinterCanvas : public Canvas {
public:
    explicit TfrxPrinterCanvas(Canvas& target) : target_(target) {}

    Canvas& Target() const { return target_; }

    // Limits everything drawn until ClearMetaClip to the rectangle.
    void SetMetaClip(const TRect& rect);
    void ClearMetaClip();

    int DpiX() const override { return target_.DpiX(); }
    int DpiY() const override { return target_.DpiY(); }
    bool IsPrinter() const override { return true; }
    void SetPen(const CanvasPen& pen) override { target_.SetPen(pen); }
    void SetBrush(const CanvasBrush& brush) override { target_.SetBrush(brush); }
    void SetFont(const CanvasFont& font) override { target_.SetFont(font); }
    const CanvasPen& Pen() const override { return target_.Pen(); }
    const CanvasBrush& Brush() const override { return target_.Brush(); }
    const CanvasFont& Font() const override { return target_.Font(); }
    void FillRect(const TRect& rect) override { target_.FillRect(rect); }
    void Line(QPoint from, QPoint to) override { target_.Line(from, to); }
    void Rectangle(const TRect& rect) override { target_.Rectangle(rect); }
    void Ellipse(const TRect& rect) override { target_.Ellipse(rect); }
    void Polygon(const QPolygon& points) override { target_.Polygon(points); }
    void DrawPicture(const TRect& rect, const QImage& picture) override { target_.DrawPicture(rect, picture); }
    void SetClipRect(const TRect& rect) override;
    void ResetClip() override;
    void TextOut(int x, int y, int options, const TRect& clip, QStringView text, const int* advances) override;
    void TextAdvances(QStringView text, int* advances) const override { target_.TextAdvances(text, advances); }

private:
    Canvas& target_;
    std::optional<TRect> meta_;
};
