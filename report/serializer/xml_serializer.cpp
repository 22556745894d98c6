#include "report/serializer/xml_serializer.h"

#include "core/codepage.h"
#include "core/number_text.h"
#include "core/xml/xml_document.h"
#include "core/xml/xml_escape.h"
#include "core/xml/xml_exception.h"
#include "core/xml/xml_item.h"
#include "report/component.h"
#include "report/report.h"
#include "report/serializer/prop_data.h"
#include "resources/resources.h"

#include <QBuffer>
#include <QHash>
#include <QIODevice>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// A report of this many objects is far beyond any real one; reading stops
// there so that a hostile file cannot make the reader build (and later free)
// an unbounded tree.
constexpr int kMaxComponents = 50000;

// Owned sub-objects nest a few levels (a frame's lines); a class whose
// metadata loops back on itself must not recurse without end.
constexpr int kMaxObjectDepth = 16;

const FormatSettings& fileNumberSettings()
{
    // Files always carry a full stop, whatever the locale, so that a report
    // saved on one machine reads the same on another.
    static const FormatSettings settings = FormatSettings::invariant();
    return settings;
}

QByteArray ansi(const QString& text)
{
    return FromUnicode(text, AnsiCodePage);
}

// Texts of files written by this system are ANSI bytes; newer files may carry
// UTF-8, and bytes that are not valid UTF-8 are still taken as ANSI rather
// than thrown away.
QString decodeText(const QByteArray& bytes, bool utf8)
{
    if (utf8 && IsValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    return ToUnicode(bytes, AnsiCodePage);
}

QByteArray escape(const QByteArray& text)
{
    return EscapeXMLValue(text);
}

void appendAttribute(QByteArray& out, const QString& name, const QByteArray& escapedValue)
{
    out += ' ';
    out += name.toLatin1();
    out += "=\"";
    out += escapedValue;
    out += '"';
}

// The lines of a text split the way a list of lines takes a text: at CR LF,
// CR or LF, with no empty line after a final break.
QStringList splitLines(const QString& text)
{
    // Most texts are a single line.
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c == u'\r' || c == u'\n'; }))
        return text.isEmpty() ? QStringList() : QStringList{text};
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << text.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

QString joinLines(const QStringList& lines)
{
    return lines.join(QStringLiteral("\r\n"));
}

int64_t ordinalValue(const PropertyInfo& p, const Variant& v)
{
    if (p.kind == PropertyKind::Boolean)
        return v.toBool() ? 1 : 0;
    return v.toInt64();
}

QByteArray ordinalText(const PropertyInfo& p, int64_t value)
{
    if (p.kind == PropertyKind::Boolean)
        return value ? QByteArrayLiteral("True") : QByteArrayLiteral("False");
    if (p.kind == PropertyKind::Enumeration && p.enumInfo && value >= 0 && value < p.enumInfo->members.size())
        return p.enumInfo->members[qsizetype(value)].toLatin1();
    return QByteArray::number(qlonglong(value));
}

QByteArray variantText(const Variant& v)
{
    if (v.isNull() || v.isEmpty())
        return {};
    // A Boolean is written as the XML value helpers write it, "1" or "0".
    if (v.type() == varBoolean)
        return v.toBool() ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
    try {
        return ansi(v.toString());
    } catch (const Exception&) {
        return {}; // arrays and object references have no text form
    }
}

const PropertyInfo* componentNameProperty()
{
    static const PropertyInfo* name = TfrxComponent::staticClassInfo().findProperty(QStringLiteral("Name"));
    return name;
}

// Text objects keep their lines in "Memo" and write them as the UTF-8 "Text"
// attribute instead.
const PropertyInfo* memoProperty(const Persistent& object)
{
    if (!object.classInfo().inheritsFrom(QStringLiteral("TfrxCustomMemoView")))
        return nullptr;
    const PropertyInfo* p = object.classInfo().findProperty(QStringLiteral("Memo"));
    return p && p->kind == PropertyKind::Lines ? p : nullptr;
}

EConvertError notInteger(const QByteArray& value)
{
    return EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(QString::fromLatin1(value.left(64))));
}

QString nameText(const QByteArray& name)
{
    return QString::fromLatin1(name.left(128));
}

// Either decimal separator reads, and blanks inside the number are dropped,
// so files written under any locale load alike.
double parseFloat(QByteArrayView text)
{
    // A plain number as this system writes it converts directly, the same
    // way the general reading below ends.
    if (!text.isEmpty() && text.size() < 64 && text[0] != '+') {
        bool plain = true;
        for (char c : text)
            plain = plain && ((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E');
        if (plain && text.count('.') <= 1) {
            double number = 0;
            const auto result =
                std::from_chars(text.data(), text.data() + text.size(), number, std::chars_format::general);
            if (result.ec == std::errc() && result.ptr == text.data() + text.size())
                return number;
        }
    }
    QByteArray value = text.toByteArray();
    value.replace(',', '.');
    value.replace(' ', QByteArray());
    const auto number = TextToFloat(QString::fromLatin1(value), fileNumberSettings());
    if (!number)
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(nameText(value)));
    return *number;
}

// A whole file has its top element closed by its end tag (or written empty);
// what follows it (a comment, blank lines) does not matter.
void CheckComplete(const TfrxXMLDocument& document, qint64 size)
{
    if (document.Root().Name().isEmpty())
        throw TfrxInvalidXMLException(QStringLiteral("the file holds no element"), 0);
    if (!document.Complete())
        throw TfrxInvalidXMLException(
            QStringLiteral("the file ends before <%1> is closed").arg(QString::fromLatin1(document.Root().Name().left(128))),
            size);
}

// The next attribute of an attribute text from position `at`: its name,
// its raw (still escaped) value and where the attribute starts; false at the
// end. An attribute whose value is not closed runs to the end of the text.
bool nextAttribute(const QByteArray& text, qsizetype& at, QByteArrayView& name, QByteArrayView& raw, qsizetype& start)
{
    const qsizetype n = text.size();
    const char* bytes = text.constData();
    qsizetype i = at;
    while (i < n && IsXmlBlank(bytes[i]))
        ++i;
    // The name and the opening quote are a few bytes on: scanned here, where
    // the library's search cost more in the call than in the search. The
    // value may be long, and its end is found by the library.
    qsizetype equals = i;
    while (equals < n && bytes[equals] != '=')
        ++equals;
    if (equals == n)
        return false;
    name = QByteArrayView(text).sliced(i, equals - i).trimmed();
    if (name.isEmpty())
        return false;
    qsizetype open = equals + 1;
    while (open < n && bytes[open] != '"')
        ++open;
    if (open == n)
        return false;
    const qsizetype close = text.indexOf('"', open + 1);
    raw = QByteArrayView(text).sliced(open + 1, (close < 0 ? n : close) - open - 1);
    start = i;
    at = close < 0 ? n : close + 1;
    return true;
}

} // namespace

// The shared escaping keeps an already escaped "&quot;" as one reference,
// which would turn a literal "&quot;" typed by a user into a quotation mark;
// every ampersand is written as a reference here instead.
QByteArray EscapeXMLValue(const QByteArray& text)
{
    if (!text.contains('&'))
        return StrToXML(text);
    QByteArray out;
    const QList<QByteArray> parts = text.split('&');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += "&#38;";
        out += StrToXML(parts[i]);
    }
    return out;
}

TfrxXMLSerializer::TfrxXMLSerializer(QIODevice* stream) : stream_(stream) {}

TfrxXMLSerializer::~TfrxXMLSerializer() = default;

// --- writing

QByteArray TfrxXMLSerializer::ObjToXML(const Persistent& object, const QString& prefix, const Persistent* ancestor)
{
    QByteArray out;
    WriteProperties(out, object, prefix, ancestor, 0);
    return out;
}

void TfrxXMLSerializer::WriteProperties(QByteArray& out, const Persistent& object, const QString& prefix,
                                        const Persistent* ancestor, int depth)
{
    if (depth > kMaxObjectDepth)
        return;
    // Values are compared with the base only when it is the same kind of object.
    if (ancestor && &ancestor->classInfo() != &object.classInfo())
        ancestor = nullptr;
    const bool isComponent = dynamic_cast<const TfrxComponent*>(&object) != nullptr;
    const PropertyInfo* memo = memoProperty(object);

    for (const PropertyInfo* p : object.classInfo().properties()) {
        if ((isComponent && p == componentNameProperty()) || p == memo ||
            (!SerializeUnstoredValues && !p->isStored(object)))
            continue;
        const QString name = prefix + p->name;
        switch (p->kind) {
        case PropertyKind::Integer:
        case PropertyKind::Color:
        case PropertyKind::Char:
        case PropertyKind::Set:
        case PropertyKind::Enumeration:
        case PropertyKind::Boolean: {
            const int64_t value = ordinalValue(*p, p->get(object));
            const bool write = ancestor ? value != ordinalValue(*p, p->get(*ancestor))
                                        : SerializeDefaultValues || !p->defaultOrdinal || value != *p->defaultOrdinal;
            if (write)
                appendAttribute(out, name, ordinalText(*p, value));
            break;
        }
        case PropertyKind::Float: {
            const double value = p->get(object).toDouble();
            if (!ancestor || !(std::fabs(value - p->get(*ancestor).toDouble()) < 0.000001))
                appendAttribute(out, name, FloatToStr(value, fileNumberSettings()).toLatin1());
            break;
        }
        case PropertyKind::Text:
        case PropertyKind::Event: {
            const QString value = p->get(object).toString();
            const bool write = ancestor ? value != p->get(*ancestor).toString() : SerializeDefaultValues || !value.isEmpty();
            if (write)
                appendAttribute(out, name, escape(ansi(value)));
            break;
        }
        case PropertyKind::Variant: {
            const Variant value = p->get(object);
            if (!ancestor || !value.identical(p->get(*ancestor)))
                appendAttribute(out, name, escape(variantText(value)));
            break;
        }
        case PropertyKind::Component: {
            const auto* target = dynamic_cast<const TfrxComponent*>(p->getObject(object));
            if (ancestor) {
                const auto* base = dynamic_cast<const TfrxComponent*>(p->getObject(*ancestor));
                const QString targetName = target ? target->Name() : QString();
                if ((target != nullptr) != (base != nullptr) || (target && targetName != base->Name()))
                    appendAttribute(out, name, target ? ansi(targetName) : QByteArrayLiteral("nil"));
            } else if (target) {
                appendAttribute(out, name, ansi(target->Name()));
            }
            break;
        }
        case PropertyKind::Lines: {
            const QString value = joinLines(p->getLines(object));
            if (!ancestor || value != joinLines(p->getLines(*ancestor)))
                appendAttribute(out, name + QStringLiteral(".Text"), escape(ansi(value)));
            break;
        }
        case PropertyKind::Object: {
            const Persistent* sub = p->getObject(object);
            if (sub)
                WriteProperties(out, *sub, name + QLatin1Char('.'), ancestor ? p->getObject(*ancestor) : nullptr,
                                depth + 1);
            break;
        }
        }
    }

    if (memo) {
        const QString text = joinLines(memo->getLines(object));
        if (!ancestor || text != joinLines(memo->getLines(*ancestor)))
            appendAttribute(out, prefix + QStringLiteral("Text"), escape(text.toUtf8()));
    }

    const QByteArray data = PropData(object);
    if (!data.isEmpty() && !(ancestor && PropData(*ancestor) == data))
        appendAttribute(out, prefix + QStringLiteral("PropData"), PropDataToHex(data));
}

QByteArray TfrxXMLSerializer::PropData(const Persistent& object)
{
    PropDataWriter writer;
    for (const ExtraDataInfo* e : object.classInfo().extraData()) {
        if (!e->isStored(object))
            continue;
        writer.WriteName(e->name.toLatin1());
        switch (e->kind) {
        case ExtraDataKind::Integer:
            writer.WriteInteger(e->getInteger(object));
            break;
        case ExtraDataKind::Bytes:
            writer.WriteBytes(e->getBytes(object));
            break;
        case ExtraDataKind::Collection: {
            writer.WriteListBegin();
            const int count = e->count(object);
            for (int i = 0; i < count; ++i) {
                writer.WriteListBegin();
                writer.WriteText(ObjToXML(*e->item(object, i)));
                writer.WriteListEnd();
            }
            writer.WriteListEnd();
            break;
        }
        }
    }
    return writer.Data();
}

void TfrxXMLSerializer::WriteRootComponent(TfrxComponent* root, bool saveChildren, bool ignoreInheritance,
                                           TfrxXMLItem* item)
{
    std::unique_ptr<TfrxXMLDocument> document;
    if (!item) {
        document = std::make_unique<TfrxXMLDocument>();
        document->SetAutoIndent(true);
        item = &document->Root();
    }
    if (!Owner)
        Owner = root;

    // Explicit stack: a deep tree must not exhaust the call stack.
    std::vector<std::pair<TfrxComponent*, TfrxXMLItem*>> pending{{root, item}};
    while (!pending.empty()) {
        auto [component, element] = pending.back();
        pending.pop_back();
        const bool inherited = !ignoreInheritance && (component == root || component->IsAncestor());
        const Persistent* ancestor = inherited && OnGetAncestor ? OnGetAncestor(*component) : nullptr;
        if (component == root) {
            element->SetName(component->ClassName().toLatin1());
            element->SetText(ObjToXML(*component, {}, ancestor));
        } else {
            element->SetName(inherited ? QByteArrayLiteral("inherited") : component->ClassName().toLatin1());
            element->SetText("Name=\"" + ansi(component->Name()) + '"' + ObjToXML(*component, {}, ancestor));
        }
        if (!saveChildren)
            continue;
        std::vector<TfrxXMLItem*> children;
        for (qsizetype i = 0; i < component->Objects().size(); ++i)
            children.push_back(&element->Add());
        for (qsizetype i = component->Objects().size() - 1; i >= 0; --i)
            pending.emplace_back(component->Objects()[i], children[size_t(i)]);
    }

    if (document) {
        if (!stream_)
            throw Exception(QStringLiteral("No stream to write the report to"));
        document->SaveToStream(*stream_);
    }
}

QByteArray TfrxXMLSerializer::GetObjectText(const TfrxComponent& component)
{
    return component.ClassName().toLatin1() + ObjToXML(component);
}

void TfrxXMLSerializer::WriteObjectTag(const TfrxComponent& component)
{
    if (!stream_)
        throw Exception(QStringLiteral("No stream to write the object to"));
    const QByteArray tag = '<' + GetObjectText(component) + "/>";
    if (stream_->write(tag) != tag.size())
        throw Exception(QStringLiteral("Stream write error: %1").arg(stream_->errorString()));
}

// --- reading

void TfrxXMLSerializer::XMLToObj(const QByteArray& text, Persistent& object)
{
    // What depends on the object alone is found once, not per attribute:
    // a rebuilt page reads a few attributes for each of thousands of objects.
    auto* component = ClassCast<TfrxComponent>(&object);
    const PropertyInfo* memo = nullptr;
    bool memoKnown = false;
    auto memoOf = [&] {
        if (!memoKnown) {
            memo = MemoProperty(object);
            memoKnown = true;
        }
        return memo;
    };
    qsizetype i = 0;
    QByteArrayView name;
    QByteArrayView raw;
    qsizetype start = 0;
    while (nextAttribute(text, i, name, raw, start)) {
        try {
            if (name.size() == 1 && component && QByteArrayView("ltwh").contains(name[0])) {
                const double value = raw.contains('&') ? parseFloat(XMLToStr(raw.toByteArray())) : parseFloat(raw);
                switch (name[0]) {
                case 'l': component->SetLeft(value); break;
                case 't': component->SetTop(value); break;
                case 'w': component->SetWidth(value); break;
                default: component->SetHeight(value); break;
                }
                continue;
            }
            if ((name == "u" || name == "x" || name == "Text") && memoOf()) {
                if (memo->setLines) {
                    const QByteArray unescaped = raw.contains('&') ? XMLToStr(raw.toByteArray()) : QByteArray();
                    const QByteArrayView value = raw.contains('&') ? QByteArrayView(unescaped) : raw;
                    memo->setLines(object,
                                   splitLines(name != "x" ? QString::fromUtf8(value) : ToUnicode(value, AnsiCodePage)));
                }
                continue;
            }
            if (name == "PropData") {
                ReadPropData(raw.toByteArray(), object);
                continue;
            }
            if (name.compare("Name", Qt::CaseInsensitive) == 0 && dynamic_cast<TfrxReport*>(&object))
                continue; // a report keeps its own name

            if (!name.contains('.')) {
                const PropertyInfo* p = FindProperty(object, name);
                if (p && !p->readOnly)
                    SetProperty(object, *p, raw.toByteArray());
                continue;
            }
            // Walk down owned sub-objects; the first step that is not one
            // leaves the rest of the name as a property name of the current object.
            const QList<QByteArray> steps = name.toByteArray().split('.');
            Persistent* current = &object;
            qsizetype step = 0;
            bool done = false;
            for (; step + 1 < steps.size(); ++step) {
                const PropertyInfo* p = FindProperty(*current, steps[step]);
                if (p && p->kind == PropertyKind::Object && p->getObject && p->getObject(*current)) {
                    current = p->getObject(*current);
                    continue;
                }
                if (p && p->kind == PropertyKind::Lines && p->setLines && step + 2 == steps.size()
                    && steps.last().compare("Text", Qt::CaseInsensitive) == 0) {
                    // The text of a text object's own lines is kept in the ANSI code page.
                    const bool utf8 = !OldFormat && p != MemoProperty(*current);
                    p->setLines(*current, splitLines(decodeText(XMLToStr(raw.toByteArray()), utf8)));
                    done = true;
                }
                break;
            }
            if (done)
                continue;
            const QByteArray rest = steps.mid(step).join('.');
            if (rest == "PropData" && current != &object) {
                ReadPropData(raw.toByteArray(), *current);
                continue;
            }
            const PropertyInfo* p = FindProperty(*current, rest);
            if (p && !p->readOnly)
                SetProperty(*current, *p, raw.toByteArray());
        } catch (const Exception& e) {
            Errors.Add(e.message());
        }
    }
}

const PropertyInfo* TfrxXMLSerializer::MemoProperty(const Persistent& object)
{
    const ClassInfo* info = &object.classInfo();
    const auto found = memoCache_.find(info);
    if (found != memoCache_.end())
        return found->second;
    const PropertyInfo* memo = memoProperty(object);
    memoCache_.emplace(info, memo);
    return memo;
}

const PropertyInfo* TfrxXMLSerializer::FindProperty(const Persistent& object, QByteArrayView name)
{
    const ClassInfo& info = object.classInfo();
    if (lastClass_ != &info) {
        lastNames_ = &propertyCache_[&info];
        lastClass_ = &info;
    }
    for (const auto& [known, property] : *lastNames_)
        if (known == name)
            return property;
    const PropertyInfo* property = info.findProperty(QString::fromLatin1(name));
    // A class has a few dozen names in real files; a file with thousands of
    // made-up ones would make every lookup scan them all.
    constexpr size_t kCachedNamesPerClass = 256;
    if (lastNames_->size() < kCachedNamesPerClass)
        lastNames_->emplace_back(name.toByteArray(), property);
    return property;
}

bool TfrxXMLSerializer::Convertible(const PropertyInfo& p)
{
    switch (p.kind) {
    case PropertyKind::Component:
    case PropertyKind::Lines:
    case PropertyKind::Object:
        return false;
    default:
        return true;
    }
}

Variant TfrxXMLSerializer::ConvertProperty(const PropertyInfo& p, const QByteArray& raw)
{
    switch (p.kind) {
    case PropertyKind::Integer:
    case PropertyKind::Color:
    case PropertyKind::Char:
    case PropertyKind::Set: {
        const QByteArray value = XMLToStr(raw);
        const auto number = TextToInt64(QString::fromLatin1(value));
        if (!number || *number < INT32_MIN || *number > INT32_MAX)
            throw notInteger(value);
        return Variant(int(*number));
    }
    case PropertyKind::Enumeration:
    case PropertyKind::Boolean: {
        const QByteArray value = XMLToStr(raw).trimmed();
        const QStringList members = p.kind == PropertyKind::Boolean
            ? QStringList{QStringLiteral("False"), QStringLiteral("True")}
            : (p.enumInfo ? p.enumInfo->members : QStringList());
        int ordinal = -1;
        if (const auto number = TextToInt64(QString::fromLatin1(value)))
            ordinal = *number >= 0 && *number < members.size() ? int(*number) : -1;
        else
            for (qsizetype m = 0; m < members.size() && ordinal < 0; ++m)
                if (members[m].compare(QString::fromLatin1(value), Qt::CaseInsensitive) == 0)
                    ordinal = int(m);
        if (ordinal < 0)
            throw EConvertError(QStringLiteral("Invalid property value '%1' of %2").arg(nameText(value), p.name));
        return p.kind == PropertyKind::Boolean ? Variant(ordinal != 0) : Variant(ordinal);
    }
    case PropertyKind::Float:
        return Variant(parseFloat(XMLToStr(raw)));
    case PropertyKind::Text:
    case PropertyKind::Event:
    case PropertyKind::Variant:
        return Variant(decodeText(XMLToStr(raw), !OldFormat));
    case PropertyKind::Component:
    case PropertyKind::Lines:
    case PropertyKind::Object:
        break;
    }
    return Variant();
}

void TfrxXMLSerializer::SetProperty(Persistent& object, const PropertyInfo& p, const QByteArray& raw)
{
    if (Convertible(p)) {
        const Variant value = ConvertProperty(p, raw);
        if (p.set)
            p.set(object, value);
        return;
    }
    if (p.kind == PropertyKind::Component && p.setObject)
        fixups_.push_back({&object, &p, decodeText(XMLToStr(raw), !OldFormat)});
    // Lines and sub-objects are read only through their dotted names.
}

std::vector<QByteArray> TfrxXMLSerializer::SplitAttributes(const QByteArray& text)
{
    std::vector<QByteArray> attributes;
    qsizetype i = 0;
    QByteArrayView name;
    QByteArrayView raw;
    qsizetype start = 0;
    while (nextAttribute(text, i, name, raw, start))
        attributes.push_back(' ' + text.mid(start, i - start));
    return attributes;
}

std::vector<TfrxXMLSerializer::CompiledAttribute> TfrxXMLSerializer::CompileAttributes(const QByteArray& text,
                                                                                     const Persistent& object)
{
    std::vector<CompiledAttribute> compiled;
    const bool component = dynamic_cast<const TfrxComponent*>(&object) != nullptr;
    const bool memo = MemoProperty(object) != nullptr;
    qsizetype i = 0;
    QByteArrayView name;
    QByteArrayView raw;
    qsizetype start = 0;
    while (nextAttribute(text, i, name, raw, start)) {
        CompiledAttribute attribute;
        attribute.Text = ' ' + text.mid(start, i - start);
        // Only a plain published property is resolved ahead; everything
        // XMLToObj treats on its own stays text.
        const bool special = (name.size() == 1 && component && QByteArrayView("ltwh").contains(name[0])) ||
                             ((name == "u" || name == "x" || name == "Text") && memo) || name == "PropData" ||
                             name.compare("Name", Qt::CaseInsensitive) == 0;
        if (special && compileSpecial(attribute, name, raw, component, memo ? MemoProperty(object) : nullptr)) {
            compiled.push_back(std::move(attribute));
            continue;
        }
        const Persistent* owner = &object;
        QByteArrayView last = name;
        if (!special && name.contains('.')) {
            // Only a walk through owned sub-objects to a plain property of
            // the last one is resolved ahead, as XMLToObj walks it.
            const QList<QByteArray> steps = name.toByteArray().split('.');
            for (qsizetype step = 0; owner && step + 1 < steps.size(); ++step) {
                const PropertyInfo* p = FindProperty(*owner, steps[step]);
                const bool walkable = p && p->kind == PropertyKind::Object && p->getObject &&
                                      p->getObject(*owner);
                owner = walkable ? p->getObject(*owner) : nullptr;
                if (owner)
                    attribute.Path.push_back(p);
            }
            last = steps.last() == "PropData" ? QByteArrayView() : QByteArrayView(name).sliced(name.lastIndexOf('.') + 1);
        }
        const PropertyInfo* p = special || !owner || last.isEmpty() ? nullptr : FindProperty(*owner, last);
        if (p && !p->readOnly && p->set && Convertible(*p)) {
            try {
                attribute.Value = ConvertProperty(*p, raw.toByteArray());
                attribute.Property = p;
            } catch (const Exception&) {
                // Read as text when applied, so that the failure is reported then.
            }
        }
        if (!attribute.Property)
            attribute.Path.clear();
        compiled.push_back(std::move(attribute));
    }
    return compiled;
}

bool TfrxXMLSerializer::compileSpecial(CompiledAttribute& attribute, QByteArrayView name, QByteArrayView raw,
                                       bool component, const PropertyInfo* memo)
{
    using Special = CompiledAttribute::Special;
    // Whatever fails here stays text, so that applying it reports the failure as XMLToObj does.
    try {
        if (name.size() == 1 && component && QByteArrayView("ltwh").contains(name[0])) {
            attribute.Number = raw.contains('&') ? parseFloat(XMLToStr(raw.toByteArray())) : parseFloat(raw);
            attribute.Kind = name[0] == 'l' ? Special::Left
                           : name[0] == 't' ? Special::Top
                           : name[0] == 'w' ? Special::Width
                                            : Special::Height;
            return true;
        }
        if ((name == "u" || name == "x" || name == "Text") && memo && memo->setLines) {
            const QByteArray value = raw.contains('&') ? XMLToStr(raw.toByteArray()) : raw.toByteArray();
            attribute.Lines = splitLines(name != "x" ? QString::fromUtf8(value) : ToUnicode(value, AnsiCodePage));
            attribute.Property = memo;
            attribute.Kind = Special::Lines;
            return true;
        }
    } catch (const Exception&) {
    }
    return false;
}

void TfrxXMLSerializer::ApplyAttributes(const std::vector<CompiledAttribute>& attributes, Persistent& object)
{
    using Special = CompiledAttribute::Special;
    for (const CompiledAttribute& attribute : attributes) {
        if (attribute.Kind != Special::None) {
            try {
                if (attribute.Kind == Special::Lines) {
                    attribute.Property->setLines(object, attribute.Lines);
                    continue;
                }
                auto* component = ClassCast<TfrxComponent>(&object);
                if (!component) {
                    XMLToObj(attribute.Text, object);
                    continue;
                }
                switch (attribute.Kind) {
                case Special::Left: component->SetLeft(attribute.Number); break;
                case Special::Top: component->SetTop(attribute.Number); break;
                case Special::Width: component->SetWidth(attribute.Number); break;
                default: component->SetHeight(attribute.Number); break;
                }
            } catch (const Exception& e) {
                Errors.Add(e.message());
            }
            continue;
        }
        if (!attribute.Property) {
            XMLToObj(attribute.Text, object);
            continue;
        }
        Persistent* owner = &object;
        for (const PropertyInfo* step : attribute.Path)
            if (owner)
                owner = step->getObject(*owner);
        if (!owner) {
            XMLToObj(attribute.Text, object);
            continue;
        }
        try {
            attribute.Property->set(*owner, attribute.Value);
        } catch (const Exception& e) {
            Errors.Add(e.message());
        }
    }
}

void TfrxXMLSerializer::ReadPropData(const QByteArray& hex, Persistent& object)
{
    PropDataReader reader(PropDataFromHex(hex));
    // A damaged stream ends the attribute quietly; what was read stays.
    try {
        while (!reader.AtEnd()) {
            const QString name = QString::fromLatin1(reader.ReadName());
            const ExtraDataInfo* e = object.classInfo().findExtraData(name);
            if (!e) {
                const PropertyInfo* p = object.classInfo().findProperty(name);
                const auto type = reader.NextValueType();
                const bool integer = type == PropDataReader::vaInt8 || type == PropDataReader::vaInt16
                    || type == PropDataReader::vaInt32 || type == PropDataReader::vaInt64;
                if (p && p->set && !p->readOnly && integer && p->isOrdinal())
                    p->set(object, p->kind == PropertyKind::Boolean ? Variant(reader.ReadInteger() != 0)
                                                                    : Variant(reader.ReadInteger()));
                else
                    reader.SkipValue();
                continue;
            }
            switch (e->kind) {
            case ExtraDataKind::Integer: {
                const int64_t value = reader.ReadInteger();
                if (e->setInteger)
                    e->setInteger(object, value);
                break;
            }
            case ExtraDataKind::Bytes: {
                const QByteArray value = reader.ReadBytes();
                if (e->setBytes)
                    e->setBytes(object, value);
                break;
            }
            case ExtraDataKind::Collection: {
                // References of the items about to be freed must not be resolved later.
                if (e->count && e->item) {
                    const int count = e->count(object);
                    for (int k = 0; k < count; ++k) {
                        const Persistent* old = e->item(object, k);
                        std::erase_if(fixups_, [old](const TfrxFixupItem& f) { return f.Object == old; });
                    }
                }
                if (e->clear)
                    e->clear(object);
                reader.ReadListBegin();
                while (!reader.ReadListEnd()) {
                    reader.ReadListBegin();
                    Persistent* item = e->add ? e->add(object) : nullptr;
                    while (!reader.ReadListEnd()) {
                        const auto type = reader.NextValueType();
                        if (type == PropDataReader::vaString || type == PropDataReader::vaLString
                            || type == PropDataReader::vaWString || type == PropDataReader::vaUTF8String) {
                            const QByteArray text = reader.ReadText();
                            if (item)
                                XMLToObj(text, *item);
                        } else {
                            reader.SkipValue();
                        }
                    }
                }
                break;
            }
            }
        }
    } catch (const Exception&) {
    }
}

void TfrxXMLSerializer::ReadRootComponent(TfrxComponent* root, const TfrxXMLItem* item)
{
    std::unique_ptr<TfrxXMLDocument> document;
    if (!item) {
        if (!stream_)
            throw Exception(QStringLiteral("No stream to read the report from"));
        // The document reader takes an element still open at the end of the
        // stream as closed; a report file cut short must not pass for a whole one.
        QBuffer whole;
        whole.setData(stream_->readAll());
        whole.open(QIODevice::ReadOnly);
        document = std::make_unique<TfrxXMLDocument>();
        document->LoadFromStream(whole);
        CheckComplete(*document, whole.size());
        OldFormat = document->OldVersion();
        item = &document->Root();
        // The top element must be something this component can be: a file
        // of another kind is not read as if it were a report.
        const QString rootName = QString::fromLatin1(item->Name());
        const ClassInfo* info = classRegistry().Find(rootName);
        const bool fits = info
            && (!dynamic_cast<TfrxReport*>(root) || info->inheritsFrom(TfrxReport::staticClassInfo()))
            && (dynamic_cast<TfrxReport*>(root) || !info->inheritsFrom(TfrxReport::staticClassInfo()));
        if (!fits)
            throw Exception(QStringLiteral("Invalid file format (the top element <%1> is not a %2)")
                                .arg(rootName.left(128), root->ClassName()));
    }
    if (!Owner)
        Owner = root;

    root->SetLoading(true);
    std::vector<TfrxComponent*> read;
    XMLToObj(item->Text(), *root);
    ReadChildren(root, *item, read);
    ResolveFixups();
    root->SetLoading(false);
    for (TfrxComponent* c : root->AllObjects())
        c->SetLoading(false);
    // An element may name a component that stands elsewhere in the report;
    // it keeps its place there, and must not stay in the loading state.
    for (TfrxComponent* c : read)
        c->SetLoading(false);
}

void TfrxXMLSerializer::ReadChildren(TfrxComponent* root, const TfrxXMLItem& rootItem,
                                     std::vector<TfrxComponent*>& read)
{
    // Components of the owner by upper-case name: elements that name one reuse it
    // (the way a derived report fills in what its base report made).
    QHash<QString, TfrxComponent*> byName;
    // New components belong to the report, whose components are exactly the
    // owner's when the owner is the report.
    const bool byNameCoversOwner = dynamic_cast<TfrxReport*>(Owner) && root->Report() == Owner;
    int created = 0;
    if (Owner)
        for (TfrxComponent* c : Owner->OwnedComponents())
            if (!c->Name().isEmpty())
                byName.insert(c->Name().toUpper(), c);
    if (Owner && !dynamic_cast<TfrxReport*>(Owner))
        for (TfrxComponent* c : Owner->AllObjects())
            if (!c->Name().isEmpty() && !byName.contains(c->Name().toUpper()))
                byName.insert(c->Name().toUpper(), c);

    struct Level {
        const TfrxXMLItem* item;
        TfrxComponent* object;
        int next;
    };
    std::vector<Level> stack{{&rootItem, root, 0}};
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next >= level.item->Count()) {
            stack.pop_back();
            continue;
        }
        const TfrxXMLItem& element = level.item->Items(level.next++);
        TfrxComponent* parent = level.object;
        const QString className = QString::fromLatin1(element.Name());
        const bool inherited = className.compare(QStringLiteral("inherited"), Qt::CaseInsensitive) == 0;

        const ClassInfo* info = inherited ? nullptr : classRegistry().Find(className);
        // Only components can stand in the tree, and a report only at its root.
        if (!inherited
            && (!info || !info->factory() || !info->inheritsFrom(TfrxComponent::staticClassInfo())
                || info->inheritsFrom(TfrxReport::staticClassInfo()))) {
            Errors.Add(Resources().Get(QStringLiteral("xrCantFindClass")) + QLatin1Char(' ') + className.left(128));
            continue;
        }

        QString name;
        try {
            name = decodeText(element.Prop("Name"), !OldFormat);
        } catch (const Exception& e) {
            Errors.Add(e.message());
        }
        TfrxComponent* object = name.isEmpty() ? nullptr : byName.value(name.toUpper());
        if (!object) {
            if (inherited)
                continue;
            if (++created > kMaxComponents) {
                Errors.Add(QStringLiteral("The file holds more than %1 objects; the rest was not read").arg(kMaxComponents));
                return;
            }
            try {
                Persistent* created = info->factory()(parent);
                object = dynamic_cast<TfrxComponent*>(created);
                if (!object) {
                    delete created;
                    continue;
                }
                if (object->Parent() != parent)
                    object->SetParent(parent);
                // The index holds every name of the owner's components, so a
                // name it lacks is free; the Name attribute then changes nothing.
                if (byNameCoversOwner && !name.isEmpty())
                    object->SetNameKnownUnique(name);
            } catch (const Exception& e) {
                Errors.Add(e.message());
                if (!object)
                    continue;
            }
        }
        object->SetLoading(true);
        read.push_back(object);
        XMLToObj(element.Text(), *object);
        if (!object->Name().isEmpty())
            byName.insert(object->Name().toUpper(), object);
        if (element.Count() > 0)
            stack.push_back({&element, object, 0});
    }
}

void TfrxXMLSerializer::ResolveFixups()
{
    std::vector<TfrxFixupItem> fixups;
    fixups.swap(fixups_);
    if (fixups.empty())
        return;
    // Names in the order they are looked up: the owner's tree (first in
    // depth-first order wins, as FindObject has it), the components it owns,
    // and for a report those of its own owner (the program's data sets and
    // filters). One index for all references keeps many of them linear.
    QHash<QString, TfrxComponent*> index;
    auto enter = [&index](const QList<TfrxComponent*>& list) {
        for (TfrxComponent* c : list)
            if (!c->Name().isEmpty() && !index.contains(c->Name().toUpper()))
                index.insert(c->Name().toUpper(), c);
    };
    if (Owner) {
        enter(Owner->AllObjects());
        enter(Owner->OwnedComponents());
        if (dynamic_cast<TfrxReport*>(Owner) && Owner->Owner())
            enter(Owner->Owner()->OwnedComponents());
    }
    for (const TfrxFixupItem& f : fixups) {
        TfrxComponent* target = f.Value.isEmpty() ? nullptr : index.value(f.Value.toUpper());
        try {
            if (target)
                f.Property->setObject(*f.Object, target);
            else if (f.Value == QLatin1String("nil"))
                f.Property->setObject(*f.Object, nullptr); // removed in a derived report
        } catch (const Exception& e) {
            Errors.Add(e.message());
        }
    }
}

Persistent* TfrxXMLSerializer::ReadPersistentStr(TfrxComponent* owner, const QByteArray& text, bool resolveReferences)
{
    const QByteArray trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return nullptr;
    qsizetype space = trimmed.indexOf(' ');
    if (space < 0)
        space = trimmed.size();
    const QString className = QString::fromLatin1(trimmed.left(space));
    const ClassInfo* info = classRegistry().Find(className);
    if (!info || !info->factory()) {
        Errors.Add(Resources().Get(QStringLiteral("xrCantFindClass")) + QLatin1Char(' ') + className.left(128));
        return nullptr;
    }
    if (!Owner)
        Owner = owner;
    Persistent* object = info->factory()(owner);
    XMLToObj(trimmed.mid(space), *object);
    if (resolveReferences)
        ResolveFixups();
    return object;
}

void TfrxXMLSerializer::ReadCollectionItem(TfrxComponent* owner, Persistent& item, const QByteArray& text)
{
    if (!Owner)
        Owner = owner;
    XMLToObj(text, item);
    ResolveFixups();
}
