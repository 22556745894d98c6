// The drawing surface that views and the text layout paint on, in device
// pixels with the platform's pixel rules; screen, printer and bitmap alike.
#pragma once

#include "platform/canvas_tools.h"
#include "platform/rect.h"

#include <QImage>
#include <QPoint>
#include <QPolygon>
#include <QStringView>

#include <optional>

class Canvas {
public:
    virtual ~Canvas() = default;

    virtual int DpiX() const = 0;
    virtual int DpiY() const = 0;
    // Printers get their own font heights in the text layout.
    virtual bool IsPrinter() const { return false; }
    // False for a canvas that keeps only the text written on it: views then
    // skip working out frames and fills that would draw nothing.
    virtual bool DrawsGraphics() const { return true; }

    virtual void SetPen(const CanvasPen& pen) = 0;
    virtual void SetBrush(const CanvasBrush& brush) = 0;
    virtual void SetFont(const CanvasFont& font) = 0;
    virtual const CanvasPen& Pen() const = 0;
    virtual const CanvasBrush& Brush() const = 0;
    virtual const CanvasFont& Font() const = 0;

    // Filled with the brush; the right and bottom edges are not painted.
    virtual void FillRect(const TRect& rect) = 0;
    // Drawn with the pen; the end point itself is not painted.
    virtual void Line(QPoint from, QPoint to) = 0;
    // Outlined with the pen and filled with the brush.
    virtual void Rectangle(const TRect& rect) = 0;
    virtual void Ellipse(const TRect& rect) = 0;
    virtual void Polygon(const QPolygon& points) = 0;
    virtual void DrawPicture(const TRect& rect, const QImage& picture) = 0;

    // Later drawing is limited to the rectangle until ResetClip.
    virtual void SetClipRect(const TRect& rect) = 0;
    virtual void ResetClip() = 0;
    // The rectangle of the last SetClipRect still in force, or none: drawing
    // that clips itself inside a clipped page puts the page's clip back.
    virtual std::optional<TRect> ClipRect() const { return std::nullopt; }

    // Writes text with the font, the top-left corner of its first character
    // cell at (x, y) (rotated about that point by the font's escapement).
    // With `advances` each UTF-16 unit moves the pen by its entry; without,
    // by its natural advance. ETO_CLIPPED limits the output to `clip`;
    // ETO_RTLREADING sets the characters in right-to-left order over the
    // same extent.
    virtual void TextOut(int x, int y, int options, const TRect& clip, QStringView text, const int* advances) = 0;

    // Natural advance of each UTF-16 unit of `text` in the current font on
    // this surface.
    virtual void TextAdvances(QStringView text, int* advances) const;
};
