// Scripts reach report objects through their published properties: member
// chains, with, is, default properties, events and components of forms.
#include "core/class_info.h"
#include "core/exception.h"
#include "script/class_members.h"
#include "script/class_variable.h"
#include "script/script.h"

#include <gtest/gtest.h>

namespace {

// A form reports Name as its persistent name and hands out the objects in Owned as the ones it
// owns, so a test fills Owned to make those objects reachable as members of the form.
class TForm : public Persistent {
    VANTOR_PERSISTENT(TForm)
public:
    QString Name;
    QList<Persistent*> Owned;
    QString PersistentName() const override { return Name; }
    QList<Persistent*> OwnedPersistents() const override { return Owned; }
};

// The widget's persistent name is Name, which is not published; Caption, Count and OnClick reach
// scripts only through the class info that staticClassInfo builds.
class TWidget : public Persistent {
    VANTOR_PERSISTENT(TWidget)
public:
    QString Name;
    QString Caption;
    int Count = 0;
    QString OnClick;
    QString PersistentName() const override { return Name; }
};

// The derived form has a class info of its own whose parent is TForm, so the component test
// reaches members through a class derived from a form.
class TProtocolForm : public TForm {
    VANTOR_PERSISTENT(TProtocolForm)
};

const ClassInfo& TForm::staticClassInfo()
{
    // The form's class info has no parent and publishes no properties; its members come from
    // OwnedPersistents, not from this info.
    static const ClassInfo info(QStringLiteral("TForm"), nullptr);
    return info;
}

const ClassInfo& TProtocolForm::staticClassInfo()
{
    static const ClassInfo info(QStringLiteral("TProtocolForm"), &TForm::staticClassInfo());
    return info;
}

const ClassInfo& TWidget::staticClassInfo()
{
    // The lambda builds the info once, on the first call, and each property uses the same field as
    // both its read target and its write target, so a script write shows up in the C++ field that
    // the tests check.
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TWidget"), nullptr);
        PropertyBuilder<TWidget> b(i);
        b.text("Caption", &TWidget::Caption, &TWidget::Caption);
        b.integer("Count", &TWidget::Count, &TWidget::Count);
        b.event("OnClick", &TWidget::OnClick, &TWidget::OnClick);
        return i;
    }();
    return info;
}

// Each test builds a fresh Fixture, so a script, the widget exposed as Widget1, and the Print
// output in printed are never shared between tests.
struct Fixture {
    TfsScript script;
    TWidget widget;
    QStringList printed;

    Fixture()
    {
        widget.Name = QStringLiteral("Widget1");
        script.LoadLibraryModules();
        script.DefineMethod(QStringLiteral("procedure Print(Value: Variant)"),
                            [this](Persistent*, const ClassInfo*, const QString&, std::vector<Variant>& params) {
                                printed << params.at(0).toString();
                                return Variant();
                            });
        // TWidget is registered with TObject as its parent class name, which lets scripts declare
        // TWidget variables and test 'is TWidget'.
        TfsClassVariable* cls = script.DefineClass(&TWidget::staticClassInfo(), QStringLiteral("TObject"));
        cls->DefineClassEvent(QStringLiteral("OnClick"), QStringLiteral("TfsNotifyEvent"));
        // An index on the object itself, as in Widget1[3] or Items[2] inside a with, comes here
        // and returns the first index times ten: Widget1[3] gives 30, and Items[2] gives 20.
        cls->DefineDefaultProperty(QStringLiteral("Items"), QStringLiteral("Integer"), QStringLiteral("Integer"),
                                   [](Persistent*, const ClassInfo*, const QString&, TfsMethodHelper& m) {
                                       return Variant(m.Arg(0).toInt() * 10);
                                   });
        script.DefineObject(QStringLiteral("Widget1"), &widget);
    }

    // Returns empty text if the program compiles and runs, the compiler's ErrorMsg if it does not
    // compile (nothing runs then), or the message of an Exception the run throws; exceptions of
    // other types propagate.
    QString run(const QString& code)
    {
        // Each call replaces the whole program, so several run calls on one Fixture compile
        // independently while the widget and printed persist between them.
        script.Lines = code.split(u'\n');
        if (!script.CompileProgram())
            return script.ErrorMsg;
        try {
            script.RunProgram();
        } catch (const Exception& e) {
            return e.message();
        }
        return {};
    }
};

TEST(ObjectAccess, PropertiesWithIsAndDefaultProperty)
{
    Fixture f;
    f.widget.Count = 4;
    // Trace: Count starts at 4, becomes 5, and the with doubles it to 10; the Caption written
    // first is the one the with prints; 'is' gives True; Widget1[3] gives 3 * 10 = 30.
    EXPECT_EQ(f.run(QStringLiteral("begin Widget1.Caption := 'Протокол'; Widget1.Count := Widget1.Count + 1;\n"
                                   "with Widget1 do begin Print(Caption); Count := Count * 2 end;\n"
                                   "Print(Widget1 is TWidget); Print(Widget1[3]) end.")),
              QString());
    EXPECT_EQ(f.widget.Caption, QStringLiteral("Протокол"));
    EXPECT_EQ(f.widget.Count, 10);
    EXPECT_EQ(f.printed, (QStringList{QStringLiteral("Протокол"), "True", "30"}));
}

TEST(ObjectAccess, MembersThatDoNotExistAreCompileErrors)
{
    Fixture f;
    EXPECT_EQ(f.run(QStringLiteral("begin Widget1.NoSuch := 1 end.")), QStringLiteral("Undeclared identifier: 'NoSuch'"));
}

TEST(ObjectAccess, EventsBindScriptProceduresAndZeroUnbinds)
{
    Fixture f;
    // Assigning a procedure's name binds the event, and the widget stores the name; the later runs
    // on the same Fixture change the same widget.
    EXPECT_EQ(f.run(QStringLiteral("procedure Clicked(Sender: Variant); begin end;\n"
                                   "begin Widget1.OnClick := 'Clicked'; Print(Widget1.OnClick) end.")),
              QString());
    EXPECT_EQ(f.widget.OnClick, QStringLiteral("Clicked"));
    EXPECT_EQ(f.printed, QStringList{QString()}) << "an event reads as the empty text";
    // Assigning '0' unbinds the event and leaves the stored text empty.
    EXPECT_EQ(f.run(QStringLiteral("begin Widget1.OnClick := '0' end.")), QString());
    EXPECT_TRUE(f.widget.OnClick.isEmpty());
    EXPECT_EQ(f.run(QStringLiteral("var NotAProc: Integer; begin Widget1.OnClick := 'NotAProc' end.")),
              QStringLiteral("Event handler must be a procedure"));
}

TEST(ObjectAccess, ComponentsOfAFormAreItsMembers)
{
    // Builds its own script without the Fixture; TWidget is registered before the form, which
    // reaches the form's owned Memo1 through ProtocolForm.Memo1.
    TfsScript script;
    script.LoadLibraryModules();
    script.DefineClass(&TWidget::staticClassInfo(), QStringLiteral("TObject"));
    TProtocolForm form;
    form.Name = QStringLiteral("ProtocolForm");
    TWidget memo;
    memo.Name = QStringLiteral("Memo1");
    form.Owned = {&memo};
    script.DefineForm(&form);
    script.Lines = QStringList{QStringLiteral("begin ProtocolForm.Memo1.Count := 7 end.")};
    ASSERT_TRUE(script.CompileProgram()) << script.ErrorMsg.toStdString();
    script.RunProgram();
    EXPECT_EQ(memo.Count, 7);

    TWidget loose;
    loose.Name = QStringLiteral("Loose");
    TfsScript other;
    // 'other' never registers TWidget, so DefineComponent adds no symbol for Loose.
    other.DefineComponent(&loose);
    EXPECT_EQ(other.FindSymbol(QStringLiteral("Loose")), nullptr) << "a component of an unregistered class is ignored";
}

TEST(ObjectAccess, ObjectVariablesStartAsNil)
{
    Fixture f;
    // w prints True for nil until Widget1 is assigned; w.Count then reads the widget's default of
    // 0, and assigning nil makes the test True again.
    EXPECT_EQ(f.run(QStringLiteral("var w: TWidget;\n"
                                   "begin Print(w = nil); w := Widget1; Print(w = nil); Print(w.Count);\n"
                                   "w := nil; Print(w = nil) end.")),
              QString());
    EXPECT_EQ(f.printed, (QStringList{"True", "False", "0", "True"}));
}

TEST(ObjectAccess, NumbersAreNeverTakenForObjects)
{
    Fixture f;
    // v holds a plain integer; 'is' answers False instead of reading that number as an object.
    EXPECT_NE(f.run(QStringLiteral("var v: Variant; begin v := 12345678; Print(v is TWidget) end.")), QStringLiteral("crash"));
    EXPECT_EQ(f.printed, QStringList{"False"});
}

} // namespace

TEST(ObjectAccess, WithReachesTheObjectsMembersInEveryLanguage)
{
    const struct {
        const char* language;
        const char* code;
        QStringList printed;
        const char* why;
    } cases[] = {
        {"PascalScript", "var w: TWidget; begin w := Widget1; with w, Widget1 do begin Count := 7; Print(Caption) end; "
         "Print(Widget1.Count) end.", {"cap", "7"}, "two objects in one with"},
        {"JScript", "with (Widget1) { Count = 3; Print(Caption); } Print(Widget1.Count);", {"cap", "3"},
         "JScript with"},
        {"DaderOzovoz", "with Widget1\n Count = 5\n Print(Caption)\nend with\nPrint(Widget1.Count)", {"cap", "5"},
         "DaderOzovoz with ... end with"},
        {"PascalScript", "var Count: Integer; begin Count := 1; with Widget1 do Count := 9; Print(Count) end.", {"1"},
         "a member hides a variable of the same name inside with"},
        // A Variant's object is known when the with statement runs; its
        // members are found then.
        {"PascalScript", "var v: Variant; begin v := Widget1; with v do begin Count := 4; Print(Caption) end; "
         "Print(Widget1.Count) end.", {"cap", "4"}, "with on a Variant holding an object"},
        {"JScript", "var v = Widget1; with (v) { Count = 6; Print(Caption); Print(Items[2]); } Print(Widget1.Count);",
         {"cap", "20", "6"}, "JScript: the members of the object, not new variables of those names"},
        {"DaderOzovoz", "v = Widget1\nwith v\n Count = 8\n Print(Caption)\nend with\nPrint(Widget1.Count)", {"cap", "8"},
         "DaderOzovoz with on a Variant"},
        {"PascalScript", "var v: Variant; Caption: String; begin Caption := 'own'; v := Widget1; with v do Print(Caption) end.",
         {"own"}, "a name that is a symbol stays that symbol"},
    };
    // Each case gets a new Fixture whose Caption is "cap", and SyntaxType is set before run
    // compiles, so each case is built in its own language.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Fixture f;
        f.widget.Caption = QStringLiteral("cap");
        f.script.SyntaxType = QString::fromLatin1(c.language);
        EXPECT_EQ(f.run(QString::fromUtf8(c.code)), QString());
        EXPECT_EQ(f.printed, c.printed);
    }
}

TEST(ObjectAccess, WithOnAVariantFindsMembersWhenItRuns)
{
    Fixture f;
    f.widget.Caption = QStringLiteral("cap");
    f.script.SyntaxType = QStringLiteral("PascalScript");
    // In a with on a Variant, members are looked up when the statement runs, so an unknown member
    // passes compilation and run returns the message of the run's exception.
    EXPECT_EQ(f.run(QStringLiteral("var v: Variant; begin v := Widget1; with v do NoSuch := 1 end.")),
              QStringLiteral("Undeclared identifier: 'NoSuch'"))
        << "a member the object lacks is an error of the run";
    Fixture empty;
    // v was never assigned, so the with statement has no object to take members from.
    EXPECT_EQ(empty.run(QStringLiteral("var v: Variant; begin with v do Count := 1 end.")),
              QStringLiteral("Class type required"))
        << "with on a Variant that holds no object";
    // Reuses f after its failed run; clearing printed keeps only this program's output, and
    // calling Show twice prints cap for each call.
    f.script.SyntaxType = QStringLiteral("JScript");
    f.printed.clear();
    EXPECT_EQ(f.run(QStringLiteral("function Show(o) { with (o) { Print(Caption); } }\nShow(Widget1); Show(Widget1);")),
              QString());
    EXPECT_EQ(f.printed, (QStringList{"cap", "cap"})) << "resolved once, used on every run of the statement";
}
