/*
 * The base of the report object tree, with two links per component: a parent, whose objects_ list
 * holds the children that take their position and font from it, and an owner, whose owned_ list of
 * unique pointers decides who deletes it. A component created under another is adopted by that
 * one's report, not by the component itself. Names must be identifiers, compare without regard to
 * ASCII case, and are checked against the owner's components and the whole report. Bound setters
 * honour the design-time restrictions, Assign and Diff go through the XML serializer, and dialog
 * components keep their place as extra data.
 */
#include "report/component.h"

#include "core/format.h"
#include "core/rounding.h"
#include "report/report.h"
#include "report/serializer/diff.h"
#include "report/serializer/xml_serializer.h"
#include "resources/resources.h"

#include <QBuffer>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {

// The first character must be an ASCII letter or underscore and later ones may also be digits:
// "Memo1" passes, while "1Memo", "" and any non-ASCII name fail.
bool isIdentifier(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

// Names compare without regard to the case of ASCII letters only.
bool sameName(const QString& a, const QString& b)
{
    // Only a to z are folded to upper case, so "Memo1" and "MEMO1" are the same name but accented
    // letters of different case are not.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a.at(i).unicode(), y = b.at(i).unicode();
        if (x >= 'a' && x <= 'z') x = char16_t(x - 32);
        if (y >= 'a' && y <= 'z') y = char16_t(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

// A position as the whole pixels a file keeps; one that no integer holds
// (read from a damaged file) is kept at the nearest end rather than failing
// every later save of the report.
int64_t wholePixels(double value)
{
    // NaN becomes 0 and infinities clamp with every other value out of range: 1e12 is kept as
    // 2147483647, and 2.5 rounds half to even to 2.
    if (std::isnan(value))
        return 0;
    return int64_t(RoundHalfEvenValue(std::clamp(value, -2147483648.0, 2147483647.0)));
}

} // namespace

const EnumInfo& restrictionsEnum()
{
    static const EnumInfo info{QStringLiteral("TfrxRestrictions"),
                               {QStringLiteral("rfDontModify"), QStringLiteral("rfDontSize"), QStringLiteral("rfDontMove"),
                                QStringLiteral("rfDontDelete"), QStringLiteral("rfDontEdit")}};
    return info;
}

TfrxComponent::TfrxComponent(TfrxComponent* owner)
{
    // The callback is installed before SetParent runs, since SetParent may copy the parent's font
    // and so call FontChanged.
    font_.OnChange = [this] { FontChanged(); };
    // Here owner means the parent; without a report up that chain nothing owns the new component,
    // and it is only put in the parent's list.
    if (owner) {
        // A component placed under another belongs to that one's report.
        TfrxComponent* report = owner->Report();
        if (report)
            report->adopt(this);
        SetParent(owner);
    }
}

TfrxComponent::~TfrxComponent()
{
    // From here on the object is no longer of the report's class.
    isReport_ = false;
    // No font change may reach FontChanged on a half-destroyed object.
    font_.OnChange = nullptr;
    // Leaves the parent's list before the children go, so the parent never keeps a pointer to this
    // object.
    if (parent_)
        parent_->objects_.removeOne(this);
    parent_ = nullptr;
    // Children first (they may be owned by the report, not by this component),
    // in order. Each takes itself out of the list, from its front: a copy
    // of the list to go through would be copied again by every removal.
    while (!objects_.isEmpty()) {
        TfrxComponent* child = objects_.first();
        delete child;
        // Guards the loop: a child that did not take itself out of the list is removed here, so
        // the loop cannot delete it twice.
        if (!objects_.isEmpty() && objects_.first() == child)
            objects_.removeFirst();
    }
    // Owned components that were not among the children are deleted next; then this object's own
    // owner drops it without deleting it.
    destroyOwnedComponents();
    if (owner_)
        owner_->forget(this);
}

void TfrxComponent::adopt(TfrxComponent* component)
{
    // Adopting twice is a no-op; a component moving from another owner is first released by that
    // owner, so it never sits in two owned lists.
    if (component->owner_ == this)
        return;
    if (component->owner_)
        component->owner_->forget(component);
    owned_.emplace_back(component);
    component->owner_ = this;
}

void TfrxComponent::forget(TfrxComponent* component)
{
    const auto it = std::find_if(owned_.begin(), owned_.end(), [&](const auto& p) { return p.get() == component; });
    if (it != owned_.end()) {
        it->release(); // the component is being deleted by its own destructor
        owned_.erase(it);
    }
    // Cleared even when the component was not in the list.
    component->owner_ = nullptr;
}

void TfrxComponent::destroyOwnedComponents()
{
    // Deleting one may delete others (its children); take them one at a time.
    while (!owned_.empty()) {
        // Released before the pop so that pop_back does not delete it; owner_ is cleared so its
        // destructor does not call forget on this while the list is being emptied.
        TfrxComponent* component = owned_.back().release();
        owned_.pop_back();
        component->owner_ = nullptr;
        delete component;
    }
}

QList<TfrxComponent*> TfrxComponent::OwnedComponents() const
{
    // Non-owning pointers, in the order of adoption.
    QList<TfrxComponent*> list;
    for (const auto& c : owned_)
        list << c.get();
    return list;
}

QList<Persistent*> TfrxComponent::OwnedPersistents() const
{
    QList<Persistent*> list;
    for (const auto& c : owned_)
        list << c.get();
    return list;
}

void TfrxComponent::checkNewName(const QString& name) const
{
    if (!isIdentifier(name))
        throw Exception(QStringLiteral("Component name \"%1\" is not a valid identifier").arg(name));
    // Duplicates are looked for among the owner's components, which is not always the parent's
    // children.
    if (owner_)
        for (const auto& sibling : owner_->owned_)
            if (sibling.get() != this && sameName(sibling->name_, name))
                throw Exception(QStringLiteral("A component named %1 already exists").arg(name));
}

void TfrxComponent::SetName(const QString& name)
{
    // A rename to the same name in different case is a no-op, so "memo1" on a component named
    // "Memo1" leaves "Memo1".
    if (sameName(name, name_))
        return;
    // An empty name skips every check.
    if (!name.isEmpty()) {
        if (const TfrxReport* report = Report()) {
            // Searches the report's whole tree; finding this very component is no conflict.
            const TfrxComponent* existing = report->FindObject(name);
            if (existing && existing != this)
                throw Exception(Resources().Get(QStringLiteral("prDupl")));
        }
        // A component with an ancestor cannot be renamed; the message names the current name.
        if (ancestor_)
            throw Exception(Format(Resources().Get(QStringLiteral("clCantRen")), {Variant(name_)}));
        checkNewName(name);
    }
    name_ = name;
}

// For callers that already know the name is unique: the report and owner checks are skipped, but
// the identifier and ancestor checks still apply.
void TfrxComponent::SetNameKnownUnique(const QString& name)
{
    if (!name.isEmpty() && !isIdentifier(name))
        throw Exception(QStringLiteral("Component name \"%1\" is not a valid identifier").arg(name));
    if (ancestor_ && !sameName(name, name_))
        throw Exception(Format(Resources().Get(QStringLiteral("clCantRen")), {Variant(name_)}));
    name_ = name;
}

void TfrxComponent::SetLeft(double value)
{
    // Restrictions bind only while designing; at run time moving is allowed whatever the flags.
    if (!(designing_ && (restrictions_ & rfDontMove)))
        left_ = value;
}

void TfrxComponent::SetTop(double value)
{
    if (!(designing_ && (restrictions_ & rfDontMove)))
        top_ = value;
}

void TfrxComponent::SetWidth(double value)
{
    if (!(designing_ && (restrictions_ & rfDontSize)))
        width_ = value;
}

void TfrxComponent::SetHeight(double value)
{
    if (!(designing_ && (restrictions_ & rfDontSize)))
        height_ = value;
}

void TfrxComponent::SetBounds(double left, double top, double width, double height)
{
    // Each part is checked on its own: with rfDontMove set, SetBounds changes the size but keeps
    // the position.
    SetLeft(left);
    SetTop(top);
    SetWidth(width);
    SetHeight(height);
}

double TfrxComponent::AbsLeft() const
{
    // A parent with its own origin ends the sum; otherwise positions add up the chain, so a child
    // at 5 in a parent at 10 whose own parent has an origin has AbsLeft 15.
    if (!parent_ || parent_->ownOrigin_)
        return left_;
    return parent_->AbsLeft() + left_;
}

double TfrxComponent::AbsTop() const
{
    if (!parent_ || parent_->ownOrigin_)
        return top_;
    return parent_->AbsTop() + top_;
}

void TfrxComponent::SetFont(const TFont& font)
{
    font_.Assign(font); // FontChanged clears ParentFont
    parentFont_ = false;
}

void TfrxComponent::SetParentFont(bool value)
{
    // Copying the parent's font first runs FontChanged, which clears the
    // flag; the flag is set after it so the component keeps inheriting.
    if (value && parent_)
        font_.Assign(parent_->font_);
    parentFont_ = value;
}

void TfrxComponent::FontChanged()
{
    // Any direct change ends inheritance here, and children still inheriting take the new font,
    // which recurses through their own FontChanged to grandchildren.
    parentFont_ = false;
    // Read through a const view: a list shared with a copy is not copied.
    for (TfrxComponent* child : std::as_const(objects_))
        if (child->parentFont_)
            child->SetParentFont(true);
}

void TfrxComponent::SetParent(TfrxComponent* parent)
{
    // Walks up from the new parent: placing a component under itself or a descendant throws before
    // anything changes.
    for (TfrxComponent* p = parent; p; p = p->parent_)
        if (p == this)
            throw Exception(QStringLiteral("A component cannot be placed inside itself"));
    if (parent_ != parent) {
        if (parent_)
            parent_->objects_.removeOne(this);
        parent_ = parent;
        // A component that changes parent goes to the end of the new parent's list.
        if (parent_)
            parent_->objects_.append(this);
    }
    // Re-applies inheritance, so an inheriting component takes its new parent's font.
    SetParentFont(parentFont_);
}

void TfrxComponent::MoveChild(TfrxComponent* child, int index)
{
    const qsizetype from = objects_.indexOf(child);
    if (from < 0)
        return;
    // The index is clamped into the list: with three children, 10 moves the child last and -1
    // moves it first.
    objects_.move(from, std::clamp<qsizetype>(index, 0, objects_.size() - 1));
}

QList<TfrxComponent*> TfrxComponent::AllObjects() const
{
    QList<TfrxComponent*> list;
    // Explicit stack: a deep tree read from a file must not exhaust the call stack.
    std::vector<std::pair<const TfrxComponent*, qsizetype>> stack{{this, 0}};
    while (!stack.empty()) {
        auto& [node, index] = stack.back();
        if (index >= node->objects_.size()) {
            stack.pop_back();
            continue;
        }
        TfrxComponent* child = node->objects_[index++];
        list << child;
        stack.emplace_back(child, 0);
    }
    return list;
}

TfrxComponent* TfrxComponent::FindObject(const QString& name) const
{
    // Returns the first match in that order, so among duplicate names the shallower or earlier one
    // wins.
    for (TfrxComponent* c : AllObjects())
        if (sameName(c->name_, name))
            return c;
    return nullptr;
}

// Compares class records, not class names: every component made asks for its
// report, and only the report class itself may be cast to one.
TfrxReport* TfrxComponent::Report() const
{
    // Walks the parent chain from this component, which is included, to the first component
    // flagged as the report.
    for (const TfrxComponent* c = this; c; c = c->parent_)
        if (c->isReport_)
            return static_cast<TfrxReport*>(const_cast<TfrxComponent*>(c));
    return nullptr;
}

TfrxComponent* TfrxComponent::Page() const
{
    for (const TfrxComponent* c = this; c; c = c->parent_)
        if (c->InheritsFrom(QStringLiteral("TfrxPage")))
            return const_cast<TfrxComponent*>(c);
    return nullptr;
}

QString TfrxComponent::BaseName() const
{
    QString name = ClassName();
    // Removes the first "Tfrx" and the first "View": TfrxCheckBoxView gives "CheckBox".
    const qsizetype prefix = name.indexOf(QLatin1String("Tfrx"));
    if (prefix >= 0)
        name.remove(prefix, 4);
    const qsizetype view = name.indexOf(QLatin1String("View"));
    if (view >= 0)
        name.remove(view, 4);
    return name;
}

void TfrxComponent::CreateUniqueName()
{
    // Names are made unique across the report, or across the parent's tree when there is no
    // report; with neither, the first candidate is taken.
    const TfrxComponent* scope = Report();
    if (!scope)
        scope = parent_;
    QSet<QString> used;
    if (scope)
        for (const TfrxComponent* c : scope->AllObjects())
            used.insert(c->name_.toUpper());
    const QString base = BaseName();
    for (int n = 1;; ++n) {
        const QString candidate = base + QString::number(n);
        // The first free number wins: with MEMO1 and MEMO2 used, the name is Memo3.
        if (!used.contains(candidate.toUpper())) {
            SetName(candidate);
            return;
        }
    }
}

void TfrxComponent::Clear()
{
    // Goes through a copy because each delete takes the child out of objects_; inherited children
    // stay and are only emptied.
    for (TfrxComponent* child : QList<TfrxComponent*>(objects_)) {
        if (child->ancestor_)
            child->Clear();
        else
            delete child;
    }
}

void TfrxComponent::LoadFromStream(QIODevice& stream)
{
    Clear();
    TfrxReport* report = Report();
    TfrxXMLSerializer serializer(&stream);
    serializer.Owner = report;
    // Collections read from "PropData" add their references to this reader's fixups.
    TfrxXMLSerializer* previous = report ? report->XMLSerializer : nullptr;
    if (report)
        report->XMLSerializer = &serializer;
    struct Restore {
        TfrxReport* report;
        TfrxXMLSerializer* previous;
        TfrxXMLSerializer& serializer;
        ~Restore()
        {
            if (report) {
                report->XMLSerializer = previous;
                report->Errors.AddStrings(serializer.Errors.Items());
            }
        }
    } restore{report, previous, serializer};
    // Clear ran first, so what is read replaces the children rather than adding to them, except
    // inherited children, which stay.
    serializer.ReadRootComponent(this);
}

void TfrxComponent::SaveToStream(QIODevice& stream, bool saveChildren, bool ignoreInheritance, bool saveDefaultValues)
{
    TfrxXMLSerializer serializer(&stream);
    serializer.Owner = Report();
    serializer.SerializeDefaultValues = saveDefaultValues;
    serializer.WriteRootComponent(this, saveChildren, ignoreInheritance);
}

void TfrxComponent::Assign(const TfrxComponent& source)
{
    if (&source == this)
        return;
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    // The qualified calls take this class's save and load, not an override; default values are
    // written too, so properties at their default in the source overwrite the target's.
    const_cast<TfrxComponent&>(source).TfrxComponent::SaveToStream(buffer, false, false, true);
    buffer.seek(0);
    TfrxComponent::LoadFromStream(buffer);
}

void TfrxComponent::AssignAll(const TfrxComponent& source, bool ignoreInheritance)
{
    if (&source == this)
        return;
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    // Like Assign, but the children are copied too.
    const_cast<TfrxComponent&>(source).TfrxComponent::SaveToStream(buffer, true, ignoreInheritance, true);
    buffer.seek(0);
    TfrxComponent::LoadFromStream(buffer);
}

QByteArray TfrxComponent::Diff(const TfrxComponent* reference, TfrxDiffReference* frozen)
{
    // Without a reference the object is compared with a new one of its class.
    if (!reference)
        frozen = nullptr;
    TfrxDiffWriter writer(frozen);
    std::unique_ptr<Persistent> pristine;
    if (!reference && classInfo().factory()) {
        // A new object made by the class factory with no owner serves as the reference and is
        // deleted on return; a class without a factory, or whose product is no TfrxComponent, is
        // compared with a plain TfrxComponent.
        pristine.reset(classInfo().factory()(nullptr));
        reference = dynamic_cast<const TfrxComponent*>(pristine.get());
    }
    // Made only when needed: a component is not cheap, and prepared pages
    // diff every object against its template.
    std::optional<TfrxComponent> plain;
    if (!reference)
        reference = &plain.emplace();
    WriteBaseDiff(writer, *this, *reference);
    WriteClassDiff(writer, *this, *reference);
    return writer.Result();
}

QByteArray TfrxComponent::AllDiff(const TfrxComponent* reference)
{
    TfrxXMLSerializer serializer;
    serializer.Owner = Report();
    QByteArray result = serializer.ObjToXML(*this);
    if (reference) {
        TfrxDiffWriter base;
        WriteBaseDiff(base, *this, *reference);
        // The base diff is appended to the full XML after a space.
        result += ' ' + base.Result().trimmed();
    }
    // Null bands always carry their position, as l and t, at the end.
    if (InheritsFrom(QStringLiteral("TfrxNullBand"))) {
        TfrxDiffWriter position;
        position.Always("l", DiffFloatText(Left()));
        position.Always("t", DiffFloatText(Top()));
        result += position.Result();
    }
    return result;
}

bool TfrxComponent::IsLoading() const
{
    // Loading counts as in progress while this component or any owner up the chain is loading.
    return loading_ || (owner_ && owner_->IsLoading());
}

const ClassInfo& TfrxComponent::staticClassInfo()
{
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TfrxComponent"), nullptr);
        PropertyBuilder<TfrxComponent> b(i);
        // Name is published for scripts; files write it ahead of the other attributes.
        b.text("Name", &TfrxComponent::Name, &TfrxComponent::SetName);
        b.integer("Tag", &TfrxComponent::Tag, &TfrxComponent::SetTag, 0);
        return i;
    }();
    return info;
}

TfrxReportComponent::TfrxReportComponent(TfrxComponent* owner) : TfrxComponent(owner) {}

void TfrxReportComponent::BeforePrint()
{
    // BeforePrint saves the bounds that printing may change, and AfterPrint restores them.
    savedLeft_ = Left();
    savedTop_ = Top();
    savedWidth_ = Width();
    savedHeight_ = Height();
}

void TfrxReportComponent::AfterPrint()
{
    // At run time the restrictions do not bind, so all four values are restored.
    SetBounds(savedLeft_, savedTop_, savedWidth_, savedHeight_);
}

TfrxReportComponent::Bounds TfrxReportComponent::GetRealBounds() const
{
    // Absolute left, top, right and bottom.
    return {AbsLeft(), AbsTop(), AbsLeft() + Width(), AbsTop() + Height()};
}

const ClassInfo& TfrxReportComponent::staticClassInfo()
{
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TfrxReportComponent"), &TfrxComponent::staticClassInfo());
        PropertyBuilder<TfrxReportComponent>(i).text("Description", &TfrxReportComponent::Description,
                                                     &TfrxReportComponent::SetDescription);
        return i;
    }();
    return info;
}

TfrxDialogComponent::TfrxDialogComponent(TfrxComponent* owner) : TfrxReportComponent(owner)
{
    // A new dialog component is 28 by 28.
    SetWidth(28);
    SetHeight(28);
}

const ClassInfo& TfrxDialogComponent::staticClassInfo()
{
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TfrxDialogComponent"), &TfrxReportComponent::staticClassInfo());
        // Non-visual components publish no bounds; their place on the data or
        // dialog page travels in the extra data, as whole pixels.
        const auto inReport = [](const Persistent& o) { return static_cast<const TfrxComponent&>(o).Report() != nullptr; };
        ExtraDataInfo left;
        left.name = QStringLiteral("pLeft");
        left.stored = inReport;
        left.getInteger = [](const Persistent& o) { return wholePixels(static_cast<const TfrxComponent&>(o).Left()); };
        left.setInteger = [](Persistent& o, int64_t v) { static_cast<TfrxComponent&>(o).SetLeft(double(v)); };
        i.addExtraData(std::move(left));
        ExtraDataInfo top;
        top.name = QStringLiteral("pTop");
        top.stored = inReport;
        top.getInteger = [](const Persistent& o) { return wholePixels(static_cast<const TfrxComponent&>(o).Top()); };
        top.setInteger = [](Persistent& o, int64_t v) { static_cast<TfrxComponent&>(o).SetTop(double(v)); };
        i.addExtraData(std::move(top));
        return i;
    }();
    return info;
}
