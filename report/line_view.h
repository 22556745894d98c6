// Lines: straight ones along an axis, drawn as one side of their frame, and
// diagonal ones corner to corner, each with optional arrow heads.
#pragma once

#include "report/stretcheable.h"

class TfrxCustomLineView : public TfrxStretcheable {
    VANTOR_PERSISTENT(TfrxCustomLineView)
public:
    explicit TfrxCustomLineView(TfrxComponent* owner = nullptr);

    bool ArrowEnd = false;
    int ArrowLength = 20; // report pixels along the line
    bool ArrowSolid = false;
    bool ArrowStart = false;
    int ArrowWidth = 5; // report pixels, half the width of the head
    bool Diagonal = false;

    void Draw(Canvas& canvas, double scaleX, double scaleY, double offsetX, double offsetY) override;

private:
    // Head with its tip at (x2, y2), on the line coming from (x1, y1).
    void DrawArrow(double x1, double y1, double x2, double y2);
};

class TfrxLineView : public TfrxCustomLineView {
    VANTOR_PERSISTENT(TfrxLineView)
public:
    using TfrxCustomLineView::TfrxCustomLineView;
};
