/*
 * Registers the saved properties of a frame and its four side lines, and keeps the lines in step
 * with the frame-wide values. Setting the frame's colour, style or width overwrites all four
 * lines. A single line can then be changed on its own. Each line property is written only where it
 * differs from the frame's value, so a file holds the frame values plus each line's departures
 * from them. The frame-wide setters overwrite the lines, so line values survive only if they are
 * applied after those setters.
 */
#include "report/frame.h"

// The names are in the same order as the values of TfrxFrameStyle.
const EnumInfo& frameStyleEnum()
{
    static const EnumInfo e{QStringLiteral("TfrxFrameStyle"),
                            {QStringLiteral("fsSolid"), QStringLiteral("fsDash"), QStringLiteral("fsDot"),
                             QStringLiteral("fsDashDot"), QStringLiteral("fsDashDotDot"), QStringLiteral("fsDouble"),
                             QStringLiteral("fsAltDot"), QStringLiteral("fsSquare")}};
    return e;
}

// The names follow the bits ftLeft=1, ftRight=2, ftTop=4, ftBottom=8. For example, Typ 5 means the
// left and top sides are drawn.
const EnumInfo& frameTypesEnum()
{
    static const EnumInfo e{QStringLiteral("TfrxFrameTypes"),
                            {QStringLiteral("ftLeft"), QStringLiteral("ftRight"), QStringLiteral("ftTop"),
                             QStringLiteral("ftBottom")}};
    return e;
}

// Copies values only; the line stays bound to the frame it was built with.
void TfrxFrameLine::Assign(const TfrxFrameLine& source)
{
    Color = source.Color;
    Style = source.Style;
    Width = source.Width;
}

const ClassInfo& TfrxFrameLine::staticClassInfo()
{
    using T = TfrxFrameLine;
    static const ClassInfo info = [] {
        // There is no factory, because a line exists only as a member of a frame and is built with
        // a pointer to it.
        ClassInfo i(QStringLiteral("TfrxFrameLine"), nullptr);
        PropertyBuilder<T> b(i);
        // Each value is stored only where it departs from the frame's own.
        b.color("Color", &T::Color, &T::Color).stored = [](const Persistent& o) {
            const auto& l = static_cast<const T&>(o);
            // A line with no frame is always written. For example, with frame width 1 and left
            // line width 2, only the left line's Width is saved.
            return !l.Frame() || l.Color != l.Frame()->Color();
        };
        b.enumeration("Style", frameStyleEnum(), &T::Style, &T::Style).stored = [](const Persistent& o) {
            const auto& l = static_cast<const T&>(o);
            return !l.Frame() || l.Style != l.Frame()->Style();
        };
        b.floating("Width", &T::Width, &T::Width).stored = [](const Persistent& o) {
            const auto& l = static_cast<const T&>(o);
            return !l.Frame() || l.Width != l.Frame()->Width();
        };
        return i;
    }();
    return info;
}

TfrxFrame::TfrxFrame() = default;

// The lines are first built bound to this new frame, and Assign then copies only their values, so
// they never point at the other frame.
TfrxFrame::TfrxFrame(const TfrxFrame& other) : Persistent()
{
    Assign(other);
}

TfrxFrame& TfrxFrame::operator=(const TfrxFrame& other)
{
    // Self-assignment is harmless because Assign returns at once when given itself.
    Assign(other);
    return *this;
}

void TfrxFrame::SetColor(TColor value)
{
    color_ = value;
    for (TfrxFrameLine* l : {&left_, &top_, &right_, &bottom_})
        l->Color = value;
}

void TfrxFrame::SetStyle(TfrxFrameStyle value)
{
    style_ = value;
    for (TfrxFrameLine* l : {&left_, &top_, &right_, &bottom_})
        l->Style = value;
}

void TfrxFrame::SetWidth(double value)
{
    width_ = value;
    for (TfrxFrameLine* l : {&left_, &top_, &right_, &bottom_})
        l->Width = value;
}

void TfrxFrame::Assign(const TfrxFrame& s)
{
    if (&s == this)
        return;
    // The fields are written directly instead of through SetColor and the other setters, and the
    // lines are copied after them, so the source's per-line departures are kept.
    color_ = s.color_;
    style_ = s.style_;
    width_ = s.width_;
    DropShadow = s.DropShadow;
    ShadowColor = s.ShadowColor;
    ShadowWidth = s.ShadowWidth;
    Typ = s.Typ;
    left_.Assign(s.left_);
    top_.Assign(s.top_);
    right_.Assign(s.right_);
    bottom_.Assign(s.bottom_);
}

const ClassInfo& TfrxFrame::staticClassInfo()
{
    using T = TfrxFrame;
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TfrxFrame"), nullptr, [](Persistent*) { return new TfrxFrame; });
        PropertyBuilder<T> b(i);
        b.color("Color", &T::Color, &T::SetColor, clBlack);
        b.boolean("DropShadow", &T::DropShadow, &T::DropShadow, false);
        b.color("ShadowColor", &T::ShadowColor, &T::ShadowColor, clBlack);
        b.floating("ShadowWidth", &T::ShadowWidth, &T::ShadowWidth).stored = [](const Persistent& o) {
            // 4 is the member's initial value, so only a changed shadow width is saved.
            return static_cast<const T&>(o).ShadowWidth != 4;
        };
        b.enumeration("Style", frameStyleEnum(), &T::Style, &T::SetStyle, fsSolid);
        b.set("Typ", frameTypesEnum(), &T::Typ, &T::Typ).stored = [](const Persistent& o) {
            // Written only when at least one side is drawn.
            return static_cast<const T&>(o).Typ != 0;
        };
        b.floating("Width", &T::Width, &T::SetWidth).stored = [](const Persistent& o) {
            return static_cast<const T&>(o).Width() != 1;
        };
        // Wraps a non-const line accessor as a getter on a const frame by casting const away, so
        // loading fills the frame's own line objects in place.
        const auto line = [](TfrxFrameLine& (T::*get)()) {
            return [get](const T& f) { return &(const_cast<T&>(f).*get)(); };
        };
        b.object("LeftLine", TfrxFrameLine::staticClassInfo(), line(&T::LeftLine));
        b.object("TopLine", TfrxFrameLine::staticClassInfo(), line(&T::TopLine));
        b.object("RightLine", TfrxFrameLine::staticClassInfo(), line(&T::RightLine));
        b.object("BottomLine", TfrxFrameLine::staticClassInfo(), line(&T::BottomLine));
        return i;
    }();
    return info;
}
