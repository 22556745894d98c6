// The markup of text objects turned into one style record per visible
// character, line by line as the text is wrapped; also used alone by exports.
#pragma once

#include "core/color.h"
#include "core/font.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <vector>

struct TfrxHTMLTag {
    int SourcePos = 0; // 1-based position of the character in the source text
    int FontSize = 0;  // points
    int Lowered = 0;   // 1 for a subscript character
    TFontStyles FontStyle = 0;
    TColor FontColor = clBlack;
    // Size, style, colour, Lowered and NoWrap equal those of the previous
    // record: a record without it starts a new style run.
    bool SameAsPrevious = true;
    bool Reduced = false; // sub- or superscript size
    bool NoWrap = false;
};

using TfrxHTMLTags = std::vector<TfrxHTMLTag>;

// A sum of advances held in an int, cut off at a quarter of the int range so
// that later additions of a few such widths cannot overflow either.
int Saturated(qint64 value);

class TfrxHTMLTagsList {
public:
    // Advances of each character of a text in a font style on some surface.
    using StyleAdvances = std::function<void(TFontStyles style, QStringView text, int* advances)>;

    bool AllowTags = true;

    // Drops all record lines and starts over from the base values.
    void Reset(TColor baseColor, int baseSize, TFontStyles baseStyle);
    // Starts a new record line (the first one is made by the first record).
    void NewLine();
    // Removes the recognised tags from `text` and appends a record for each
    // remaining character; an empty result becomes a single space.
    void ParseTags(QString& text);
    // Moves the records of the last line from index k on to a new line.
    // `atSpace`: the old line ends at the space the break dropped, so the new
    // line is taken to start at that space.
    void SplitLine(int k, bool addHyphen, bool atSpace = false);
    struct Split {
        int k;
        bool addHyphen;
        bool atSpace = false;
    };
    // The same as SplitLine for each split in turn, in one pass: a long line
    // broken many times would otherwise move its tail once per break.
    void SplitLines(const std::vector<Split>& splits);
    // Advances of `text` on a surface with the records of line `lineIndex`
    // plus `spacing` each, running sums when `cumulative`; returns the total.
    int MeasureAdvances(QStringView text, int lineIndex, int spacing, const StyleAdvances& surface, bool cumulative,
                        std::vector<int>& advances);

    int Count() const { return int(lines_.size()); }
    const TfrxHTMLTags& Line(int index) const { return lines_.at(size_t(index)); }
    TfrxHTMLTags& Line(int index) { return lines_.at(size_t(index)); }

    TColor BaseColor() const { return baseColor_; }
    int BaseSize() const { return baseSize_; }
    TFontStyles BaseStyle() const { return baseStyle_; }
    // The source position the next character gets; line ends skip two.
    int NextPosition() const { return position_; }
    void SkipPositions(int count) { position_ += count; }

private:
    int tagLength(QStringView rest);
    void append();
    void addLine();

    std::vector<TfrxHTMLTags> lines_;
    std::vector<TfrxHTMLTags> spare_; // emptied lines, kept for their storage
    TColor baseColor_ = clBlack;
    int baseSize_ = 10;
    TFontStyles baseStyle_ = 0;
    TColor color_ = clBlack;
    int size_ = 10;
    TFontStyles style_ = 0;
    int lowered_ = 0;
    bool noWrap_ = false;
    int position_ = 1;
    bool havePrevious_ = false;
    TfrxHTMLTag previous_;
    std::vector<int> extents_;
};
