/*
 * Holds the platform paper table as one constant array sorted by paper number and answers lookups
 * on it both ways. FindPaper binary-searches the array by number, and PaperDimensions turns the
 * entry found from tenths of a millimetre into millimetres. PaperBySize goes the other way: it
 * scans the entries in table order for the nearest size within a tolerance and relies on that
 * order to prefer the lowest number on a tie.
 */
#include "core/paper.h"

#include <algorithm>
#include <cmath>

namespace {

// Entries must stay in ascending number order, because FindPaper's lower_bound and PaperBySize's
// tie rule both depend on it. Numbers not listed, such as 48, 49 and PaperCustom, simply have no
// entry.
constexpr PaperSize kPapers[] = {
    {1, 2159, 2794, "Letter"},
    {2, 2159, 2794, "Letter Small"},
    {3, 2794, 4318, "Tabloid"},
    {4, 4318, 2794, "Ledger"},
    {5, 2159, 3556, "Legal"},
    {6, 1397, 2159, "Statement"},
    {7, 1842, 2667, "Executive"},
    {8, 2970, 4200, "A3"},
    {9, 2100, 2970, "A4"},
    {10, 2100, 2970, "A4 Small"},
    {11, 1480, 2100, "A5"},
    {12, 2500, 3540, "B4 (JIS)"},
    {13, 1820, 2570, "B5 (JIS)"},
    {14, 2159, 3302, "Folio"},
    {15, 2150, 2750, "Quarto"},
    {16, 2540, 3556, "10 x 14 in"},
    {17, 2794, 4318, "11 x 17 in"},
    {18, 2159, 2794, "Note"},
    {19, 984, 2254, "Envelope #9"},
    {20, 1048, 2413, "Envelope #10"},
    {21, 1143, 2635, "Envelope #11"},
    {22, 1207, 2794, "Envelope #12"},
    {23, 1270, 2921, "Envelope #14"},
    {24, 4318, 5588, "C size sheet"},
    {25, 5588, 8636, "D size sheet"},
    {26, 8636, 11176, "E size sheet"},
    {27, 1100, 2200, "Envelope DL"},
    {28, 1620, 2290, "Envelope C5"},
    {29, 3240, 4580, "Envelope C3"},
    {30, 2290, 3240, "Envelope C4"},
    {31, 1140, 1620, "Envelope C6"},
    {32, 1140, 2290, "Envelope C65"},
    {33, 2500, 3530, "Envelope B4"},
    {34, 1760, 2500, "Envelope B5"},
    {35, 1760, 1250, "Envelope B6"},
    {36, 1100, 2300, "Envelope Italy"},
    {37, 984, 1905, "Envelope Monarch"},
    {38, 920, 1651, "Envelope 6 3/4"},
    {39, 3778, 2794, "US Std Fanfold"},
    {40, 2159, 3048, "German Std Fanfold"},
    {41, 2159, 3302, "German Legal Fanfold"},
    {42, 2500, 3530, "B4 (ISO)"},
    {43, 1000, 1480, "Japanese Postcard"},
    {44, 2286, 2794, "9 x 11 in"},
    {45, 2540, 2794, "10 x 11 in"},
    {46, 3810, 2794, "15 x 11 in"},
    {47, 2200, 2200, "Envelope Invite"},
    {50, 2355, 3048, "Letter Extra"},
    {51, 2355, 3810, "Legal Extra"},
    {52, 2969, 4572, "Tabloid Extra"},
    {53, 2354, 3223, "A4 Extra"},
    {54, 2101, 2794, "Letter Transverse"},
    {55, 2100, 2970, "A4 Transverse"},
    {56, 2355, 3048, "Letter Extra Transverse"},
    {57, 2270, 3560, "Super A"},
    {58, 3050, 4870, "Super B"},
    {59, 2159, 3223, "Letter Plus"},
    {60, 2100, 3300, "A4 Plus"},
    {61, 1480, 2100, "A5 Transverse"},
    {62, 1820, 2570, "B5 (JIS) Transverse"},
    {63, 3220, 4450, "A3 Extra"},
    {64, 1740, 2350, "A5 Extra"},
    {65, 2010, 2760, "B5 (ISO) Extra"},
    {66, 4200, 5940, "A2"},
    {67, 2970, 4200, "A3 Transverse"},
    {68, 3220, 4450, "A3 Extra Transverse"},
};

} // namespace

std::span<const PaperSize> PaperSizes()
{
    return kPapers;
}

const PaperSize* FindPaper(int number)
{
    // lower_bound yields the first entry whose number is not below the one asked for, so the
    // equality check rejects gaps: 48 lands on the entry for 50 and 256 lands at the end, and both
    // give nullptr.
    const auto found = std::lower_bound(std::begin(kPapers), std::end(kPapers), number,
                                        [](const PaperSize& paper, int n) { return paper.number < n; });
    return found != std::end(kPapers) && found->number == number ? &*found : nullptr;
}

std::optional<PaperDimensionsMm> PaperDimensions(int number)
{
    const PaperSize* paper = FindPaper(number);
    if (!paper)
        return std::nullopt;
    return PaperDimensionsMm{paper->Width(), paper->Height()};
}

int PaperBySize(double widthMm, double heightMm, double toleranceMm)
{
    int best = PaperCustom;
    double bestDistance = 0;
    // Every entry is tried with no early exit, because a later entry can still be nearer.
    for (const PaperSize& paper : kPapers) {
        const double dw = std::fabs(paper.Width() - widthMm);
        const double dh = std::fabs(paper.Height() - heightMm);
        // Written so that NaN sizes match nothing.
        if (!(dw <= toleranceMm && dh <= toleranceMm))
            continue;
        // Nearness is the larger of the two side errors. For 209.9 x 297.0, A4 (9) is 0.1 away,
        // and A4 Small (10) and A4 Transverse (55) are just as near, so the strict comparison
        // below keeps 9.
        const double distance = std::max(dw, dh);
        if (best == PaperCustom || distance < bestDistance) {
            best = paper.number;
            bestDistance = distance;
        }
    }
    return best;
}
