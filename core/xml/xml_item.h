// One element of an XML document, its attributes kept as the raw start-tag text.
// Names, attributes and values are bytes as in the file; their readers decode them.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <memory>
#include <vector>

class TfrxXMLItem {
public:
    TfrxXMLItem() = default;
    explicit TfrxXMLItem(QByteArray name) : name_(std::move(name)) {}
    ~TfrxXMLItem();
    TfrxXMLItem(const TfrxXMLItem&) = delete;
    TfrxXMLItem& operator=(const TfrxXMLItem&) = delete;

    int Count() const { return int(items_.size()); }
    // Raises Exception "List index out of bounds (i)" for a bad index.
    TfrxXMLItem& Items(int index) const;

    TfrxXMLItem& Add();
    // Appends an item that belongs to no parent; the item takes ownership.
    TfrxXMLItem& AddItem(std::unique_ptr<TfrxXMLItem> item);
    // Moves an item from its current parent to the end of this one. Raises
    // Exception for an item without a parent (nobody could give it away) and
    // for this item or one of its ancestors (that would make a cycle).
    TfrxXMLItem& AddItem(TfrxXMLItem& item);
    TfrxXMLItem& InsertItem(int index, std::unique_ptr<TfrxXMLItem> item);
    TfrxXMLItem& InsertItem(int index, TfrxXMLItem& item);
    // Index of the first child named Name (letter case ignored), or -1.
    int Find(QByteArrayView name) const;
    // That child, or a new child of that name appended.
    TfrxXMLItem& FindItem(QByteArrayView name);
    int IndexOf(const TfrxXMLItem& item) const;
    // Detaches a child and hands it to the caller.
    std::unique_ptr<TfrxXMLItem> TakeItem(int index);
    // Moves the children from Index to the end onto the end of Target, in order.
    void MoveItems(int index, TfrxXMLItem& target);
    // Frees the children from Index to the end.
    void RemoveItems(int index);
    // Frees all children (at any depth, without recursion).
    void Clear();
    // A deep copy of the item's name, attributes, value and loaded children
    // (built without recursion); the copy belongs to no parent.
    std::unique_ptr<TfrxXMLItem> Clone() const;

    // Attribute Name of Text, unescaped; empty when absent. Letter case of the
    // name is ignored; the first occurrence wins.
    QByteArray Prop(const QByteArray& name) const;
    // Whether the start tag has the attribute at all (an empty value counts).
    bool HasProp(const QByteArray& name) const;
    // Replaces the attribute in place, or appends it; the value is escaped here.
    void SetProp(const QByteArray& name, const QByteArray& value);

    const QByteArray& Name() const { return name_; }
    void SetName(const QByteArray& value) { name_ = value; }
    // The attributes exactly as in the start tag, values escaped.
    const QByteArray& Text() const { return text_; }
    void SetText(const QByteArray& value) { text_ = value; }
    // Character data written between the tags of a childless element; never read back.
    const QByteArray& Value() const { return value_; }
    void SetValue(const QByteArray& value) { value_ = value; }
    TfrxXMLItem* Parent() const { return parent_; }
    void* Data() const { return data_; }
    void SetData(void* value) { data_ = value; }
    bool Loaded() const { return loaded_; }
    void SetLoaded(bool value) { loaded_ = value; }
    bool Unloadable() const { return unloadable_; }
    void SetUnloadable(bool value) { unloadable_ = value; }
    // Where the start tag is stored in the document's backing stream (when Unloadable).
    qint64 Offset() const { return offset_; }
    void SetOffset(qint64 value) { offset_ = value; }

private:
    std::unique_ptr<TfrxXMLItem> Detach();
    void CheckAdoptable(const TfrxXMLItem& item) const;

    // The flags go last, side by side: a long prepared report keeps an item
    // or two for every page, and packed they make the item a size class
    // smaller for the allocator.
    void* data_ = nullptr;
    std::vector<std::unique_ptr<TfrxXMLItem>> items_;
    QByteArray name_;
    TfrxXMLItem* parent_ = nullptr;
    QByteArray text_;
    qint64 offset_ = 0;
    QByteArray value_;
    bool loaded_ = true;
    bool unloadable_ = false;
};
