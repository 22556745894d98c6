/*
 * Implements TfsXMLItem, a tree node with a name, raw attribute text and children owned through
 * unique_ptr, each child pointing back to its parent. Add, AddItem, InsertItem and TakeItem keep
 * parent_ in step as children move. Attributes are never parsed into a map: Prop, HasProp and
 * SetProp search the raw text for `name="` on every call, and values pass through EncodeValue and
 * DecodeValue. The destructor and Clone walk the tree with work lists instead of recursion.
 */
#include "script/xml_item.h"

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Position of the value of attribute `name` in `text` (just after `name="`),
// or -1. The name must follow a blank (or start the text) so that "add" does
// not match inside "addtext".
qsizetype findValue(const QString& text, const QString& name)
{
    const QString key = name + QStringLiteral("=\"");
    qsizetype from = 0;
    while (true) {
        // The match is case-insensitive, and blanks around '=' are not allowed. In `addtext="1"
        // text="2"` a search for "text" first hits offset 3 after 'd', moves on and returns 18,
        // where the 2 stands.
        const qsizetype at = text.indexOf(key, from, Qt::CaseInsensitive);
        if (at < 0)
            return -1;
        if (at == 0 || isBlank(text[at - 1]))
            return at + key.size();
        from = at + 1;
    }
}

} // namespace

TfsXMLItem::TfsXMLItem(QString name, QString text) : name_(std::move(name)), text_(std::move(text)) {}

TfsXMLItem::~TfsXMLItem()
{
    // Intermediate programs nest as deep as the scripts they come from; free
    // the tree with a work list so the depth never reaches the call stack.
    std::vector<std::unique_ptr<TfsXMLItem>> pending = std::move(items_);
    while (!pending.empty()) {
        std::unique_ptr<TfsXMLItem> item = std::move(pending.back());
        pending.pop_back();
        for (auto& child : item->items_)
            pending.push_back(std::move(child));
        item->items_.clear();
    }
}

TfsXMLItem* TfsXMLItem::Add(const QString& name, const QString& text)
{
    auto item = std::make_unique<TfsXMLItem>(name, text);
    // The pointer stays valid while the child is in the tree, because a reallocation of items_
    // moves only the owning pointers.
    TfsXMLItem* raw = item.get();
    AddItem(std::move(item));
    return raw;
}

void TfsXMLItem::AddItem(std::unique_ptr<TfsXMLItem> item)
{
    item->parent_ = this;
    items_.push_back(std::move(item));
}

void TfsXMLItem::InsertItem(int index, std::unique_ptr<TfsXMLItem> item)
{
    item->parent_ = this;
    // The index must be from 0 to Count(); it is not checked.
    items_.insert(items_.begin() + index, std::move(item));
}

std::unique_ptr<TfsXMLItem> TfsXMLItem::TakeItem(int index)
{
    // Ownership passes to the caller and the child no longer names a parent; the index is not
    // checked.
    std::unique_ptr<TfsXMLItem> item = std::move(items_[size_t(index)]);
    items_.erase(items_.begin() + index);
    item->parent_ = nullptr;
    return item;
}

void TfsXMLItem::Truncate(int index)
{
    // An index at or past Count() leaves the children as they are.
    if (index < Count())
        items_.erase(items_.begin() + index, items_.end());
}

void TfsXMLItem::MoveTail(int index, TfsXMLItem& target)
{
    // The index must be from 0 to Count(); each moved child gets target as its parent.
    target.items_.reserve(target.items_.size() + (items_.size() - size_t(index)));
    for (size_t i = size_t(index); i < items_.size(); ++i)
        target.AddItem(std::move(items_[i]));
    // Drops the slots emptied by the moves.
    items_.resize(size_t(index));
}

void TfsXMLItem::Clear()
{
    items_.clear();
}

int TfsXMLItem::Find(const QString& name) const
{
    // A linear search; the first of several children with the same name wins.
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->name_.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

TfsXMLItem* TfsXMLItem::FindItem(const QString& name) const
{
    const int i = Find(name);
    return i < 0 ? nullptr : Item(i);
}

TfsXMLItem* TfsXMLItem::FindOrAddItem(const QString& name)
{
    TfsXMLItem* item = FindItem(name);
    // The added child has empty attribute text.
    return item ? item : Add(name);
}

QString TfsXMLItem::Prop(const QString& name) const
{
    const qsizetype start = findValue(text_, name);
    if (start < 0)
        return {};
    // The value runs to the next quote, or to the end of an unclosed text; a missing attribute and
    // an empty one both read as empty, and only HasProp tells them apart.
    qsizetype end = text_.indexOf(u'"', start);
    if (end < 0)
        end = text_.size();
    return DecodeValue(text_.mid(start, end - start));
}

bool TfsXMLItem::HasProp(const QString& name) const
{
    return findValue(text_, name) >= 0;
}

void TfsXMLItem::SetProp(const QString& name, const QString& value)
{
    const QString encoded = EncodeValue(value);
    const qsizetype start = findValue(text_, name);
    // A new attribute goes at the end, after one blank if needed: on `a="1"`, SetProp("b", "x<")
    // gives `a="1" b="x&#60;"`. An existing value is replaced in place, keeping its position.
    if (start < 0) {
        if (!text_.isEmpty() && !isBlank(text_.back()))
            text_ += u' ';
        text_ += name + QStringLiteral("=\"") + encoded + u'"';
        return;
    }
    qsizetype end = text_.indexOf(u'"', start);
    if (end < 0)
        end = text_.size();
    text_.replace(start, end - start, encoded);
}

std::unique_ptr<TfsXMLItem> TfsXMLItem::Clone() const
{
    auto root = std::make_unique<TfsXMLItem>(name_, text_);
    // Pairs each source node with its copy; the copy's children are added in the source's order,
    // so the order in which pairs are taken does not change the result.
    std::vector<std::pair<const TfsXMLItem*, TfsXMLItem*>> pending{{this, root.get()}};
    while (!pending.empty()) {
        auto [from, to] = pending.back();
        pending.pop_back();
        for (const auto& child : from->items_)
            pending.emplace_back(child.get(), to->Add(child->name_, child->text_));
    }
    return root;
}

QString TfsXMLItem::EncodeValue(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        const char16_t u = c.unicode();
        // '&' is coded too: left bare, a literal "&#65;" or "&quot;" inside a
        // script string would come back as a different text.
        if ((u < 32 && u != u'\t') || u == u'"' || u == u'<' || u == u'>' || u == u'&')
            out += QStringLiteral("&#%1;").arg(int(u));
        else
            out += c;
    }
    return out;
}

QString TfsXMLItem::DecodeValue(const QString& value)
{
    // Without any '&' the input is returned unchanged.
    if (!value.contains(u'&'))
        return value;
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'&') {
            if (QStringView(value).mid(i).startsWith(u"&quot;")) {
                out += u'"';
                // Together with the loop's own step this passes all six characters of "&quot;".
                i += 5;
                continue;
            }
            // At least one character must follow "&#". Only decimal references are read; "&amp;"
            // or "&#x41;" is copied as it stands.
            if (i + 2 < value.size() && value[i + 1] == u'#') {
                qsizetype j = i + 2;
                uint code = 0;
                bool digits = false;
                // Digits stop being added once the code passes 0x10FFFF, so a long run of digits
                // cannot overflow; such a reference is then rejected and copied literally.
                while (j < value.size() && value[j].isDigit() && code <= 0x10FFFF) {
                    code = code * 10 + uint(value[j].unicode() - u'0');
                    digits = true;
                    ++j;
                }
                if (digits && j < value.size() && value[j] == u';' && code <= 0x10FFFF) {
                    // One code point; above 0xFFFF it turns into a surrogate pair. "&#60;b"
                    // decodes to "<b".
                    out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
                    i = j;
                    continue;
                }
            }
        }
        out += value[i];
    }
    return out;
}
