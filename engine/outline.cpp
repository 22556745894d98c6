/*
 * Builds and walks a tree of outline items through a cursor. AddItem appends a child under the
 * current item and moves the cursor onto it, and the Level methods move the cursor. Every read
 * goes through Current, which falls back to the root once the cursor no longer hangs under it. The
 * root and the current page are fetched through callbacks on each use.
 */
#include "engine/outline.h"

#include "core/xml/xml_item.h"

namespace {

int intProp(const TfrxXMLItem& item, const char* name)
{
    return item.Prop(name).toInt();
}

// Page + 1 and top moved by dy, for the item and everything below it.
void shiftSubtree(TfrxXMLItem& item, int dy)
{
    item.SetProp("page", QByteArray::number(intProp(item, "page") + 1));
    item.SetProp("top", QByteArray::number(intProp(item, "top") + dy));
    for (int i = 0; i < item.Count(); ++i)
        shiftSubtree(item.Items(i), dy);
}

} // namespace

TfrxOutline::TfrxOutline(std::function<TfrxXMLItem&()> root, std::function<int()> currentPage)
    : root_(std::move(root)), currentPage_(std::move(currentPage))
{
}

TfrxXMLItem& TfrxOutline::Current() const
{
    // The cursor may point into a tree that was replaced by a load or a
    // clear; it is only trusted while it still hangs under the root.
    TfrxXMLItem& root = root_();
    for (TfrxXMLItem* p = current_; p; p = p->Parent())
        if (p == &root)
            return *current_;
    return root;
}

void TfrxOutline::AddItem(const QString& text, int top)
{
    TfrxXMLItem& item = Current().Add();
    item.SetName("item");
    item.SetProp("text", text.toUtf8());
    item.SetProp("page", QByteArray::number(currentPage_()));
    item.SetProp("top", QByteArray::number(top));
    // The next AddItem nests under this item until LevelUp or LevelRoot moves the cursor.
    current_ = &item;
}

void TfrxOutline::LevelRoot()
{
    current_ = &root_();
}

void TfrxOutline::LevelUp()
{
    TfrxXMLItem& cur = Current();
    if (&cur != &root_() && cur.Parent())
        current_ = cur.Parent();
}

void TfrxOutline::LevelDown(int index)
{
    current_ = &Current().Items(index);
}

int TfrxOutline::Count() const
{
    return Current().Count();
}

void TfrxOutline::GetItem(int index, QString& text, int& page, int& top) const
{
    const TfrxXMLItem& item = Current().Items(index);
    text = QString::fromUtf8(item.Prop("text"));
    page = intProp(item, "page");
    top = intProp(item, "top");
}

int TfrxOutline::GetCurPosition() const
{
    return Current().Count() - 1;
}

void TfrxOutline::ShiftItems(int from, int newTop)
{
    TfrxXMLItem& cur = Current();
    // Only the items after From move, each with its subtree, onto the next page. From 1 with
    // newTop 500 and item 2 at top 420 gives dy 80, added to items 2 onward.
    const int first = from + 1;
    if (first < 0 || first >= cur.Count())
        return;
    const int dy = newTop - intProp(cur.Items(first), "top");
    for (int i = first; i < cur.Count(); ++i)
        shiftSubtree(cur.Items(i), dy);
}
