// The frame of a view or style: which sides are drawn, with what colour,
// style and width, each side adjustable on its own, and an optional shadow.
#pragma once

#include "core/class_info.h"
#include "core/color.h"

enum TfrxFrameStyle { fsSolid, fsDash, fsDot, fsDashDot, fsDashDotDot, fsDouble, fsAltDot, fsSquare };
enum TfrxFrameType { ftLeft = 1, ftRight = 2, ftTop = 4, ftBottom = 8 };
using TfrxFrameTypes = int;

const EnumInfo& frameStyleEnum();
const EnumInfo& frameTypesEnum();

class TfrxFrame;

// One side of a frame. Its values are written only where they differ from
// the frame's own values of the same kind.
class TfrxFrameLine : public Persistent {
    VANTOR_PERSISTENT(TfrxFrameLine)
public:
    explicit TfrxFrameLine(const TfrxFrame* frame) : frame_(frame) {}

    TColor Color = clBlack;
    TfrxFrameStyle Style = fsSolid;
    double Width = 1;

    void Assign(const TfrxFrameLine& source);
    const TfrxFrame* Frame() const { return frame_; }

private:
    const TfrxFrame* frame_;
};

class TfrxFrame : public Persistent {
    VANTOR_PERSISTENT(TfrxFrame)
public:
    TfrxFrame();
    TfrxFrame(const TfrxFrame& other);
    TfrxFrame& operator=(const TfrxFrame& other);

    TColor Color() const { return color_; }
    TfrxFrameStyle Style() const { return style_; }
    double Width() const { return width_; }
    // Setting one of these sets the same value on all four lines.
    void SetColor(TColor value);
    void SetStyle(TfrxFrameStyle value);
    void SetWidth(double value);

    bool DropShadow = false;
    TColor ShadowColor = clBlack;
    double ShadowWidth = 4;
    TfrxFrameTypes Typ = 0;

    TfrxFrameLine& LeftLine() { return left_; }
    TfrxFrameLine& TopLine() { return top_; }
    TfrxFrameLine& RightLine() { return right_; }
    TfrxFrameLine& BottomLine() { return bottom_; }
    const TfrxFrameLine& LeftLine() const { return left_; }
    const TfrxFrameLine& TopLine() const { return top_; }
    const TfrxFrameLine& RightLine() const { return right_; }
    const TfrxFrameLine& BottomLine() const { return bottom_; }

    void Assign(const TfrxFrame& source);

private:
    TColor color_ = clBlack;
    TfrxFrameStyle style_ = fsSolid;
    double width_ = 1;
    TfrxFrameLine left_{this}, top_{this}, right_{this}, bottom_{this};
};
