/*
 * Keeps a report's named styles. Each item knows its collection so that SetName can refuse a name
 * another item holds, compared without case. The collection owns its items and hands out raw
 * pointers that last until Clear or Assign, and it copies another collection item by item.
 */
#include "report/styles.h"

#include "resources/resources.h"

TfrxStyleItem::TfrxStyleItem(TfrxStyles* collection) : collection_(collection) {}

void TfrxStyleItem::SetName(const QString& name)
{
    if (collection_) {
        const TfrxStyleItem* other = collection_->Find(name);
        // Keeping the name, or changing only its letter case, passes, because Find may return this
        // very item.
        if (other && other != this)
            throw Exception(Resources().Get(QStringLiteral("clDupName")));
    }
    name_ = name;
}

void TfrxStyleItem::Assign(const TfrxStyleItem& s)
{
    // Copying sets the name directly, without SetName's duplicate check.
    name_ = s.name_;
    Color = s.Color;
    font_.Assign(s.font_);
    frame_.Assign(s.frame_);
}

const ClassInfo& TfrxStyleItem::staticClassInfo()
{
    using T = TfrxStyleItem;
    static const ClassInfo info = [] {
        // Items made by the factory have no collection, so their names are never checked for
        // duplicates.
        ClassInfo i(QStringLiteral("TfrxStyleItem"), nullptr, [](Persistent*) { return new TfrxStyleItem; });
        PropertyBuilder<T> b(i);
        b.text("Name", &T::Name, &T::SetName);
        b.color("Color", &T::Color, &T::Color, clNone);
        b.object("Font", TFont::staticClassInfo(), [](const T& s) { return &s.Font(); });
        b.object("Frame", TfrxFrame::staticClassInfo(), [](const T& s) { return &s.Frame(); });
        return i;
    }();
    return info;
}

TfrxStyleItem* TfrxStyles::Add()
{
    items_.push_back(std::make_unique<TfrxStyleItem>(this));
    return items_.back().get();
}

TfrxStyleItem* TfrxStyles::Find(const QString& name) const
{
    for (const auto& item : items_)
        if (item->Name().compare(name, Qt::CaseInsensitive) == 0)
            return item.get();
    return nullptr;
}

QStringList TfrxStyles::GetList() const
{
    QStringList names;
    for (const auto& item : items_)
        names << item->Name();
    return names;
}

void TfrxStyles::Assign(const TfrxStyles& source)
{
    if (&source == this)
        return;
    Name = source.Name;
    // Existing items are destroyed here, so earlier pointers to them dangle; the copies belong to
    // this collection because Add passes this.
    items_.clear();
    for (const auto& item : source.items_)
        Add()->Assign(*item);
}
