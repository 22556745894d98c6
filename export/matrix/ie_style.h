// The look of a cell of the table exports (font, alignment, frame, fill,
// spacing and value format) and the pool in which the export matrix keeps
// each distinct look once, so that a file declares it once and cells refer
// to it by number.
#pragma once

#include "core/color.h"
#include "core/font.h"
#include "report/display_format.h"
#include "report/frame.h"
#include "report/memo_view.h"
#include "report/view.h"

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

struct TfrxIEMStyle {
    TFont Font;
    double LineSpacing = 0;
    TfrxVAlign VAlign = vaTop;
    TfrxHAlign HAlign = haLeft;
    TfrxFrameTypes FrameTyp = 0;
    float FrameLineWidth = 0;
    TColor FrameColor = clBlack;
    TfrxFrameStyle FrameStyle = fsSolid;
    // clNone: the cell lets through what lies under it.
    TColor Color = clBlack;
    int Rotation = 0;
    TfrxBrushStyle BrushStyle = bsSolid;
    double ParagraphGap = 0;
    double GapX = 0;
    double GapY = 0;
    double CharSpacing = 0;
    bool WordBreak = false;
    int Charset = 0;
    TfrxFormat DisplayFormat;
    bool WordWrap = false;

    // Equal for the pool: every field above compared exactly, except that of
    // the font only size, colour, name and style count (its character set and
    // height in pixels do not), and of the display format not the thousand
    // separator.
    bool SameLook(const TfrxIEMStyle& other) const;
    // A hash over exactly the fields SameLook compares.
    std::size_t LookHash() const;
};

class TfrxIEMStylePool {
public:
    // The index of the pooled style that looks like `style`, the earliest
    // when several do; `style` is appended when none does.
    int Find(const TfrxIEMStyle& style);
    int Count() const { return int(styles_.size()); }
    // Null for an index out of range. Pooled styles are never changed: a
    // changed look is a new style through Find.
    const TfrxIEMStyle* At(int index) const;
    void Clear();

private:
    std::vector<std::unique_ptr<TfrxIEMStyle>> styles_;
    std::unordered_multimap<std::size_t, int> byHash_;
};
