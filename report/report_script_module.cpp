/*
 * Builds the script module that lets report scripts reach report objects: at construction it
 * defines unit and enum constants, a script class for every registered report class and for a few
 * module-only classes, their extra methods and properties, and global functions such as date
 * parts, IIF, aggregates and ShowMessage. Script-visible wrappers for component lists, variable
 * lists, styles and memo lines are made on demand and cached in standIns_, keyed by the wrapped
 * object's address and a kind tag. String lists, variable lists and arrays that scripts Create are
 * held in the module until the script Frees them. Most members find their report through the
 * script's Report symbol, and engine and outline members act on that report's engine and prepared
 * pages, whatever object they are called on. RegisterReportScriptModule registers the module
 * factory once; ScriptEngineObject and ScriptOutlineObject hand out shared objects that carry
 * those members.
 */
#include "report/report_script_module.h"

#include "core/codepage.h"
#include "core/color.h"
#include "core/date_time.h"
#include "core/exception.h"
#include "core/rounding.h"
#include "core/units.h"
#include "report/band.h"
#include "report/check_box_view.h"
#include "report/custom_engine.h"
#include "report/custom_outline.h"
#include "report/custom_preview_pages.h"
#include "report/data_set.h"
#include "report/dialog_page.h"
#include "report/display_format.h"
#include "report/frame.h"
#include "report/memo_view.h"
#include "report/picture_view.h"
#include "report/report.h"
#include "report/report_options.h"
#include "report/report_page.h"
#include "report/script_file_access.h"
#include "report/shape_view.h"
#include "report/stretcheable.h"
#include "report/view.h"
#include "script/class_variable.h"
#include "script/library_function.h"
#include "script/message_presenter.h"
#include "script/object_reference.h"
#include "script/rtti_module.h"
#include "script/script.h"

#include <QFile>
#include <QSaveFile>

#include <map>
#include <mutex>
#include <set>

namespace {

// Objects that scripts reach as members but that are not report components
// themselves: each stands in for a part of a report and reads it live.
class StandIn : public Persistent {
public:
    // Keeps only a reference to the class info, so that info must outlive the object; each info
    // passed in this file is a function-local static that lasts until program exit.
    explicit StandIn(const ClassInfo& info) : info_(info) {}
    // Scripts see the class given at construction rather than the C++ type, so a ComponentList
    // reports itself as TList and a MemoLines as TStrings, and members are looked up on that
    // class.
    const ClassInfo& classInfo() const override { return info_; }

private:
    const ClassInfo& info_;
};

// Root of the module's own class tree; its null parent makes defineClassTree register it with an
// empty ancestor name. Like the other class infos below it is a function-local static, built on
// the first call and shared by every later caller.
const ClassInfo& objectClass()
{
    static const ClassInfo info(QStringLiteral("TObject"), nullptr);
    return info;
}

// TStrings descends from TObject, so the Free that defineStringListMembers puts on TObject reaches
// every string list as well.
const ClassInfo& stringsClass()
{
    static const ClassInfo info(QStringLiteral("TStrings"), &objectClass());
    return info;
}

// TStringList descends from TStrings, so lists made by TStringList.Create get Add, Text, Count and
// the other TStrings members, and inheritDefaultProperties later hands it the Strings default
// property of TStrings.
const ClassInfo& stringListClass()
{
    static const ClassInfo info(QStringLiteral("TStringList"), &stringsClass());
    return info;
}

// The engine's members are those of the engine base class, so they reach
// whichever engine object a report defines as well as the stand-in below.
const ClassInfo& engineClass()
{
    static const ClassInfo info(QStringLiteral("TfrxCustomEngine"), nullptr);
    return info;
}

// TfrxEngine is a subclass of the engine base class, so members defined on TfrxCustomEngine are
// found when a script calls them on the object ScriptEngineObject returns.
const ClassInfo& engineStandInClass()
{
    static const ClassInfo info(QStringLiteral("TfrxEngine"), &engineClass());
    return info;
}

// Outline members are defined on this class; they act on the outline of the report's prepared
// pages, whichever object carries the call.
const ClassInfo& outlineClass()
{
    static const ClassInfo info(QStringLiteral("TfrxCustomOutline"), nullptr);
    return info;
}

// TList has no parent info; defineClassTree registers such parentless classes under TObject so
// they inherit Free.
const ClassInfo& listClass()
{
    static const ClassInfo info(QStringLiteral("TList"), nullptr);
    return info;
}

// Class of the wrappers around a variable list, both those borrowed from a report and those a
// script creates.
const ClassInfo& variablesClass()
{
    static const ClassInfo info(QStringLiteral("TfrxVariables"), nullptr);
    return info;
}

// Class of the arrays scripts create with TfrxArray.Create; it has no parent info and therefore
// sits under TObject.
const ClassInfo& arrayClass()
{
    static const ClassInfo info(QStringLiteral("TfrxArray"), nullptr);
    return info;
}

// Class of the wrapper that gives scripts a report's styles collection.
const ClassInfo& stylesClass()
{
    static const ClassInfo info(QStringLiteral("TfrxStyles"), nullptr);
    return info;
}

// A component's children (Objects) or its whole subtree (AllObjects), read
// when the script asks, so the list follows changes made meanwhile.
class ComponentList : public StandIn {
public:
    // The owner is kept by pointer and read again on every access; a null owner never gets this
    // far because componentList returns null first.
    ComponentList(TfrxComponent* owner, bool all) : StandIn(listClass()), owner_(owner), all_(all) {}
    // Returns a fresh copy of the direct children or of the whole subtree on each call, so Count
    // and Items rebuild it each time and reflect objects added or removed since the last read.
    QList<TfrxComponent*> items() const { return all_ ? owner_->AllObjects() : owner_->Objects(); }

private:
    TfrxComponent* owner_;
    bool all_;
};

// A list of texts, each with an object beside it, that scripts create and free.
class StringList : public StandIn {
public:
    // A list a script made with TStringList.Create: its texts live in own_ and its class is
    // TStringList.
    StringList() : StandIn(stringListClass()) {}

    // The texts: the list's own, or those of the object whose lines it shows.
    virtual QStringList& strings() { return own_; }
    // The const overload routes through the virtual non-const one, so a const MemoLines still
    // reads the memo's lines and never the empty own_.
    const QStringList& strings() const { return const_cast<StringList*>(this)->strings(); }
    // One object per text; texts changed from elsewhere have none.
    std::vector<Variant>& objects()
    {
        // Resizes objects_ lazily to the current number of texts, padding with nulls or cutting
        // from the end. Example: a memo whose text grew from 1 to 3 lines from elsewhere gives
        // objects [old, null, null] on the next call.
        objects_.resize(size_t(strings().size()), Variant::null());
        return objects_;
    }

    void insert(qsizetype index, const QString& text, const Variant& object = Variant::null())
    {
        // objects() is taken before the text is inserted so both sequences have the same length at
        // the insert; taken afterwards it would first pad a null at the end and then insert a
        // second object, leaving one object too many.
        std::vector<Variant>& o = objects();
        strings().insert(index, text);
        o.insert(o.begin() + index, object);
    }
    qsizetype checkedIndex(const Variant& index) const
    {
        // Accepts only 0 <= index < count; anything else raises before the list is touched.
        // Example: on a 3-line list, index 3 raises "List index out of bounds (3)" and index -1
        // raises with -1.
        const int64_t i = index.toInt64();
        if (i < 0 || i >= strings().size())
            throw Exception(QStringLiteral("List index out of bounds (%1)").arg(i));
        return qsizetype(i);
    }
    QString text() const
    {
        // Every line, the last one included, is followed by CRLF, and an empty list gives an empty
        // string. Example: [a, b] gives "a\r\nb\r\n".
        QString out;
        for (const QString& line : strings())
            out += line + QStringLiteral("\r\n");
        return out;
    }
    void setText(QString text)
    {
        // CRLF is turned into LF first and lone CR afterwards, so a CRLF pair does not become two
        // line breaks.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(u'\r', u'\n');
        QStringList& lines = strings();
        lines = text.split(u'\n');
        // Splitting text that ends in a line break leaves one empty last piece, which is dropped
        // so that the output of text() reads back unchanged. Example: "a\r\nb\r\n" gives [a, b];
        // an empty string gives [""], which becomes an empty list.
        if (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();
        // Writes objects_ directly rather than through objects(): every object is reset to null
        // and the length equals the new line count.
        objects_.assign(size_t(lines.size()), Variant::null());
    }

protected:
    // Lets MemoLines present itself as TStrings rather than TStringList while sharing all list
    // behaviour.
    explicit StringList(const ClassInfo& info) : StandIn(info) {}

private:
    QStringList own_;
    std::vector<Variant> objects_;
};

// The lines of a text object as a string list: what a script does to the
// list it does to the object's text.
class MemoLines : public StringList {
public:
    // Holds the memo by pointer; memoLines caches one instance per memo in standIns_, so a script
    // always gets the same object for one memo.
    explicit MemoLines(TfrxCustomMemoView* memo) : StringList(stringsClass()), memo_(memo) {}
    // Returns the memo's own line list by reference, so Add, Delete, Clear and Strings[] edit the
    // memo's text directly; objects_ stays separate and is matched to the line count by objects().
    QStringList& strings() override { return memo_->MemoLines(); }

private:
    TfrxCustomMemoView* memo_;
};

// Wraps either a report's variable list or one of its own; scripts reach both kinds through the
// same default property.
class VariablesStandIn : public StandIn {
public:
    // Borrows an existing list, such as a report's Variables or the list frxGlobalVariables()
    // returns; own_ stays empty in this case.
    explicit VariablesStandIn(TfrxVariables& variables) : StandIn(variablesClass()), variables(variables) {}
    // A list of the script's own, made by TfrxVariables.Create.
    VariablesStandIn() : StandIn(variablesClass()), own_(std::make_unique<TfrxVariables>()), variables(*own_) {}

private:
    // Declared before variables so it is constructed first, letting the default constructor bind
    // variables to *own_.
    std::unique_ptr<TfrxVariables> own_;

public:
    // Refers either to the borrowed list or to *own_; the reference is bound once and never
    // reseated.
    TfrxVariables& variables;
};

// A TfrxArray a script made.
class ArrayStandIn : public StandIn {
public:
    // The array lives inside the object, so freeing the object through TObject.Free discards
    // everything stored in it.
    ArrayStandIn() : StandIn(arrayClass()) {}
    TfrxArray array;
};

class StylesStandIn : public StandIn {
public:
    // Holds the styles collection by reference; styles() caches one wrapper per collection in
    // standIns_.
    explicit StylesStandIn(TfrxStyles& styles) : StandIn(stylesClass()), styles(styles) {}
    TfrxStyles& styles;
};

template <class T>
T* as(Persistent* object)
{
    // Checked downcast: null when the object is null or of another type, which the members below
    // test before using the receiver or an argument.
    return dynamic_cast<T*>(object);
}

bool isSetter(const QString& name)
{
    // Read and write of an indexed or default property share one handler; the name it receives
    // ends in ".SET" for a write, and the value to store is then the handler's second argument.
    return name.endsWith(QLatin1String(".SET"));
}

// The band an aggregate or ShowBand names: the band object itself, or its name.
TfrxBand* bandOf(TfrxReport& report, const Variant& value)
{
    // A band object passes through; an object that is not a band gives null rather than an error.
    if (value.isObject())
        return as<TfrxBand>(VariantToObject(value));
    // A string is looked up as an object name in the report: an empty name means no band, while an
    // unknown name or one naming something other than a band raises.
    if (value.isString()) {
        const QString name = value.toString();
        if (name.isEmpty())
            return nullptr;
        auto* band = as<TfrxBand>(report.FindObject(name));
        if (!band)
            throw Exception(QStringLiteral("There is no band named \"%1\"").arg(name));
        return band;
    }
    // Any other value, such as the default Band argument 0 of SUM or COUNT, means no band.
    return nullptr;
}

struct EnumEntry {
    // One row of kEnums: the type name scripts see, the function giving its member names, and
    // whether the type is a set rather than a plain enumeration.
    const char16_t* name;
    const EnumInfo& (*info)();
    bool set;
};

const EnumInfo& fieldTypeEnum()
{
    // The three field type names, in the order given here, form the script type TfrxFieldType that
    // the data set FieldType property is declared with.
    static const EnumInfo e{QStringLiteral("TfrxFieldType"),
                            {QStringLiteral("fftNumeric"), QStringLiteral("fftString"), QStringLiteral("fftBoolean")}};
    return e;
}

// Font styles of dot-matrix text; this system prints no dot-matrix reports,
// but scripts written for them still compile.
const EnumInfo& dmpFontStylesEnum()
{
    static const EnumInfo e{QStringLiteral("TfrxDMPFontStyles"),
                            {QStringLiteral("fsxBold"), QStringLiteral("fsxItalic"), QStringLiteral("fsxUnderline"),
                             QStringLiteral("fsxSuperScript"), QStringLiteral("fsxSubScript"),
                             QStringLiteral("fsxCondensed"), QStringLiteral("fsxWide"), QStringLiteral("fsx12cpi"),
                             QStringLiteral("fsx15cpi")}};
    return e;
}

// Walked in order by defineConstants; rows with set true become set types through DefineEnumSet,
// the rest plain enumerations through DefineEnum.
const EnumEntry kEnums[] = {
    {u"TfrxStretchMode", stretchModeEnum, false}, {u"TfrxShiftMode", shiftModeEnum, false},
    {u"TfrxDuplexMode", duplexModeEnum, false},   {u"TfrxAlign", alignEnum, false},
    {u"TfrxFrameStyle", frameStyleEnum, false},   {u"TfrxHAlign", hAlignEnum, false},
    {u"TfrxVAlign", vAlignEnum, false},           {u"TfrxShapeKind", shapeKindEnum, false},
    {u"TfrxZoomMode", zoomModeEnum, false},       {u"TfrxPrintPages", printPagesEnum, false},
    {u"TfrxRangeBegin", rangeBeginEnum, false},   {u"TfrxRangeEnd", rangeEndEnum, false},
    {u"TfrxFieldType", fieldTypeEnum, false},     {u"TfrxFormatKind", formatKindEnum, false},
    {u"TfrxFrameTypes", frameTypesEnum, true},    {u"TfrxRestrictions", restrictionsEnum, true},
    {u"TfrxPreviewButtons", previewButtonsEnum, true}, {u"TfrxDMPFontStyles", dmpFontStylesEnum, true},
    {u"TfrxCheckStyle", checkStyleEnum, false},   {u"TfrxUncheckStyle", uncheckStyleEnum, false},
};

// One length unit scripts can use: its script name and its value in report units.
struct UnitConstant {
    const char16_t* name;
    double value;
};

// Each entry becomes an Extended constant named as here, carrying the value of the like-named C++
// constant.
const UnitConstant kUnits[] = {
    {u"fr01cm", fr01cm}, {u"fr1cm", fr1cm}, {u"fr01in", fr01in},
    {u"fr1in", fr1in},   {u"fr1CharX", fr1CharX}, {u"fr1CharY", fr1CharY},
};

// One module per script: it owns the wrappers it hands to that script and the lists and arrays the
// script creates, so they live as long as the module does.
class TfrxReportFunctions : public TfsRTTIModule {
public:
    explicit TfrxReportFunctions(TfsScript* script);

private:
    // The report of the script a member was called from.
    TfrxReport& report(TfsMethodHelper* caller = nullptr) const;
    // The report's engine, raising when the report returns none.
    TfrxCustomEngine& engine() const;
    // The outline of the report's prepared pages, raising when the report returns no prepared
    // pages.
    TfrxCustomOutline& outline() const;

    // Each of these returns the one cached wrapper for its object, creating it on first use and
    // handing back the same pointer afterwards.
    Persistent* componentList(TfrxComponent* owner, bool all);
    Persistent* variables(TfrxVariables& vars);
    Persistent* memoLines(TfrxCustomMemoView* memo);
    // The lines of a text object as scripts see them, through Lines and
    // through the published Memo alike: a string list that is the text.
    TfsGetValueEvent memoLinesGetter();
    static TfsSetValueEvent memoLinesSetter();
    // The published Memo of a text object class, a list of lines, is a
    // string list to scripts (Memo1.Memo.Text, Memo1.Memo.Add) as its type
    // says, not a text.
    void showMemoAsList(TfsClassVariable& cls);
    Persistent* styles(TfrxStyles& styles);

    // Defines the unit constants, a few colour and cursor integers, and every enumeration and set
    // type listed in kEnums.
    void defineConstants();
    void defineClasses();
    TfsClassVariable* defineClassTree(const ClassInfo* info);
    void defineComponentMembers();
    void defineReportMembers();
    void defineDataSetMembers();
    void defineEngineMembers();
    void defineCollectionMembers();
    void defineStringListMembers();
    // A class takes its default property from its ancestor when it is
    // registered, so subclasses met before the ancestor got one take it now.
    void inheritDefaultProperties();
    // Defines the global date-part functions, IIF, the aggregate functions and ShowMessage.
    void defineFunctions();
    // A string list of this script's, or an error naming what was passed instead.
    StringList& stringList(const Variant& value) const;
    // The path to open for a file the calling script names, when its report
    // lets its scripts use that file; raises otherwise.
    QString scriptFile(TfsMethodHelper& caller, const QString& fileName) const
    {
        return CheckScriptFileAccess(report(&caller), fileName);
    }

    // Members are added to a class once, even when a subclass is met first.
    TfsClassVariable* cls(const ClassInfo& info) { return defineClassTree(&info); }

    // Cached wrappers keyed by the wrapped object's address and a kind tag: 0 Objects, 1
    // AllObjects, 2 variables, 3 styles, 4 memo lines. The tag keeps two wrappers of one object
    // apart, for example a page's Objects and AllObjects. Entries are never removed, so each read
    // of such a property gives the script the same object.
    std::map<std::pair<const void*, int>, std::unique_ptr<Persistent>> standIns_;
    // String lists the script created and has not freed yet.
    std::vector<std::unique_ptr<StringList>> stringLists_;
    // Variable lists and arrays the script created and has not freed yet.
    std::vector<std::unique_ptr<Persistent>> scriptObjects_;
};

TfrxReportFunctions::TfrxReportFunctions(TfsScript* script) : TfsRTTIModule(script)
{
    // Constants come first, then classes with all their members, then the global functions.
    defineConstants();
    defineClasses();
    defineFunctions();
}

TfrxReport& TfrxReportFunctions::report(TfsMethodHelper* caller) const
{
    // A method call carries the program that called it; without one, as in getters and engine
    // members, the module's own script is asked. Either way the report is found through the symbol
    // named Report, not through the object the member was called on.
    TfsScript* script = caller && caller->Prog ? caller->Prog : Script();
    TfsCustomVariable* symbol = script->FindSymbol(QStringLiteral("Report"));
    auto* found = symbol ? as<TfrxReport>(VariantToObject(symbol->Value())) : nullptr;
    // A script with no Report symbol, or whose Report is not a TfrxReport, cannot use report
    // members.
    if (!found)
        throw Exception(QStringLiteral("This script does not belong to a report"));
    return *found;
}

TfrxCustomEngine& TfrxReportFunctions::engine() const
{
    // No caller is passed, so the report is the one of the module's own script.
    TfrxCustomEngine* e = report().Engine();
    if (!e)
        throw Exception(QStringLiteral("The report has no engine"));
    return *e;
}

TfrxCustomOutline& TfrxReportFunctions::outline() const
{
    // Like engine(), the report comes from the module's own script.
    TfrxCustomPreviewPages* pages = report().PreviewPages();
    if (!pages)
        throw Exception(QStringLiteral("The report has no prepared pages"));
    return pages->Outline();
}

Persistent* TfrxReportFunctions::componentList(TfrxComponent* owner, bool all)
{
    // A null owner, as when the receiver is not a component, gives the script a null object.
    if (!owner)
        return nullptr;
    // One wrapper per owner and tag; a page's Objects and AllObjects are two different wrappers,
    // and repeated reads of either return the same one.
    auto& slot = standIns_[{owner, all ? 1 : 0}];
    if (!slot)
        slot = std::make_unique<ComponentList>(owner, all);
    return slot.get();
}

Persistent* TfrxReportFunctions::variables(TfrxVariables& vars)
{
    // Tag 2; the same wrapper serves every read of a report's Variables, and of
    // frxGlobalVariables, which defineClasses binds once.
    auto& slot = standIns_[{&vars, 2}];
    if (!slot)
        slot = std::make_unique<VariablesStandIn>(vars);
    return slot.get();
}

Persistent* TfrxReportFunctions::memoLines(TfrxCustomMemoView* memo)
{
    // Tag 4; Memo and Lines of one text object share this wrapper and therefore the same objects
    // beside its lines.
    auto& slot = standIns_[{memo, 4}];
    if (!slot)
        slot = std::make_unique<MemoLines>(memo);
    return slot.get();
}

TfsGetValueEvent TfrxReportFunctions::memoLinesGetter()
{
    // Captures this to reach the module's cache; a receiver that is not a text object reads as
    // null.
    return [this](Persistent* o, const ClassInfo*, const QString&) {
        auto* self = as<TfrxCustomMemoView>(o);
        return self ? ObjectToVariant(memoLines(self)) : Variant::null();
    };
}

TfsSetValueEvent TfrxReportFunctions::memoLinesSetter()
{
    // Uses no module state, hence static. Example: Memo1.Lines := 'a' + #13#10 + 'b' passes the
    // text to SetText, while Memo1.Lines := SL copies the lines of the string list SL into the
    // memo.
    return [](Persistent* o, const ClassInfo*, const Variant& v, const QString&) {
        auto* self = as<TfrxCustomMemoView>(o);
        if (!self)
            return;
        // Another list's texts, or a text split into lines.
        if (auto* list = v.isObject() ? as<StringList>(VariantToObject(v)) : nullptr)
            self->SetMemo(list->strings());
        else
            self->SetText(v.toString());
    };
}

void TfrxReportFunctions::showMemoAsList(TfsClassVariable& cls)
{
    for (int i = 0; i < cls.MembersCount(); ++i) {
        auto* member = dynamic_cast<TfsPropertyHelper*>(cls.Members(i));
        // Only a published property of kind Lines whose name is Memo in any letter case is
        // changed; all other members keep their definition.
        if (!member || !member->Published || member->Published->kind != PropertyKind::Lines ||
            member->Name().compare(QLatin1String("Memo"), Qt::CaseInsensitive) != 0)
            continue;
        // The published accessor is dropped and the callbacks set below serve reads and writes
        // instead, as a writable TStrings object.
        member->Published = nullptr;
        member->Typ = fvtClass;
        member->TypeName = QStringLiteral("TStrings");
        member->IsReadOnly = false;
        member->OnGetValue = memoLinesGetter();
        member->OnSetValue = memoLinesSetter();
    }
}

Persistent* TfrxReportFunctions::styles(TfrxStyles& s)
{
    // Tag 3; one wrapper per styles collection, returned for every read of a report's Styles.
    auto& slot = standIns_[{&s, 3}];
    if (!slot)
        slot = std::make_unique<StylesStandIn>(s);
    return slot.get();
}

void TfrxReportFunctions::defineConstants()
{
    TfsScript& s = *Script();
    // Each unit in kUnits becomes an Extended constant under its own name.
    for (const UnitConstant& u : kUnits)
        s.DefineConstant(QString::fromUtf16(u.name), QStringLiteral("Extended"), Variant(u.value));
    s.DefineConstant(QStringLiteral("clTransparent"), QStringLiteral("Integer"), Variant(int(clTransparent)));
    s.DefineConstant(QStringLiteral("crHand"), QStringLiteral("Integer"), Variant(crHand));
    s.DefineConstant(QStringLiteral("crZoom"), QStringLiteral("Integer"), Variant(crZoom));
    s.DefineConstant(QStringLiteral("crFormat"), QStringLiteral("Integer"), Variant(crFormat));
    for (const EnumEntry& e : kEnums) {
        // Member names are joined as "a, b, c", the form DefineEnum and DefineEnumSet are given
        // here.
        const QString names = e.info().members.join(QStringLiteral(", "));
        if (e.set)
            s.DefineEnumSet(QString::fromUtf16(e.name), names);
        else
            s.DefineEnum(QString::fromUtf16(e.name), names);
    }
}

TfsClassVariable* TfrxReportFunctions::defineClassTree(const ClassInfo* info)
{
    // A class the script already knows by name is returned as it is, so each class is defined once
    // however many paths reach it.
    if (TfsClassVariable* known = Script()->FindClassSymbol(info->name()))
        return known;
    // Ancestors are defined before the class itself, so DefineClass can refer to its ancestor's
    // symbol.
    if (info->parent())
        defineClassTree(info->parent());
    // Parentless classes other than TObject get TObject as ancestor so Free reaches them; TObject
    // itself gets an empty ancestor name. Example: TList has no parent info and is registered
    // under TObject.
    const bool root = !info->parent() && info != &objectClass();
    TfsClassVariable* c =
        Script()->DefineClass(info, info->parent() ? info->parent()->name() : root ? QStringLiteral("TObject") : QString());
    // Text object classes and their subclasses get Memo turned into a string list as soon as they
    // are defined, before any member is added to them.
    if (info->inheritsFrom(TfrxCustomMemoView::staticClassInfo()))
        showMemoAsList(*c);
    // Sub-objects (fonts, frames, option groups) and referenced classes are
    // reachable from scripts too, so Memo1.Font.Size reads and writes.
    for (const PropertyInfo* p : info->properties())
        if (p->objectClass)
            defineClassTree(p->objectClass);
    return c;
}

void TfrxReportFunctions::defineClasses()
{
    // Every class in the registry is defined first, each bringing its ancestors and property
    // classes along.
    for (const QString& name : classRegistry().Names())
        if (const ClassInfo* info = classRegistry().Find(name))
            defineClassTree(info);
    // Roots first: every class of the module descends from TObject.
    defineClassTree(&objectClass());
    // The module-only classes follow; those already met as ancestors or property types are only
    // looked up.
    for (const ClassInfo* info : {&stringListClass(), &engineClass(), &engineStandInClass(), &outlineClass(),
                                  &listClass(), &variablesClass(), &arrayClass(), &stylesClass()})
        defineClassTree(info);
    // Members are added only after every class exists; cls() then just finds each class by name.
    defineStringListMembers();
    defineComponentMembers();
    defineReportMembers();
    defineDataSetMembers();
    defineEngineMembers();
    defineCollectionMembers();
    // Runs after every DefineDefaultProperty call above, since it copies ancestors' default
    // properties as they stand at this point.
    inheritDefaultProperties();
    // The list frxGlobalVariables() returns becomes a script object through the same cached
    // wrapper kind as a report's Variables.
    Script()->DefineObject(QStringLiteral("frxGlobalVariables"), variables(frxGlobalVariables()));
}

void TfrxReportFunctions::defineComponentMembers()
{
    // Members put on TfrxComponent reach every report component class through the ancestor chain.
    TfsClassVariable* component = cls(TfrxComponent::staticClassInfo());
    component->DefineClassMethod(QStringLiteral("function FindObject(AName: String): TfrxComponent"),
                                 [](Persistent* o, const ClassInfo*, const QString&, TfsMethodHelper& c) {
                                     // Searches from the receiver; a receiver that is not a
                                     // component gives null.
                                     auto* self = as<TfrxComponent>(o);
                                     return self ? ObjectToVariant(self->FindObject(LibraryArguments(c).text(0)))
                                                 : Variant::null();
                                 });
    component->DefineClassMethod(
        QStringLiteral("procedure SetBounds(ALeft, ATop, AWidth, AHeight: Extended)"),
        [](Persistent* o, const ClassInfo*, const QString&, TfsMethodHelper& c) {
            // All four arguments are read as numbers; a receiver that is not a component ignores
            // the call.
            LibraryArguments a(c);
            if (auto* self = as<TfrxComponent>(o))
                self->SetBounds(a.number(0), a.number(1), a.number(2), a.number(3));
            return Variant();
        });
    // Objects gives the direct children and AllObjects the whole subtree, both as cached live
    // lists, so a script can loop over Count and Items after adding objects.
    component->DefineClassProperty(QStringLiteral("Objects"), QStringLiteral("TList"),
                                   [this](Persistent* o, const ClassInfo*, const QString&) {
                                       return ObjectToVariant(componentList(as<TfrxComponent>(o), false));
                                   });
    component->DefineClassProperty(QStringLiteral("AllObjects"), QStringLiteral("TList"),
                                   [this](Persistent* o, const ClassInfo*, const QString&) {
                                       return ObjectToVariant(componentList(as<TfrxComponent>(o), true));
                                   });
    component->DefineClassProperty(QStringLiteral("Parent"), QStringLiteral("TfrxComponent"),
                                   [](Persistent* o, const ClassInfo*, const QString&) {
                                       auto* self = as<TfrxComponent>(o);
                                       return ObjectToVariant(self ? self->Parent() : nullptr);
                                   });
    component->DefineClassProperty(QStringLiteral("Page"), QStringLiteral("TfrxPage"),
                                   [](Persistent* o, const ClassInfo*, const QString&) {
                                       auto* self = as<TfrxComponent>(o);
                                       return ObjectToVariant(self ? self->Page() : nullptr);
                                   });
    component->DefineClassProperty(QStringLiteral("AbsLeft"), QStringLiteral("Extended"),
                                   [](Persistent* o, const ClassInfo*, const QString&) {
                                       // AbsLeft and AbsTop come from the component's own
                                       // computation of its position; a receiver that is not a
                                       // component reads 0.
                                       auto* self = as<TfrxComponent>(o);
                                       return self ? Variant(self->AbsLeft()) : Variant(0.0);
                                   });
    component->DefineClassProperty(QStringLiteral("AbsTop"), QStringLiteral("Extended"),
                                   [](Persistent* o, const ClassInfo*, const QString&) {
                                       auto* self = as<TfrxComponent>(o);
                                       return self ? Variant(self->AbsTop()) : Variant(0.0);
                                   });

    // Defined only when the view class publishes no TagStr of its own, so a published property is
    // never shadowed.
    if (!TfrxView::staticClassInfo().findProperty(QStringLiteral("TagStr")))
        cls(TfrxView::staticClassInfo())
            ->DefineClassProperty(
                QStringLiteral("TagStr"), QStringLiteral("String"),
                [](Persistent* o, const ClassInfo*, const QString&) {
                    auto* self = as<TfrxView>(o);
                    return Variant(self ? self->TagStr : QString());
                },
                [](Persistent* o, const ClassInfo*, const Variant& v, const QString&) {
                    if (auto* self = as<TfrxView>(o))
                        self->TagStr = v.toString();
                });

    // CalcHeight is reached by every stretchable class; a receiver of another type gets 0.
    cls(TfrxStretcheable::staticClassInfo())
        ->DefineClassMethod(QStringLiteral("function CalcHeight: Extended"),
                            [](Persistent* o, const ClassInfo*, const QString&, TfsMethodHelper&) {
                                auto* self = as<TfrxStretcheable>(o);
                                return Variant(self ? self->CalcHeight() : 0.0);
                            });
    TfsClassVariable* memo = cls(TfrxCustomMemoView::staticClassInfo());
    // CalcWidth exists only on text object classes; a receiver of another type gets 0.
    memo->DefineClassMethod(QStringLiteral("function CalcWidth: Extended"),
                            [](Persistent* o, const ClassInfo*, const QString&, TfsMethodHelper&) {
                                auto* self = as<TfrxCustomMemoView>(o);
                                return Variant(self ? self->CalcWidth() : 0.0);
                            });
    // Lines shares its getter and setter with the rewired Memo, so both read and edit the same
    // text.
    memo->DefineClassProperty(QStringLiteral("Lines"), QStringLiteral("TStrings"), memoLinesGetter(), memoLinesSetter());
    // AnsiText reads and writes the same text as the memo's Text, with no conversion of its own.
    memo->DefineClassProperty(
        QStringLiteral("AnsiText"), QStringLiteral("String"),
        [](Persistent* o, const ClassInfo*, const QString&) {
            auto* self = as<TfrxCustomMemoView>(o);
            return Variant(self ? self->Text() : QString());
        },
        [](Persistent* o, const ClassInfo*, const Variant& v, const QString&) {
            if (auto* self = as<TfrxCustomMemoView>(o))
                self->SetText(v.toString());
        });

    cls(TfrxPictureView::staticClassInfo())
        ->DefineClassMethod(QStringLiteral("procedure LoadFromFile(FileName: String)"),
                            [this](Persistent* o, const ClassInfo*, const QString&, TfsMethodHelper& c) {
                                // The name passes scriptFile before the picture loads, so the
                                // picture can read only files its report lets scripts use.
                                if (auto* self = as<TfrxPictureView>(o))
                                    self->LoadFromFile(scriptFile(c, LibraryArguments(c).text(0)));
                                return Variant();
                            });

    // Read-only, and added only when the band class publishes no Overflow.
    if (!TfrxBand::staticClassInfo().findProperty(QStringLiteral("Overflow")))
        cls(TfrxBand::staticClassInfo())
            ->DefineClassProperty(QStringLiteral("Overflow"), QStringLiteral("Boolean"),
                                  [](Persistent* o, const ClassInfo*, const QString&) {
                                      auto* self = as<TfrxBand>(o);
                                      return Variant(self && self->Overflow);
                                  });

    TfsClassVariable* dialog = cls(TfrxDialogPage::staticClassInfo());
    dialog->DefineClassMethod(QStringLiteral("function ShowModal: Integer"),
                              [](Persistent* o, const ClassInfo*, const QString&, TfsMethodHelper&) -> Variant {
                                  auto* self = as<TfrxDialogPage>(o);
                                  // ShowModal always raises, so a script that shows a dialog stops
                                  // with the page's name in the message.
                                  throw Exception(QStringLiteral("Dialog page %1 cannot be shown: this system shows "
                                                                 "no report dialogs")
                                                      .arg(self ? self->Name() : QString()));
                              });
    // Added only when not published; scripts can still set and read ModalResult although the
    // dialog is never shown.
    if (!TfrxDialogPage::staticClassInfo().findProperty(QStringLiteral("ModalResult")))
        dialog->DefineClassProperty(
            QStringLiteral("ModalResult"), QStringLiteral("Integer"),
            [](Persistent* o, const ClassInfo*, const QString&) {
                auto* self = as<TfrxDialogPage>(o);
                return Variant(self ? self->ModalResult : 0);
            },
            [](Persistent* o, const ClassInfo*, const Variant& v, const QString&) {
                if (auto* self = as<TfrxDialogPage>(o))
                    self->ModalResult = v.toInt();
            });
}

void TfrxReportFunctions::defineReportMembers()
{
    TfsClassVariable* r = cls(TfrxReport::staticClassInfo());
    r->DefineClassMethod(QStringLiteral("function Calc(const Expr: String): Variant"),
                         [](Persistent* o, const ClassInfo*, const QString&, TfsMethodHelper& c) {
                             // Evaluates the expression text through the report; a receiver that
                             // is not a report gives null.
                             auto* self = as<TfrxReport>(o);
                             return self ? self->Calc(LibraryArguments(c).text(0)) : Variant::null();
                         });
    r->DefineClassMethod(QStringLiteral("function GetDataset(const Name: String): TfrxDataSet"),
                         [](Persistent* o, const ClassInfo*, const QString&, TfsMethodHelper& c) {
                             // Looks the data set up by name through the report; a receiver that
                             // is not a report gives null.
                             auto* self = as<TfrxReport>(o);
                             return ObjectToVariant(self ? self->GetDataset(LibraryArguments(c).text(0)) : nullptr);
                         });
    // The pages are the report's children, reached by their place.
    r->DefineClassProperty(QStringLiteral("PagesCount"), QStringLiteral("Integer"),
                           [](Persistent* o, const ClassInfo*, const QString&) {
                               auto* self = as<TfrxReport>(o);
                               return Variant(self ? self->PagesCount() : 0);
                           });
    r->DefineIndexedProperty(QStringLiteral("Pages"), QStringLiteral("Integer"), QStringLiteral("TfrxPage"),
                             [](Persistent* o, const ClassInfo*, const QString&, TfsMethodHelper& c) {
                                 auto* self = as<TfrxReport>(o);
                                 const int64_t index = c.Arg(0).toInt64();
                                 // Index 0 is the first page; any index outside 0 to PagesCount-1,
                                 // or a receiver that is not a report, raises. Example: with 2
                                 // pages, Pages[2] raises "List index out of bounds (2)".
                                 if (!self || index < 0 || index >= self->PagesCount())
                                     throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
                                 return ObjectToVariant(self->Pages(int(index)));
                             }, true);
    r->DefineClassMethod(
        QStringLiteral("function LoadFromFile(const FileName: String; ExceptionIfNotFound: Boolean = False): Boolean"),
        [this](Persistent* o, const ClassInfo*, const QString&, TfsMethodHelper& c) {
            LibraryArguments a(c);
            auto* self = as<TfrxReport>(o);
            // The name passes scriptFile first, which raises when the report does not let its
            // scripts use that file; ExceptionIfNotFound defaults to false.
            return Variant(self && self->LoadFromFile(scriptFile(c, a.text(0)), a.boolean(1)));
        });
    // The report's own file names, as a script writes them, are held to the
    // script's folders like the files it opens.
    if (auto* iniFile = dynamic_cast<TfsPropertyHelper*>(r->FindMember(QStringLiteral("IniFile")))) {
        // The published accessor is replaced so each write passes CheckScriptIniFile, and the
        // value stored is whatever that check returns.
        iniFile->Published = nullptr;
        iniFile->OnGetValue = [](Persistent* o, const ClassInfo*, const QString&) {
            auto* self = as<TfrxReport>(o);
            return Variant(self ? self->IniFile : QString());
        };
        iniFile->OnSetValue = [](Persistent* o, const ClassInfo*, const Variant& v, const QString&) {
            if (auto* self = as<TfrxReport>(o))
                self->IniFile = CheckScriptIniFile(*self, v.toString());
        };
    }
    if (auto* parent = dynamic_cast<TfsPropertyHelper*>(r->FindMember(QStringLiteral("ParentReport")))) {
        parent->Published = nullptr;
        parent->OnGetValue = [](Persistent* o, const ClassInfo*, const QString&) {
            auto* self = as<TfrxReport>(o);
            return Variant(self ? self->ParentReport : QString());
        };
        parent->OnSetValue = [](Persistent* o, const ClassInfo*, const Variant& v, const QString&) {
            if (auto* self = as<TfrxReport>(o)) {
                // The check runs before the new parent name is set, so a name it rejects with an
                // exception is never stored.
                CheckScriptParentReport(*self, v.toString());
                self->SetParentReport(v.toString());
            }
        };
    }
    // Offered as the report's other members are, and held to the same folders
    // as every file a script writes.
    r->DefineClassMethod(QStringLiteral("procedure SaveToFile(const FileName: String)"),
                         [this](Persistent* o, const ClassInfo*, const QString&, TfsMethodHelper& c) {
                             // The target path passes scriptFile like every other file a script
                             // writes.
                             if (auto* self = as<TfrxReport>(o))
                                 self->SaveToFile(scriptFile(c, LibraryArguments(c).text(0)));
                             return Variant();
                         });
    r->DefineClassMethod(QStringLiteral("procedure ShowReport(ClearLastReport: Boolean = True)"),
                         [](Persistent* o, const ClassInfo*, const QString&, TfsMethodHelper& c) {
                             // Calls TfrxReport::ShowReport with the argument, true by default.
                             if (auto* self = as<TfrxReport>(o))
                                 self->ShowReport(LibraryArguments(c).boolean(0));
                             return Variant();
                         });
    r->DefineClassProperty(
        QStringLiteral("Terminated"), QStringLiteral("Boolean"),
        [](Persistent* o, const ClassInfo*, const QString&) {
            auto* self = as<TfrxReport>(o);
            return Variant(self && self->Terminated());
        },
        [](Persistent* o, const ClassInfo*, const Variant& v, const QString&) {
            // Setting true goes through SetTerminated, which also asks the report's script to stop
            // its running program; setting false only clears the flag.
            if (auto* self = as<TfrxReport>(o))
                self->SetTerminated(v.toBool());
        });
    r->DefineClassProperty(QStringLiteral("Variables"), QStringLiteral("TfrxVariables"),
                           [this](Persistent* o, const ClassInfo*, const QString&) {
                               // Returns the cached wrapper of the report's variable list, so a
                               // script sees one object per report.
                               auto* self = as<TfrxReport>(o);
                               return ObjectToVariant(self ? variables(self->Variables()) : nullptr);
                           });
    r->DefineClassProperty(QStringLiteral("Styles"), QStringLiteral("TfrxStyles"),
                           [this](Persistent* o, const ClassInfo*, const QString&) {
                               // Returns the cached wrapper of the report's styles; a receiver
                               // that is not a report gives null.
                               auto* self = as<TfrxReport>(o);
                               return ObjectToVariant(self ? styles(self->Styles()) : nullptr);
                           });
}

void TfrxReportFunctions::defineDataSetMembers()
{
    // Data set members; with a receiver that is not a data set the actions do nothing and the
    // functions return false, 0, null or an empty text.
    TfsClassVariable* d = cls(TfrxDataSet::staticClassInfo());
    using Action = void (TfrxDataSet::*)();
    // Open, Close, First, Next and Prior share one handler shape, each with its own
    // member-function pointer.
    const std::pair<const char16_t*, Action> actions[] = {
        {u"procedure Open", &TfrxDataSet::Open},   {u"procedure Close", &TfrxDataSet::Close},
        {u"procedure First", &TfrxDataSet::First}, {u"procedure Next", &TfrxDataSet::Next},
        {u"procedure Prior", &TfrxDataSet::Prior},
    };
    for (const auto& [declaration, action] : actions) {
        // An init-capture: clang before version 16 rejects capturing a structured binding.
        d->DefineClassMethod(QString::fromUtf16(declaration),
                             [action = action](Persistent* o, const ClassInfo*, const QString&, TfsMethodHelper&) {
                                 if (auto* self = as<TfrxDataSet>(o))
                                     (self->*action)();
                                 return Variant();
                             });
    }
    d->DefineClassMethod(QStringLiteral("function Eof: Boolean"),
                         [](Persistent* o, const ClassInfo*, const QString&, TfsMethodHelper&) {
                             auto* self = as<TfrxDataSet>(o);
                             // A receiver that is not a data set reads as being at the end, so a
                             // loop on "not Eof" ends at once.
                             return Variant(!self || self->Eof());
                         });
    d->DefineClassMethod(QStringLiteral("function FieldsCount: Integer"),
                         [](Persistent* o, const ClassInfo*, const QString&, TfsMethodHelper&) {
                             auto* self = as<TfrxDataSet>(o);
                             return Variant(self ? self->FieldsCount() : 0);
                         });
    d->DefineClassMethod(QStringLiteral("function HasField(const FieldName: String): Boolean"),
                         [](Persistent* o, const ClassInfo*, const QString&, TfsMethodHelper& c) {
                             auto* self = as<TfrxDataSet>(o);
                             return Variant(self && self->HasField(LibraryArguments(c).text(0)));
                         });
    d->DefineClassMethod(QStringLiteral("function IsBlobField(const FieldName: String): Boolean"),
                         [](Persistent* o, const ClassInfo*, const QString&, TfsMethodHelper& c) {
                             auto* self = as<TfrxDataSet>(o);
                             return Variant(self && self->IsBlobField(LibraryArguments(c).text(0)));
                         });
    d->DefineClassMethod(QStringLiteral("function RecordCount: Integer"),
                         [](Persistent* o, const ClassInfo*, const QString&, TfsMethodHelper&) {
                             auto* self = as<TfrxDataSet>(o);
                             return Variant(self ? self->RecordCount() : 0);
                         });
    d->DefineClassProperty(QStringLiteral("RecNo"), QStringLiteral("Integer"),
                           [](Persistent* o, const ClassInfo*, const QString&) {
                               auto* self = as<TfrxDataSet>(o);
                               return Variant(self ? self->RecNo() : 0);
                           });
    // DisplayText, DisplayWidth and FieldType take a field name as their index, as in
    // DataSet1.DisplayText['Name'].
    d->DefineIndexedProperty(QStringLiteral("DisplayText"), QStringLiteral("String"), QStringLiteral("String"),
                             [](Persistent* o, const ClassInfo*, const QString&, TfsMethodHelper& c) {
                                 auto* self = as<TfrxDataSet>(o);
                                 return Variant(self ? self->DisplayText(c.Arg(0).toString()) : QString());
                             }, true);
    d->DefineIndexedProperty(QStringLiteral("DisplayWidth"), QStringLiteral("String"), QStringLiteral("Integer"),
                             [](Persistent* o, const ClassInfo*, const QString&, TfsMethodHelper& c) {
                                 auto* self = as<TfrxDataSet>(o);
                                 return Variant(self ? self->DisplayWidth(c.Arg(0).toString()) : 0);
                             }, true);
    d->DefineIndexedProperty(QStringLiteral("FieldType"), QStringLiteral("String"), QStringLiteral("TfrxFieldType"),
                             [](Persistent* o, const ClassInfo*, const QString&, TfsMethodHelper& c) {
                                 auto* self = as<TfrxDataSet>(o);
                                 // The field type is handed to the script as an integer, typed as
                                 // TfrxFieldType.
                                 return Variant(self ? int(self->FieldType(c.Arg(0).toString())) : 0);
                             }, true);
    // Value is the default property, so DataSet1['Name'] reads a field value; a receiver that is
    // not a data set gives null.
    d->DefineDefaultProperty(QStringLiteral("Value"), QStringLiteral("String"), QStringLiteral("Variant"),
                             [](Persistent* o, const ClassInfo*, const QString&, TfsMethodHelper& c) {
                                 auto* self = as<TfrxDataSet>(o);
                                 return self ? self->Value(c.Arg(0).toString()) : Variant::null();
                             }, true);
}

void TfrxReportFunctions::defineEngineMembers()
{
    // Engine and outline members ignore the object they are called on and act on the report's
    // engine and outline, so the shared object ScriptEngineObject returns can carry them.
    TfsClassVariable* e = cls(engineClass());
    e->DefineClassMethod(QStringLiteral("procedure AddAnchor(const Text: String)"),
                         [this](Persistent*, const ClassInfo*, const QString&, TfsMethodHelper& c) {
                             // Anchors go to the calling script's report's prepared pages; when
                             // there are none the call does nothing.
                             TfrxCustomPreviewPages* pages = report(&c).PreviewPages();
                             if (pages)
                                 pages->AddAnchor(LibraryArguments(c).text(0));
                             return Variant();
                         });
    e->DefineClassMethod(QStringLiteral("function GetAnchorPage(const Text: String): Integer"),
                         [this](Persistent*, const ClassInfo*, const QString&, TfsMethodHelper& c) {
                             TfrxCustomPreviewPages* pages = report(&c).PreviewPages();
                             // Page 1 when the report has no prepared pages.
                             return Variant(pages ? pages->GetAnchorPage(LibraryArguments(c).text(0)) : 1);
                         });
    e->DefineClassMethod(QStringLiteral("procedure NewPage"),
                         [this](Persistent*, const ClassInfo*, const QString&, TfsMethodHelper&) {
                             // NewPage, NewColumn, StopReport and FreeSpace go through engine(),
                             // which finds the report through the module's script, not the
                             // caller's.
                             engine().NewPage();
                             return Variant();
                         });
    e->DefineClassMethod(QStringLiteral("procedure NewColumn"),
                         [this](Persistent*, const ClassInfo*, const QString&, TfsMethodHelper&) {
                             engine().NewColumn();
                             return Variant();
                         });
    e->DefineClassMethod(QStringLiteral("procedure StopReport"),
                         [this](Persistent*, const ClassInfo*, const QString&, TfsMethodHelper&) {
                             engine().StopReport();
                             return Variant();
                         });
    e->DefineClassMethod(QStringLiteral("function FreeSpace: Extended"),
                         [this](Persistent*, const ClassInfo*, const QString&, TfsMethodHelper&) {
                             return Variant(engine().FreeSpace());
                         });
    // A band object, or the class name of the bands to show ("TfrxReportTitle").
    e->DefineClassMethod(QStringLiteral("procedure ShowBand(Band: Variant)"),
                         [this](Persistent*, const ClassInfo*, const QString&, TfsMethodHelper& c) {
                             // An object that is not a band raises; any other value is taken as a
                             // band class name and shown by class.
                             const Variant band = c.Arg(0);
                             if (band.isObject()) {
                                 auto* b = as<TfrxBand>(VariantToObject(band));
                                 if (!b)
                                     throw Exception(QStringLiteral("ShowBand needs a band"));
                                 engine().ShowBand(b);
                             } else {
                                 engine().ShowBandByClass(band.toString());
                             }
                             return Variant();
                         });
    // One engine position property: its script name and the engine's getter and setter as member
    // pointers.
    struct Position {
        const char16_t* name;
        double (TfrxCustomEngine::*get)() const;
        void (TfrxCustomEngine::*set)(double);
    };
    // Looped over below to define four read-write Extended properties with identical handlers.
    const Position positions[] = {
        {u"CurX", &TfrxCustomEngine::CurX, &TfrxCustomEngine::SetCurX},
        {u"CurY", &TfrxCustomEngine::CurY, &TfrxCustomEngine::SetCurY},
        {u"PageHeight", &TfrxCustomEngine::PageHeight, &TfrxCustomEngine::SetPageHeight},
        {u"PageWidth", &TfrxCustomEngine::PageWidth, &TfrxCustomEngine::SetPageWidth},
    };
    for (const Position& p : positions) {
        e->DefineClassProperty(
            QString::fromUtf16(p.name), QStringLiteral("Extended"),
            [this, get = p.get](Persistent*, const ClassInfo*, const QString&) { return Variant((engine().*get)()); },
            [this, set = p.set](Persistent*, const ClassInfo*, const Variant& v, const QString&) {
                (engine().*set)(v.toDouble());
            });
    }
    // Column and pass properties read and write the engine directly, with the value converted to
    // the setter's type.
    e->DefineClassProperty(
        QStringLiteral("CurColumn"), QStringLiteral("Integer"),
        [this](Persistent*, const ClassInfo*, const QString&) { return Variant(engine().CurColumn()); },
        [this](Persistent*, const ClassInfo*, const Variant& v, const QString&) { engine().SetCurColumn(v.toInt()); });
    e->DefineClassProperty(
        QStringLiteral("CurVColumn"), QStringLiteral("Integer"),
        [this](Persistent*, const ClassInfo*, const QString&) { return Variant(engine().CurVColumn()); },
        [this](Persistent*, const ClassInfo*, const Variant& v, const QString&) { engine().SetCurVColumn(v.toInt()); });
    e->DefineClassProperty(
        QStringLiteral("FinalPass"), QStringLiteral("Boolean"),
        [this](Persistent*, const ClassInfo*, const QString&) { return Variant(engine().FinalPass()); },
        [this](Persistent*, const ClassInfo*, const Variant& v, const QString&) { engine().SetFinalPass(v.toBool()); });
    e->DefineClassProperty(
        QStringLiteral("SecondScriptCall"), QStringLiteral("Boolean"),
        [this](Persistent*, const ClassInfo*, const QString&) { return Variant(engine().SecondScriptCall()); },
        [this](Persistent*, const ClassInfo*, const Variant& v, const QString&) {
            engine().SetSecondScriptCall(v.toBool());
        });
    // A script may set the run's date and time, for example to print a
    // protocol again with the day it was first made; [Date] and [Time] follow.
    e->DefineClassProperty(
        QStringLiteral("StartDate"), QStringLiteral("TDateTime"),
        [this](Persistent*, const ClassInfo*, const QString&) { return Variant::fromDate(engine().StartDate()); },
        [this](Persistent*, const ClassInfo*, const Variant& v, const QString&) { engine().SetStartDate(v.toDate()); });
    e->DefineClassProperty(
        QStringLiteral("StartTime"), QStringLiteral("TDateTime"),
        [this](Persistent*, const ClassInfo*, const QString&) { return Variant::fromDate(engine().StartTime()); },
        [this](Persistent*, const ClassInfo*, const Variant& v, const QString&) { engine().SetStartTime(v.toDate()); });
    // DoublePass has a getter only, so scripts can read it but not set it.
    e->DefineClassProperty(QStringLiteral("DoublePass"), QStringLiteral("Boolean"),
                           [this](Persistent*, const ClassInfo*, const QString&) { return Variant(engine().DoublePass()); });
    // TotalPages is writable, handing the script's integer straight to the engine.
    e->DefineClassProperty(
        QStringLiteral("TotalPages"), QStringLiteral("Integer"),
        [this](Persistent*, const ClassInfo*, const QString&) { return Variant(engine().TotalPages()); },
        [this](Persistent*, const ClassInfo*, const Variant& v, const QString&) { engine().SetTotalPages(v.toInt()); });

    TfsClassVariable* o = cls(outlineClass());
    o->DefineClassMethod(QStringLiteral("procedure AddItem(const Text: String)"),
                         [this](Persistent*, const ClassInfo*, const QString&, TfsMethodHelper& c) {
                             // The item points at where the engine stands on the page.
                             const int top = int(RoundHalfEvenValue(engine().CurY()));
                             outline().AddItem(LibraryArguments(c).text(0), top);
                             return Variant();
                         });
    o->DefineClassMethod(QStringLiteral("procedure LevelRoot"),
                         [this](Persistent*, const ClassInfo*, const QString&, TfsMethodHelper&) {
                             // LevelRoot and LevelUp pass straight to the outline of the report's
                             // prepared pages.
                             outline().LevelRoot();
                             return Variant();
                         });
    o->DefineClassMethod(QStringLiteral("procedure LevelUp"),
                         [this](Persistent*, const ClassInfo*, const QString&, TfsMethodHelper&) {
                             outline().LevelUp();
                             return Variant();
                         });
}

void TfrxReportFunctions::defineCollectionMembers()
{
    TfsClassVariable* list = cls(listClass());
    list->DefineClassProperty(QStringLiteral("Count"), QStringLiteral("Integer"),
                              [](Persistent* o, const ClassInfo*, const QString&) {
                                  // Count and Items both call items(), so each reads the owner's
                                  // children at that moment; a receiver that is not a component
                                  // list counts 0.
                                  auto* self = as<ComponentList>(o);
                                  return Variant(self ? int(self->items().size()) : 0);
                              });
    // Items is the default property of TList, so Page1.Objects[0] reads the first child. Example:
    // with 3 children, index 3 raises "List index out of bounds (3)".
    list->DefineDefaultProperty(QStringLiteral("Items"), QStringLiteral("Integer"), QStringLiteral("TfrxComponent"),
                                [](Persistent* o, const ClassInfo*, const QString&, TfsMethodHelper& c) {
                                    auto* self = as<ComponentList>(o);
                                    const QList<TfrxComponent*> items = self ? self->items() : QList<TfrxComponent*>();
                                    const int64_t index = c.Arg(0).toInt64();
                                    if (index < 0 || index >= items.size())
                                        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
                                    return ObjectToVariant(items[qsizetype(index)]);
                                }, true);

    TfsClassVariable* vars = cls(variablesClass());
    vars->DefineClassConstructor(QStringLiteral("constructor Create"),
                                 [this](Persistent*, const ClassInfo*, const QString&, TfsMethodHelper&) {
                                     // The new list is owned by scriptObjects_; the pointer the
                                     // script holds stays valid until TObject.Free removes it.
                                     scriptObjects_.push_back(std::make_unique<VariablesStandIn>());
                                     return ObjectToVariant(scriptObjects_.back().get());
                                 });
    TfsClassVariable* array = cls(arrayClass());
    array->DefineClassConstructor(QStringLiteral("constructor Create"),
                                  [this](Persistent*, const ClassInfo*, const QString&, TfsMethodHelper&) {
                                      // Arrays are kept in the same vector as variable lists and
                                      // freed by the same search in Free.
                                      scriptObjects_.push_back(std::make_unique<ArrayStandIn>());
                                      return ObjectToVariant(scriptObjects_.back().get());
                                  });
    // Values keyed by any value, matched by its text in any letter case.
    array->DefineDefaultProperty(QStringLiteral("Variables"), QStringLiteral("Variant"), QStringLiteral("Variant"),
                                 [](Persistent* o, const ClassInfo*, const QString& name, TfsMethodHelper& c) {
                                     auto* self = as<ArrayStandIn>(o);
                                     if (!self)
                                         return Variant::null();
                                     // A write stores the second argument under the first; a read
                                     // returns what is stored for the key.
                                     if (isSetter(name)) {
                                         self->array.Set(c.Arg(0), c.Arg(1));
                                         return Variant();
                                     }
                                     return self->array.Get(c.Arg(0));
                                 });
    vars->DefineDefaultProperty(QStringLiteral("Variables"), QStringLiteral("String"), QStringLiteral("Variant"),
                                [](Persistent* o, const ClassInfo*, const QString& name, TfsMethodHelper& c) {
                                    auto* self = as<VariablesStandIn>(o);
                                    if (!self)
                                        return Variant::null();
                                    // Keys are converted to text before Get and Set, so a number
                                    // and its text name the same variable.
                                    const QString key = c.Arg(0).toString();
                                    if (isSetter(name)) {
                                        self->variables.Set(key, c.Arg(1));
                                        return Variant();
                                    }
                                    return self->variables.Get(key);
                                });

    TfsClassVariable* st = cls(stylesClass());
    st->DefineClassMethod(QStringLiteral("function Add: TfrxStyleItem"),
                          [](Persistent* o, const ClassInfo*, const QString&, TfsMethodHelper&) {
                              auto* self = as<StylesStandIn>(o);
                              // Add and Find return null for a receiver that is not a styles
                              // wrapper.
                              return ObjectToVariant(self ? self->styles.Add() : nullptr);
                          });
    st->DefineClassMethod(QStringLiteral("function Find(const Name: String): TfrxStyleItem"),
                          [](Persistent* o, const ClassInfo*, const QString&, TfsMethodHelper& c) {
                              auto* self = as<StylesStandIn>(o);
                              return ObjectToVariant(self ? self->styles.Find(c.Arg(0).toString()) : nullptr);
                          });
    st->DefineClassMethod(QStringLiteral("procedure Apply"),
                          [](Persistent* o, const ClassInfo*, const QString&, TfsMethodHelper&) {
                              if (auto* self = as<StylesStandIn>(o))
                                  self->styles.Apply();
                              return Variant();
                          });
    st->DefineClassMethod(QStringLiteral("procedure LoadFromFile(const FileName: String)"),
                          [this](Persistent* o, const ClassInfo*, const QString&, TfsMethodHelper& c) {
                              // Style files pass scriptFile in both directions, like every other
                              // file a script opens.
                              if (auto* self = as<StylesStandIn>(o))
                                  self->styles.LoadFromFile(scriptFile(c, c.Arg(0).toString()));
                              return Variant();
                          });
    st->DefineClassMethod(QStringLiteral("procedure SaveToFile(const FileName: String)"),
                          [this](Persistent* o, const ClassInfo*, const QString&, TfsMethodHelper& c) {
                              if (auto* self = as<StylesStandIn>(o))
                                  self->styles.SaveToFile(scriptFile(c, c.Arg(0).toString()));
                              return Variant();
                          });
    st->DefineClassProperty(QStringLiteral("Count"), QStringLiteral("Integer"),
                            [](Persistent* o, const ClassInfo*, const QString&) {
                                auto* self = as<StylesStandIn>(o);
                                return Variant(self ? self->styles.Count() : 0);
                            });
    st->DefineDefaultProperty(QStringLiteral("Items"), QStringLiteral("Integer"), QStringLiteral("TfrxStyleItem"),
                              [](Persistent* o, const ClassInfo*, const QString&, TfsMethodHelper& c) {
                                  auto* self = as<StylesStandIn>(o);
                                  const int64_t index = c.Arg(0).toInt64();
                                  // Index must lie in 0 to Count-1; outside it, or on a receiver
                                  // that is not a styles wrapper, the read raises.
                                  if (!self || index < 0 || index >= self->styles.Count())
                                      throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
                                  return ObjectToVariant(self->styles.Items(int(index)));
                              }, true);
}

void TfrxReportFunctions::inheritDefaultProperties()
{
    TfsScript& s = *Script();
    for (int i = 0; i < s.SymbolCount(); ++i) {
        auto* c = dynamic_cast<TfsClassVariable*>(s.SymbolAt(i));
        // Non-class symbols are skipped, and classes with a default property of their own keep it.
        if (!c || c->DefProperty)
            continue;
        const TfsClassVariable* ancestor = s.FindClassSymbol(c->Ancestor);
        // Climbs at most 64 ancestors to the first with a default property; the cap ends the walk
        // even if ancestor names form a loop. Example: TStringList has none, its ancestor TStrings
        // has Strings, so SL[0] on a TStringList reads Strings[0].
        for (int depth = 0; ancestor && !ancestor->DefProperty && depth < 64; ++depth)
            ancestor = ancestor->Ancestor.isEmpty() ? nullptr : s.FindClassSymbol(ancestor->Ancestor);
        // With no such ancestor the class stays without a default property.
        if (ancestor)
            c->DefProperty = ancestor->DefProperty;
    }
}

StringList& TfrxReportFunctions::stringList(const Variant& value) const
{
    // Used where a method takes a TStrings argument; any value that is not a StringList or
    // MemoLines raises before anything is changed.
    auto* list = as<StringList>(VariantToObject(value));
    if (!list)
        throw Exception(QStringLiteral("A string list is needed here"));
    return *list;
}

void TfrxReportFunctions::defineStringListMembers()
{
    // Free is defined on TObject so every script class inherits it; it deletes only objects the
    // script made through a constructor of this module.
    cls(objectClass())
        ->DefineClassMethod(QStringLiteral("procedure Free"),
                            [this](Persistent* o, const ClassInfo*, const QString&, TfsMethodHelper&) {
                                // Freeing a null object does nothing.
                                if (!o)
                                    return Variant();
                                // String lists are searched first, then variable lists and arrays;
                                // each search is linear over what the script has not freed yet.
                                for (auto it = stringLists_.begin(); it != stringLists_.end(); ++it) {
                                    if (it->get() == o) {
                                        stringLists_.erase(it);
                                        return Variant();
                                    }
                                }
                                for (auto it = scriptObjects_.begin(); it != scriptObjects_.end(); ++it) {
                                    if (it->get() == o) {
                                        scriptObjects_.erase(it);
                                        return Variant();
                                    }
                                }
                                // Report objects belong to their report, which frees them;
                                // freeing one here would leave the report holding a dangling pointer.
                                throw Exception(QStringLiteral("%1 is freed by its owner, not by a script").arg(o->ClassName()));
                            });

    TfsClassVariable* list = cls(stringListClass());
    list->DefineClassConstructor(QStringLiteral("constructor Create"),
                                 [this](Persistent*, const ClassInfo*, const QString&, TfsMethodHelper&) {
                                     // The list stays alive in stringLists_, and the script's
                                     // reference valid, until Free removes it.
                                     stringLists_.push_back(std::make_unique<StringList>());
                                     return ObjectToVariant(stringLists_.back().get());
                                 });

    TfsClassVariable* strings = cls(stringsClass());
    // Resolves the receiver and raises when it is not a string list; every TStrings member below
    // starts with it.
    const auto self = [](Persistent* o) -> StringList& {
        auto* l = as<StringList>(o);
        if (!l)
            throw Exception(QStringLiteral("The string list does not exist"));
        return *l;
    };
    strings->DefineClassMethod(QStringLiteral("function Add(const S: String): Integer"),
                               [self](Persistent* o, const ClassInfo*, const QString&, TfsMethodHelper& c) {
                                   StringList& l = self(o);
                                   // Appends at the end and returns the new line's index. Example:
                                   // on a 2-line list, Add returns 2.
                                   l.insert(l.strings().size(), c.Arg(0).toString());
                                   return Variant(int(l.strings().size() - 1));
                               });
    strings->DefineClassMethod(QStringLiteral("function AddObject(const S: String; AObject: Variant): Integer"),
                               [self](Persistent* o, const ClassInfo*, const QString&, TfsMethodHelper& c) {
                                   StringList& l = self(o);
                                   l.insert(l.strings().size(), c.Arg(0).toString(), c.Arg(1));
                                   return Variant(int(l.strings().size() - 1));
                               });
    strings->DefineClassMethod(QStringLiteral("procedure Clear"),
                               [self](Persistent* o, const ClassInfo*, const QString&, TfsMethodHelper&) {
                                   StringList& l = self(o);
                                   // Texts and objects are cleared together; on a MemoLines this
                                   // empties the memo's text.
                                   l.strings().clear();
                                   l.objects().clear();
                                   return Variant();
                               });
    strings->DefineClassMethod(QStringLiteral("procedure Delete(Index: Integer)"),
                               [self](Persistent* o, const ClassInfo*, const QString&, TfsMethodHelper& c) {
                                   StringList& l = self(o);
                                   const qsizetype i = l.checkedIndex(c.Arg(0));
                                   // objects() is taken before the line is removed so both have
                                   // the old length; taken afterwards it would drop the last
                                   // object, and the erase would then remove a second one.
                                   std::vector<Variant>& objects = l.objects();
                                   l.strings().removeAt(i);
                                   objects.erase(objects.begin() + i);
                                   return Variant();
                               });
    strings->DefineClassMethod(QStringLiteral("function IndexOf(const S: String): Integer"),
                               [self](Persistent* o, const ClassInfo*, const QString&, TfsMethodHelper& c) {
                                   const StringList& l = self(o);
                                   const QString text = c.Arg(0).toString();
                                   // The first line equal to the text in any letter case wins; no
                                   // match gives -1.
                                   for (qsizetype i = 0; i < l.strings().size(); ++i)
                                       if (l.strings()[i].compare(text, Qt::CaseInsensitive) == 0)
                                           return Variant(int(i));
                                   return Variant(-1);
                               });
    strings->DefineClassMethod(QStringLiteral("procedure Insert(Index: Integer; const S: String)"),
                               [self](Persistent* o, const ClassInfo*, const QString&, TfsMethodHelper& c) {
                                   StringList& l = self(o);
                                   const int64_t i = c.Arg(0).toInt64();
                                   // Unlike checkedIndex, the count itself is allowed and appends.
                                   // Example: on 2 lines, Insert(2, 'c') appends while Insert(3,
                                   // 'c') raises.
                                   if (i < 0 || i > l.strings().size())
                                       throw Exception(QStringLiteral("List index out of bounds (%1)").arg(i));
                                   l.insert(qsizetype(i), c.Arg(1).toString());
                                   return Variant();
                               });
    strings->DefineClassMethod(
        QStringLiteral("procedure LoadFromFile(const FileName: String)"),
        [this, self](Persistent* o, const ClassInfo*, const QString&, TfsMethodHelper& c) {
            StringList& l = self(o);
            const QString name = c.Arg(0).toString();
            // The file opened is the path scriptFile returns, while error messages name the file
            // as the script passed it.
            QFile f(scriptFile(c, name));
            if (!f.open(QIODevice::ReadOnly))
                throw Exception(QStringLiteral("Cannot open file \"%1\": %2").arg(name, f.errorString()));
            QByteArray bytes = f.readAll();
            // A leading three-byte marker, if present, is removed before the text is decoded.
            if (bytes.startsWith("\xEF\xBB\xBF"))
                bytes.remove(0, 3);
            // Text files are the ANSI code page unless they are valid UTF-8.
            l.setText(IsValidUtf8(bytes) ? QString::fromUtf8(bytes) : ToUnicode(bytes, AnsiCodePage));
            return Variant();
        });
    strings->DefineClassMethod(
        QStringLiteral("procedure SaveToFile(const FileName: String)"),
        [this, self](Persistent* o, const ClassInfo*, const QString&, TfsMethodHelper& c) {
            const StringList& l = self(o);
            const QString name = c.Arg(0).toString();
            // Written beside the target and put in place, so a failed write keeps the old file.
            QSaveFile f(scriptFile(c, name));
            if (!f.open(QIODevice::WriteOnly))
                throw Exception(QStringLiteral("Cannot create file \"%1\": %2").arg(name, f.errorString()));
            // Always written as UTF-8 with no leading marker and with each line ending in CRLF as
            // text() builds it, so LoadFromFile reads the same lines back.
            f.write(l.text().toUtf8());
            // Nothing reaches the target until commit succeeds; a failure raises with the file
            // name as the script gave it.
            if (!f.commit())
                throw Exception(QStringLiteral("Cannot write file \"%1\": %2").arg(name, f.errorString()));
            return Variant();
        });
    strings->DefineClassProperty(QStringLiteral("Count"), QStringLiteral("Integer"),
                                 [self](Persistent* o, const ClassInfo*, const QString&) {
                                     // Counts lines of the receiver's texts, so on a MemoLines it
                                     // follows the memo's current text.
                                     return Variant(int(self(o).strings().size()));
                                 });
    strings->DefineClassProperty(
        QStringLiteral("Text"), QStringLiteral("String"),
        [self](Persistent* o, const ClassInfo*, const QString&) { return Variant(self(o).text()); },
        [self](Persistent* o, const ClassInfo*, const Variant& v, const QString&) { self(o).setText(v.toString()); });
    strings->DefineIndexedProperty(QStringLiteral("Objects"), QStringLiteral("Integer"), QStringLiteral("TObject"),
                                   [self](Persistent* o, const ClassInfo*, const QString& name, TfsMethodHelper& c) {
                                       StringList& l = self(o);
                                       // Objects[i] reads or writes the object beside line i;
                                       // objects() first matches the objects to the lines, so a
                                       // line added to a memo from elsewhere reads as null.
                                       const qsizetype i = l.checkedIndex(c.Arg(0));
                                       if (isSetter(name)) {
                                           l.objects()[size_t(i)] = c.Arg(1);
                                           return Variant();
                                       }
                                       return l.objects()[size_t(i)];
                                   });
    strings->DefineDefaultProperty(QStringLiteral("Strings"), QStringLiteral("Integer"), QStringLiteral("String"),
                                   [self](Persistent* o, const ClassInfo*, const QString& name, TfsMethodHelper& c) {
                                       StringList& l = self(o);
                                       const qsizetype i = l.checkedIndex(c.Arg(0));
                                       if (isSetter(name)) {
                                           l.strings()[i] = c.Arg(1).toString();
                                           return Variant();
                                       }
                                       return Variant(l.strings()[i]);
                                   });

    cls(TfrxDataSet::staticClassInfo())
        ->DefineClassMethod(QStringLiteral("procedure GetFieldList(List: TStrings)"),
                            [this](Persistent* o, const ClassInfo*, const QString&, TfsMethodHelper& c) {
                                // The argument is checked first, and the list is emptied even when
                                // the receiver is not a data set, leaving it empty in that case.
                                StringList& l = stringList(c.Arg(0));
                                l.strings().clear();
                                l.objects().clear();
                                QStringList fields;
                                if (auto* d = as<TfrxDataSet>(o))
                                    d->GetFieldList(fields);
                                for (const QString& f : fields)
                                    l.insert(l.strings().size(), f);
                                return Variant();
                            });
    cls(stylesClass())
        ->DefineClassMethod(QStringLiteral("procedure GetList(List: TStrings)"),
                            [this](Persistent* o, const ClassInfo*, const QString&, TfsMethodHelper& c) {
                                // Same pattern for style names: the list is emptied, then filled
                                // with the names the styles collection lists.
                                StringList& l = stringList(c.Arg(0));
                                l.strings().clear();
                                l.objects().clear();
                                if (auto* st = as<StylesStandIn>(o))
                                    for (const QString& name : st->styles.GetList())
                                        l.insert(l.strings().size(), name);
                                return Variant();
                            });
}

void TfrxReportFunctions::defineFunctions()
{
    TfsScript& s = *Script();
    // Builds one handler per date part from a member pointer into DateTimeParts; the argument is
    // read as a number and decoded before the part is taken.
    const auto datePart = [](int DateTimeParts::*part) {
        return [part](Persistent*, const ClassInfo*, const QString&, TfsMethodHelper& c) {
            return Variant(DecodeDateTime(LibraryArguments(c).number(0)).*part);
        };
    };
    // DayOf, MonthOf and YearOf are registered in the ctDate category.
    s.DefineMethodEx(QStringLiteral("function DayOf(Date: TDateTime): Integer"), datePart(&DateTimeParts::day),
                     QStringLiteral("ctDate"));
    s.DefineMethodEx(QStringLiteral("function MonthOf(Date: TDateTime): Integer"), datePart(&DateTimeParts::month),
                     QStringLiteral("ctDate"));
    s.DefineMethodEx(QStringLiteral("function YearOf(Date: TDateTime): Integer"), datePart(&DateTimeParts::year),
                     QStringLiteral("ctDate"));
    s.DefineMethodEx(QStringLiteral("function IIF(Expr: Boolean; TrueValue, FalseValue: Variant): Variant"),
                     [](Persistent*, const ClassInfo*, const QString&, TfsMethodHelper& c) {
                         LibraryArguments a(c);
                         // The chosen argument is returned as passed, with no conversion to a
                         // common type.
                         return a.value(0).toBool() ? a.raw(1) : a.raw(2);
                     },
                     QStringLiteral("ctOther"));
    // Inside a report the report's own macro versions take these names, and
    // see the expression's text; called here, the expression argument is
    // taken as the text of the expression to total.
    for (const char16_t* name : {u"SUM", u"AVG", u"MIN", u"MAX"}) {
        const QString function = QString::fromUtf16(name);
        // The first argument is read as text and handed to the engine as the expression to total,
        // the second names the band through bandOf, and Flags passes through as an integer.
        s.DefineMethodEx(
            QStringLiteral("function %1(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant").arg(function),
            [this, function](Persistent*, const ClassInfo*, const QString&, TfsMethodHelper& c) {
                LibraryArguments a(c);
                TfrxReport& r = report(&c);
                // bandOf looks names up in the calling script's report, while engine() uses the
                // module's script.
                return engine().AggregateValue(function, a.text(0), bandOf(r, a.raw(1)), int(a.integer(2)));
            },
            QStringLiteral("ctAggregate"));
    }
    s.DefineMethodEx(QStringLiteral("function COUNT(Band: Variant = 0; Flags: Integer = 0): Variant"),
                     [this](Persistent*, const ClassInfo*, const QString&, TfsMethodHelper& c) {
                         LibraryArguments a(c);
                         TfrxReport& r = report(&c);
                         // COUNT has no expression, so an empty expression text goes to the
                         // engine.
                         return engine().AggregateValue(QStringLiteral("COUNT"), QString(), bandOf(r, a.raw(0)),
                                                        int(a.integer(1)));
                     },
                     QStringLiteral("ctAggregate"));
    // In a report, messages follow the report's silent mode like its errors do.
    s.DefineMethodEx(QStringLiteral("procedure ShowMessage(Msg: Variant)"),
                     [this](Persistent*, const ClassInfo*, const QString&, TfsMethodHelper& c) {
                         // Looks for Report in the module's own script; a script without a report
                         // always shows the message.
                         TfsCustomVariable* symbol = Script()->FindSymbol(QStringLiteral("Report"));
                         auto* r = symbol ? as<TfrxReport>(VariantToObject(symbol->Value())) : nullptr;
                         if (!r || r->EngineOptions().NewSilentMode != simSilent)
                             PresentMessage(c.Arg(0).toString());
                         return Variant();
                     },
                     QStringLiteral("ctOther"));
}

} // namespace

void RegisterReportScriptModule()
{
    // call_once makes repeated registration do nothing and keeps concurrent first calls from
    // registering twice.
    static std::once_flag once;
    // The report classes register this module in turn; their registration
    // is finished (or running further up this thread) by the time it is needed.
    std::call_once(once, [] {
        // The factory builds a new module for each script it is given, so each script gets its own
        // caches and lists.
        RegisterRTTIModule(QStringLiteral("TfrxReportFunctions"),
                           [](TfsScript* script) { return std::make_unique<TfrxReportFunctions>(script); });
    });
}

Persistent* ScriptEngineObject()
{
    // One object for the whole program, created on the first call; its class is TfrxEngine, so the
    // engine members defined above apply to it.
    static StandIn engine(engineStandInClass());
    return &engine;
}

Persistent* ScriptOutlineObject()
{
    // One object for the whole program whose class is TfrxCustomOutline, so the outline members
    // defined above apply to it.
    static StandIn outline(outlineClass());
    return &outline;
}
