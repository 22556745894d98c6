// The alternative look of a text object: a condition and the font and fill
// colour the object takes while the condition holds.
#pragma once

#include "core/class_info.h"
#include "core/font.h"

#include <QString>

class TfrxHighlight : public Persistent {
    VANTOR_PERSISTENT(TfrxHighlight)
public:
    TfrxHighlight();

    // Whether the condition held at the last filling of the object.
    bool Active = false;
    TFont& Font() { return font_; }
    const TFont& Font() const { return font_; }
    TColor Color = clNone;
    QString Condition;

    // Copies the font, colour and condition; Active is the object's own.
    void Assign(const TfrxHighlight& source);

private:
    TFont font_;
};
