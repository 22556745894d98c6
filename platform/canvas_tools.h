// The pen, brush and font a canvas draws with, described by value so that a
// recording canvas can compare them and a painter canvas can build Qt tools.
#pragma once

#include "core/color.h"
#include "core/font.h"

#include <QString>

#include <vector>

enum class PenStyle { Solid, Dash, Dot, DashDot, DashDotDot, Clear, Pattern };
enum class PenCap { Round, Square, Flat };

struct CanvasPen {
    TColor Color = clBlack;
    int Width = 1; // device pixels; 0 draws as 1
    PenStyle Style = PenStyle::Solid;
    PenCap Cap = PenCap::Round;
    // On and off lengths in device pixels, for PenStyle::Pattern.
    std::vector<int> Pattern;
    friend bool operator==(const CanvasPen&, const CanvasPen&) = default;
};

// Solid and Clear, then the six hatches in the platform's order.
enum class BrushStyle { Solid, Clear, Horizontal, Vertical, FDiagonal, BDiagonal, Cross, DiagCross };

struct CanvasBrush {
    TColor Color = clWhite;
    BrushStyle Style = BrushStyle::Solid;
    friend bool operator==(const CanvasBrush&, const CanvasBrush&) = default;
};

// Height is in device pixels; negative means the em height (character height
// without internal leading), which is how every font in the system is sized.
struct CanvasFont {
    QString Name = QStringLiteral("Arial");
    int Height = -13;
    TFontStyles Style = 0;
    int Charset = DEFAULT_CHARSET;
    TColor Color = clBlack;
    int Escapement = 0; // tenths of a degree, counter-clockwise
    friend bool operator==(const CanvasFont&, const CanvasFont&) = default;
};

// Options of Canvas::TextOut, with the platform's values.
constexpr int ETO_CLIPPED = 4;
constexpr int ETO_RTLREADING = 0x80;
