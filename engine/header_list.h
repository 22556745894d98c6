// The bands the engine repeats at the top of every new page or column (the
// report title once, page and column headers, reprinted data and group
// headers), each with the X it was first printed at.
#pragma once

#include <vector>

class TfrxBand;

class TfrxHeaderList {
public:
    struct Item {
        TfrxBand* Band = nullptr;
        bool IsInKeepList = false;
        double Left = 0;
    };

    void Add(TfrxBand* band, double left = 0, bool inKeepList = false);
    void Remove(TfrxBand* band);
    void Clear() { items_.clear(); }
    bool Contains(const TfrxBand* band) const;
    int Count() const { return int(items_.size()); }
    // A copy, so that showing an item may change the list.
    std::vector<Item> Items() const { return items_; }
    void SetInKeepList(bool value);

private:
    std::vector<Item> items_;
};
