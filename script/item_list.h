// Base of every script symbol and statement: an owned list of child items
// (a method's parameters, a statement list's statements).
#pragma once

#include <memory>
#include <vector>

class TfsItemList {
public:
    TfsItemList() = default;
    virtual ~TfsItemList() = default;
    TfsItemList(const TfsItemList&) = delete;
    TfsItemList& operator=(const TfsItemList&) = delete;

    int Count() const { return int(items_.size()); }
    TfsItemList* Item(int index) const { return items_[size_t(index)].get(); }
    void Add(std::unique_ptr<TfsItemList> item) { items_.push_back(std::move(item)); }
    virtual void FreeItems() { items_.clear(); }

private:
    std::vector<std::unique_ptr<TfsItemList>> items_;
};
