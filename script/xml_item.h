// One element of the script engine's own XML model (grammars and intermediate
// programs): a name, the raw attribute text and ordered owned children.
#pragma once

#include <QString>

#include <memory>
#include <vector>

class TfsXMLItem {
public:
    explicit TfsXMLItem(QString name = {}, QString text = {});
    ~TfsXMLItem();
    TfsXMLItem(const TfsXMLItem&) = delete;
    TfsXMLItem& operator=(const TfsXMLItem&) = delete;

    const QString& Name() const { return name_; }
    void SetName(const QString& name) { name_ = name; }
    // Everything after the element name inside the tag, encoded as written.
    const QString& Text() const { return text_; }
    void SetText(const QString& text) { text_ = text; }
    TfsXMLItem* Parent() const { return parent_; }

    int Count() const { return int(items_.size()); }
    TfsXMLItem* Item(int index) const { return items_[size_t(index)].get(); }
    TfsXMLItem* Add(const QString& name, const QString& text = {});
    void AddItem(std::unique_ptr<TfsXMLItem> item);
    void InsertItem(int index, std::unique_ptr<TfsXMLItem> item);
    std::unique_ptr<TfsXMLItem> TakeItem(int index);
    // Removes (and frees) the children from `index` to the end.
    void Truncate(int index);
    // Moves the children from `index` to the end into `target`, in order.
    void MoveTail(int index, TfsXMLItem& target);
    void Clear();

    // First child of that name (case-insensitive), or -1 / nullptr.
    int Find(const QString& name) const;
    TfsXMLItem* FindItem(const QString& name) const;
    // The child of that name, appended empty when there is none.
    TfsXMLItem* FindOrAddItem(const QString& name);

    // Attribute values, decoded; a missing attribute reads as empty.
    QString Prop(const QString& name) const;
    bool HasProp(const QString& name) const;
    void SetProp(const QString& name, const QString& value);

    // A deep copy of this item and its children.
    std::unique_ptr<TfsXMLItem> Clone() const;

    // Attribute value coding: the reading side knows only &#N; and &quot;,
    // so everything that could be mistaken for markup is written as &#N;.
    static QString EncodeValue(const QString& value);
    static QString DecodeValue(const QString& value);

private:
    QString name_;
    QString text_;
    TfsXMLItem* parent_ = nullptr;
    std::vector<std::unique_ptr<TfsXMLItem>> items_;
};
