// Check boxes: a mark for the checked and one for the unchecked state, set
// from a data field or an expression when the view is printed.
#pragma once

#include "core/variant.h"
#include "report/view.h"

enum TfrxCheckStyle { csCross, csCheck, csLineCross, csPlus };
enum TfrxUncheckStyle { usEmpty, usCross, usLineCross, usMinus };

const EnumInfo& checkStyleEnum();
const EnumInfo& uncheckStyleEnum();

class TfrxCheckBoxView : public TfrxView {
    VANTOR_PERSISTENT(TfrxCheckBoxView)
public:
    explicit TfrxCheckBoxView(TfrxComponent* owner = nullptr);

    TColor CheckColor = clBlack;
    bool Checked = true;
    TfrxCheckStyle CheckStyle = csCross;
    QString Expression;
    TfrxUncheckStyle UncheckStyle = usEmpty;

    // Takes the value of the data field or expression: Null is unchecked,
    // anything else counts as its Boolean value.
    void ApplyValue(const Variant& value);
    // For each printing: the data field's value, or else the expression's.
    void GetData() override;

    void Draw(Canvas& canvas, double scaleX, double scaleY, double offsetX, double offsetY) override;

private:
    void DrawMark();
};
