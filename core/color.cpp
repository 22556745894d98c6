#include "core/color.h"

#include <array>

namespace {

struct NamedColor {
    const char* name;
    TColor value;
};

// Name lookup and the reverse: the first entry with a value wins for
// ColorToName, so clNone is preferred over its alias clTransparent.
constexpr NamedColor kNames[] = {
    {"clBlack", clBlack}, {"clMaroon", clMaroon}, {"clGreen", clGreen}, {"clOlive", clOlive},
    {"clNavy", clNavy}, {"clPurple", clPurple}, {"clTeal", clTeal}, {"clGray", clGray},
    {"clSilver", clSilver}, {"clRed", clRed}, {"clLime", clLime}, {"clYellow", clYellow},
    {"clBlue", clBlue}, {"clFuchsia", clFuchsia}, {"clAqua", clAqua}, {"clWhite", clWhite},
    {"clMoneyGreen", clMoneyGreen}, {"clSkyBlue", clSkyBlue}, {"clCream", clCream},
    {"clMedGray", clMedGray}, {"clNone", clNone}, {"clTransparent", clTransparent},
    {"clDefault", clDefault},
    {"clScrollBar", clScrollBar}, {"clBackground", clBackground},
    {"clActiveCaption", clActiveCaption}, {"clInactiveCaption", clInactiveCaption},
    {"clMenu", clMenu}, {"clWindow", clWindow}, {"clWindowFrame", clWindowFrame},
    {"clMenuText", clMenuText}, {"clWindowText", clWindowText}, {"clCaptionText", clCaptionText},
    {"clActiveBorder", clActiveBorder}, {"clInactiveBorder", clInactiveBorder},
    {"clAppWorkSpace", clAppWorkSpace}, {"clHighlight", clHighlight},
    {"clHighlightText", clHighlightText}, {"clBtnFace", clBtnFace}, {"clBtnShadow", clBtnShadow},
    {"clGrayText", clGrayText}, {"clBtnText", clBtnText},
    {"clInactiveCaptionText", clInactiveCaptionText}, {"clBtnHighlight", clBtnHighlight},
    {"cl3DDkShadow", cl3DDkShadow}, {"cl3DLight", cl3DLight}, {"clInfoText", clInfoText},
    {"clInfoBk", clInfoBk}, {"clHotLight", clHotLight},
    {"clGradientActiveCaption", clGradientActiveCaption},
    {"clGradientInactiveCaption", clGradientInactiveCaption},
    {"clMenuHighlight", clMenuHighlight}, {"clMenuBar", clMenuBar},
};

// The standard light desktop scheme, by system-colour index. Output must not
// depend on the desktop theme of the machine that happens to run an export,
// so the values are fixed here instead of being asked from the window system.
constexpr std::array<TColor, 31> kSystemPalette = {
    RGBColor(200, 200, 200), // 0 scroll bar
    RGBColor(0, 0, 0),       // 1 desktop background
    RGBColor(153, 180, 209), // 2 active caption
    RGBColor(191, 205, 219), // 3 inactive caption
    RGBColor(240, 240, 240), // 4 menu
    RGBColor(255, 255, 255), // 5 window
    RGBColor(100, 100, 100), // 6 window frame
    RGBColor(0, 0, 0),       // 7 menu text
    RGBColor(0, 0, 0),       // 8 window text
    RGBColor(0, 0, 0),       // 9 caption text
    RGBColor(180, 180, 180), // 10 active border
    RGBColor(244, 247, 252), // 11 inactive border
    RGBColor(171, 171, 171), // 12 application work space
    RGBColor(51, 153, 255),  // 13 highlight
    RGBColor(255, 255, 255), // 14 highlight text
    RGBColor(240, 240, 240), // 15 button face
    RGBColor(160, 160, 160), // 16 button shadow
    RGBColor(109, 109, 109), // 17 grey text
    RGBColor(0, 0, 0),       // 18 button text
    RGBColor(0, 0, 0),       // 19 inactive caption text
    RGBColor(255, 255, 255), // 20 button highlight
    RGBColor(105, 105, 105), // 21 3-D dark shadow
    RGBColor(227, 227, 227), // 22 3-D light
    RGBColor(0, 0, 0),       // 23 tool-tip text
    RGBColor(255, 255, 225), // 24 tool-tip background
    RGBColor(0, 0, 0),       // 25 (no name)
    RGBColor(0, 102, 204),   // 26 hot-tracked item
    RGBColor(185, 209, 234), // 27 active caption gradient
    RGBColor(215, 228, 242), // 28 inactive caption gradient
    RGBColor(51, 153, 255),  // 29 menu highlight
    RGBColor(240, 240, 240), // 30 menu bar
};

} // namespace

TColor ColorToRGB(TColor color)
{
    if (IsSystemColor(color)) {
        const std::size_t index = std::size_t(color & 0xFF);
        return index < kSystemPalette.size() ? kSystemPalette[index] : clBlack;
    }
    if (color == clNone || color == clDefault)
        return color;
    return color & 0xFFFFFF;
}

std::uint32_t ColorToQRgb(TColor color)
{
    if (color == clNone)
        return 0;
    const TColor rgb = ColorToRGB(color) & 0xFFFFFF;
    return 0xFF000000u | std::uint32_t(RedOf(rgb)) << 16 | std::uint32_t(GreenOf(rgb)) << 8 | std::uint32_t(BlueOf(rgb));
}

TColor ColorFromQRgb(std::uint32_t argb)
{
    if ((argb >> 24) == 0)
        return clNone;
    return RGBColor(int(argb >> 16), int(argb >> 8), int(argb));
}

std::optional<TColor> ColorFromName(QStringView name)
{
    for (const NamedColor& entry : kNames) {
        if (name.compare(QLatin1StringView(entry.name), Qt::CaseInsensitive) == 0)
            return entry.value;
    }
    return std::nullopt;
}

QString ColorToName(TColor color)
{
    for (const NamedColor& entry : kNames) {
        if (entry.value == color)
            return QString::fromLatin1(entry.name);
    }
    return {};
}
