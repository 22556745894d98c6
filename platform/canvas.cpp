/*
 * Measures text with the font service's face for the canvas's current font, scaled to its height.
 */
#include "platform/canvas.h"

#include "platform/font_service.h"


void Canvas::TextAdvances(QStringView text, int* advances) const
{
    const CanvasFont& font = Font();
    const FontFace& face = FontService::Instance().Face(font.Name, font.Style, font.Charset);
    face.Advances(text, face.EmPixels(font.Height), advances);
}
