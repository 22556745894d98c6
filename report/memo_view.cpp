/*
 * Describes text objects to the persistence layer and keeps their shared state consistent. Each
 * published setting is registered by name with a default or a predicate that decides whether it is
 * stored, and TfrxMemoView and TfrxSysMemoView differ only in which names they publish. FlowTo
 * links are kept in both directions, through flowTo_ on the source and flowFrom_ on the target, so
 * that destroying either end clears the other's pointer. Text and SetText convert between the line
 * list and one CR LF text. BeforePrint and AfterPrint bracket each output so that an expanded text
 * never replaces the template.
 */
#include "report/memo_view.h"

#include "report/report.h"

#include <initializer_list>

namespace {

using M = TfrxCustomMemoView;

// Exact comparison, used by the stored predicates below: GapX 2 is left out, while GapX 2.5 is
// stored.
bool differs(double value, double def)
{
    return value != def;
}

// Publishes one of the text-object settings by name; TfrxMemoView and
// TfrxSysMemoView each list the ones they publish, in their order.
void addMemoProperty(ClassInfo& info, const QLatin1String name)
{
    // b reaches members declared on the text object, and v reaches members declared on TfrxView,
    // so each setting is registered on the class that owns it.
    PropertyBuilder<M> b(info);
    PropertyBuilder<TfrxView> v(info);
    // Stored predicates receive the plain persisted object; this casts it back so they can read
    // the text object's members.
    const auto memo = [](const Persistent& o) -> const M& { return static_cast<const M&>(o); };

    // Names match exactly, letter case included. Any name that no branch handles ends in the
    // exception at the bottom, so a misspelt entry in a publish list fails when its class info is
    // first built.
    if (name == QLatin1String("AutoWidth"))
        b.boolean("AutoWidth", &M::AutoWidth, &M::AutoWidth, false);
    else if (name == QLatin1String("AllowExpressions"))
        b.boolean("AllowExpressions", &M::AllowExpressions, &M::AllowExpressions, true);
    else if (name == QLatin1String("AllowHTMLTags"))
        b.boolean("AllowHTMLTags", &M::AllowHTMLTags, &M::AllowHTMLTags, false);
    else if (name == QLatin1String("BrushStyle"))
        v.enumeration("BrushStyle", brushStyleEnum(), &TfrxView::BrushStyle, &TfrxView::BrushStyle, bsSolid);
    else if (name == QLatin1String("CharSpacing"))
        b.floating("CharSpacing", &M::CharSpacing, &M::CharSpacing).stored =
            [memo](const Persistent& o) { return differs(memo(o).CharSpacing, 0); };
    else if (name == QLatin1String("Clipped"))
        b.boolean("Clipped", &M::Clipped, &M::Clipped, true);
    else if (name == QLatin1String("Color"))
        v.color("Color", &TfrxView::Color, &TfrxView::Color, clNone);
    else if (name == QLatin1String("DataField"))
        v.text("DataField", &TfrxView::DataField, &TfrxView::DataField);
    else if (name == QLatin1String("DataSet"))
        AddDataSetProperties(info, [](const Persistent& o) -> TfrxDataSetBinding& {
            // The lambda receives a const object but must return a binding it can change, so the
            // constness is cast away.
            return const_cast<M&>(static_cast<const M&>(o)).DataSetBinding();
        });
    else if (name == QLatin1String("DisplayFormat"))
        b.object("DisplayFormat", TfrxFormat::staticClassInfo(), [](const M& m) { return &m.DisplayFormat(); });
    else if (name == QLatin1String("ExpressionDelimiters"))
        b.text("ExpressionDelimiters", &M::ExpressionDelimiters, &M::ExpressionDelimiters).stored =
            [memo](const Persistent& o) { return memo(o).ExpressionDelimiters != QLatin1String("[,]"); };
    else if (name == QLatin1String("FlowTo"))
        b.reference<TfrxCustomMemoView>("FlowTo", &M::FlowTo, &M::SetFlowTo);
    else if (name == QLatin1String("Font"))
        b.object("Font", TFont::staticClassInfo(), [](const M& m) { return &m.Font(); }).stored =
            [memo](const Persistent& o) { return !memo(o).ParentFont(); };
    else if (name == QLatin1String("Frame"))
        v.object("Frame", TfrxFrame::staticClassInfo(), [](const TfrxView& view) { return &view.Frame(); });
    else if (name == QLatin1String("GapX"))
        b.floating("GapX", &M::GapX, &M::GapX).stored = [memo](const Persistent& o) { return differs(memo(o).GapX, 2); };
    else if (name == QLatin1String("GapY"))
        b.floating("GapY", &M::GapY, &M::GapY).stored = [memo](const Persistent& o) { return differs(memo(o).GapY, 1); };
    else if (name == QLatin1String("HAlign"))
        b.enumeration("HAlign", hAlignEnum(), &M::HAlign, &M::HAlign, haLeft);
    else if (name == QLatin1String("HideZeros"))
        b.boolean("HideZeros", &M::HideZeros, &M::HideZeros, false);
    else if (name == QLatin1String("Highlight"))
        b.object("Highlight", TfrxHighlight::staticClassInfo(), [](const M& m) { return &m.Highlight(); }).stored =
            [memo](const Persistent& o) { return !memo(o).Highlight().Condition.trimmed().isEmpty(); };
    else if (name == QLatin1String("LineSpacing"))
        b.floating("LineSpacing", &M::LineSpacing, &M::LineSpacing).stored =
            [memo](const Persistent& o) { return differs(memo(o).LineSpacing, 2); };
    else if (name == QLatin1String("Memo"))
        // The text goes to files as the object's "Text" attribute instead.
        b.lines("Memo", &M::Memo, &M::SetMemo).stored = [](const Persistent&) { return false; };
    else if (name == QLatin1String("ParagraphGap"))
        b.floating("ParagraphGap", &M::ParagraphGap, &M::ParagraphGap).stored =
            [memo](const Persistent& o) { return differs(memo(o).ParagraphGap, 0); };
    else if (name == QLatin1String("ParentFont"))
        b.boolean("ParentFont", &M::ParentFont, &M::SetParentFont, true);
    else if (name == QLatin1String("Rotation"))
        b.integer("Rotation", &M::Rotation, &M::SetRotation, 0);
    else if (name == QLatin1String("RTLReading"))
        b.boolean("RTLReading", &M::RTLReading, &M::RTLReading, false);
    else if (name == QLatin1String("Style"))
        b.text("Style", &M::Style, &M::SetStyle);
    else if (name == QLatin1String("SuppressRepeated"))
        b.boolean("SuppressRepeated", &M::SuppressRepeated, &M::SuppressRepeated, false);
    else if (name == QLatin1String("Underlines"))
        b.boolean("Underlines", &M::Underlines, &M::Underlines, false);
    else if (name == QLatin1String("UseDefaultCharset"))
        b.boolean("UseDefaultCharset", &M::UseDefaultCharset, &M::UseDefaultCharset, false);
    else if (name == QLatin1String("WordBreak"))
        b.boolean("WordBreak", &M::WordBreak, &M::WordBreak, false);
    else if (name == QLatin1String("WordWrap"))
        b.boolean("WordWrap", &M::WordWrap, &M::WordWrap, true);
    else if (name == QLatin1String("Wysiwyg"))
        b.boolean("Wysiwyg", &M::Wysiwyg, &M::Wysiwyg, true);
    else if (name == QLatin1String("VAlign"))
        b.enumeration("VAlign", vAlignEnum(), &M::VAlign, &M::VAlign, vaTop);
    else
        throw Exception(QStringLiteral("No text object setting named %1").arg(name));
}

// Builds a class whose parent is TfrxCustomMemoView and whose factory creates T under the owner
// cast to TfrxComponent. The names are then published in the order they are listed.
template <class T>
ClassInfo memoClass(const char* name, std::initializer_list<const char*> published)
{
    ClassInfo info(QString::fromLatin1(name), &TfrxCustomMemoView::staticClassInfo(),
                   [](Persistent* owner) { return new T(ClassCast<TfrxComponent>(owner)); });
    for (const char* property : published)
        addMemoProperty(info, QLatin1String(property));
    return info;
}

} // namespace

const EnumInfo& hAlignEnum()
{
    // Names follow the declaration order of TfrxHAlign, so each name sits at its enumerator's
    // value, e.g. haCenter at 2.
    static const EnumInfo e{QStringLiteral("TfrxHAlign"),
                            {QStringLiteral("haLeft"), QStringLiteral("haRight"), QStringLiteral("haCenter"),
                             QStringLiteral("haBlock")}};
    return e;
}

const EnumInfo& vAlignEnum()
{
    // Same order as TfrxVAlign, so vaCenter sits at 2.
    static const EnumInfo e{QStringLiteral("TfrxVAlign"),
                            {QStringLiteral("vaTop"), QStringLiteral("vaBottom"), QStringLiteral("vaCenter")}};
    return e;
}

TfrxCustomMemoView::TfrxCustomMemoView(TfrxComponent* owner) : TfrxStretcheable(owner)
{
    // Text objects have a difference encoding of their own in prepared pages.
    SetFullDiff(false);
}

// Detaches both directions. The object's own FlowTo target forgets it first, then every source
// that flows into it loses its link.
TfrxCustomMemoView::~TfrxCustomMemoView()
{
    SetFlowTo(nullptr);
    if (flowFrom_.isEmpty())
        return;
    // Sources are cleared directly rather than through SetFlowTo, so flowFrom_ of this object,
    // which is about to go, is left untouched during the loop.
    for (TfrxCustomMemoView* source : QList<TfrxCustomMemoView*>(flowFrom_))
        source->flowTo_ = nullptr;
}

// Keeps the rule that A's flowTo_ is B exactly when A is in B's flowFrom_.
void TfrxCustomMemoView::SetFlowTo(TfrxCustomMemoView* value)
{
    // An object cannot overflow into itself: its own rest would be its text again.
    if (value == this)
        value = nullptr;
    // Without this early return, setting the same target twice would append this object to
    // flowFrom_ a second time.
    if (flowTo_ == value)
        return;
    // The old target must drop this object before the link moves, or it would keep a pointer to a
    // source that no longer flows into it.
    if (flowTo_)
        flowTo_->flowFrom_.removeOne(this);
    flowTo_ = value;
    if (flowTo_)
        flowTo_->flowFrom_.append(this);
}

// The name is stored even when no such style exists, or the object has no report.
void TfrxCustomMemoView::SetStyle(const QString& name)
{
    style_ = name;
    const TfrxReport* report = Report();
    const TfrxStyleItem* item = report ? report->Styles().Find(name) : nullptr;
    if (!item)
        return;
    // A report file names the style after the object's own font, colour and
    // frame, and its style list is read before any object. What the object
    // brought of its own stays, so that a look changed after the style was
    // chosen reads back; what it left as new objects have it comes from
    // the style.
    const bool loading = IsLoading();
    // While loading, only clNone counts as "no colour of its own". An object saved with clRed
    // keeps red, and one saved with clNone takes the style's colour.
    if (!loading || Color == clNone)
        Color = item->Color;
    // ParentFont true means the object has no font of its own, so the style's font applies.
    if (!loading || ParentFont())
        SetFont(item->Font());
    // A frame with Typ 0 and no drop shadow counts as unset while loading.
    if (!loading || (Frame().Typ == 0 && !Frame().DropShadow))
        Frame().Assign(item->Frame());
}

QString TfrxCustomMemoView::Text() const
{
    // Reserves the exact length, two characters of CR LF per line. Lines "ab" and "c" give
    // "ab\r\nc\r\n", 7 characters. An empty list gives an empty text.
    qsizetype size = 0;
    for (const QString& line : memo_)
        size += line.size() + 2;
    QString text;
    text.reserve(size);
    for (const QString& line : memo_) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return text;
}

// Example: "a\r\r\nb" gives "a", "" and "b", because the lone CR ends "a" and the CR LF that
// follows ends an empty line. An empty text gives no lines.
void TfrxCustomMemoView::SetText(const QString& text)
{
    memo_.clear();
    // Lines are copied whole, between the breaks.
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n' || c == QChar(0x2028)) {
            memo_ << QStringView(text).mid(start, i - start).toString();
            // CR LF counts as one break; the LF is skipped by the extra step.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            start = i + 1;
        }
    }
    // Text after the last break becomes the last line. When the text ends in a break, nothing is
    // added.
    if (start < text.size())
        memo_ << text.mid(start);
}

QString TfrxCustomMemoView::GetComponentText() const
{
    // Unlike Text, the last line gets no trailing CR LF.
    QString text = memo_.join(QStringLiteral("\r\n"));
    if (AllowExpressions) {
        // Only the first match is replaced. This marker has no "#", so it is distinct from the
        // ones ReplaceMarkers handles.
        static const QString marker = QStringLiteral("[TOTALPAGES]");
        const qsizetype at = text.indexOf(marker, 0, Qt::CaseInsensitive);
        if (at >= 0)
            text.replace(at, marker.size(), QString::number(TotalPages));
    }
    return text;
}

void TfrxCustomMemoView::BeforePrint()
{
    TfrxStretcheable::BeforePrint();
    // A bound text is refilled from its field each time, so only unbound text needs its template
    // kept.
    if (!HasDataField())
        savedMemo_ = memo_;
}

void TfrxCustomMemoView::AfterPrint()
{
    // Puts the unexpanded template back, so the next output expands the brackets again rather than
    // reusing text with values already in place.
    if (!HasDataField())
        memo_ = savedMemo_;
    TfrxStretcheable::AfterPrint();
}

const ClassInfo& TfrxCustomMemoView::staticClassInfo()
{
    using T = TfrxCustomMemoView;
    // Built once, on first use. The name and fields registered here are shared by every text
    // object class.
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TfrxCustomMemoView"), &TfrxStretcheable::staticClassInfo(),
                    [](Persistent* owner) { return new T(ClassCast<TfrxComponent>(owner)); });
        PropertyBuilder<T> b(i);
        // These settings and Cursor, TagStr and URL are registered on the base, so both derived
        // classes have them whatever their publish lists say.
        b.boolean("FirstParaBreak", &T::FirstParaBreak, &T::FirstParaBreak, false);
        b.boolean("LastParaBreak", &T::LastParaBreak, &T::LastParaBreak, false);
        PropertyBuilder<TfrxView> v(i);
        v.integer("Cursor", &TfrxView::Cursor, &TfrxView::Cursor, 0);
        v.text("TagStr", &TfrxView::TagStr, &TfrxView::TagStr);
        v.text("URL", &TfrxView::URL, &TfrxView::URL);
        return i;
    }();
    return info;
}

const ClassInfo& TfrxMemoView::staticClassInfo()
{
    // The publish order here is the order in which the settings are registered.
    static const ClassInfo info = memoClass<TfrxMemoView>(
        "TfrxMemoView",
        {"AutoWidth", "AllowExpressions", "AllowHTMLTags", "BrushStyle", "CharSpacing", "Clipped", "Color",
         "DataField", "DataSet", "DisplayFormat", "ExpressionDelimiters", "FlowTo", "Font", "Frame", "GapX",
         "GapY", "HAlign", "HideZeros", "Highlight", "LineSpacing", "Memo", "ParagraphGap", "ParentFont",
         "Rotation", "RTLReading", "Style", "SuppressRepeated", "Underlines", "UseDefaultCharset", "WordBreak",
         "WordWrap", "Wysiwyg", "VAlign"});
    return info;
}

const ClassInfo& TfrxSysMemoView::staticClassInfo()
{
    // AllowExpressions, Clipped, DataField, DataSet, ExpressionDelimiters and FlowTo, among
    // others, are not published here, so a system text object keeps their member defaults, e.g.
    // Clipped true and delimiters "[,]".
    static const ClassInfo info = memoClass<TfrxSysMemoView>(
        "TfrxSysMemoView",
        {"AutoWidth", "BrushStyle", "CharSpacing", "Color", "DisplayFormat", "Font", "Frame", "GapX", "GapY",
         "HAlign", "HideZeros", "Highlight", "Memo", "ParentFont", "Rotation", "RTLReading", "Style",
         "SuppressRepeated", "VAlign", "WordWrap"});
    return info;
}
