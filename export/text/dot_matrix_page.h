// One page of the dot-matrix export: every text object on a grid of cells
// of 7 by 8 report pixels (times the scales), word-wrapped and aligned in
// its box, framed with a set of line characters whose corners and junctions
// are settled once the whole page is drawn, and read back as lines of bytes.
#pragma once

#include "report/frame.h"
#include "report/memo_view.h"

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

// The frame characters, 11 bytes: vertical and horizontal line, the corners
// top-left, top-right, bottom-left, bottom-right, the junctions with a line
// above, to the right, below and to the left, and the cross.
inline constexpr char SimpleFrameSet[] = "|-+++++++++";
// The line characters of the OEM code pages 437 and 866.
inline constexpr char BoxDrawingFrameSet[] = "\xB3\xC4\xDA\xBF\xC0\xD9\xC1\xC3\xC2\xB4\xC5";
inline constexpr int FrameSetLength = 11;

struct DotMatrixOptions {
    double ScaleWidth = 1;
    double ScaleHeight = 1;
    // Frames of the objects drawn with FrameSet.
    bool Borders = false;
    QByteArray FrameSet = SimpleFrameSet;
    // Each text line goes from the ANSI to the OEM code page once aligned.
    bool OEMCodepage = false;
    bool EmptyLines = false;
    // The blank columns at the left of the page are kept.
    bool LeadSpaces = false;
};

// A text object as the page needs it.
struct DotMatrixText {
    // Position on the page and size, in report pixels.
    double Left = 0, Top = 0, Width = 0, Height = 0;
    // In the ANSI code page; lines separated by CR LF.
    QByteArray Text;
    // Length of the object's text in characters, which orders objects that
    // start in the same place.
    qsizetype Length = 0;
    TfrxFrameTypes Frame = 0;
    TfrxHAlign HAlign = haLeft;
    TfrxVAlign VAlign = vaTop;
};

struct DotMatrixPageText {
    // Every line followed by CR LF.
    QByteArray Bytes;
    // The longest line and the number of lines written.
    int MaxLineWidth = 0;
    int LineCount = 0;
};

// The page of these objects, whose largest right and bottom edges are given
// in report pixels. Raises Exception for a page too large to hold as characters.
DotMatrixPageText DotMatrixPage(std::vector<DotMatrixText> texts, double rightEdge, double bottomEdge,
                                const DotMatrixOptions& options);

// The text broken into lines (separated by CR) of at most `width`
// characters, at most `pieces` of them: at a blank, tab or dash where it can,
// else after `width` characters. The break that ends the last piece taken
// stays, so a cut-off text ends in an empty line.
QByteArray WrapDotMatrixText(QByteArrayView text, int width, int pieces);
