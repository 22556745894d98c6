#include "core/xml/xml_item.h"

#include "core/exception.h"
#include "core/xml/xml_escape.h"

#include <algorithm>

namespace {

// Names are compared without regard to ASCII letter case only: the bytes of a
// name may be UTF-8 or the ANSI code page, and folding them as either would
// make unrelated names of the other equal.
bool SameName(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

struct AttributeSpan {
    qsizetype nameStart = -1; // -1: not found
    qsizetype valueStart = 0;
    qsizetype valueEnd = 0;   // the closing quote, or the end of the text
    qsizetype end = 0;        // just after the closing quote
};

// Walks the attributes name="value" one by one, the way the object reader
// does, so that a value containing ` Name="` is never taken for an attribute.
// Blanks between attributes include line breaks and tabs, as the object
// reader takes them: a file edited by hand may have its attributes wrapped.
AttributeSpan FindAttribute(const QByteArray& text, QByteArrayView name)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (true) {
        while (i < n && IsXmlBlank(text[i]))
            ++i;
        const qsizetype eq = text.indexOf('=', i);
        if (eq < 0)
            return {};
        qsizetype nameEnd = eq;
        while (nameEnd > i && IsXmlBlank(text[nameEnd - 1]))
            --nameEnd;
        if (nameEnd == i)
            return {};
        const qsizetype open = text.indexOf('"', eq + 1);
        if (open < 0)
            return {};
        const qsizetype close = text.indexOf('"', open + 1);
        if (SameName(QByteArrayView(text).sliced(i, nameEnd - i), name)) {
            AttributeSpan span;
            span.nameStart = i;
            span.valueStart = open + 1;
            span.valueEnd = close < 0 ? n : close;
            span.end = close < 0 ? n : close + 1;
            return span;
        }
        if (close < 0)
            return {};
        i = close + 1;
    }
}

[[noreturn]] void IndexError(qsizetype index)
{
    throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
}

} // namespace

TfrxXMLItem::~TfrxXMLItem()
{
    Clear();
}

TfrxXMLItem& TfrxXMLItem::Items(int index) const
{
    if (index < 0 || index >= Count())
        IndexError(index);
    return *items_[size_t(index)];
}

TfrxXMLItem& TfrxXMLItem::Add()
{
    return AddItem(std::make_unique<TfrxXMLItem>());
}

TfrxXMLItem& TfrxXMLItem::AddItem(std::unique_ptr<TfrxXMLItem> item)
{
    if (!item)
        throw Exception(QStringLiteral("Cannot add a missing XML item"));
    item->parent_ = this;
    items_.push_back(std::move(item));
    return *items_.back();
}

TfrxXMLItem& TfrxXMLItem::AddItem(TfrxXMLItem& item)
{
    CheckAdoptable(item);
    return AddItem(item.Detach());
}

TfrxXMLItem& TfrxXMLItem::InsertItem(int index, std::unique_ptr<TfrxXMLItem> item)
{
    if (index < 0 || index > Count())
        IndexError(index);
    TfrxXMLItem& added = AddItem(std::move(item));
    std::rotate(items_.begin() + index, items_.end() - 1, items_.end());
    return added;
}

TfrxXMLItem& TfrxXMLItem::InsertItem(int index, TfrxXMLItem& item)
{
    CheckAdoptable(item);
    const int limit = item.parent_ == this ? Count() - 1 : Count();
    if (index < 0 || index > limit)
        IndexError(index);
    return InsertItem(index, item.Detach());
}

int TfrxXMLItem::Find(QByteArrayView name) const
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (SameName(items_[i]->name_, name))
            return int(i);
    return -1;
}

TfrxXMLItem& TfrxXMLItem::FindItem(QByteArrayView name)
{
    const int index = Find(name);
    if (index >= 0)
        return *items_[size_t(index)];
    return AddItem(std::make_unique<TfrxXMLItem>(name.toByteArray()));
}

int TfrxXMLItem::IndexOf(const TfrxXMLItem& item) const
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == &item)
            return int(i);
    return -1;
}

std::unique_ptr<TfrxXMLItem> TfrxXMLItem::TakeItem(int index)
{
    if (index < 0 || index >= Count())
        IndexError(index);
    std::unique_ptr<TfrxXMLItem> item = std::move(items_[size_t(index)]);
    items_.erase(items_.begin() + index);
    item->parent_ = nullptr;
    return item;
}

void TfrxXMLItem::MoveItems(int index, TfrxXMLItem& target)
{
    if (index < 0 || index > Count())
        IndexError(index);
    if (&target == this)
        return;
    target.items_.reserve(target.items_.size() + (items_.size() - size_t(index)));
    for (size_t i = size_t(index); i < items_.size(); ++i)
        target.AddItem(std::move(items_[i]));
    items_.resize(size_t(index));
}

void TfrxXMLItem::RemoveItems(int index)
{
    if (index < 0 || index > Count())
        IndexError(index);
    // Through a holder whose Clear frees deep subtrees without recursion.
    TfrxXMLItem removed;
    MoveItems(index, removed);
}

std::unique_ptr<TfrxXMLItem> TfrxXMLItem::Clone() const
{
    const auto copyOf = [](const TfrxXMLItem& from) {
        auto to = std::make_unique<TfrxXMLItem>(from.name_);
        to->text_ = from.text_;
        to->value_ = from.value_;
        return to;
    };
    auto root = copyOf(*this);
    std::vector<std::pair<const TfrxXMLItem*, TfrxXMLItem*>> pending{{this, root.get()}};
    while (!pending.empty()) {
        const auto [from, to] = pending.back();
        pending.pop_back();
        to->items_.reserve(from->items_.size());
        for (const auto& child : from->items_)
            pending.emplace_back(child.get(), &to->AddItem(copyOf(*child)));
    }
    return root;
}

void TfrxXMLItem::Clear()
{
    // Freed level by level from a work list: a tree read from a hostile file
    // may be far deeper than the call stack allows recursive destruction.
    std::vector<std::unique_ptr<TfrxXMLItem>> pending = std::move(items_);
    items_.clear();
    while (!pending.empty()) {
        std::unique_ptr<TfrxXMLItem> item = std::move(pending.back());
        pending.pop_back();
        for (auto& child : item->items_)
            pending.push_back(std::move(child));
        item->items_.clear();
    }
}

QByteArray TfrxXMLItem::Prop(const QByteArray& name) const
{
    const AttributeSpan span = FindAttribute(text_, name);
    if (span.nameStart < 0)
        return {};
    return XMLToStr(text_.mid(span.valueStart, span.valueEnd - span.valueStart));
}

bool TfrxXMLItem::HasProp(const QByteArray& name) const
{
    return FindAttribute(text_, name).nameStart >= 0;
}

void TfrxXMLItem::SetProp(const QByteArray& name, const QByteArray& value)
{
    QByteArray attribute = name + "=\"" + StrToXML(value) + '"';
    const AttributeSpan span = FindAttribute(text_, name);
    if (span.nameStart >= 0) {
        if (span.nameStart > 0 && text_[span.nameStart - 1] != ' ')
            attribute.prepend(' ');
        text_.replace(span.nameStart, span.end - span.nameStart, attribute);
    } else {
        if (!text_.isEmpty() && !text_.endsWith(' '))
            text_ += ' ';
        text_ += attribute;
    }
}

std::unique_ptr<TfrxXMLItem> TfrxXMLItem::Detach()
{
    return parent_->TakeItem(parent_->IndexOf(*this));
}

void TfrxXMLItem::CheckAdoptable(const TfrxXMLItem& item) const
{
    if (!item.parent_)
        throw Exception(QStringLiteral("XML item \"%1\" has no parent to be moved from").arg(QString::fromUtf8(item.name_)));
    for (const TfrxXMLItem* p = this; p; p = p->parent_)
        if (p == &item)
            throw Exception(QStringLiteral("XML item \"%1\" cannot become a child of itself or of its descendant").arg(QString::fromUtf8(item.name_)));
}
