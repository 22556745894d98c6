/*
 * Registers a highlight's saved properties; a new highlight starts with a red font.
 */
#include "report/highlight.h"

TfrxHighlight::TfrxHighlight()
{
    font_.SetColor(clRed);
}

void TfrxHighlight::Assign(const TfrxHighlight& source)
{
    font_.Assign(source.font_);
    Color = source.Color;
    Condition = source.Condition;
}

const ClassInfo& TfrxHighlight::staticClassInfo()
{
    using T = TfrxHighlight;
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TfrxHighlight"), nullptr, [](Persistent*) { return new T; });
        PropertyBuilder<T> b(i);
        b.boolean("Active", &T::Active, &T::Active, false);
        // The font is reached through its getter, so loading fills the highlight's own font object
        // in place rather than replacing it.
        b.object("Font", TFont::staticClassInfo(), [](const T& h) { return &h.Font(); });
        b.color("Color", &T::Color, &T::Color, clNone);
        b.text("Condition", &T::Condition, &T::Condition);
        return i;
    }();
    return info;
}
