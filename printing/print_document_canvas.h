// The canvas of a print document: draws as any painter canvas, but writes
// text as characters rather than bare glyphs, so that the document the
// print server receives (or the print file) keeps its text searchable.
#pragma once

#include "platform/painter_canvas.h"

class PrintDocumentCanvas : public PainterCanvas {
public:
    PrintDocumentCanvas(QPainter& painter, int dpiX, int dpiY) : PainterCanvas(painter, dpiX, dpiY, true) {}

protected:
    void DrawPlacedText(QPainter& painter, const PlacedText& run, QStringView text, const QColor& color) override;
};
