// Turns report components and other persistent objects into elements and
// attributes of an XML document and back, driven by the published-property
// metadata alone: the ".fr3" report files, style files and the attribute
// texts of collection items.
#pragma once

#include "core/class_info.h"
#include "core/sorted_strings.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class QIODevice;
class TfrxComponent;
class TfrxXMLItem;

// A reference read from a file, assigned once every object is read.
struct TfrxFixupItem {
    Persistent* Object = nullptr;
    const PropertyInfo* Property = nullptr;
    QString Value; // the referenced name
};

// An attribute value escaped so that it reads back byte for byte, a literal
// "&quot;" included.
QByteArray EscapeXMLValue(const QByteArray& text);

class TfrxXMLSerializer {
public:
    explicit TfrxXMLSerializer(QIODevice* stream = nullptr);
    ~TfrxXMLSerializer();
    TfrxXMLSerializer(const TfrxXMLSerializer&) = delete;
    TfrxXMLSerializer& operator=(const TfrxXMLSerializer&) = delete;

    // One entry per failed attribute or unknown class.
    SortedStringList Errors;
    // Files this system writes declare themselves in the old form: texts
    // other than a text object's are then kept in the ANSI code page.
    bool OldFormat = true;
    // Names are resolved against it; the root being read or written when none.
    TfrxComponent* Owner = nullptr;
    bool SerializeDefaultValues = false;
    // Writes the properties a file leaves out by their stored condition too
    // (a highlight without a condition, the font of an object that takes its
    // parent's): the whole state of an object, for telling two states apart.
    bool SerializeUnstoredValues = false;
    // The counterpart of an inherited component in its base report, or none.
    std::function<const Persistent*(const TfrxComponent&)> OnGetAncestor;

    QIODevice* Stream() const { return stream_; }

    // Reads a component tree into Root from Item or, without one, from a whole
    // document read from Stream. A damaged document raises its parse error.
    void ReadRootComponent(TfrxComponent* root, const TfrxXMLItem* item = nullptr);
    // Writes Root (and its descendants with SaveChildren) into Item or, without
    // one, into a new auto-indented document saved to Stream.
    void WriteRootComponent(TfrxComponent* root, bool saveChildren = true, bool ignoreInheritance = false,
                            TfrxXMLItem* item = nullptr);

    // The attribute text of one object, each attribute preceded by a space;
    // with an ancestor only what differs from it.
    QByteArray ObjToXML(const Persistent& object, const QString& prefix = {}, const Persistent* ancestor = nullptr);
    // Applies an attribute text to an object; references wait for ResolveFixups.
    void XMLToObj(const QByteArray& text, Persistent& object);

    // An attribute text resolved once for objects of one class: a plain
    // published property with its value already converted, anything else as
    // its own attribute text. Applying the list does what XMLToObj does with
    // the text, failures included, without reading the text again.
    struct CompiledAttribute {
        // What XMLToObj treats on its own but can still be read ahead: the
        // bounds of a component ("l", "t", "w", "h") and the lines of a text.
        enum class Special { None, Left, Top, Width, Height, Lines };
        Special Kind = Special::None;
        double Number = 0;  // the bound
        QStringList Lines;  // the text's lines, set through Property
        const PropertyInfo* Property = nullptr;
        Variant Value;
        QByteArray Text; // the attribute with its leading space
        // A dotted name ("Frame.Typ"): the owned sub-objects walked to reach
        // the property's object.
        std::vector<const PropertyInfo*> Path;
    };
    std::vector<CompiledAttribute> CompileAttributes(const QByteArray& text, const Persistent& object);
    void ApplyAttributes(const std::vector<CompiledAttribute>& attributes, Persistent& object);
    // The attributes of a text one by one, each with its leading space, as XMLToObj reads them.
    static std::vector<QByteArray> SplitAttributes(const QByteArray& text);

    // "ClassName attr=..." to a new object owned by Owner (the caller takes a
    // non-component); an empty text gives none.
    Persistent* ReadPersistentStr(TfrxComponent* owner, const QByteArray& text, bool resolveReferences);
    QByteArray GetObjectText(const TfrxComponent& component);
    void WriteObjectTag(const TfrxComponent& component);
    void ReadCollectionItem(TfrxComponent* owner, Persistent& item, const QByteArray& text);

    // Assigns the references collected so far, in order, and forgets them.
    void ResolveFixups();
    // Forgets collected references without assigning them (their objects are going away).
    void ClearFixups() { fixups_.clear(); }
    const std::vector<TfrxFixupItem>& Fixups() const { return fixups_; }

private:
    void WriteProperties(QByteArray& out, const Persistent& object, const QString& prefix, const Persistent* ancestor,
                         int depth);
    QByteArray PropData(const Persistent& object);
    void ReadPropData(const QByteArray& hex, Persistent& object);
    void SetProperty(Persistent& object, const PropertyInfo& property, const QByteArray& value);
    static bool Convertible(const PropertyInfo& property);
    // Reads a bound or a text's lines ahead for CompileAttributes; false leaves the attribute text.
    bool compileSpecial(CompiledAttribute& attribute, QByteArrayView name, QByteArrayView raw, bool component,
                        const PropertyInfo* memo);
    // The value an attribute gives a property; raises EConvertError for a bad one.
    Variant ConvertProperty(const PropertyInfo& property, const QByteArray& value);
    // Every component an element was applied to goes into Read.
    void ReadChildren(TfrxComponent* root, const TfrxXMLItem& rootItem, std::vector<TfrxComponent*>& read);
    const PropertyInfo* FindProperty(const Persistent& object, QByteArrayView name);
    // The lines property a text object keeps its text in, or none.
    const PropertyInfo* MemoProperty(const Persistent& object);

    QIODevice* stream_;
    std::vector<TfrxFixupItem> fixups_;
    // Attribute names already resolved per class: rebuilding a prepared page
    // reads the same few names for every object of the page, so a short list
    // compared byte for byte beats hashing each name. The last class asked
    // for is kept at hand, as consecutive objects mostly share one.
    using ResolvedNames = std::vector<std::pair<QByteArray, const PropertyInfo*>>;
    std::unordered_map<const ClassInfo*, ResolvedNames> propertyCache_;
    const ClassInfo* lastClass_ = nullptr;
    ResolvedNames* lastNames_ = nullptr;
    std::unordered_map<const ClassInfo*, const PropertyInfo*> memoCache_;
};
