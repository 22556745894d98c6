// The script object's symbol table: lookup through the parent chain, the
// Define* operations, declaration texts, variables and class members.
#include "core/class_info.h"
#include "core/exception.h"
#include "script/cached_symbol.h"
#include "script/class_variable.h"
#include "script/object_reference.h"
#include "script/rtti_module.h"
#include "script/script.h"

#include <gtest/gtest.h>

namespace {

// A small scriptable class with one published property of each kind the
// script engine maps differently.
class TGadget : public Persistent {
    VANTOR_PERSISTENT(TGadget)
public:
    // These fields are what the script reads and writes through the ClassInfo built below; each
    // one is registered with the same member as getter and setter.
    QString Caption;
    int Count = 0;
    bool Visible = false;
    double Ratio = 0;
    // Letter is stored as an int but exposed to scripts as a character. 'a' is just its starting
    // value.
    int Letter = 'a';
};

// The ClassInfo is built once, on the first call, by the static lambda, and every later call
// returns the same object. TGadget has no parent class here (nullptr), so it brings only these
// five properties.
const ClassInfo& TGadget::staticClassInfo()
{
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TGadget"), nullptr);
        PropertyBuilder<TGadget> b(i);
        b.text("Caption", &TGadget::Caption, &TGadget::Caption);
        b.integer("Count", &TGadget::Count, &TGadget::Count);
        b.boolean("Visible", &TGadget::Visible, &TGadget::Visible);
        b.floating("Ratio", &TGadget::Ratio, &TGadget::Ratio);
        // Letter is first registered as an integer and then relabelled Char, so the script engine
        // maps it to fvtChar and not fvtInt.
        PropertyInfo& letter = b.integer("Letter", &TGadget::Letter, &TGadget::Letter);
        letter.kind = PropertyKind::Char;
        return i;
    }();
    return info;
}

// The type names the core library registers, for tests that run without it.
void defineTypes(TfsScript& s)
{
    // Scripts created without the library know no type names. DefineVariable and the declaration
    // parser resolve a type text only through names defined like these.
    s.DefineType(QStringLiteral("Integer"), fvtInt);
    s.DefineType(QStringLiteral("Boolean"), fvtBool);
    s.DefineType(QStringLiteral("Extended"), fvtFloat);
    s.DefineType(QStringLiteral("String"), fvtString);
    s.DefineType(QStringLiteral("Variant"), fvtVariant);
    s.DefineType(QStringLiteral("Array"), fvtArray);
    s.DefineType(QStringLiteral("Constructor"), fvtConstructor);
}

} // namespace

// The child script sees the parent's symbols. FindSymbol searches the child's own table first and
// then the parent's, without regard to case.
TEST(SymbolTable, LookupPrefersTheNewestAndTheOwnScript)
{
    TfsScript parent;
    TfsScript child(&parent);
    parent.DefineVariable(QStringLiteral("Shared"), QStringLiteral("Variant"), Variant(1));
    // DefineVariable returns the symbol already visible, here the parent's, instead of creating a
    // second one. AddSymbol, by contrast, adds regardless.
    EXPECT_EQ(child.DefineVariable(QStringLiteral("Shared"), QStringLiteral("Variant"), Variant(2)),
              parent.FindLocalSymbol(QStringLiteral("Shared")))
        << "a name visible through the parent is not defined again";
    auto own = std::make_unique<TfsVariable>(QStringLiteral("Shared"), fvtVariant, QString());
    own->SetValue(Variant(2));
    child.AddSymbol(QStringLiteral("Shared"), std::move(own));
    EXPECT_EQ(child.FindSymbol(QStringLiteral("shared"))->StoredValue().toInt(), 2) << "own symbol before the parent's";
    EXPECT_EQ(parent.FindSymbol(QStringLiteral("SHARED"))->StoredValue().toInt(), 1);

    // Two symbols of one name in one table: the later one is found.
    child.AddSymbol(QStringLiteral("Twice"), std::make_unique<TfsVariable>(QStringLiteral("Twice"), fvtInt, QString()));
    // The second symbol's name differs only in case. Lookup treats it as the same name and returns
    // the one added last.
    auto later = std::make_unique<TfsVariable>(QStringLiteral("TWICE"), fvtString, QString());
    TfsVariable* laterRaw = later.get();
    child.AddSymbol(QStringLiteral("TWICE"), std::move(later));
    EXPECT_EQ(child.FindLocalSymbol(QStringLiteral("twice")), laterRaw);

    EXPECT_EQ(child.FindLocalSymbol(QStringLiteral("Counter1")), nullptr);
    parent.DefineVariable(QStringLiteral("Counter1"), QStringLiteral("Integer"), Variant(0));
    EXPECT_NE(child.FindSymbol(QStringLiteral("counter1")), nullptr) << "case-insensitive, through the parent";

    // RemoveSymbol hands back ownership of the removed item. It is freed when taken leaves scope,
    // so the test only checks that laterRaw is no longer the answer.
    std::unique_ptr<TfsItemList> taken = child.RemoveSymbol(laterRaw);
    EXPECT_EQ(taken.get(), laterRaw);
    EXPECT_NE(child.FindLocalSymbol(QStringLiteral("twice")), laterRaw);
}

// Each name is added, found in upper case, and removed again, leaving the table without blank
// names for the next round.
TEST(SymbolTable, NamesWithBlanksAreFoundWhileTheTableHasSuch)
{
    // Expressions are looked up as names before they are compiled: a table
    // without blank names answers those with blanks at once, and must still
    // find a host's symbol whose name has one, as long as it is there.
    TfsScript s;
    // An expression-like text containing blanks must never match a name with blanks that merely
    // differs from it.
    const QString expression = QStringLiteral("<Line#> mod 97");
    EXPECT_EQ(s.FindSymbol(expression), nullptr);
    EXPECT_EQ(s.FindSymbol(QStringLiteral("Счётчик № 1")), nullptr);
    for (const char16_t* name : {u"line# MOD 97", u"счётчик № 1"}) {
        auto v = std::make_unique<TfsVariable>(QString::fromUtf16(name), fvtVariant, QString());
        TfsVariable* raw = v.get();
        s.AddSymbol(QString::fromUtf16(name), std::move(v));
        EXPECT_EQ(s.FindSymbol(QString::fromUtf16(name).toUpper()), raw) << "found in any letter case";
        EXPECT_EQ(s.FindSymbol(expression), nullptr) << "another name with blanks is still no match";
        EXPECT_EQ(s.RemoveSymbol(raw).get(), raw);
        EXPECT_EQ(s.FindSymbol(QString::fromUtf16(name)), nullptr) << "gone with its symbol";
    }
}

// A TfsCachedSymbol remembers a lookup, but every answer must match a fresh lookup. That holds
// after symbols are added or removed, after the script changes, after the parent changes, and
// after a script is freed.
TEST(SymbolTable, ARememberedSymbolFollowsEveryChangeOfTheTables)
{
    auto script = std::make_unique<TfsScript>();
    TfsScript parent;
    TfsCachedSymbol self(QStringLiteral("Self"));
    EXPECT_EQ(self.Find(*script), nullptr) << "nothing defined yet";

    // The address of a local int serves only as an owner tag. Symbols defined while AddedBy points
    // at it can later be removed together.
    const int owner = 0;
    script->AddedBy = &owner;
    TfsCustomVariable* first = script->DefineVariable(QStringLiteral("Self"), QStringLiteral("Variant"), Variant());
    EXPECT_EQ(self.Find(*script), first) << "a symbol added after a miss";
    EXPECT_EQ(self.Find(*script), first);

    // A report prepares its script again: its symbols go and come back anew.
    script->RemoveSymbolsAddedBy(&owner);
    EXPECT_EQ(self.Find(*script), nullptr) << "a removed symbol is not given back";
    TfsCustomVariable* second = script->DefineVariable(QStringLiteral("SELF"), QStringLiteral("Variant"), Variant());
    EXPECT_EQ(self.Find(*script), second);

    TfsScript other;
    EXPECT_EQ(self.Find(other), nullptr) << "another script has symbols of its own";

    // Hung under a parent that has the name, a script without it finds the parent's.
    TfsCustomVariable* parents = parent.DefineVariable(QStringLiteral("Self"), QStringLiteral("Variant"), Variant());
    other.SetParent(&parent);
    EXPECT_EQ(self.Find(other), parents);
    other.SetParent(nullptr);
    EXPECT_EQ(self.Find(other), nullptr);

    // A script freed and another made, perhaps at the same address.
    script.reset();
    script = std::make_unique<TfsScript>();
    EXPECT_EQ(self.Find(*script), nullptr);
}

// Defining a visible name again returns the existing symbol and leaves its value and type
// unchanged.
TEST(SymbolTable, DefinitionsOfVisibleNamesLeaveThemAlone)
{
    TfsScript s;
    defineTypes(s);
    TfsCustomVariable* v = s.DefineVariable(QStringLiteral("X"), QStringLiteral("Integer"), Variant(5));
    EXPECT_EQ(s.DefineVariable(QStringLiteral("x"), QStringLiteral("String"), Variant(7)), v);
    EXPECT_EQ(v->StoredValue().toInt(), 5);
    EXPECT_EQ(v->Typ, fvtInt);

    // SetVariableValue writes through the variable's own conversion, so the text "9" is stored as
    // an integer.
    s.SetVariableValue(QStringLiteral("x"), Variant(QStringLiteral("9")));
    EXPECT_EQ(v->StoredValue().type(), varInteger) << "written through the variable's conversion";
    // SetVariableValue on a name the script lacks creates a Variant variable of that name.
    s.SetVariableValue(QStringLiteral("ExceptionMessage"), Variant(QStringLiteral("boom")));
    EXPECT_EQ(s.FindSymbol(QStringLiteral("ExceptionMessage"))->Typ, fvtVariant);

    // A constant is read-only. SetValue on it does not throw here, and the stored 10 stays.
    TfsCustomVariable* c = s.DefineConstant(QStringLiteral("Limit"), QStringLiteral("Integer"), Variant(10));
    EXPECT_TRUE(c->IsReadOnly);
    c->SetValue(Variant(11));
    EXPECT_EQ(c->Value().toInt(), 10);
    EXPECT_EQ(s.DefineVariable(QStringLiteral("NoSuchType"), QStringLiteral("TUnknown"), Variant())->Typ, fvtClass)
        << "an unregistered type name means a class";
}

// The value written is converted by the variable's kind, not kept as written. The exception is
// fvtVariant, which keeps it as is.
TEST(SymbolTable, VariablesConvertWhatIsWrittenToThem)
{
    const struct {
        TfsVarType kind;
        Variant written;
        VarType storedType;
        const char* storedText;
        const char* why;
    } cases[] = {
        {fvtInt, Variant(QStringLiteral("12")), varInteger, "12", "text to a 32-bit integer"},
        {fvtInt, Variant(2.5), varInteger, "2", "halves round to even"},
        {fvtBool, Variant(1), varBoolean, "True", "a number to a Boolean"},
        {fvtFloat, Variant(3), varDouble, "3", "an integer to a double"},
        {fvtString, Variant(42), varString, "42", "text kinds keep byte strings"},
        {fvtVariant, Variant(QStringLiteral("as is")), varOleStr, "as is", "a Variant keeps the value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TfsVariable v(QStringLiteral("v"), c.kind, QString());
        v.SetValue(c.written);
        EXPECT_EQ(v.StoredValue().type(), c.storedType);
        EXPECT_EQ(v.StoredValue().toString(), QString::fromLatin1(c.storedText));
    }
    // Text that is not a number cannot become an integer, so SetValue throws EVariantError instead
    // of storing something.
    TfsVariable i(QStringLiteral("i"), fvtInt, QString());
    EXPECT_THROW(i.SetValue(Variant(QStringLiteral("abc"))), EVariantError);
    // TfsStringVariable stores byte strings even when its kind is fvtVariant: 1.5 comes back as
    // varString.
    TfsStringVariable s(QStringLiteral("s"), fvtVariant, QString());
    s.SetValue(Variant(1.5));
    EXPECT_EQ(s.StoredValue().type(), varString);
}

// OnGetVarValue is asked on every Value() read and receives the stored value as old. A Null answer
// leaves the stored value in force; any other answer, even 0, replaces what is read.
TEST(SymbolTable, VariableHandlerAnswersUnlessItSaysNull)
{
    TfsScript s;
    Variant answer;
    QString askedName;
    s.OnGetVarValue = [&](const QString& name, TfsVarType, Variant& old) {
        askedName = name;
        EXPECT_EQ(old.toInt(), 7);
        return answer;
    };
    TfsCustomVariable* v = s.DefineVariable(QStringLiteral("Asked"), QStringLiteral("Variant"), Variant(7));
    answer = Variant::null();
    EXPECT_EQ(v->Value().toInt(), 7) << "Null keeps the stored value";
    answer = Variant(0);
    EXPECT_EQ(v->Value().toInt(), 0) << "0 is an answer";
    EXPECT_EQ(askedName, QStringLiteral("Asked"));
}

// DefineMethod parses a declaration text into parameter items and a result kind. Description takes
// the bare name.
TEST(SymbolTable, DeclarationTextsGiveParametersAndResult)
{
    TfsScript s;
    defineTypes(s);
    s.DefineConstant(QStringLiteral("DefaultSep"), QStringLiteral("String"), Variant(QStringLiteral(";")));

    TfsMethodHelper* format = s.DefineMethod(QStringLiteral("function Format(Fmt: String; Args: array): String"), {});
    ASSERT_EQ(format->ParamCount(), 2);
    EXPECT_EQ(format->Params(1)->Typ, fvtArray);
    EXPECT_EQ(format->Typ, fvtString);
    EXPECT_EQ(format->Description, QStringLiteral("Format"));

    // The macrofunction keyword sets IsMacro. The third argument of DefineMethod becomes Category.
    TfsMethodHelper* iif = s.DefineMethod(
        QStringLiteral("macrofunction IIF(Expr: Boolean; TrueValue, FalseValue: Variant): Variant"), {}, QStringLiteral("ctOther"));
    EXPECT_TRUE(iif->IsMacro);
    EXPECT_EQ(iif->ParamCount(), 3);
    EXPECT_EQ(iif->Category, QStringLiteral("ctOther"));

    // The table below traces how each group, modifier and default in this text becomes its own
    // parameter item.
    TfsMethodHelper* m = s.DefineMethod(
        QStringLiteral("procedure Many(var A, B: Integer; const C: String; D, E: Integer = -3; F: String = 'x;y'; "
                       "G: String = DefaultSep; H: Variant = NoSuchConst; I: Extended = 1.5)"),
        {});
    const struct {
        int index;
        const char* name;
        TfsVarType kind;
        bool byRef;
        bool optional;
        const char* def;
        const char* why;
    } params[] = {
        {0, "A", fvtInt, true, false, "", "var makes the whole group by reference"},
        {1, "B", fvtInt, true, false, "", "the second name of the var group"},
        {2, "C", fvtString, false, false, "", "const is only a word"},
        {3, "D", fvtInt, false, false, "", "only the last name of a group gets the default"},
        {4, "E", fvtInt, false, true, "-3", "a negative number"},
        {5, "F", fvtString, false, true, "x;y", "a string with the separator inside"},
        {6, "G", fvtString, false, true, ";", "a registered constant's value"},
        {7, "H", fvtVariant, false, false, "", "an unknown constant gives Null: not optional"},
        {8, "I", fvtFloat, false, true, "1.5", "a real number"},
    };
    ASSERT_EQ(m->ParamCount(), 9);
    EXPECT_EQ(m->Typ, fvtVariant) << "a procedure has no result type";
    for (const auto& p : params) {
        SCOPED_TRACE(p.why);
        TfsParamItem* item = m->Params(p.index);
        EXPECT_EQ(item->Name(), QString::fromLatin1(p.name));
        EXPECT_EQ(item->Typ, p.kind);
        EXPECT_EQ(item->IsVarParam, p.byRef);
        EXPECT_EQ(item->IsOptional, p.optional);
        EXPECT_EQ(item->DefValue.toString(), QString::fromLatin1(p.def));
    }
    // A declaration that does not start with a known keyword throws instead of defining anything.
    EXPECT_THROW(s.DefineMethod(QStringLiteral("method Broken"), {}), Exception);
}

// The callback gets the method name in upper case and the arguments as one vector. Anything it
// writes into the slot of a var parameter is copied back to that parameter after the call.
TEST(SymbolTable, MethodCallbacksSeeTheirArgumentsAndGiveBackVarParameters)
{
    TfsScript s;
    defineTypes(s);
    TfsMethodHelper* swap = s.DefineMethod(
        QStringLiteral("function Swap(var A: Integer; B: Integer): Integer"),
        [](Persistent*, const ClassInfo*, const QString& name, std::vector<Variant>& args) {
            EXPECT_EQ(name, QStringLiteral("SWAP"));
            const Variant a = args[0];
            args[0] = args[1];
            return a;
        });
    // Arguments are set on the parameter items before Value() calls the method. Here A=1 and B=2,
    // so the result is the old A, 1, and A becomes 2.
    swap->Params(0)->SetValue(Variant(1));
    swap->Params(1)->SetValue(Variant(2));
    EXPECT_EQ(swap->Value().toInt(), 1);
    EXPECT_EQ(swap->Params(0)->Value().toInt(), 2) << "the var parameter takes its value back";

    // An empty callback is allowed; calling such a method gives 0.
    TfsMethodHelper* none = s.DefineMethod(QStringLiteral("function Nothing: Integer"), {});
    EXPECT_EQ(none->Value().toInt(), 0) << "without a callback the result is 0";
}

// Defining a class that is already visible returns the existing TfsClassVariable, and
// FindClassSymbol finds it without regard to case.
TEST(SymbolTable, ClassesShowPublishedPropertiesAndAddedMembers)
{
    TfsScript s;
    defineTypes(s);
    TfsClassVariable* cls = s.DefineClass(&TGadget::staticClassInfo(), QStringLiteral("TPersistent"));
    EXPECT_EQ(s.DefineClass(&TGadget::staticClassInfo(), QString()), cls) << "a visible class is returned";
    EXPECT_EQ(s.FindClassSymbol(QStringLiteral("tgadget")), cls);

    TGadget gadget;
    // Members read and write through ParentValue, so each one is bound to this gadget before it is
    // used.
    const auto member = [&](const char* name) {
        TfsCustomHelper* m = cls->FindMember(QString::fromLatin1(name));
        EXPECT_NE(m, nullptr) << name;
        m->ParentValue = ObjectToVariant(&gadget);
        return m;
    };
    const struct {
        const char* name;
        TfsVarType kind;
        Variant written;
        const char* readBack;
        const char* why;
    } cases[] = {
        {"Caption", fvtString, Variant(QStringLiteral("Hello")), "Hello", "a text property"},
        {"count", fvtInt, Variant(42), "42", "an integer property, found without regard to case"},
        {"Ratio", fvtFloat, Variant(0.25), "0.25", "a float property"},
        {"Letter", fvtChar, Variant(QStringLiteral("Zed")), "Z", "a character property takes the first character"},
        {"Visible", fvtBool, Variant(true), "True", "True makes a Boolean property true"},
        {"Visible", fvtBool, Variant(1), "False", "only True does: 1 is not True"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TfsCustomHelper* m = member(c.name);
        EXPECT_EQ(m->Typ, c.kind);
        m->SetValue(c.written);
        EXPECT_EQ(m->Value().toString(), QString::fromLatin1(c.readBack));
    }

    // A class property defined with only a getter is read-only. Its declared Boolean type converts
    // what the getter returns: Count*2 gives 0 (False) for Count 0 and 6 (True) for Count 3.
    TfsPropertyHelper* doubled = cls->DefineClassProperty(
        QStringLiteral("Doubled"), QStringLiteral("Boolean"),
        [](Persistent* o, const ClassInfo*, const QString& name) {
            EXPECT_EQ(name, QStringLiteral("DOUBLED"));
            return Variant(static_cast<TGadget*>(o)->Count * 2);
        });
    EXPECT_TRUE(doubled->IsReadOnly) << "no setter";
    doubled->ParentValue = ObjectToVariant(&gadget);
    gadget.Count = 0;
    EXPECT_EQ(doubled->Value().type(), varBoolean);
    EXPECT_FALSE(doubled->Value().toBool()) << "0 read from a Boolean property is False";
    gadget.Count = 3;
    EXPECT_TRUE(doubled->Value().toBool()) << "any other value is True";

    QStringList calls;
    // The index type list "Integer, String" becomes parameters p0 and p1. The callback receives
    // "ITEMS.GET" for a read and "ITEMS.SET" for a write. Arg(ParamCount()) is the value being
    // written, which is empty on a read, hence the trailing comma in the first call text.
    TfsMethodHelper* items = cls->DefineDefaultProperty(
        QStringLiteral("Items"), QStringLiteral("Integer, String"), QStringLiteral("Variant"),
        [&](Persistent*, const ClassInfo*, const QString& name, TfsMethodHelper& caller) {
            calls << name + u'(' + caller.Arg(0).toString() + u',' + caller.Arg(1).toString() + u','
                    + caller.Arg(caller.ParamCount()).toString() + u')';
            return Variant(QStringLiteral("item"));
        });
    EXPECT_EQ(items->Syntax, QStringLiteral("function Items(p0: Integer; p1: String): Variant"));
    EXPECT_EQ(cls->DefProperty, items);
    items->Params(0)->SetValue(Variant(1));
    items->Params(1)->SetValue(Variant(QStringLiteral("k")));
    EXPECT_EQ(items->Value().toString(), QStringLiteral("item"));
    items->SetValue(Variant(QStringLiteral("new")));
    EXPECT_EQ(calls, (QStringList{"ITEMS.GET(1,k,)", "ITEMS.SET(1,k,new)"}));

    // A constructor declaration is rewritten as a function that returns Constructor, and its kind
    // is fvtConstructor.
    TfsMethodHelper* create = cls->DefineClassConstructor(QStringLiteral("constructor Create(AOwner: TComponent)"), {});
    EXPECT_EQ(create->Typ, fvtConstructor);
    EXPECT_EQ(create->Syntax, QStringLiteral("function Create(AOwner: TComponent): Constructor"));

    // A class that descends from this one sees its members and default property.
    static const ClassInfo derivedInfo(QStringLiteral("TBigGadget"), &TGadget::staticClassInfo());
    // The derived class, defined with TGadget as its parent name, finds the members and default
    // property added to TGadget above.
    TfsClassVariable* derived = s.DefineClass(&derivedInfo, QStringLiteral("TGadget"));
    EXPECT_EQ(derived->FindMember(QStringLiteral("Doubled")), doubled);
    EXPECT_EQ(derived->DefProperty, items);

    // Reading the class gives the class, or the argument of a type cast once.
    EXPECT_EQ(VariantToClass(cls->Value()), &TGadget::staticClassInfo());
    // Setting Params(0) turns the next read into a type cast that gives the object. The read after
    // that gives the class again, so the argument is used only once.
    cls->Params(0)->SetValue(ObjectToVariant(&gadget));
    EXPECT_EQ(VariantToObject(cls->Value()), &gadget);
    EXPECT_EQ(VariantToClass(cls->Value()), &TGadget::staticClassInfo());
}

// DefineEnum numbers the values 0, 1, 2 after trimming blanks around each name. DefineEnumSet
// doubles instead: 1, 2, 4, 8, so sBottom, the fourth, is 8. Each value is a read-only symbol
// carrying its type's name.
TEST(SymbolTable, EnumerationsCountUpOrDoubleUp)
{
    TfsScript s;
    s.DefineEnum(QStringLiteral("TAlign"), QStringLiteral("alLeft, alRight ,alCenter"));
    s.DefineEnumSet(QStringLiteral("TSides"), QStringLiteral("sLeft,sRight,sTop,sBottom"));
    EXPECT_EQ(s.TypeKind(QStringLiteral("TAlign")), fvtEnum);
    EXPECT_EQ(s.FindSymbol(QStringLiteral("alCenter"))->Value().toInt(), 2);
    EXPECT_EQ(s.FindSymbol(QStringLiteral("sBottom"))->Value().toInt(), 8);
    EXPECT_TRUE(s.FindSymbol(QStringLiteral("alRight"))->IsReadOnly);
    EXPECT_EQ(s.FindSymbol(QStringLiteral("alRight"))->TypeName, QStringLiteral("TAlign"));
}

TEST(SymbolTable, LibrarySymbolsOutliveTheProgram)
{
    // A test module registers Integer, which the core library already defines, and one function
    // returning 7.
    struct TestModule : TfsRTTIModule {
        explicit TestModule(TfsScript* script) : TfsRTTIModule(script)
        {
            script->DefineType(QStringLiteral("Integer"), fvtInt);
            script->DefineMethod(QStringLiteral("function LibFunc: Integer"),
                                 [](Persistent*, const ClassInfo*, const QString&, std::vector<Variant>&) { return Variant(7); });
        }
    };
    int coreSymbols = 0;
    {
        TfsScript core;
        core.LoadLibraryModules();
        coreSymbols = core.SymbolCount();
    }
    // The module registry outlives any script, so the module must be unregistered at the end, or
    // later tests in this process would load it too.
    RegisterRTTIModule(QStringLiteral("TestModule"), [](TfsScript* s) { return std::make_unique<TestModule>(s); });
    {
        TfsScript s;
        s.LoadLibraryModules();
        s.LoadLibraryModules(); // only once
        EXPECT_TRUE(s.LibraryLoaded());
        // Calling LoadLibraryModules a second time adds nothing: the count is the core symbols
        // plus the module's own entry and LibFunc.
        EXPECT_EQ(s.SymbolCount(), coreSymbols + 2) << "beside the core library: the module (unnamed) and its "
                                                      "function; its Integer is the core library's";

        int report = 0;
        s.AddedBy = &report;
        s.DefineVariable(QStringLiteral("FromReport"), QStringLiteral("Integer"), Variant(1));
        s.AddedBy = nullptr;
        s.DefineVariable(QStringLiteral("UserVar"), QStringLiteral("Integer"), Variant(1));
        // An error text and a statement line are set here only so the test can check that
        // ClearProgram resets them.
        s.ErrorMsg = QStringLiteral("old error");
        s.RecordStatementLine(QString(), QStringLiteral("12:3"));

        s.RemoveSymbolsAddedBy(&report);
        EXPECT_EQ(s.FindSymbol(QStringLiteral("FromReport")), nullptr);
        EXPECT_NE(s.FindSymbol(QStringLiteral("UserVar")), nullptr);

        // ClearProgram removes the user's symbols, the error text and the recorded lines, but
        // keeps what the library modules defined.
        s.ClearProgram();
        EXPECT_EQ(s.FindSymbol(QStringLiteral("UserVar")), nullptr) << "user variables are gone";
        EXPECT_EQ(s.FindSymbol(QStringLiteral("LibFunc"))->Value().toInt(), 7) << "library functions stay";
        EXPECT_TRUE(s.ErrorMsg.isEmpty());
        EXPECT_TRUE(s.UnitLines().empty());

        // UnloadLibraryModules empties the table completely, library symbols included.
        s.UnloadLibraryModules();
        EXPECT_EQ(s.SymbolCount(), 0);
        EXPECT_FALSE(s.LibraryLoaded());
    }
    UnregisterRTTIModule(QStringLiteral("TestModule"));
    EXPECT_FALSE(RTTIModuleNames().contains(QStringLiteral("TestModule")));
}

TEST(SymbolTable, RunLinesAndStatementLines)
{
    TfsScript main;
    TfsScript expression(&main);
    QStringList seen;
    // The handler is set on the main script only. A child reports through it and passes itself as
    // sender, which lets the handler tell the two scripts apart.
    main.OnRunLine = [&](TfsScript& sender, const QString& unit, const QString& pos) {
        seen << QStringLiteral("%1|%2|%3").arg(&sender == &expression ? "expression" : "main", unit, pos);
    };
    expression.NotifyRunLine(QStringLiteral("unit1"), QStringLiteral("3:4"));
    EXPECT_EQ(seen, QStringList{"expression|unit1|3:4"}) << "the parent's handler, told which script runs";

    // Only the line part of "line:column" is kept, in one set per unit name. "5:1" twice within
    // the unnamed unit counts once, giving {2, 5}, while unit "u" gets its own {5}.
    expression.RecordStatementLine(QString(), QStringLiteral("5:1"));
    expression.RecordStatementLine(QString(), QStringLiteral("2:9"));
    expression.RecordStatementLine(QStringLiteral("u"), QStringLiteral("5:1"));
    EXPECT_EQ(expression.UnitLines().at(QString()), (std::set<int>{2, 5}));
    EXPECT_EQ(expression.UnitLines().at(QStringLiteral("u")), (std::set<int>{5}));
}
