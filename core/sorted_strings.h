// A sorted list of texts that keeps each text once, compared without regard
// to letter case: the shape of the report's and the serializer's error lists.
#pragma once

#include <QStringList>

class SortedStringList {
public:
    // Adds the text in sorted place; a text already present (in any case) is ignored.
    void Add(const QString& text);
    void AddStrings(const QStringList& texts);
    bool Contains(const QString& text) const;
    void Clear() { items_.clear(); }
    bool IsEmpty() const { return items_.isEmpty(); }
    qsizetype Count() const { return items_.size(); }
    const QString& operator[](qsizetype i) const { return items_[i]; }
    const QStringList& Items() const { return items_; }

private:
    QStringList items_;
};
