/*
 * Keeps a script's symbol table as a vector sorted by an upper-cased key and searched by binary
 * search, and builds on it the definitions a host makes (variables, constants, enums, classes,
 * methods, components) and the compile, run and stop entry points. Lookups go from a script up its
 * parent chain, so the first script holding a name wins. A symbol holds either an item from
 * AddSymbol or a module from LoadLibraryModules, and the AddedBy stamp on variable items decides
 * which ones ClearProgram, RemoveSymbolsAddedBy and UnloadLibraryModules take out. Each insertion
 * or removal is reported through SymbolTablesChanged.
 */
#include "script/script.h"

#include "core/class_info.h"
#include "script/cached_symbol.h"
#include "core/exception.h"
#include "script/class_variable.h"
#include "script/il_parser.h"
#include "script/method_declaration.h"
#include "script/object_reference.h"
#include "script/proc_variable.h"
#include "script/program_builder.h"
#include "script/run_budget.h"
#include "script/statement.h"
#include "script/rtti_module.h"

#include <algorithm>
#include <cstring>

namespace {

// The order the symbol table is sorted in: by length, then by the UTF-16
// units' bytes. Any strict order serves the search; this one compares inline,
// where the lexical order called into the string library eight times a lookup.
bool keyBefore(QStringView a, QStringView b)
{
    // Shorter keys come first, so "AB" precedes "ABC" whatever the letters; only keys of equal
    // length reach the byte comparison.
    if (a.size() != b.size())
        return a.size() < b.size();
    // An empty key may have no storage at all, which memcmp must not be given.
    return !a.isEmpty() && std::memcmp(a.data(), b.data(), size_t(a.size()) * sizeof(QChar)) < 0;
}

// Equality under the same order: equal lengths and equal units, with two empty keys always equal.
bool sameKey(QStringView a, QStringView b)
{
    return a.size() == b.size() &&
           (a.isEmpty() || std::memcmp(a.data(), b.data(), size_t(a.size()) * sizeof(QChar)) == 0);
}

} // namespace

// The main statement is created with the script and lives until the script is destroyed;
// ClearProgram only empties its items.
TfsScript::TfsScript(TfsScript* parent)
    : parent_(parent), mainStatement_(std::make_unique<TfsStatement>(this, QString(), QString()))
{
}

TfsScript::~TfsScript()
{
    // Program symbols go first, then modules and library symbols; the clear drops whatever neither
    // pass took, and listeners hear of the empty table once more.
    ClearProgram();
    UnloadLibraryModules();
    symbols_.clear();
    SymbolTablesChanged();
}

const void* TfsScript::LibraryOwner()
{
    // The address of this function-local static is unique in the program, so it serves as an owner
    // tag that no host object can equal.
    static const char library = 0;
    return &library;
}

void TfsScript::insertSymbol(Symbol symbol)
{
    // The key is computed here, so every stored key is the upper-cased name; a module symbol has
    // an empty name and so an empty key, which sorts first.
    symbol.key = symbol.name.toUpper();
    // Kept in step with RemoveSymbol and removeSymbolsIf, which subtract on the same test, so the
    // count matches the keys holding a blank.
    blankKeys_ += symbol.key.contains(u' ') ? 1 : 0;
    // Before the existing symbols of the same name, so the newest is found first.
    const auto at = std::lower_bound(symbols_.begin(), symbols_.end(), QStringView(symbol.key),
                                     [](const Symbol& s, QStringView key) { return keyBefore(s.key, key); });
    symbols_.insert(at, std::move(symbol));
    SymbolTablesChanged();
}

void TfsScript::AddSymbol(const QString& name, std::unique_ptr<TfsItemList> item)
{
    // Only variables take the stamp; any other item records no owner, so RemoveSymbolsAddedBy
    // never selects it and ClearProgram always removes it.
    if (auto* v = dynamic_cast<TfsCustomVariable*>(item.get()))
        v->AddedBy = AddedBy;
    Symbol s;
    s.name = name;
    s.item = std::move(item);
    insertSymbol(std::move(s));
}

std::unique_ptr<TfsItemList> TfsScript::RemoveSymbol(TfsItemList* item)
{
    // A linear search by address, since the table is ordered by name, not by item; an item not in
    // the table gives null and changes nothing.
    for (auto it = symbols_.begin(); it != symbols_.end(); ++it) {
        if (it->item.get() == item) {
            std::unique_ptr<TfsItemList> taken = std::move(it->item);
            blankKeys_ -= it->key.contains(u' ') ? 1 : 0;
            symbols_.erase(it);
            SymbolTablesChanged();
            return taken;
        }
    }
    return nullptr;
}

TfsCustomVariable* TfsScript::FindLocalSymbol(const QString& name) const
{
    // Upper case keeps blanks where they are and makes none: while no key
    // holds one, a name that does is missing.
    if (blankKeys_ == 0 && name.contains(u' '))
        return nullptr;
    // Names are looked up for every expression a report evaluates: one pass
    // tells an ASCII name and puts it in upper case on the stack, rather
    // than in a new string.
    char16_t ascii[64];
    const qsizetype n = name.size();
    const char16_t* in = reinterpret_cast<const char16_t*>(name.constData());
    // A name longer than the buffer counts as non-ASCII, so the loop never runs and the name takes
    // the toUpper path.
    bool isAscii = n <= 64;
    for (qsizetype i = 0; isAscii && i < n; ++i) {
        const char16_t c = in[i];
        isAscii = c < 0x80;
        // Only a to z shift by 32, which matches toUpper for ASCII: "Sum" becomes "SUM". Units
        // written before a non-ASCII one is met are simply unused.
        ascii[i] = c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
    }
    QString other;
    QStringView key;
    if (isAscii) {
        key = QStringView(ascii, n);
    } else {
        other = name.toUpper();
        key = other;
    }
    // lower_bound stops at the first key not ordered before the name, which is the newest symbol
    // of that name, since insertSymbol puts new ones ahead of equal keys.
    const auto at = std::lower_bound(symbols_.begin(), symbols_.end(), key,
                                     [](const Symbol& s, QStringView k) { return keyBefore(s.key, k); });
    if (at == symbols_.end() || !sameKey(at->key, key))
        return nullptr;
    // A match whose item is not a variable, or a module symbol with no item, gives null without
    // looking at older symbols of the same name.
    return dynamic_cast<TfsCustomVariable*>(at->item.get());
}

TfsCustomVariable* TfsScript::FindSymbol(const QString& name) const
{
    // A symbol in this script shadows one of the same name in any ancestor.
    for (const TfsScript* s = this; s; s = s->parent_)
        if (TfsCustomVariable* v = s->FindLocalSymbol(name))
            return v;
    return nullptr;
}

TfsClassVariable* TfsScript::FindClassSymbol(const QString& name) const
{
    return dynamic_cast<TfsClassVariable*>(FindSymbol(name));
}

TfsVarType TfsScript::TypeKind(const QString& typeName) const
{
    // Only a TfsTypeVariable names a kind; a name found as any other symbol falls through to
    // fvtClass like an unknown one.
    if (auto* type = dynamic_cast<TfsTypeVariable*>(FindSymbol(typeName)))
        return type->Typ;
    return fvtClass;
}

TfsClassVariable* TfsScript::DefineClass(const ClassInfo* classRef, const QString& ancestor)
{
    // Any visible symbol with the class's name stops the definition; if it is not a class the
    // result is null and nothing is added.
    if (TfsCustomVariable* visible = FindSymbol(classRef->name()))
        return dynamic_cast<TfsClassVariable*>(visible);
    auto cv = std::make_unique<TfsClassVariable>(classRef, ancestor, this);
    // The default property is inherited from the ancestor when that class is registered anywhere
    // up the chain.
    if (TfsClassVariable* parentClass = FindClassSymbol(ancestor))
        cv->DefProperty = parentClass->DefProperty;
    TfsClassVariable* raw = cv.get();
    AddSymbol(classRef->name(), std::move(cv));
    return raw;
}

TfsCustomVariable* TfsScript::DefineConstant(const QString& name, const QString& typeName, const Variant& value)
{
    // An existing visible name is returned as it is, without the value or the read-only mark being
    // applied to it.
    if (TfsCustomVariable* visible = FindSymbol(name))
        return visible;
    auto v = std::make_unique<TfsVariable>(name, TypeKind(typeName), typeName);
    v->SetStoredValue(value);
    v->IsReadOnly = true;
    TfsCustomVariable* raw = v.get();
    AddSymbol(name, std::move(v));
    return raw;
}

void TfsScript::defineEnum(const QString& typeName, const QString& names, bool set)
{
    // The type symbol is added before its members, so a member sharing the type's name is found
    // ahead of it.
    AddSymbol(typeName, std::make_unique<TfsTypeVariable>(typeName, fvtEnum, typeName));
    // Plain enums count 0, 1, 2 and so on; sets use bit values: "A, B, C" as a set gives A=1, B=2,
    // C=4.
    int value = set ? 1 : 0;
    for (const QString& part : names.split(u',')) {
        const QString name = part.trimmed();
        auto v = std::make_unique<TfsVariable>(name, fvtEnum, typeName);
        v->SetStoredValue(Variant(value));
        v->IsReadOnly = true;
        AddSymbol(name, std::move(v));
        value = set ? value * 2 : value + 1;
    }
}

void TfsScript::DefineEnum(const QString& typeName, const QString& names)
{
    defineEnum(typeName, names, false);
}

void TfsScript::DefineEnumSet(const QString& typeName, const QString& names)
{
    defineEnum(typeName, names, true);
}

std::unique_ptr<TfsMethodHelper> TfsScript::CreateMethod(const QString& syntax, const ClassInfo* classRef) const
{
    const TfsMethodDeclaration d = TfsMethodDeclaration::Parse(syntax);
    // A procedure has no result type and is given Variant as its kind.
    auto m = d.isFunction ? std::make_unique<TfsMethodHelper>(d.name, TypeKind(d.resultType), d.resultType, classRef)
                          : std::make_unique<TfsMethodHelper>(d.name, fvtVariant, QString(), classRef);
    m->Syntax = syntax;
    m->IsMacro = d.isMacro;
    m->Description = d.name;
    // Names in a default text resolve through this lookup: a visible symbol's stored value, or
    // Null for an unknown name.
    const auto constant = [this](const QString& name) {
        TfsCustomVariable* c = FindSymbol(name);
        return c ? c->StoredValue() : Variant::null();
    };
    for (const auto& p : d.params) {
        const Variant def = p.hasDefault ? TfsMethodDeclaration::DefaultValue(p.defaultText, constant) : Variant::null();
        // A parameter counts as having a default only when its default evaluated to a non-null
        // value; no default text gives Null as well.
        auto param = std::make_unique<TfsParamItem>(p.name, TypeKind(p.typeName), p.typeName, !def.isNull(), p.byRef);
        param->DefValue = def;
        m->Add(std::move(param));
    }
    return m;
}

namespace {

// Both forms of a function definition differ only in the kind of callback.
template <class Callback>
TfsMethodHelper* defineFunction(TfsScript& script, std::unique_ptr<TfsMethodHelper> m, Callback TfsMethodHelper::*slot,
                                Callback callback, const QString& category, const QString& description)
{
    // slot picks OnCall or OnCallNew, so one body serves both callback types.
    m.get()->*slot = std::move(callback);
    m->Category = category;
    // An empty description keeps the one CreateMethod set, the method's name.
    if (!description.isEmpty())
        m->Description = description;
    TfsMethodHelper* raw = m.get();
    // The symbol is named after the parsed method name, not the full syntax text.
    script.AddSymbol(raw->Name(), std::move(m));
    return raw;
}

} // namespace

TfsMethodHelper* TfsScript::DefineMethod(const QString& syntax, TfsCallMethod callback, const QString& category,
                                         const QString& description)
{
    return defineFunction(*this, CreateMethod(syntax, nullptr), &TfsMethodHelper::OnCall, std::move(callback),
                          category, description);
}

TfsMethodHelper* TfsScript::DefineMethodEx(const QString& syntax, TfsCallMethodNew callback, const QString& category,
                                           const QString& description)
{
    return defineFunction(*this, CreateMethod(syntax, nullptr), &TfsMethodHelper::OnCallNew, std::move(callback),
                          category, description);
}

TfsCustomVariable* TfsScript::DefineObject(const QString& name, Persistent* object)
{
    // A null object is still defined, typed TObject.
    return DefineVariable(name, object ? object->ClassName() : QStringLiteral("TObject"), ObjectToVariant(object));
}

void TfsScript::DefineComponent(Persistent* component)
{
    if (!component)
        return;
    const ClassInfo& info = component->classInfo();
    TfsClassVariable* cls = FindClassSymbol(info.name());
    if (!cls) {
        QString ancestor;
        // The first of these base classes the component inherits from becomes the registered
        // ancestor; a component matching none is left undefined.
        for (const char16_t* name : {u"TForm", u"TDataModule", u"TFrame"}) {
            if (info.inheritsFrom(QString::fromUtf16(name))) {
                ancestor = QString::fromUtf16(name);
                break;
            }
        }
        if (ancestor.isEmpty())
            return;
        cls = DefineClass(&info, ancestor);
        // DefineClass gives null when the name is already taken by a symbol that is not a class.
        if (!cls)
            return;
    }
    for (Persistent* owned : component->OwnedPersistents()) {
        // Unnamed owned objects and names the class already has as members are skipped, so calling
        // this again adds only new components.
        if (!owned || owned->PersistentName().isEmpty() || cls->FindMember(owned->PersistentName()))
            continue;
        cls->DefineComponentMember(owned->PersistentName(), owned->ClassName(), owned);
    }
    // The component itself is defined last; if its name is already visible the earlier symbol
    // stays.
    DefineObject(component->PersistentName(), component);
}

TfsCustomVariable* TfsScript::DefineVariable(const QString& name, const QString& typeName, const Variant& value)
{
    if (TfsCustomVariable* visible = FindSymbol(name))
        return visible;
    auto v = std::make_unique<TfsVariable>(name, TypeKind(typeName), typeName);
    v->SetStoredValue(value);
    // Only variables from DefineVariable get the script's value handler; constants, enum members
    // and variables made by SetVariableValue do not.
    v->OnGetVarValue = OnGetVarValue;
    TfsCustomVariable* raw = v.get();
    AddSymbol(name, std::move(v));
    return raw;
}

TfsCustomVariable* TfsScript::DefineType(const QString& name, TfsVarType kind)
{
    if (TfsCustomVariable* visible = FindSymbol(name))
        return visible;
    auto t = std::make_unique<TfsTypeVariable>(name, kind, name);
    TfsCustomVariable* raw = t.get();
    AddSymbol(name, std::move(t));
    return raw;
}

void TfsScript::SetVariableValue(const QString& name, const Variant& value)
{
    // A visible symbol, even one in a parent script, is updated in place through SetValue rather
    // than shadowed.
    if (TfsCustomVariable* v = FindSymbol(name)) {
        v->SetValue(value);
        return;
    }
    // An unknown name becomes a new Variant variable of this script, not of its parent.
    auto v = std::make_unique<TfsVariable>(name, fvtVariant, QStringLiteral("Variant"));
    v->SetStoredValue(value);
    AddSymbol(name, std::move(v));
}

QString TfsScript::Text() const
{
    QString text;
    // Lines "a" and "b" give "a\r\nb\r\n"; no lines give an empty text.
    for (const QString& line : Lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

bool TfsScript::CompileProgram()
{
    ErrorMsg.clear();
    ErrorUnit.clear();
    TfsILParser parser(this);
    try {
        // A failure loading the grammar is reported at the start of the text, since no source
        // position is involved.
        parser.LoadGrammar(SyntaxType);
    } catch (const Exception& e) {
        ErrorMsg = e.message();
        ErrorPos = QStringLiteral("1:1");
        return false;
    }
    // The builder runs only when the intermediate text was built; the result then rests on
    // ErrorMsg being empty.
    if (parser.BuildIntermediate(Text()))
        TfsProgramBuilder(parser).BuildProgramTree();
    // ErrorPos is cleared only on success, so a failed build keeps the position it set.
    if (ErrorMsg.isEmpty())
        ErrorPos.clear();
    return ErrorMsg.isEmpty();
}

void TfsScript::RunProgram()
{
    // The guard resets the run flags when the function leaves, also when a statement throws, so
    // IsRunning does not stay set after a failed run.
    struct Flags {
        TfsScript* s;
        ~Flags()
        {
            s->ExitFlag = false;
            s->Terminated = false;
            s->IsRunning = false;
            s->BreakFlag = false;
            s->ContinueFlag = false;
        }
    } flags{this};
    // Cleared before the run as well, so a StopProgram issued between runs does not end the next
    // run at once.
    ExitFlag = false;
    Terminated = false;
    BreakFlag = false;
    ContinueFlag = false;
    IsRunning = true;
    MainProg = true;
    // A Running guard over the outermost script's budget lives for the whole run; nested scripts
    // reach the same budget through RunBudget.
    const TfsRunBudget::Running running(RunBudget());
    RunStatements(*mainStatement_);
}

Variant TfsScript::CallProcedure(const QString& name, const Variant& args)
{
    Variant copy = args;
    // Only this script's own table is searched, not its parents.
    auto* proc = dynamic_cast<TfsProcVariable*>(FindLocalSymbol(name));
    if (!proc)
        return Variant::null();
    // Elements go to parameters from the array's low bound: bounds 1..2 with three parameters set
    // the first two and leave the third as it was; extra elements are ignored, and any non-array
    // argument sets no parameter.
    if (copy.isArray() && copy.dimCount() == 1) {
        const int low = copy.lowBound(1);
        for (int i = 0; i < proc->ParamCount() && low + i <= copy.highBound(1); ++i)
            proc->Params(i)->SetValue(copy.element({low + i}));
    }
    return proc->ReadValue();
}

Variant TfsScript::CallProcedureByRef(const QString& name, Variant& args)
{
    // The procedure is looked up here too, so its parameters can be read back after the call.
    auto* proc = dynamic_cast<TfsProcVariable*>(FindLocalSymbol(name));
    if (!proc)
        return Variant::null();
    const Variant result = CallProcedure(name, args);
    if (args.isArray() && args.dimCount() == 1) {
        const int low = args.lowBound(1);
        for (int i = 0; i < proc->ParamCount() && low + i <= args.highBound(1); ++i)
            args.setElement({low + i}, proc->Params(i)->StoredValue());
    }
    return result;
}

void TfsScript::StopProgram()
{
    Terminated = true;
    ExitFlag = true;
    // Each procedure symbol's own program is stopped as well, not only this script's flags.
    for (const Symbol& s : symbols_)
        if (auto* proc = dynamic_cast<TfsProcVariable*>(s.item.get()))
            proc->Program()->StopProgram();
}

template <class Pred>
void TfsScript::removeSymbolsIf(Pred pred)
{
    // Taken out of the table before any is freed, so that no destructor
    // meets a table that still lists a half-destroyed symbol.
    std::vector<Symbol> doomed;
    for (auto it = symbols_.begin(); it != symbols_.end();) {
        if (pred(*it)) {
            blankKeys_ -= it->key.contains(u' ') ? 1 : 0;
            doomed.push_back(std::move(*it));
            it = symbols_.erase(it);
        } else {
            ++it;
        }
    }
    SymbolTablesChanged();
    // Freed from the back, in reverse table order, after listeners have been told of the smaller
    // table.
    while (!doomed.empty())
        doomed.pop_back();
}

void TfsScript::ClearProgram()
{
    mainStatement_->FreeItems();
    const void* library = LibraryOwner();
    // Modules and library-stamped variables survive; program symbols and any item that is not a
    // variable are freed.
    removeSymbolsIf([library](const Symbol& s) {
        if (s.module)
            return false;
        auto* v = dynamic_cast<TfsCustomVariable*>(s.item.get());
        return !v || v->AddedBy != library;
    });
    unitLines_.clear();
    ErrorMsg.clear();
    ErrorPos.clear();
    ErrorUnit.clear();
}

void TfsScript::RemoveSymbolsAddedBy(const void* owner)
{
    // Only variables carry a stamp, so other items are never removed here; the main statement's
    // items and the line map are cleared as well.
    removeSymbolsIf([owner](const Symbol& s) {
        auto* v = dynamic_cast<TfsCustomVariable*>(s.item.get());
        return v && v->AddedBy == owner;
    });
    mainStatement_->FreeItems();
    unitLines_.clear();
}

void TfsScript::RecordStatementLine(const QString& unitName, const QString& position)
{
    bool ok = false;
    // Takes the line from "line:column": "12:5" records 12; a position without a leading number is
    // ignored.
    const int line = position.section(u':', 0, 0).toInt(&ok);
    if (ok)
        unitLines_[unitName].insert(line);
}

void TfsScript::NotifyRunLine(const QString& unitName, const QString& position)
{
    // Only the nearest handler runs, and it is given this script, not the one that owns the
    // handler.
    for (TfsScript* s = this; s; s = s->parent_) {
        if (s->OnRunLine) {
            s->OnRunLine(*this, unitName, position);
            return;
        }
    }
}

void TfsScript::LoadLibraryModules()
{
    // A second call does nothing until UnloadLibraryModules, so modules are never registered
    // twice.
    if (libraryLoaded_)
        return;
    struct Stamp {
        const void*& addedBy;
        const void* saved;
        ~Stamp() { addedBy = saved; }
    } stamp{AddedBy, AddedBy};
    AddedBy = LibraryOwner();
    for (const auto& [name, factory] : RTTIModules()) {
        Symbol s;
        // Symbols a factory defines on this script while it runs are stamped as library; the
        // module itself is kept as a nameless symbol.
        s.module = factory(this);
        insertSymbol(std::move(s));
    }
    // Set only after every factory has returned, so a throwing one leaves the flag clear.
    libraryLoaded_ = true;
}

void TfsScript::UnloadLibraryModules()
{
    const void* library = LibraryOwner();
    // Everything LoadLibraryModules added: module symbols and variables stamped with the library
    // owner.
    removeSymbolsIf([library](const Symbol& s) {
        if (s.module)
            return true;
        auto* v = dynamic_cast<TfsCustomVariable*>(s.item.get());
        return v && v->AddedBy == library;
    });
    libraryLoaded_ = false;
}
