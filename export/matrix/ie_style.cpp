/*
 * Compares and hashes cell looks and keeps each distinct look once in a pool. Find hashes a style
 * with LookHash, checks the pooled styles under that hash with SameLook, and returns the index of
 * a match or appends a copy. At then hands out the pooled style by index. LookHash must use only
 * the fields SameLook compares and must give equal values the same hash, or equal looks would be
 * pooled twice.
 */
#include "export/matrix/ie_style.h"

#include <QHashFunctions>

#include <bit>
#include <cstdint>

namespace {

// Numbers are compared exactly; 0 and -0 compare equal and so must hash alike.
std::uint64_t bitsOf(double value)
{
    return value == 0 ? 0 : std::bit_cast<std::uint64_t>(value);
}

// Folds one 64-bit value into the seed. Because the seed's shifted copies feed in, the result
// depends on the order of the calls, so the same fields mixed in the same order give the same
// hash.
void mix(std::size_t& seed, std::uint64_t value)
{
    seed ^= std::size_t(value) + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}

} // namespace

bool TfrxIEMStyle::SameLook(const TfrxIEMStyle& o) const
{
    return Font.Size() == o.Font.Size() && HAlign == o.HAlign && VAlign == o.VAlign &&
           Font.Color() == o.Font.Color() && Font.Name() == o.Font.Name() && Font.Style() == o.Font.Style() &&
           FrameTyp == o.FrameTyp && FrameLineWidth == o.FrameLineWidth && FrameColor == o.FrameColor &&
           FrameStyle == o.FrameStyle && Color == o.Color && DisplayFormat.Kind == o.DisplayFormat.Kind &&
           DisplayFormat.DecimalSeparator == o.DisplayFormat.DecimalSeparator &&
           DisplayFormat.FormatStr == o.DisplayFormat.FormatStr && LineSpacing == o.LineSpacing && GapX == o.GapX &&
           GapY == o.GapY && ParagraphGap == o.ParagraphGap && CharSpacing == o.CharSpacing && Charset == o.Charset &&
           WordBreak == o.WordBreak && Rotation == o.Rotation && WordWrap == o.WordWrap && BrushStyle == o.BrushStyle;
}

std::size_t TfrxIEMStyle::LookHash() const
{
    std::size_t seed = 0;
    mix(seed, std::uint64_t(std::int64_t(Font.Size())));
    // Small enumerations and flags share one word at separate offsets: the first six get a byte
    // each, WordBreak gets bit 48 and WordWrap bit 49.
    mix(seed, std::uint64_t(HAlign) | std::uint64_t(VAlign) << 8 | std::uint64_t(FrameTyp) << 16 |
                  std::uint64_t(FrameStyle) << 24 | std::uint64_t(DisplayFormat.Kind) << 32 |
                  std::uint64_t(BrushStyle) << 40 | std::uint64_t(WordBreak) << 48 | std::uint64_t(WordWrap) << 49);
    mix(seed, std::uint32_t(Font.Color()) | std::uint64_t(std::uint32_t(Font.Style())) << 32);
    mix(seed, qHash(Font.Name()));
    mix(seed, bitsOf(FrameLineWidth));
    mix(seed, std::uint32_t(FrameColor) | std::uint64_t(std::uint32_t(Color)) << 32);
    mix(seed, qHash(DisplayFormat.DecimalSeparator));
    mix(seed, qHash(DisplayFormat.FormatStr));
    mix(seed, bitsOf(LineSpacing));
    mix(seed, bitsOf(GapX));
    mix(seed, bitsOf(GapY));
    mix(seed, bitsOf(ParagraphGap));
    mix(seed, bitsOf(CharSpacing));
    mix(seed, std::uint32_t(Charset) | std::uint64_t(std::uint32_t(Rotation)) << 32);
    return seed;
}

int TfrxIEMStylePool::Find(const TfrxIEMStyle& style)
{
    const std::size_t hash = style.LookHash();
    int found = -1;
    const auto [first, last] = byHash_.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        // Different looks can share a hash, so SameLook decides. Among several matches the
        // smallest index wins, whatever order the bucket yields them in.
        if ((found < 0 || it->second < found) && styles_[std::size_t(it->second)]->SameLook(style))
            found = it->second;
    }
    if (found >= 0)
        return found;
    // Each style lives on the heap, so a pointer from At stays valid while later Finds grow the
    // vector, until Clear destroys them all.
    styles_.push_back(std::make_unique<TfrxIEMStyle>(style));
    const int index = int(styles_.size()) - 1;
    byHash_.emplace(hash, index);
    return index;
}

const TfrxIEMStyle* TfrxIEMStylePool::At(int index) const
{
    return index >= 0 && index < Count() ? styles_[std::size_t(index)].get() : nullptr;
}

void TfrxIEMStylePool::Clear()
{
    styles_.clear();
    byHash_.clear();
}
