// The outline of a prepared report as the engine, scripts ("Outline") and the
// preview see it: a cursor on a tree of (text, page, top) items.
#pragma once

#include <QString>

class TfrxCustomOutline {
public:
    virtual ~TfrxCustomOutline() = default;

    // Appends a child of the current item on the store's current page and enters it.
    virtual void AddItem(const QString& text, int top) = 0;
    virtual void LevelRoot() = 0;
    virtual void LevelUp() = 0;
    virtual void LevelDown(int index) = 0;
    virtual int Count() const = 0;
    virtual void GetItem(int index, QString& text, int& page, int& top) const = 0;
    // Index of the current item's last child, or -1.
    virtual int GetCurPosition() const = 0;
    // Moves the items after `from` (with their subtrees) to the next page,
    // the first of them to newTop and the others by the same distance.
    virtual void ShiftItems(int from, int newTop) = 0;
};
