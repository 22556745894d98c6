/*
 * Looks up class metadata. Each record walks its parent chain to list properties and extra data
 * ancestors first, answers inheritance by name, and finds a property by name through a per-class
 * index sorted by hash. A global generation counter, bumped by every addProperty, makes every
 * index stale, so the next findProperty rebuilds it under one process-wide mutex. The registry
 * maps upper-cased names to records whose lifetime the caller keeps.
 */
#include "core/class_info.h"

#include <algorithm>
#include <atomic>
#include <mutex>

QString Persistent::ClassName() const
{
    return classInfo().name();
}

bool Persistent::InheritsFrom(const QString& className) const
{
    return classInfo().inheritsFrom(className);
}

// Linear, case-insensitive scan; with duplicate members the first one wins, and an empty list
// gives -1.
int EnumInfo::ordinalOf(const QString& member) const
{
    for (qsizetype i = 0; i < members.size(); ++i)
        if (members[i].compare(member, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

bool PropertyInfo::isOrdinal() const
{
    switch (kind) {
    case PropertyKind::Integer:
    case PropertyKind::Color:
    case PropertyKind::Char:
    case PropertyKind::Set:
    case PropertyKind::Enumeration:
    case PropertyKind::Boolean:
        return true;
    default:
        return false;
    }
}

// Each record copies its parent's ancestors and appends the parent, so the parent must be complete
// first. For A, B(A), C(B): C holds [A, B], and B sits at index 1, which is B's own depth.
ClassInfo::ClassInfo(QString name, const ClassInfo* parent, Factory factory)
    : name_(std::move(name)), parent_(parent), factory_(std::move(factory))
{
    if (parent_) {
        ancestors_ = parent_->ancestors_;
        ancestors_.push_back(parent_);
    }
}

// Gathered from child to root, then read in reverse, so the root's properties come first.
std::vector<const PropertyInfo*> ClassInfo::properties() const
{
    std::vector<const ClassInfo*> chain;
    for (const ClassInfo* c = this; c; c = c->parent_)
        chain.push_back(c);
    std::vector<const PropertyInfo*> result;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const PropertyInfo& p : (*it)->properties_)
            result.push_back(&p);
    return result;
}

namespace {

// Counts every property added anywhere: an index built before a class (or
// one of its ancestors) gained a property is stale.
std::atomic<uint64_t> propertyGeneration{1};

// Guards every class's property index (index_ and indexGeneration_), which
// any thread building or reading objects may rebuild when it is stale.
std::mutex& indexMutex()
{
    static std::mutex mutex;
    return mutex;
}

// FNV-1a over the case-folded characters, so names equal without regard to
// case hash alike, without making a folded copy of the name.
size_t foldedHash(QStringView name)
{
    uint64_t h = 1469598103934665603ull;
    for (QChar c : name) {
        h ^= c.toCaseFolded().unicode();
        h *= 1099511628211ull;
    }
    return size_t(h);
}

} // namespace

// Called with the index lock held.
const std::vector<ClassInfo::IndexEntry>& ClassInfo::propertyIndex() const
{
    // The counter starts at 1 and indexGeneration_ at 0, so the first lookup always builds the
    // index. After any addProperty anywhere, every class rebuilds on its next lookup.
    const uint64_t generation = propertyGeneration.load();
    if (indexGeneration_ != generation) {
        index_.clear();
        // Own class first: on equal names the nearest declaration wins, as the
        // stable sort keeps the order of entries with equal hashes.
        for (const ClassInfo* c = this; c; c = c->parent_)
            for (const PropertyInfo& p : c->properties_)
                index_.push_back({foldedHash(p.name), &p});
        std::stable_sort(index_.begin(), index_.end(),
                         [](const IndexEntry& a, const IndexEntry& b) { return a.hash < b.hash; });
        indexGeneration_ = generation;
    }
    return index_;
}

const PropertyInfo* ClassInfo::findProperty(const QString& name) const
{
    // Hashed before the lock is taken, so the locked section holds only the index search.
    const size_t hash = foldedHash(name);
    std::lock_guard<std::mutex> lock(indexMutex());
    const std::vector<IndexEntry>& index = propertyIndex();
    // Hashes can collide, so every entry with the same hash is checked by name. The first match is
    // the nearest class's: a name redeclared in C shadows the one in A.
    auto it = std::lower_bound(index.begin(), index.end(), hash,
                               [](const IndexEntry& e, size_t h) { return e.hash < h; });
    for (; it != index.end() && it->hash == hash; ++it)
        if (it->property->name.compare(name, Qt::CaseInsensitive) == 0)
            return it->property;
    return nullptr;
}

bool ClassInfo::inheritsFrom(const QString& className) const
{
    for (const ClassInfo* c = this; c; c = c->parent_)
        if (c->name_.compare(className, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

PropertyInfo& ClassInfo::addProperty(PropertyInfo property)
{
    // Every class's index goes stale, not only this one's, because descendants index this class's
    // properties too.
    ++propertyGeneration;
    properties_.push_back(std::move(property));
    return properties_.back();
}

std::vector<const ExtraDataInfo*> ClassInfo::extraData() const
{
    std::vector<const ClassInfo*> chain;
    for (const ClassInfo* c = this; c; c = c->parent_)
        chain.push_back(c);
    std::vector<const ExtraDataInfo*> result;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const ExtraDataInfo& e : (*it)->extraData_)
            result.push_back(&e);
    return result;
}

// No index here: the own class is searched first, so the nearest entry with a name wins.
const ExtraDataInfo* ClassInfo::findExtraData(const QString& name) const
{
    for (const ClassInfo* c = this; c; c = c->parent_)
        for (const ExtraDataInfo& e : c->extraData_)
            if (e.name.compare(name, Qt::CaseInsensitive) == 0)
                return &e;
    return nullptr;
}

ExtraDataInfo& ClassInfo::addExtraData(ExtraDataInfo entry)
{
    extraData_.push_back(std::move(entry));
    return extraData_.back();
}

void ClassRegistry::Register(const ClassInfo& info)
{
    // A second record with the same name, in any case, replaces the first. Only the pointer is
    // kept, so the record must outlive its entry.
    classes_[info.name().toUpper()] = &info;
}

void ClassRegistry::Unregister(const QString& name)
{
    classes_.erase(name.toUpper());
}

const ClassInfo* ClassRegistry::Find(const QString& name) const
{
    const auto it = classes_.find(name.toUpper());
    return it == classes_.end() ? nullptr : it->second;
}

QStringList ClassRegistry::Names() const
{
    // Ordered by upper-cased key, but each name keeps the case it was registered with.
    QStringList names;
    for (const auto& [key, info] : classes_)
        names << info->name();
    return names;
}

ClassRegistry& classRegistry()
{
    static ClassRegistry registry;
    return registry;
}
