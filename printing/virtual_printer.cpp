/*
 * Gives a printer with no device behind it a full paper list and page geometry: InitPrinter fills
 * the defaults once, and both paper setters go through SetPaper, which resolves sizes from the
 * paper table.
 */
#include "printing/virtual_printer.h"

#include "core/paper.h"

#include <utility>

TfrxVirtualPrinter::TfrxVirtualPrinter(QString name, QString port)
    : TfrxCustomPrinter(std::move(name), std::move(port))
{
}

void TfrxVirtualPrinter::InitPrinter()
{
    // Runs once per object, so later calls keep whatever paper the setters have chosen since.
    if (initialized_)
        return;
    dpi_ = {600, 600};
    defaultPaper_ = PaperA4;
    defaultOrientation_ = poPortrait;
    defaultPaperWidth_ = 210;
    defaultPaperHeight_ = 297;
    ResetLists();
    for (const PaperSize& paper : PaperSizes())
        papers_.Add(paper.Name(), paper.number);
    SetPaper(PaperA4, 0, 0, poPortrait);
    Bin = -1;
    Duplex = -1;
    initialized_ = true;
}

void TfrxVirtualPrinter::SetPaper(int paper, double width, double height, TPrinterOrientation orientation)
{
    // A known, non-custom number takes its table size and swaps it for landscape, so A4 landscape
    // becomes 297 by 210; anything else keeps the given width and height as custom paper.
    if (const auto size = PaperDimensions(paper); size && paper != PaperCustom) {
        width = size->width;
        height = size->height;
        if (orientation == poLandscape)
            std::swap(width, height);
    } else {
        paper = PaperCustom;
    }
    paper_ = paper;
    paperWidth_ = width;
    paperHeight_ = height;
    orientation_ = orientation;
    leftMargin_ = topMargin_ = rightMargin_ = bottomMargin_ = 5;
}

bool TfrxVirtualPrinter::SetPaperView(int paper, double width, double height, TPrinterOrientation orientation)
{
    SetPaper(paper, width, height, orientation);
    return true;
}

bool TfrxVirtualPrinter::SetPaperForPrint(int paper, double width, double height, TPrinterOrientation orientation,
                                          int bin, int, int)
{
    SetPaper(paper, width, height, orientation);
    Bin = bin;
    return true;
}
