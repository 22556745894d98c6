#include "report/serializer/diff.h"

#include "core/codepage.h"
#include "core/number_text.h"
#include "core/xml/xml_escape.h"
#include "report/band.h"
#include "report/bands.h"
#include "report/check_box_view.h"
#include "report/component.h"
#include "report/frame.h"
#include "report/memo_view.h"
#include "report/shape_view.h"
#include "report/view.h"
#include "report/serializer/xml_serializer.h"


#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool differs(double a, double b)
{
    return std::fabs(a - b) > 0.0001;
}

QByteArray escapedAnsi(const QString& text)
{
    return EscapeXMLValue(FromUnicode(text, AnsiCodePage));
}

// The properties a dotted name passes through, resolved for the class met
// at each step. The difference writer asks the same few names of every
// object of a long report, and each look-up by name folds and hashes it.
struct ResolvedStep {
    const ClassInfo* owner;
    const PropertyInfo* property;
};

const std::vector<ResolvedStep>* resolvedPath(const Persistent& object, const char* name)
{
    thread_local std::map<const ClassInfo*, std::map<std::string, std::vector<ResolvedStep>, std::less<>>> paths;
    auto& ofClass = paths[&object.classInfo()];
    const auto found = ofClass.find(std::string_view(name));
    if (found != ofClass.end())
        return &found->second;
    // Resolved along the sub-objects this object holds; a step that leads
    // nowhere ends the path, which then resolves to no property.
    std::vector<ResolvedStep> steps;
    const QStringList parts = QString::fromLatin1(name).split(QLatin1Char('.'));
    const Persistent* current = &object;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const PropertyInfo* p = current->classInfo().findProperty(parts[i]);
        steps.push_back({&current->classInfo(), p});
        if (i + 1 == parts.size())
            break;
        if (!p || p->kind != PropertyKind::Object || !p->getObject || !p->getObject(*current))
            return nullptr; // instance-dependent: not kept
        current = p->getObject(*current);
    }
    return &ofClass.emplace(std::string(name), std::move(steps)).first->second;
}

// Follows a resolved path from `object` to the property at its end (null
// when the class lacks it). False when the object's classes are not the ones
// the path was resolved for or a sub-object is missing: the caller looks
// the name up afresh.
bool follow(const Persistent*& object, const std::vector<ResolvedStep>& path, const PropertyInfo*& property)
{
    const Persistent* current = object;
    for (size_t i = 0; i < path.size(); ++i) {
        const ResolvedStep& step = path[i];
        if (&current->classInfo() != step.owner)
            return false;
        if (i + 1 == path.size()) {
            object = current;
            property = step.property;
            return true;
        }
        const PropertyInfo* p = step.property;
        if (!p || p->kind != PropertyKind::Object || !p->getObject || !p->getObject(*current))
            return false;
        current = p->getObject(*current);
    }
    return false;
}

// The property at the end of a dotted name and the object that holds it.
const PropertyInfo* walk(const Persistent*& object, const char* name)
{
    if (const std::vector<ResolvedStep>* path = resolvedPath(*object, name)) {
        const PropertyInfo* p = nullptr;
        if (follow(object, *path, p))
            return p;
    }
    const QStringList steps = QString::fromLatin1(name).split(QLatin1Char('.'));
    for (qsizetype i = 0; i + 1 < steps.size(); ++i) {
        const PropertyInfo* p = object->classInfo().findProperty(steps[i]);
        if (!p || p->kind != PropertyKind::Object || !p->getObject || !p->getObject(*object))
            return nullptr;
        object = p->getObject(*object);
    }
    return object->classInfo().findProperty(steps.last());
}

bool boolProperty(const Persistent& object, const char* name)
{
    const Persistent* holder = &object;
    const PropertyInfo* p = walk(holder, name);
    return p && p->get && p->get(*holder).toBool();
}

// A reference's value of one property of a class difference table, read
// the first time it is needed.
struct KeptValue {
    bool read = false;
    bool reached = false;                   // the path led to the property's holder
    const PropertyInfo* property = nullptr; // the property at the end of the path
    bool boolean = false;
    int64_t ordinal = 0;
    double number = 0;
    QString text;
};

// Reads a property of the reference as writeAgainst compares it.
void keep(KeptValue& k, const PropertyInfo& p, const Persistent& holder)
{
    switch (p.kind) {
    case PropertyKind::Boolean:
        k.boolean = p.getBool ? p.getBool(holder) : p.get(holder).toBool();
        break;
    case PropertyKind::Float:
        k.number = p.getFloat ? p.getFloat(holder) : p.get(holder).toDouble();
        break;
    case PropertyKind::Text:
    case PropertyKind::Event:
    case PropertyKind::Variant:
    case PropertyKind::Lines:
        k.text = p.get(holder).toString();
        break;
    case PropertyKind::Component:
    case PropertyKind::Object:
        break;
    default:
        k.ordinal = p.getOrdinal ? p.getOrdinal(holder) : p.get(holder).toInt64();
        break;
    }
}

// Writes one published property where the object's value differs from the
// reference's: ordinals as numbers (Booleans as "1"/"0"), floats and texts
// as the writer does.
void writeAgainst(TfrxDiffWriter& w, const char* name, const PropertyInfo& p, const Persistent& own, const KeptValue& k,
                  bool escaped)
{
    switch (p.kind) {
    case PropertyKind::Boolean:
        w.Boolean(name, p.getBool ? p.getBool(own) : p.get(own).toBool(), k.boolean);
        break;
    case PropertyKind::Float:
        w.Float(name, p.getFloat ? p.getFloat(own) : p.get(own).toDouble(), k.number);
        break;
    case PropertyKind::Text:
    case PropertyKind::Event:
    case PropertyKind::Variant:
    case PropertyKind::Lines:
        w.Text(name, p.get(own).toString(), k.text, escaped);
        break;
    case PropertyKind::Component:
    case PropertyKind::Object:
        break;
    default:
        w.Ordinal(name, p.getOrdinal ? p.getOrdinal(own) : p.get(own).toInt64(), k.ordinal);
        break;
    }
}

// The same with the reference's value read now.
void writeValue(TfrxDiffWriter& w, const char* name, const PropertyInfo& p, const Persistent& own,
                const Persistent& base, bool escaped)
{
    KeptValue k;
    keep(k, p, base);
    writeAgainst(w, name, p, own, k, escaped);
}

// A property of the class difference with its path resolved for the class.
struct DiffProperty {
    const char* name;
    const std::vector<ResolvedStep>* path; // null: looked up by name at each object
    // A property of the class itself (no sub-object on the way), or null.
    const PropertyInfo* own = nullptr;
    bool ownLevel = false; // the path is one step of the table's class: `own` holds the answer
    int keptAt = 0;        // where a kept reference keeps its value
};

// What the class difference reads of one class, resolved on the first object
// of the class met: every object of a long report is compared on the same
// thirty-odd names, and finding them by name took most of the time of
// adding an object to a prepared page.
struct ClassDiffTable {
    const ClassInfo* info = nullptr;
    bool band = false;
    bool view = false, memo = false, shape = false, checkBox = false, groupHeader = false;
    const PropertyInfo* autoWidth = nullptr;
    const PropertyInfo* frame = nullptr;
    const PropertyInfo* lines = nullptr;
    std::vector<DiffProperty> viewHead, viewTail, memoHead, memoTail, shapeOwn, checkBoxOwn;
    int keptCount = 0; // the properties of all six lists
};

std::vector<DiffProperty> resolveAll(const Persistent& object, std::initializer_list<const char*> names, int& counter)
{
    std::vector<DiffProperty> result;
    for (const char* name : names) {
        DiffProperty d{name, resolvedPath(object, name)};
        d.keptAt = counter++;
        if (d.path && d.path->size() == 1 && d.path->front().owner == &object.classInfo()) {
            d.ownLevel = true;
            d.own = d.path->front().property;
        }
        result.push_back(d);
    }
    return result;
}

const ClassDiffTable& diffTableOf(const TfrxComponent& object)
{
    thread_local std::vector<std::unique_ptr<ClassDiffTable>> tables;
    thread_local const ClassDiffTable* last = nullptr;
    const ClassInfo* info = &object.classInfo();
    if (last && last->info == info)
        return *last;
    for (const auto& t : tables)
        if (t->info == info)
            return *(last = t.get());
    auto t = std::make_unique<ClassDiffTable>();
    t->info = info;
    t->band = ClassCast<const TfrxBand>(&object) != nullptr;
    t->view = ClassCast<const TfrxView>(&object) != nullptr;
    t->memo = ClassCast<const TfrxCustomMemoView>(&object) != nullptr;
    t->shape = ClassCast<const TfrxShapeView>(&object) != nullptr;
    t->checkBox = ClassCast<const TfrxCheckBoxView>(&object) != nullptr;
    t->groupHeader = ClassCast<const TfrxGroupHeader>(&object) != nullptr;
    if (t->memo) {
        t->autoWidth = info->findProperty(QStringLiteral("AutoWidth"));
        if (const PropertyInfo* p = info->findProperty(QStringLiteral("Memo")); p && p->getLines)
            t->lines = p;
    }
    if (t->view) {
        t->frame = info->findProperty(QStringLiteral("Frame"));
        t->viewHead = resolveAll(object, {"BrushStyle", "Align", "Color"}, t->keptCount);
        t->viewTail = resolveAll(object, {"Cursor", "Printable", "TagStr", "URL"}, t->keptCount);
    }
    if (t->memo) {
        t->memoHead = resolveAll(object, {"AutoWidth", "CharSpacing", "GapX", "GapY", "HAlign", "Highlight.Active",
                                          "LineSpacing", "UseDefaultCharset"}, t->keptCount);
        t->memoTail = resolveAll(object, {"ParagraphGap", "Rotation", "RTLReading", "Underlines", "VAlign", "WordWrap",
                                          "DisplayFormat.Kind", "DisplayFormat.DecimalSeparator",
                                          "DisplayFormat.ThousandSeparator", "DisplayFormat.FormatStr"}, t->keptCount);
    }
    if (t->shape)
        t->shapeOwn = resolveAll(object, {"Shape"}, t->keptCount);
    if (t->checkBox)
        t->checkBoxOwn = resolveAll(object, {"Checked"}, t->keptCount);
    tables.push_back(std::move(t));
    return *(last = tables.back().get());
}

} // namespace

struct TfrxDiffReference::Values {
    const ClassDiffTable* table = nullptr; // the table whose properties `kept` holds
    std::vector<KeptValue> kept;
};

TfrxDiffReference::TfrxDiffReference() : values_(std::make_unique<Values>()) {}
TfrxDiffReference::~TfrxDiffReference() = default;

namespace {

// The reference values kept for the table's properties, or null when the writer
// keeps none or the reference is of another class than the object.
KeptValue* keptValues(TfrxDiffWriter& w, const ClassDiffTable& table, bool sameClass)
{
    TfrxDiffReference* frozen = w.Frozen();
    if (!frozen || !sameClass)
        return nullptr;
    TfrxDiffReference::Values& values = frozen->values();
    if (values.table != &table) {
        values.table = &table;
        values.kept.assign(size_t(table.keptCount), KeptValue());
    }
    return values.kept.data();
}

// The writer's Property for a name resolved in the class's table; objects
// whose classes or sub-objects differ from the table's take the look-up by name.
void writeProperties(TfrxDiffWriter& w, const ClassDiffTable& table, const std::vector<DiffProperty>& properties,
                     const Persistent& object, const Persistent& reference)
{
    const bool sameClass = &object.classInfo() == &reference.classInfo();
    KeptValue* kept = keptValues(w, table, sameClass);
    // Without kept values the reference is read for this object alone.
    std::optional<KeptValue> fresh;
    for (const DiffProperty& d : properties) {
        KeptValue& k = kept ? kept[d.keptAt] : fresh.emplace();
        // The table belongs to the object's class, so a property of the class
        // itself needs no walk; for a reference of the same class neither.
        if (sameClass && d.ownLevel) {
            if (!d.own || !d.own->get)
                continue;
            if (!k.read) {
                keep(k, *d.own, reference);
                k.read = true;
            }
            writeAgainst(w, d.name, *d.own, object, k, true);
            continue;
        }
        if (!sameClass || !d.path) {
            w.Property(d.name, object, reference);
            continue;
        }
        if (!k.read) {
            const Persistent* base = &reference;
            k.reached = follow(base, *d.path, k.property);
            if (k.reached && k.property && k.property->get)
                keep(k, *k.property, *base);
            k.read = true;
        }
        const Persistent* own = &object;
        const PropertyInfo* p = nullptr;
        if (!k.reached || !follow(own, *d.path, p)) {
            w.Property(d.name, object, reference);
            continue;
        }
        if (p && p == k.property && p->get)
            writeAgainst(w, d.name, *p, *own, k, true);
    }
}

} // namespace

QByteArray DiffFloatText(double value)
{
    // Whole numbers (most positions of a banded page) read the same as an
    // integer's digits, which take far less to write.
    if (std::trunc(value) == value && std::fabs(value) < 1e15)
        return QByteArray::number(qint64(value));
    static const FormatSettings settings = FormatSettings::invariant();
    return FloatToStr(value, settings).toLatin1();
}

void TfrxDiffWriter::AppendName(const char* name)
{
    out_.append(' ');
    out_.append(name, qsizetype(std::strlen(name)));
    out_.append("=\"", 2);
}

void TfrxDiffWriter::Append(const char* name, QByteArrayView value)
{
    AppendName(name);
    out_.append(value.data(), value.size());
    out_.append('"');
}

void TfrxDiffWriter::Float(const char* name, double value, double reference)
{
    if (differs(value, reference))
        Append(name, DiffFloatText(value));
}

void TfrxDiffWriter::Ordinal(const char* name, int64_t value, int64_t reference)
{
    if (value != reference)
        Append(name, QByteArray::number(qlonglong(value)));
}

void TfrxDiffWriter::Boolean(const char* name, bool value, bool reference)
{
    if (value != reference)
        Append(name, value ? "1" : "0");
}

void TfrxDiffWriter::Text(const char* name, const QString& value, const QString& reference, bool escaped)
{
    if (value != reference)
        Append(name, escaped ? escapedAnsi(value) : FromUnicode(value, AnsiCodePage));
}

void TfrxDiffWriter::Always(const char* name, const QByteArray& value)
{
    Append(name, value);
}

void TfrxDiffWriter::AlwaysText(const char* name, QStringView text)
{
    // The text of every object of a long report passes here: it is encoded
    // straight into the attribute text, and only a text holding a character
    // that the escaping writes as a reference takes the long way, as does
    // one with surrogates (a lone one is written "?", as texts are elsewhere).
    if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); })) {
        Append(name, EscapeXMLValue(text.toUtf8()));
        return;
    }
    const qsizetype start = out_.size();
    AppendName(name);
    const qsizetype textStart = out_.size();
    out_.resize(textStart + text.size() * 3);
    // UTF-8 by hand: without surrogates every character is one to three
    // bytes, and the characters the escaping references are ASCII.
    char* p = out_.data() + textStart;
    bool referenced = false;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < 0x80) {
            referenced = referenced || c == u'&' || c == u'"' || c == u'<' || c == u'>' || c == u'\r' || c == u'\n';
            *p++ = char(c);
        } else if (c < 0x800) {
            *p++ = char(0xC0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3F));
        } else {
            *p++ = char(0xE0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        }
    }
    out_.resize(p - out_.constData());
    if (referenced) {
        const QByteArray encoded(out_.constData() + textStart, out_.size() - textStart);
        out_.resize(start);
        Append(name, EscapeXMLValue(encoded));
        return;
    }
    out_.append('"');
}

void TfrxDiffWriter::Property(const char* name, const Persistent& object, const Persistent& reference, bool escaped)
{
    if (!reference.classInfo().inheritsFrom(object.classInfo()))
        return;
    const Persistent* own = &object;
    const Persistent* base = &reference;
    const PropertyInfo* p = walk(own, name);
    const PropertyInfo* q = walk(base, name);
    if (!p || p != q || !p->get)
        return;
    writeValue(*this, name, *p, *own, *base, escaped);
}

namespace {

bool sameLine(const TfrxFrameLine& a, const TfrxFrameLine& b)
{
    return a.Color == b.Color && a.Style == b.Style && a.Width == b.Width;
}

} // namespace

void TfrxDiffWriter::Frame(const TfrxFrame& f, const TfrxFrame& r)
{
    // Most objects keep their template's frame, which writes nothing: that
    // is told from the values at once, not attribute by attribute.
    if (f.Color() == r.Color() && f.DropShadow == r.DropShadow && f.ShadowColor == r.ShadowColor &&
        f.ShadowWidth == r.ShadowWidth && f.Style() == r.Style() && f.Typ == r.Typ && f.Width() == r.Width() &&
        sameLine(f.LeftLine(), r.LeftLine()) && sameLine(f.TopLine(), r.TopLine()) &&
        sameLine(f.RightLine(), r.RightLine()) && sameLine(f.BottomLine(), r.BottomLine()))
        return;
    Ordinal("Frame.Color", f.Color(), r.Color());
    Boolean("Frame.DropShadow", f.DropShadow, r.DropShadow);
    Ordinal("Frame.ShadowColor", f.ShadowColor, r.ShadowColor);
    Float("Frame.ShadowWidth", f.ShadowWidth, r.ShadowWidth);
    Ordinal("Frame.Style", f.Style(), r.Style());
    Ordinal("Frame.Typ", f.Typ, r.Typ);
    Float("Frame.Width", f.Width(), r.Width());

    struct Line {
        const char* color;
        const char* style;
        const char* width;
        const TfrxFrameLine& own;
        const TfrxFrameLine& base;
    };
    const Line lines[] = {
        {"Frame.LeftLine.Color", "Frame.LeftLine.Style", "Frame.LeftLine.Width", f.LeftLine(), r.LeftLine()},
        {"Frame.TopLine.Color", "Frame.TopLine.Style", "Frame.TopLine.Width", f.TopLine(), r.TopLine()},
        {"Frame.RightLine.Color", "Frame.RightLine.Style", "Frame.RightLine.Width", f.RightLine(), r.RightLine()},
        {"Frame.BottomLine.Color", "Frame.BottomLine.Style", "Frame.BottomLine.Width", f.BottomLine(), r.BottomLine()},
    };
    // When the frame's own value changed, a line is written where it departs
    // from the frame's new value (the reader sets the frame first, which sets
    // every line); otherwise where it departs from the reference's line.
    for (const Line& l : lines) {
        if (f.Color() != r.Color())
            Ordinal(l.color, l.own.Color, f.Color());
        else
            Ordinal(l.color, l.own.Color, l.base.Color);
        if (f.Style() != r.Style())
            Ordinal(l.style, l.own.Style, f.Style());
        else
            Ordinal(l.style, l.own.Style, l.base.Style);
        if (differs(f.Width(), r.Width()))
            Float(l.width, l.own.Width, f.Width());
        else
            Float(l.width, l.own.Width, l.base.Width);
    }
}

void WriteBaseDiff(TfrxDiffWriter& w, const TfrxComponent& c, const TfrxComponent& r)
{
    const ClassDiffTable& table = diffTableOf(c);
    w.Float("l", c.Left(), r.Left());
    if (table.band)
        w.Always("t", DiffFloatText(c.Top()));
    else
        w.Float("t", c.Top(), r.Top());
    bool autoWidth = false;
    if (table.autoWidth && table.autoWidth->get)
        autoWidth = table.autoWidth->get(c).toBool();
    if (!autoWidth)
        w.Float("w", c.Width(), r.Width());
    w.Float("h", c.Height(), r.Height());
    w.Boolean("Visible", c.Visible(), r.Visible());
    if (!c.ParentFont()) {
        const TFont& f = c.Font();
        const TFont& rf = r.Font();
        w.Text("Font.Name", f.Name(), rf.Name());
        w.Ordinal("Font.Size", f.Size(), rf.Size());
        w.Ordinal("Font.Color", f.Color(), rf.Color());
        w.Ordinal("Font.Style", f.Style(), rf.Style());
        w.Ordinal("Font.Charset", f.Charset(), rf.Charset());
    }
    w.Boolean("ParentFont", c.ParentFont(), r.ParentFont());
    w.Ordinal("Tag", c.Tag(), r.Tag());
}

namespace {

// The text of a text object, and the paragraph ends of a text split over
// pages, which move on to the next part.
void writeMemoText(TfrxDiffWriter& w, TfrxCustomMemoView& memo, bool hasLines)
{
    const QStringList& lines = memo.Memo();
    if (hasLines && lines.size() == 1)
        w.AlwaysText("u", lines.front());
    else
        w.AlwaysText("u", hasLines ? lines.join(QStringLiteral("\r\n")) : QString());
}

void writeParagraphBreaks(TfrxDiffWriter& w, TfrxCustomMemoView& memo)
{
    if (memo.FirstParaBreak)
        w.Always("FirstParaBreak", "1");
    const bool lastParaBreak = memo.LastParaBreak;
    if (lastParaBreak)
        w.Always("LastParaBreak", "1");
    // The next part of a text split over pages starts a paragraph exactly when this part ended one.
    memo.FirstParaBreak = lastParaBreak;
    memo.LastParaBreak = false;
}

// What the published properties of a plain text object give, in their
// order, read from the members they publish: nearly every object of a long
// report is one, and comparing some thirty values through their property
// records took a third of the engine's time. A test holds this to the
// records' answer.
void writeMemoViewDiff(TfrxDiffWriter& w, TfrxMemoView& c, const TfrxMemoView& r)
{
    w.Ordinal("BrushStyle", c.BrushStyle, r.BrushStyle);
    w.Ordinal("Align", c.Align, r.Align);
    w.Ordinal("Color", c.Color, r.Color);
    w.Frame(c.Frame(), r.Frame());
    w.Ordinal("Cursor", c.Cursor, r.Cursor);
    w.Boolean("Printable", c.Printable, r.Printable);
    w.Text("TagStr", c.TagStr, r.TagStr);
    w.Text("URL", c.URL, r.URL);

    w.Boolean("AutoWidth", c.AutoWidth, r.AutoWidth);
    w.Float("CharSpacing", c.CharSpacing, r.CharSpacing);
    w.Float("GapX", c.GapX, r.GapX);
    w.Float("GapY", c.GapY, r.GapY);
    w.Ordinal("HAlign", c.HAlign, r.HAlign);
    w.Boolean("Highlight.Active", c.Highlight().Active, r.Highlight().Active);
    w.Float("LineSpacing", c.LineSpacing, r.LineSpacing);
    w.Boolean("UseDefaultCharset", c.UseDefaultCharset, r.UseDefaultCharset);
    writeMemoText(w, c, true);
    w.Float("ParagraphGap", c.ParagraphGap, r.ParagraphGap);
    w.Ordinal("Rotation", c.Rotation(), r.Rotation());
    w.Boolean("RTLReading", c.RTLReading, r.RTLReading);
    w.Boolean("Underlines", c.Underlines, r.Underlines);
    w.Ordinal("VAlign", c.VAlign, r.VAlign);
    w.Boolean("WordWrap", c.WordWrap, r.WordWrap);
    const TfrxFormat& format = c.DisplayFormat();
    const TfrxFormat& base = r.DisplayFormat();
    w.Ordinal("DisplayFormat.Kind", format.Kind, base.Kind);
    w.Text("DisplayFormat.DecimalSeparator", format.DecimalSeparator, base.DecimalSeparator);
    w.Text("DisplayFormat.ThousandSeparator", format.ThousandSeparator, base.ThousandSeparator);
    w.Text("DisplayFormat.FormatStr", format.FormatStr, base.FormatStr);
    writeParagraphBreaks(w, c);
}

} // namespace

void WriteClassDiff(TfrxDiffWriter& w, TfrxComponent& c, const TfrxComponent& r)
{
    const ClassInfo& memoView = TfrxMemoView::staticClassInfo();
    if (&c.classInfo() == &memoView && &r.classInfo() == &memoView)
        writeMemoViewDiff(w, static_cast<TfrxMemoView&>(c), static_cast<const TfrxMemoView&>(r));
    else
        WriteClassDiffByProperties(w, c, r);
}

void WriteClassDiffByProperties(TfrxDiffWriter& w, TfrxComponent& c, const TfrxComponent& r)
{
    const ClassDiffTable& table = diffTableOf(c);
    if (table.view) {
        writeProperties(w, table, table.viewHead, c, r);
        const PropertyInfo* frame = table.frame;
        const auto* own = frame && frame->getObject ? ClassCast<const TfrxFrame>(frame->getObject(c)) : nullptr;
        const auto* base = frame && frame->getObject && r.classInfo().inheritsFrom(c.classInfo())
            ? ClassCast<const TfrxFrame>(frame->getObject(r)) : nullptr;
        if (own && base)
            w.Frame(*own, *base);
        writeProperties(w, table, table.viewTail, c, r);
    }
    if (table.memo) {
        auto& memo = static_cast<TfrxCustomMemoView&>(c);
        writeProperties(w, table, table.memoHead, c, r);
        writeMemoText(w, memo, table.lines != nullptr);
        writeProperties(w, table, table.memoTail, c, r);
        writeParagraphBreaks(w, memo);
    }
    if (table.shape)
        writeProperties(w, table, table.shapeOwn, c, r);
    // A check box filled from data differs from row to row; without its mark
    // every prepared copy would show the design's state.
    if (table.checkBox)
        writeProperties(w, table, table.checkBoxOwn, c, r);
    if (table.groupHeader && boolProperty(c, "DrillDown")) {
        const PropertyInfo* p = c.classInfo().findProperty(QStringLiteral("DrillName"));
        if (p && p->get)
            w.Always("DrillName", FromUnicode(p->get(c).toString(), AnsiCodePage));
    }
}
