// Compares two greyscale renderings of one page (a PDF rendered by a reader,
// the preview's own drawing): ink of one must have ink of the other nearby.
#pragma once

#include <QImage>

#include <algorithm>

// Dark pixels (below 128) of `a` with no darkish pixel (below 200) of `b`
// within one pixel; `ink` receives the number of dark pixels of `a`.
inline int InkMissingFrom(const QImage& a, const QImage& b, int& ink)
{
    int missing = 0;
    ink = 0;
    const int w = std::min(a.width(), b.width()), h = std::min(a.height(), b.height());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (a.constScanLine(y)[x] >= 128)
                continue;
            ++ink;
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    found = xx >= 0 && yy >= 0 && xx < w && yy < h && b.constScanLine(yy)[xx] < 200;
                }
            missing += found ? 0 : 1;
        }
    }
    return missing;
}
