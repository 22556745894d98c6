// The outline of the prepared pages: a cursor on the "outline" element of the
// store's document, whose "item" children carry "text", "page" and "top".
#pragma once

#include "report/custom_outline.h"

#include <functional>

class TfrxXMLItem;

class TfrxOutline : public TfrxCustomOutline {
public:
    // Root is the "outline" element; CurrentPage tells where new items point.
    TfrxOutline(std::function<TfrxXMLItem&()> root, std::function<int()> currentPage);

    void AddItem(const QString& text, int top) override;
    void LevelRoot() override;
    void LevelUp() override;
    void LevelDown(int index) override;
    int Count() const override;
    void GetItem(int index, QString& text, int& page, int& top) const override;
    int GetCurPosition() const override;
    void ShiftItems(int from, int newTop) override;

    TfrxXMLItem& Root() const { return root_(); }
    // The item new entries go under; the root when none was entered.
    TfrxXMLItem& Current() const;

private:
    std::function<TfrxXMLItem&()> root_;
    std::function<int()> currentPage_;
    TfrxXMLItem* current_ = nullptr;
};
