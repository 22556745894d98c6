// The canvas of a print document: draws as any painter canvas, but writes
// text as characters rather than bare glyphs, so that the document the
// print server receives (or the print file) keeps its text searchable.
#pragma once

#include "platform/painter_canvas.h"

class PdfTextCanvas : public PainterCanvas {
public:
    PdfTextCanvas(QPainter& painter, int dpiX, int dpiY) : PainterCanvas(painter, dpiX, dpiY, true), painter_(painter) {}

    void TextOut(int x, int y, int options, const TRect& clip, QStringView text, const int* advances) override;

private:
    QPainter& painter_;
};
