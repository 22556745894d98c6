/*
 * Registers the stretch mode names and publishes StretchMode, with smDontStretch as its default,
 * on top of the view's class information.
 */
#include "report/stretcheable.h"

// The names follow the order of TfrxStretchMode, so a stored name maps to the value with the same
// index.
const EnumInfo& stretchModeEnum()
{
    static const EnumInfo e{QStringLiteral("TfrxStretchMode"),
                            {QStringLiteral("smDontStretch"), QStringLiteral("smActualHeight"),
                             QStringLiteral("smMaxHeight")}};
    return e;
}

TfrxStretcheable::TfrxStretcheable(TfrxComponent* owner) : TfrxView(owner) {}

const ClassInfo& TfrxStretcheable::staticClassInfo()
{
    using T = TfrxStretcheable;
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TfrxStretcheable"), &TfrxView::staticClassInfo());
        PropertyBuilder<T>(i).enumeration("StretchMode", stretchModeEnum(), &T::StretchMode, &T::StretchMode,
                                          smDontStretch);
        return i;
    }();
    return info;
}
