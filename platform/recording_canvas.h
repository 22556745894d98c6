// A canvas that keeps a text line per drawing call, with the pen, brush or
// font in effect, so that tests can pin what a view or the layout drew.
#pragma once

#include "platform/canvas.h"

#include <QString>
#include <QStringList>

class RecordingCanvas : public Canvas {
public:
    explicit RecordingCanvas(int dpiX = 96, int dpiY = 96, bool printer = false)
        : dpiX_(dpiX), dpiY_(dpiY), printer_(printer) {}

    int DpiX() const override { return dpiX_; }
    int DpiY() const override { return dpiY_; }
    bool IsPrinter() const override { return printer_; }

    void SetPen(const CanvasPen& pen) override { pen_ = pen; }
    void SetBrush(const CanvasBrush& brush) override { brush_ = brush; }
    void SetFont(const CanvasFont& font) override { font_ = font; }
    const CanvasPen& Pen() const override { return pen_; }
    const CanvasBrush& Brush() const override { return brush_; }
    const CanvasFont& Font() const override { return font_; }

    // "fill 10,20,110,40 brush=FF0000/solid" (colours as 0xBBGGRR hex)
    void FillRect(const TRect& rect) override;
    // "line 10,20-110,20 pen=000000/1/solid/round"
    void Line(QPoint from, QPoint to) override;
    void Rectangle(const TRect& rect) override;
    void Ellipse(const TRect& rect) override;
    void Polygon(const QPolygon& points) override;
    void DrawPicture(const TRect& rect, const QImage& picture) override;
    void SetClipRect(const TRect& rect) override;
    void ResetClip() override;
    // "text 12,30 "Протокол" font=Arial/-13/1/000000/0 opt=4 clip=0,0,100,20 adv=8,7,..."
    void TextOut(int x, int y, int options, const TRect& clip, QStringView text, const int* advances) override;

    const QStringList& Calls() const { return calls_; }
    // Only the calls that start with `kind` ("line", "text", ...).
    QStringList Calls(const QString& kind) const;
    void Clear() { calls_.clear(); }

private:
    QString penText() const;
    QString brushText() const;

    int dpiX_;
    int dpiY_;
    bool printer_;
    CanvasPen pen_;
    CanvasBrush brush_;
    CanvasFont font_;
    QStringList calls_;
};
