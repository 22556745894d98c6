// A canvas that draws nothing and keeps every text run written on it with its
// bounding box, so that the preview can search a page for a text.
#pragma once

#include "platform/canvas.h"

#include <QList>
#include <QRect>
#include <QString>

struct TfrxTextRun {
    QString Text;
    QRect Bounds; // device pixels of the canvas
};

class TextRunCanvas : public Canvas {
public:
    int DpiX() const override { return 96; }
    int DpiY() const override { return 96; }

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
    void TextOut(int x, int y, int options, const TRect& clip, QStringView text, const int* advances) override;

    const QList<TfrxTextRun>& Runs() const { return runs_; }

private:
    CanvasPen pen_;
    CanvasBrush brush_;
    CanvasFont font_;
    QList<TfrxTextRun> runs_;
};
