// Base of the views that can grow with their content and be cut across
// pages; the measuring itself belongs to each kind of view.
#pragma once

#include "report/view.h"

enum TfrxStretchMode { smDontStretch, smActualHeight, smMaxHeight };

const EnumInfo& stretchModeEnum();

class TfrxStretcheable : public TfrxView {
    VANTOR_PERSISTENT(TfrxStretcheable)
public:
    explicit TfrxStretcheable(TfrxComponent* owner = nullptr);

    TfrxStretchMode StretchMode = smDontStretch;

    // The height the content needs; a view that cannot tell keeps its own.
    virtual double CalcHeight() { return Height(); }
    // Keeps what fits the current height and answers the height left unused.
    virtual double TakePart() { return 0; }
    virtual void StartParts() {}
    virtual bool HasMoreParts() const { return false; }
};
