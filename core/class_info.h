// Published properties and the class-name registry. Every object that is
// saved to report files, shown to scripts or stored as a prepared-page diff
// describes its published properties once here, in declaration order with
// ancestors first; the serializer, the prepared-pages store and the script
// engine read and write properties through this table only.
#pragma once

#include "core/variant.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

class ClassInfo;

// Base of every object with published properties: components, fonts, frames,
// option groups, collection items.
class Persistent {
public:
    virtual ~Persistent() = default;
    virtual const ClassInfo& classInfo() const = 0;

    QString ClassName() const;
    // Components have names and own other components; scripts see both.
    virtual QString PersistentName() const { return {}; }
    virtual QList<Persistent*> OwnedPersistents() const { return {}; }
    // True when this object's class is `className` or derives from it (case-insensitive).
    bool InheritsFrom(const QString& className) const;
};

// `object` as a T, or null, by the class records: a few pointer comparisons
// where dynamic_cast compares type names at every level of the class tree,
// and every object of a long report is cast several times on its way to a
// page and to an export. A class's record derives from the records of its
// C++ bases (a test holds every registered class to that).
template <typename T, typename From>
T* ClassCast(From* object)
{
    // The record is taken once per target class (see classInfo() below).
    static const ClassInfo& target = std::remove_const_t<T>::staticClassInfo();
    return object && object->classInfo().inheritsFrom(target) ? static_cast<T*>(object) : nullptr;
}

// Declares the class-info accessors; the class's .cpp defines staticClassInfo().
// classInfo() keeps the record in a reference of its own: the records are
// built on first use behind a guard, and the builders' frames made every
// call of staticClassInfo() save and restore registers before finding the
// record ready, on every cast of every object of a long report.
#define VANTOR_PERSISTENT(Class)                                            \
public:                                                                     \
    static const ClassInfo& staticClassInfo();                              \
    const ClassInfo& classInfo() const override                             \
    {                                                                       \
        static const ClassInfo& record = staticClassInfo();                 \
        return record;                                                      \
    }                                                                       \
                                                                            \
private:

enum class PropertyKind {
    Integer,
    Color,
    Char,
    Set,         // bit mask of the members of an enumeration
    Enumeration, // ordinal with member names
    Boolean,
    Float,
    Text,
    Variant,
    Component,   // reference to another component, by name in files
    Lines,       // list of lines, written as Name.Text
    Object,      // owned sub-object, written as Name.Property
    Event,       // name of a script procedure
};

// Member names of an enumeration in ordinal order ("haLeft", "haRight", ...).
struct EnumInfo {
    QString name;
    QStringList members;

    // Ordinal of a member name (case-insensitive), or -1.
    int ordinalOf(const QString& member) const;
};

struct PropertyInfo {
    QString name;
    PropertyKind kind = PropertyKind::Integer;
    const EnumInfo* enumInfo = nullptr;     // Enumeration and Set
    const ClassInfo* objectClass = nullptr; // Object and Component: the declared class
    // Declared default of ordinal kinds (integer, colour, character, set,
    // enumeration, Boolean); a property without one is always written.
    std::optional<int64_t> defaultOrdinal;
    bool readOnly = false;

    // Whether the property is saved at all for this object (for example a
    // font only when it is not taken from the parent). Empty: always.
    std::function<bool(const Persistent&)> stored;
    // Value of scalar kinds: ordinals as integers (Boolean as bool), floats
    // as double, texts and event names as strings, lines as one text with CR LF.
    std::function<Variant(const Persistent&)> get;
    std::function<void(Persistent&, const Variant&)> set;
    // The same value read without a Variant, where the getter's type allows
    // (empty otherwise): the prepared pages compare thousands of objects on
    // the same few properties. A Boolean reads as bool, not as an ordinal.
    std::function<bool(const Persistent&)> getBool;
    std::function<int64_t(const Persistent&)> getOrdinal;
    std::function<double(const Persistent&)> getFloat;
    // Object kind: the owned sub-object. Component kind: the referenced one.
    std::function<Persistent*(const Persistent&)> getObject;
    std::function<void(Persistent&, Persistent*)> setObject; // Component kind only
    // Lines kind: the lines themselves.
    std::function<QStringList(const Persistent&)> getLines;
    std::function<void(Persistent&, const QStringList&)> setLines;

    bool isStored(const Persistent& object) const { return !stored || stored(object); }
    bool isOrdinal() const;
};

// Data a class stores beyond its published properties, as named entries of
// the binary "PropData" stream of report files: the report's collections,
// the design position of dialog components, the bytes of a picture.
enum class ExtraDataKind {
    Integer,    // a number (written in the shortest integer form that holds it)
    Bytes,      // raw bytes (a picture's data)
    Collection, // a list of items, each stored as its attribute text
};

struct ExtraDataInfo {
    QString name;
    ExtraDataKind kind = ExtraDataKind::Integer;
    // Whether the entry is written for this object. Empty: always.
    std::function<bool(const Persistent&)> stored;

    std::function<int64_t(const Persistent&)> getInteger;
    std::function<void(Persistent&, int64_t)> setInteger;
    std::function<QByteArray(const Persistent&)> getBytes;
    std::function<void(Persistent&, const QByteArray&)> setBytes;

    // Collection: the items in order, emptying, and a new last item.
    std::function<int(const Persistent&)> count;
    std::function<Persistent*(const Persistent&, int)> item;
    std::function<void(Persistent&)> clear;
    std::function<Persistent*(Persistent&)> add;

    bool isStored(const Persistent& object) const { return !stored || stored(object); }
};

class ClassInfo {
public:
    using Factory = std::function<Persistent*(Persistent* owner)>;

    ClassInfo(QString name, const ClassInfo* parent, Factory factory = {});

    const QString& name() const { return name_; }
    const ClassInfo* parent() const { return parent_; }
    // Creates an instance with the given owner; empty for abstract classes.
    const Factory& factory() const { return factory_; }

    // Own properties in declaration order.
    const std::vector<PropertyInfo>& ownProperties() const { return properties_; }
    // Every published property, ancestors' first.
    std::vector<const PropertyInfo*> properties() const;
    // Looks a property up by name (case-insensitive), own class first.
    const PropertyInfo* findProperty(const QString& name) const;
    bool inheritsFrom(const ClassInfo& other) const
    {
        const size_t depth = other.ancestors_.size();
        return &other == this || (depth < ancestors_.size() && ancestors_[depth] == &other);
    }
    bool inheritsFrom(const QString& className) const;

    PropertyInfo& addProperty(PropertyInfo property);

    // Extra "PropData" entries, ancestors' first, in the order they are written.
    std::vector<const ExtraDataInfo*> extraData() const;
    const ExtraDataInfo* findExtraData(const QString& name) const;
    ExtraDataInfo& addExtraData(ExtraDataInfo entry);

private:
    // Name hash (case-folded) and property, ordered by hash: lookups run for
    // every attribute read and every prepared object rebuilt, so they search
    // this instead of comparing names along the class chain.
    struct IndexEntry {
        size_t hash;
        const PropertyInfo* property;
    };
    // Builds the index when properties were added since; the caller holds the index lock.
    const std::vector<IndexEntry>& propertyIndex() const;

    QString name_;
    const ClassInfo* parent_;
    // The ancestors from the root down to the parent: a class at depth d
    // derives from `other` exactly when entry d is `other`, one comparison
    // where walking the chain took one a level (casts run for every object
    // of a long report, several times over). Pointers to the ancestors only,
    // which are static records: a record itself is copied once it is built.
    std::vector<const ClassInfo*> ancestors_;
    Factory factory_;
    std::vector<PropertyInfo> properties_;
    std::vector<ExtraDataInfo> extraData_;
    mutable std::vector<IndexEntry> index_;
    mutable uint64_t indexGeneration_ = 0; // the properties' generation the index was built for
};

// Process-wide map from class names (case-insensitive) to classes, so that
// readers create objects by the names written in files.
class ClassRegistry {
public:
    void Register(const ClassInfo& info);
    void Unregister(const QString& name);
    const ClassInfo* Find(const QString& name) const;
    QStringList Names() const;

private:
    std::map<QString, const ClassInfo*> classes_; // keyed by upper-case name
};

ClassRegistry& classRegistry();

// Builds the property table of one class with typed getters and setters:
// member functions, member data or lambdas taking the object.
template <class T>
class PropertyBuilder {
public:
    explicit PropertyBuilder(ClassInfo& info) : info_(info) {}

    template <class G, class S>
    PropertyInfo& integer(const char* name, G getter, S setter, std::optional<int64_t> def = std::nullopt)
    {
        return scalar(name, PropertyKind::Integer, getter, setter, def);
    }
    template <class G, class S>
    PropertyInfo& color(const char* name, G getter, S setter, std::optional<int64_t> def = std::nullopt)
    {
        return scalar(name, PropertyKind::Color, getter, setter, def);
    }
    template <class G, class S>
    PropertyInfo& boolean(const char* name, G getter, S setter, std::optional<bool> def = std::nullopt)
    {
        return scalar(name, PropertyKind::Boolean, getter, setter,
                      def ? std::optional<int64_t>(*def ? 1 : 0) : std::nullopt);
    }
    template <class G, class S>
    PropertyInfo& enumeration(const char* name, const EnumInfo& e, G getter, S setter, std::optional<int64_t> def = std::nullopt)
    {
        PropertyInfo& p = scalar(name, PropertyKind::Enumeration, getter, setter, def);
        p.enumInfo = &e;
        return p;
    }
    template <class G, class S>
    PropertyInfo& set(const char* name, const EnumInfo& e, G getter, S setter, std::optional<int64_t> def = std::nullopt)
    {
        PropertyInfo& p = scalar(name, PropertyKind::Set, getter, setter, def);
        p.enumInfo = &e;
        return p;
    }
    template <class G, class S>
    PropertyInfo& floating(const char* name, G getter, S setter)
    {
        return scalar(name, PropertyKind::Float, getter, setter, std::nullopt);
    }
    template <class G, class S>
    PropertyInfo& text(const char* name, G getter, S setter)
    {
        return scalar(name, PropertyKind::Text, getter, setter, std::nullopt);
    }
    template <class G, class S>
    PropertyInfo& variant(const char* name, G getter, S setter)
    {
        return scalar(name, PropertyKind::Variant, getter, setter, std::nullopt);
    }
    template <class G, class S>
    PropertyInfo& event(const char* name, G getter, S setter)
    {
        return scalar(name, PropertyKind::Event, getter, setter, std::nullopt);
    }
    template <class G, class S>
    PropertyInfo& lines(const char* name, G getter, S setter)
    {
        PropertyInfo p;
        p.name = QString::fromLatin1(name);
        p.kind = PropertyKind::Lines;
        p.getLines = [getter](const Persistent& o) { return QStringList(std::invoke(getter, self(o))); };
        p.setLines = [setter](Persistent& o, const QStringList& v) { assign(setter, self(o), v); };
        p.get = [getter](const Persistent& o) {
            return Variant(QStringList(std::invoke(getter, self(o))).join(QStringLiteral("\r\n")));
        };
        p.set = [setter](Persistent& o, const Variant& v) {
            assign(setter, self(o), v.toString().split(QStringLiteral("\r\n")));
        };
        return info_.addProperty(std::move(p));
    }
    // An owned sub-object (font, frame, option group): read-only pointer.
    template <class G>
    PropertyInfo& object(const char* name, const ClassInfo& objectClass, G getter)
    {
        PropertyInfo p;
        p.name = QString::fromLatin1(name);
        p.kind = PropertyKind::Object;
        p.objectClass = &objectClass;
        p.getObject = [getter](const Persistent& o) -> Persistent* {
            return const_cast<Persistent*>(static_cast<const Persistent*>(std::invoke(getter, self(o))));
        };
        return info_.addProperty(std::move(p));
    }
    // A reference to another object; the setter receives nullptr or an object
    // of the declared class (checked here, so setters need not).
    template <class Target, class G, class S>
    PropertyInfo& reference(const char* name, G getter, S setter)
    {
        PropertyInfo p;
        p.name = QString::fromLatin1(name);
        p.kind = PropertyKind::Component;
        p.objectClass = &Target::staticClassInfo();
        p.getObject = [getter](const Persistent& o) -> Persistent* {
            return static_cast<Persistent*>(std::invoke(getter, self(o)));
        };
        p.setObject = [setter](Persistent& o, Persistent* target) {
            Target* typed = target && target->classInfo().inheritsFrom(Target::staticClassInfo())
                ? static_cast<Target*>(target) : nullptr;
            assign(setter, self(o), typed);
        };
        return info_.addProperty(std::move(p));
    }

private:
    static const T& self(const Persistent& o) { return static_cast<const T&>(o); }
    static T& self(Persistent& o) { return static_cast<T&>(o); }

    template <class S, class V>
    static void assign(S setter, T& object, V&& value)
    {
        if constexpr (std::is_member_object_pointer_v<S>)
            object.*setter = std::forward<V>(value);
        else
            std::invoke(setter, object, std::forward<V>(value));
    }

    template <class V>
    static Variant toVariant(const V& value)
    {
        if constexpr (std::is_same_v<V, Variant>)
            return value;
        else if constexpr (std::is_same_v<V, bool>)
            return Variant(value);
        else if constexpr (std::is_enum_v<V>)
            return Variant(int(value));
        else if constexpr (std::is_integral_v<V> && sizeof(V) <= 4 && std::is_signed_v<V>)
            return Variant(int(value));
        else if constexpr (std::is_integral_v<V>)
            return Variant(int64_t(value));
        else if constexpr (std::is_floating_point_v<V>)
            return Variant(double(value));
        else
            return Variant(QString(value));
    }

    template <class V>
    static V fromVariant(const Variant& value)
    {
        if constexpr (std::is_same_v<V, Variant>)
            return value;
        else if constexpr (std::is_same_v<V, bool>)
            return value.toBool();
        else if constexpr (std::is_enum_v<V>)
            return static_cast<V>(value.toInt());
        else if constexpr (std::is_integral_v<V> && sizeof(V) <= 4)
            return static_cast<V>(value.toInt());
        else if constexpr (std::is_integral_v<V>)
            return static_cast<V>(value.toInt64());
        else if constexpr (std::is_floating_point_v<V>)
            return static_cast<V>(value.toDouble());
        else
            return value.toString();
    }

    template <class G, class S>
    PropertyInfo& scalar(const char* name, PropertyKind kind, G getter, S setter, std::optional<int64_t> def)
    {
        using Value = std::decay_t<std::invoke_result_t<G, const T&>>;
        PropertyInfo p;
        p.name = QString::fromLatin1(name);
        p.kind = kind;
        p.defaultOrdinal = def;
        p.get = [getter](const Persistent& o) { return toVariant<Value>(std::invoke(getter, self(o))); };
        // Each typed read gives what the Variant of `get` converts to.
        if constexpr (std::is_same_v<Value, bool>)
            p.getBool = [getter](const Persistent& o) { return bool(std::invoke(getter, self(o))); };
        else if constexpr (std::is_enum_v<Value> ||
                           (std::is_integral_v<Value> && sizeof(Value) <= 4 && std::is_signed_v<Value>))
            p.getOrdinal = [getter](const Persistent& o) { return int64_t(int(std::invoke(getter, self(o)))); };
        else if constexpr (std::is_integral_v<Value>)
            p.getOrdinal = [getter](const Persistent& o) { return int64_t(std::invoke(getter, self(o))); };
        else if constexpr (std::is_floating_point_v<Value>)
            p.getFloat = [getter](const Persistent& o) { return double(std::invoke(getter, self(o))); };
        if constexpr (std::is_same_v<S, std::nullptr_t>) {
            p.readOnly = true;
        } else {
            p.set = [setter](Persistent& o, const Variant& v) { assign(setter, self(o), fromVariant<Value>(v)); };
        }
        return info_.addProperty(std::move(p));
    }

    ClassInfo& info_;
};
