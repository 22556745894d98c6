#include "report/serializer/diff.h"

#include "core/codepage.h"
#include "core/number_text.h"
#include "core/xml/xml_escape.h"
#include "report/component.h"
#include "report/frame.h"
#include "report/serializer/xml_serializer.h"

#include <cmath>
#include <map>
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

// The property at the end of a dotted name and the object that holds it.
const PropertyInfo* walk(const Persistent*& object, const char* name)
{
    const std::vector<ResolvedStep>* path = resolvedPath(*object, name);
    if (path) {
        const Persistent* current = object;
        bool matches = true;
        for (size_t i = 0; i < path->size() && matches; ++i) {
            const ResolvedStep& step = (*path)[i];
            if (&current->classInfo() != step.owner) {
                matches = false;
                break;
            }
            if (i + 1 == path->size()) {
                object = current;
                return step.property;
            }
            const PropertyInfo* p = step.property;
            if (!p || p->kind != PropertyKind::Object || !p->getObject || !p->getObject(*current))
                return nullptr;
            current = p->getObject(*current);
        }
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

void setBoolProperty(Persistent& object, const char* name, bool value)
{
    const Persistent* holder = &object;
    const PropertyInfo* p = walk(holder, name);
    if (p && p->set)
        p->set(const_cast<Persistent&>(*holder), Variant(value));
}

} // namespace

QByteArray DiffFloatText(double value)
{
    static const FormatSettings settings = FormatSettings::invariant();
    return FloatToStr(value, settings).toLatin1();
}

void TfrxDiffWriter::Append(const char* name, const QByteArray& value)
{
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    out_ += value;
    out_ += '"';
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
    const Variant value = p->get(*own);
    const Variant old = p->get(*base);
    switch (p->kind) {
    case PropertyKind::Boolean:
        Boolean(name, value.toBool(), old.toBool());
        break;
    case PropertyKind::Float:
        Float(name, value.toDouble(), old.toDouble());
        break;
    case PropertyKind::Text:
    case PropertyKind::Event:
    case PropertyKind::Variant:
    case PropertyKind::Lines:
        Text(name, value.toString(), old.toString(), escaped);
        break;
    case PropertyKind::Component:
    case PropertyKind::Object:
        break;
    default:
        Ordinal(name, value.toInt64(), old.toInt64());
        break;
    }
}

void TfrxDiffWriter::Frame(const TfrxFrame& f, const TfrxFrame& r)
{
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
    w.Float("l", c.Left(), r.Left());
    if (c.InheritsFrom(QStringLiteral("TfrxBand")))
        w.Always("t", DiffFloatText(c.Top()));
    else
        w.Float("t", c.Top(), r.Top());
    bool autoWidth = false;
    if (c.InheritsFrom(QStringLiteral("TfrxCustomMemoView")))
        if (const PropertyInfo* p = c.classInfo().findProperty(QStringLiteral("AutoWidth")); p && p->get)
            autoWidth = p->get(c).toBool();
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

void WriteClassDiff(TfrxDiffWriter& w, TfrxComponent& c, const TfrxComponent& r)
{
    if (c.InheritsFrom(QStringLiteral("TfrxView"))) {
        w.Property("BrushStyle", c, r);
        w.Property("Align", c, r);
        w.Property("Color", c, r);
        const PropertyInfo* frame = c.classInfo().findProperty(QStringLiteral("Frame"));
        const auto* own = frame && frame->getObject ? dynamic_cast<const TfrxFrame*>(frame->getObject(c)) : nullptr;
        const auto* base = frame && frame->getObject && r.classInfo().inheritsFrom(c.classInfo())
            ? dynamic_cast<const TfrxFrame*>(frame->getObject(r)) : nullptr;
        if (own && base)
            w.Frame(*own, *base);
        w.Property("Cursor", c, r);
        w.Property("Printable", c, r);
        w.Property("TagStr", c, r);
        w.Property("URL", c, r);
    }
    if (c.InheritsFrom(QStringLiteral("TfrxCustomMemoView"))) {
        for (const char* name : {"AutoWidth", "CharSpacing", "GapX", "GapY", "HAlign", "Highlight.Active", "LineSpacing",
                                 "UseDefaultCharset"})
            w.Property(name, c, r);
        QString text;
        if (const PropertyInfo* memo = c.classInfo().findProperty(QStringLiteral("Memo")); memo && memo->getLines)
            text = memo->getLines(c).join(QStringLiteral("\r\n"));
        w.Always("u", EscapeXMLValue(text.toUtf8()));
        for (const char* name : {"ParagraphGap", "Rotation", "RTLReading", "Underlines", "VAlign", "WordWrap",
                                 "DisplayFormat.Kind", "DisplayFormat.DecimalSeparator",
                                 "DisplayFormat.ThousandSeparator", "DisplayFormat.FormatStr"})
            w.Property(name, c, r);
        if (boolProperty(c, "FirstParaBreak"))
            w.Always("FirstParaBreak", "1");
        const bool lastParaBreak = boolProperty(c, "LastParaBreak");
        if (lastParaBreak)
            w.Always("LastParaBreak", "1");
        // The next part of a text split over pages starts a paragraph exactly when this part ended one.
        setBoolProperty(c, "FirstParaBreak", lastParaBreak);
        setBoolProperty(c, "LastParaBreak", false);
    }
    if (c.InheritsFrom(QStringLiteral("TfrxShapeView")))
        w.Property("Shape", c, r);
    // A check box filled from data differs from row to row; without its mark
    // every prepared copy would show the design's state.
    if (c.InheritsFrom(QStringLiteral("TfrxCheckBoxView")))
        w.Property("Checked", c, r);
    if (c.InheritsFrom(QStringLiteral("TfrxGroupHeader")) && boolProperty(c, "DrillDown")) {
        const PropertyInfo* p = c.classInfo().findProperty(QStringLiteral("DrillName"));
        if (p && p->get)
            w.Always("DrillName", FromUnicode(p->get(c).toString(), AnsiCodePage));
    }
}
