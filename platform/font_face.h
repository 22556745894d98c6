// One font file of the system opened for measuring: design metrics from its
// tables and unhinted advances at any size, the same on every device.
#pragma once

#include <QRawFont>
#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

class FontFace {
public:
    // Opens face `index` of the file; raises Exception when it cannot be read.
    FontFace(const QString& filePath, int index, bool syntheticBold, bool syntheticItalic);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const QString& FilePath() const { return filePath_; }
    int FaceIndex() const { return index_; }
    const QString& FamilyName() const { return family_; }
    // The requested style was bold or italic but the file found is not.
    bool SyntheticBold() const { return syntheticBold_; }
    bool SyntheticItalic() const { return syntheticItalic_; }

    int UnitsPerEm() const { return unitsPerEm_; }
    // Cell ascent and descent (usWinAscent and usWinDescent of the OS/2 table,
    // which define the character cell whose top-left corner text is written at).
    int Ascent() const { return ascent_; }
    int Descent() const { return descent_; }
    int UnderlinePosition() const { return underlinePosition_; } // below the baseline when negative
    int UnderlineThickness() const { return underlineThickness_; }
    int StrikeoutPosition() const { return strikeoutPosition_; }
    int StrikeoutSize() const { return strikeoutSize_; }

    // Glyph of each UTF-16 unit; a surrogate pair puts its glyph on the high
    // unit and 0 on the low one. A character the font lacks gets glyph 0.
    void Glyphs(QStringView text, std::vector<quint32>& glyphs) const;
    // Advance of each UTF-16 unit at an em of `ppem` pixels, each rounded to
    // whole pixels as a device does when it measures glyph by glyph; the low
    // unit of a pair advances 0. No hinting and no kerning: the advances of a
    // string are the sum of those of its characters at any resolution.
    void Advances(QStringView text, int ppem, int* advances) const;

    // The em in pixels of a font height: a negative height is the em itself,
    // a positive one the whole cell (ascent plus descent).
    int EmPixels(int height) const;
    // A design-unit value at an em of `ppem` pixels, rounded.
    int Scaled(int designUnits, int ppem) const;
    // The file as Qt's raw font at that pixel size, for drawing glyphs.
    const QRawFont& RawFont(int ppem) const;

private:
    int designAdvance(uint codePoint, quint32* glyph) const;

    struct Impl;
    std::unique_ptr<Impl> impl_;
    QString filePath_;
    int index_ = 0;
    QString family_;
    bool syntheticBold_ = false;
    bool syntheticItalic_ = false;
    int unitsPerEm_ = 2048;
    int ascent_ = 0;
    int descent_ = 0;
    int underlinePosition_ = 0;
    int underlineThickness_ = 0;
    int strikeoutPosition_ = 0;
    int strikeoutSize_ = 0;
};
