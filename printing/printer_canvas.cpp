/*
 * Applies a split page's tile as a fixed clip on the device canvas, and intersects every later
 * view clip with that tile or falls back to it.
 */
#include "printing/printer_canvas.h"

#include <algorithm>

namespace {

TRect intersect(const TRect& a, const TRect& b)
{
    TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
    // An empty intersection stays empty rather than turning inside out.
    r.Right = std::max(r.Right, r.Left);
    r.Bottom = std::max(r.Bottom, r.Top);
    return r;
}

} // namespace

void TfrxPrinterCanvas::SetMetaClip(const TRect& rect)
{
    meta_ = rect;
    target_.SetClipRect(rect);
}

void TfrxPrinterCanvas::ClearMetaClip()
{
    meta_.reset();
    target_.ResetClip();
}

void TfrxPrinterCanvas::SetClipRect(const TRect& rect)
{
    // A view's clip is narrowed to the tile: view (0,0,100,100) with tile (50,0,200,80) gives
    // (50,0,100,80).
    target_.SetClipRect(meta_ ? intersect(rect, *meta_) : rect);
}

void TfrxPrinterCanvas::ResetClip()
{
    // Resetting a view's clip returns to the tile, not to an unclipped page.
    if (meta_)
        target_.SetClipRect(*meta_);
    else
        target_.ResetClip();
}

void TfrxPrinterCanvas::TextOut(int x, int y, int options, const TRect& clip, QStringView text, const int* advances)
{
    target_.TextOut(x, y, options, clip, text, advances);
}
