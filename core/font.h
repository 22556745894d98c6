// The font record of report components: name, height, colour, style and
// character set, with a hook that tells the owner about every change.
#pragma once

#include "core/class_info.h"
#include "core/color.h"

#include <QString>

#include <functional>

// Style bits, also the bit mask report files store for Font.Style.
enum TFontStyle : int {
    fsBold = 1,
    fsItalic = 2,
    fsUnderline = 4,
    fsStrikeOut = 8,
};
using TFontStyles = int;

// Member names of the style set, in bit order.
const struct EnumInfo& fontStylesEnum();

// Character sets (Font.Charset); the code page of each is in core/codepage.h.
constexpr int ANSI_CHARSET = 0;
constexpr int DEFAULT_CHARSET = 1;
constexpr int SYMBOL_CHARSET = 2;
constexpr int MAC_CHARSET = 77;
constexpr int SHIFTJIS_CHARSET = 128;
constexpr int HANGEUL_CHARSET = 129;
constexpr int JOHAB_CHARSET = 130;
constexpr int GB2312_CHARSET = 134;
constexpr int CHINESEBIG5_CHARSET = 136;
constexpr int GREEK_CHARSET = 161;
constexpr int TURKISH_CHARSET = 162;
constexpr int VIETNAMESE_CHARSET = 163;
constexpr int HEBREW_CHARSET = 177;
constexpr int ARABIC_CHARSET = 178;
constexpr int BALTIC_CHARSET = 186;
constexpr int RUSSIAN_CHARSET = 204;
constexpr int THAI_CHARSET = 222;
constexpr int EASTEUROPE_CHARSET = 238;
constexpr int OEM_CHARSET = 255;

class TFont : public Persistent {
    VANTOR_PERSISTENT(TFont)
public:
    // Sizes and heights convert at this resolution, whatever the device.
    static constexpr int PixelsPerInch = 96;

    TFont() = default;
    // A copy takes the values only: the hook belongs to the owner of a font,
    // and a copied hook would report changes of the copy to the original's owner.
    TFont(const TFont& other);
    TFont& operator=(const TFont& other);

    // Takes all values of another font, with a single change notification.
    void Assign(const TFont& other);

    const QString& Name() const { return name_; }
    // An empty name is ignored: a font must always resolve to some face.
    void SetName(const QString& name);

    // Points. A negative height (the usual form) is the character height
    // without internal leading, so Size = -round(Height * 72 / 96) and
    // Height = -round(Size * 96 / 72), halves to even: 10 pt is -13 px.
    // A size whose height would not fit an int raises EInvalidOp.
    int Size() const;
    void SetSize(int points);

    int Height() const { return height_; }
    void SetHeight(int pixels);

    TColor Color() const { return color_; }
    void SetColor(TColor color);

    // Only the four style bits are kept.
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles style);
    bool HasStyle(TFontStyle style) const { return (style_ & style) != 0; }

    int Charset() const { return charset_; }
    void SetCharset(int charset);

    // Called after every change of a value (not on sets that change nothing).
    std::function<void()> OnChange;

    // Equal values; the hooks are not compared.
    friend bool operator==(const TFont& a, const TFont& b);

private:
    void changed();

    QString name_ = QStringLiteral("Arial");
    int height_ = -13; // 10 points
    TColor color_ = clBlack;
    TFontStyles style_ = 0;
    int charset_ = DEFAULT_CHARSET;
};
