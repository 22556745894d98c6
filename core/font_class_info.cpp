// Published properties of the font record, as report files write them
// (Font.Charset, Font.Color, Font.Height, Font.Name, Font.Style: none has a
// declared default, so all five are written whenever the font is; the size
// is derived from the height and not stored).
#include "core/font.h"

const ClassInfo& TFont::staticClassInfo()
{
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TFont"), nullptr, [](Persistent*) { return new TFont; });
        PropertyBuilder<TFont> b(i);
        b.integer("Charset", &TFont::Charset, &TFont::SetCharset);
        b.color("Color", &TFont::Color, &TFont::SetColor);
        b.integer("Height", &TFont::Height, &TFont::SetHeight);
        b.text("Name", &TFont::Name, &TFont::SetName);
        b.integer("Size", &TFont::Size, &TFont::SetSize).stored = [](const Persistent&) { return false; };
        b.set("Style", fontStylesEnum(), &TFont::Style, &TFont::SetStyle);
        return i;
    }();
    return info;
}

const EnumInfo& fontStylesEnum()
{
    static const EnumInfo info{QStringLiteral("TFontStyles"),
                               {QStringLiteral("fsBold"), QStringLiteral("fsItalic"), QStringLiteral("fsUnderline"),
                                QStringLiteral("fsStrikeOut")}};
    return info;
}
