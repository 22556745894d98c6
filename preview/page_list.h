// The laid-out pages of one preview view: each page's size at the view's zoom
// and its place in rows centred across the view, in 64-bit coordinates.
#pragma once

#include <QList>
#include <QtGlobal>

#include <optional>

struct TfrxPageItem {
    int Width = 0;
    int Height = 0;
    qint64 Left = 0;
    qint64 Top = 0;
};

// A rectangle in the laid-out plane (exclusive right and bottom).
struct TfrxPageRect {
    qint64 Left = 0;
    qint64 Top = 0;
    qint64 Right = 0;
    qint64 Bottom = 0;
    bool Contains(qint64 x, qint64 y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
    friend bool operator==(const TfrxPageRect&, const TfrxPageRect&) = default;
};

class TfrxPageList {
public:
    void Clear();
    // A page of that size in report pixels at the zoom (rounded half to even).
    void AddPage(double width, double height, double zoom);
    int Count() const { return int(items_.size()); }
    const TfrxPageItem& Items(int index) const { return items_.at(index); }

    // Fills rows no wider than `width` (a page wider than that gets a row of
    // its own) with 10 pixels between pages and rows, centring each row.
    void LayoutPages(qint64 width);
    // The extent the scroll bars cover: widest row and last bottom, plus 10.
    qint64 ContentWidth() const;
    qint64 ContentHeight() const;

    // The page a point of the plane lies on. Without x: the last page whose
    // top lies at most a fifth of its height below y (-1 above the first
    // page), which is how scrolling decides the current page. With x: the
    // page near that one whose rectangle holds the point, or -1.
    int PageAtPoint(qint64 y, std::optional<qint64> x = std::nullopt) const;

    // The page's rectangle; mirrored within the client width right to left.
    // Before any page exists an A4 placeholder at the zoom stands in.
    TfrxPageRect PageRect(int index, int clientWidth, double zoom, bool rightToLeft = false) const;

private:
    QList<TfrxPageItem> items_;
    qint64 maxWidth_ = 0;
};
