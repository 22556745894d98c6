// The table of platform paper numbers with their sizes, shared by report
// pages and printers. Paper number 256 stands for a size of the page's own.
#pragma once

#include <QString>

#include <optional>
#include <span>

constexpr int PaperA4 = 9;
constexpr int PaperCustom = 256;

struct PaperSize {
    int number;
    // Tenths of a millimetre, portrait as the platform defines each paper
    // (a few, such as 4 "Ledger", are wider than high).
    int widthTenths;
    int heightTenths;
    // English display name; the table itself carries none, so these are ours.
    const char* name;

    double Width() const { return widthTenths / 10.0; }
    double Height() const { return heightTenths / 10.0; }
    QString Name() const { return QString::fromLatin1(name); }
};

// The 66 entries in number order (1…68; 48 and 49 do not exist).
std::span<const PaperSize> PaperSizes();

// The entry of a number, or nullptr for 256, 48 and any other number not in the table.
const PaperSize* FindPaper(int number);

// Width and height in millimetres of a paper number, std::nullopt when not found.
struct PaperDimensionsMm {
    double width;
    double height;
};
std::optional<PaperDimensionsMm> PaperDimensions(int number);

// The paper of a size given in millimetres, in that orientation: the entry
// nearest to it with both sides within toleranceMm, the lowest number among
// equally near ones (so 210 x 297 is 9, not 10 or 55). A size that matches
// none is PaperCustom. The default tolerance absorbs sizes that reach us in
// printer's points (A4 is 595 x 842 pt, 209.9 x 297.0 mm).
int PaperBySize(double widthMm, double heightMm, double toleranceMm = 0.5);
