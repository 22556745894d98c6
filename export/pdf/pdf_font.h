// One font of a PDF document: the face fontconfig found for a family and
// style, text shaped into glyphs at 1000 units per em, the glyphs used with
// their widths and characters, the metrics of the descriptor and the font
// file (cut down to the used glyphs) for embedding.
#pragma once

#include "core/font.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <map>
#include <memory>
#include <vector>

class FontFace;
struct hb_face_t;
struct hb_font_t;
struct hb_buffer_t;
struct hb_set_t;

class TfrxPDFFont {
public:
    struct Glyph {
        quint32 Id = 0;
        int Cluster = 0; // index of the first UTF-16 unit the glyph stands for
        int Advance = 0; // the glyph's own width, 1/1000 em: what a reader moves on by
        // Its advance as shaped in this text (kerning, a mark on its base),
        // 1/1000 em; a text taken from the character map is placed by the
        // layout and keeps the width here.
        int Shaped = 0;
    };
    // Design metrics scaled to 1000 units per em.
    struct FontMetrics {
        int BoxLeft = 0, BoxBottom = 0, BoxRight = 1000, BoxTop = 1000;
        int ItalicAngle = 0;
        int Ascent = 800, Descent = -200, Leading = 0, CapHeight = 700;
        int Weight = 400, AvgWidth = 500, MaxWidth = 1000;
    };

    // Raises Exception when the face that fontconfig names cannot be read.
    TfrxPDFFont(const QString& name, TFontStyles style, int charset);
    ~TfrxPDFFont();
    TfrxPDFFont(const TfrxPDFFont&) = delete;
    TfrxPDFFont& operator=(const TfrxPDFFont&) = delete;

    const QString& Name() const { return name_; }
    TFontStyles Style() const { return style_; }
    // The family found is not the one asked for (on this system "Arial" is
    // another face with other glyph numbers): the file must be embedded so
    // that no reader substitutes its own font of the requested name.
    bool Substituted() const { return substituted_; }
    // Bold or italic text of the font drawn by the writer from plain glyphs:
    // the face found has no such style, or the family has none of its own.
    bool SyntheticBold(TFontStyles asked) const;
    bool SyntheticItalic(TFontStyles asked) const;
    // The families that have no bold or italic faces: every style of them is
    // one font of the document, drawn from the plain face.
    static bool HasOnlyPlainFaces(const QString& name);

    QByteArray ResourceName;
    int ObjectNumber = 0;

    // Glyphs of a text in visual order: runs of one direction shaped each on
    // its own, placed right to left when `rtl`. Every glyph is entered in the
    // used list with its width and the characters it stands for. The result
    // stays valid until the next call.
    const std::vector<Glyph>& Shape(const QString& text, bool rtl);

    // Used glyphs in order of first use, parallel to their widths and texts.
    const std::vector<quint32>& UsedGlyphs() const { return usedGlyphs_; }
    int AdvanceOf(quint32 glyph) const;
    QString TextOf(quint32 glyph) const;

    const FontMetrics& Metrics() const { return metrics_; }
    // The name written as /BaseFont: escaped per the name syntax, with the
    // style suffix; with a subset tag when `subsetTag` is not empty.
    QByteArray PdfName(const QByteArray& subsetTag = {}) const;
    // A standalone TrueType file holding the used glyphs at their own glyph
    // numbers (the whole face when cutting fails), also for a face inside a
    // collection. Raises Exception when neither can be made.
    QByteArray FontFile(bool& subset) const;
    // Whether the face's outlines are Compact Font Format ones (an OpenType
    // face with a "CFF " table) rather than TrueType ones. Such a face goes
    // into the document as a CIDFontType0 font whose file (FontFile3) is the
    // bare CFF program: FontFile gives that program instead of the face.
    bool HasCffOutlines() const;

private:
    void use(quint32 glyph, int advance, const QString& text);
    bool shapeDirectly(const QString& text, std::vector<Glyph>& result);
    // The glyphs the substitutions of the font's shaping plan for a script
    // (an OpenType script tag) may replace.
    const hb_set_t* substitutableGlyphs(quint32 script);
    void loadMetrics();

    QString name_;
    TFontStyles style_ = 0;
    bool onlyPlain_ = false;
    const FontFace* face_ = nullptr;
    bool substituted_ = false;
    hb_face_t* hbFace_ = nullptr;
    hb_font_t* hbFont_ = nullptr;
    int unitsPerEm_ = 1000;
    FontMetrics metrics_;
    std::vector<quint32> usedGlyphs_;
    struct Use {
        int Advance = 0;
        QString Text;
    };
    std::map<quint32, Use> uses_;
    std::vector<char> seenGlyphs_; // by glyph number, for the numbers a face can have
    struct Shaped {
        bool Valid = false;
        bool RightToLeft = false;
        QString Text;
        std::vector<Glyph> Glyphs;
    };
    static constexpr size_t ShapedSlots = 16384;
    std::vector<Shaped> shaped_;
    hb_buffer_t* buffer_ = nullptr;
    std::map<quint32, hb_set_t*> substitutable_;
    std::vector<quint32> directGlyphs_;
    std::vector<Glyph> direct_;
    // What shapeDirectly finds for each character below DirectChars.
    struct DirectChar {
        bool Known = false;
        qint8 Script = -1;        // index of the script it sets, -1: must be shaped
        quint8 SubstitutedIn = 0; // bit per script whose substitutions touch its glyph
        quint32 Glyph = 0;
        int Advance = 0;
    };
    static constexpr char16_t DirectChars = 0x800;
    std::vector<DirectChar> directChars_;
    const DirectChar& directChar(char16_t c);
};
