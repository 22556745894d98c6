// Shapes: rectangles (plain and rounded), ellipses, triangles, diamonds and
// diagonals, outlined with the frame and filled with the view's colour or a hatch.
#pragma once

#include "report/view.h"

enum TfrxShapeKind { skRectangle, skRoundRectangle, skEllipse, skTriangle, skDiamond, skDiagonal1, skDiagonal2 };

const EnumInfo& shapeKindEnum();

class TfrxShapeView : public TfrxView {
    VANTOR_PERSISTENT(TfrxShapeView)
public:
    explicit TfrxShapeView(TfrxComponent* owner = nullptr);

    int Curve = 0; // corner size of a rounded rectangle in tens of report pixels; 0 automatic
    TfrxShapeKind Shape = skRectangle;

    void Draw(Canvas& canvas, double scaleX, double scaleY, double offsetX, double offsetY) override;

private:
    void DrawOutline(Canvas& canvas, double scaleX, double scaleY, double offsetX, double offsetY);
    void DrawGeometry();
};
