/*
 * Tests a runtime property table. Each class builds its ClassInfo once, naming its parent's info,
 * and adds typed properties with getters, optional setters and optional defaults. Properties are
 * listed ancestors first. Property, enum and class names are looked up without regard to case. The
 * registry finds a class by name and creates instances through its factory.
 */
#include "core/class_info.h"

#include <gtest/gtest.h>

namespace {

// The ordinals 0, 1 and 2 follow the name order in alignEnum, so setting Align to 2 gives
// alCenter.
enum TAlign { alLeft, alRight, alCenter };
const EnumInfo alignEnum{QStringLiteral("TAlign"), {QStringLiteral("alLeft"), QStringLiteral("alRight"), QStringLiteral("alCenter")}};

class TBase : public Persistent {
    VANTOR_PERSISTENT(TBase)
public:
    int Tag = 0;
};

class TDerived : public TBase {
    VANTOR_PERSISTENT(TDerived)
public:
    bool Shown = true;
    TAlign Align = alLeft;
    double Width = 0;
    QString caption;
    int setterCalls = 0;
    // Uppercases the text and counts the calls, so a test can tell that a set went through the
    // setter and not the field.
    void SetCaption(const QString& c) { caption = c.toUpper(); ++setterCalls; }
};

const ClassInfo& TBase::staticClassInfo()
{
    // A static local built by a lambda is made once, on the first call.
    static ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TBase"), nullptr);
        PropertyBuilder<TBase>(i).integer("Tag", &TBase::Tag, &TBase::Tag, 0);
        return i;
    }();
    return info;
}

const ClassInfo& TDerived::staticClassInfo()
{
    static ClassInfo info = [] {
        // Naming TBase's info makes Tag come before TDerived's own properties; the factory ignores
        // its argument.
        ClassInfo i(QStringLiteral("TDerived"), &TBase::staticClassInfo(), [](Persistent*) { return new TDerived; });
        PropertyBuilder<TDerived> b(i);
        b.boolean("Shown", &TDerived::Shown, &TDerived::Shown, true);
        b.enumeration("Align", alignEnum, &TDerived::Align, &TDerived::Align, alLeft);
        b.floating("Width", &TDerived::Width, &TDerived::Width);
        b.text("Caption", [](const TDerived& d) { return d.caption; }, &TDerived::SetCaption);
        // A null setter makes the property read-only.
        b.integer("Calls", &TDerived::setterCalls, nullptr);
        return i;
    }();
    return info;
}

TEST(ClassInfo, PropertiesComeAncestorsFirstInDeclarationOrder)
{
    QStringList names;
    for (const PropertyInfo* p : TDerived::staticClassInfo().properties())
        names << p->name;
    EXPECT_EQ(names, QStringList({"Tag", "Shown", "Align", "Width", "Caption", "Calls"}));
}

TEST(ClassInfo, GettersAndSettersGoThroughTheTable)
{
    TDerived d;
    const ClassInfo& info = d.classInfo();
    info.findProperty(QStringLiteral("align"))->set(d, Variant(2));
    EXPECT_EQ(d.Align, alCenter);
    info.findProperty(QStringLiteral("Caption"))->set(d, Variant(QStringLiteral("abc")));
    EXPECT_EQ(d.caption, QStringLiteral("ABC")) << "setters keep their side effects";
    EXPECT_EQ(info.findProperty(QStringLiteral("Calls"))->get(d).toInt(), 1);
    EXPECT_TRUE(info.findProperty(QStringLiteral("Calls"))->readOnly);
    EXPECT_EQ(info.findProperty(QStringLiteral("Shown"))->defaultOrdinal, 1);
    EXPECT_FALSE(info.findProperty(QStringLiteral("Width"))->defaultOrdinal.has_value());
    EXPECT_EQ(alignEnum.ordinalOf(QStringLiteral("ALCENTER")), 2);
    EXPECT_EQ(alignEnum.ordinalOf(QStringLiteral("alNowhere")), -1);
}

TEST(ClassInfo, RegistryFindsClassesByNameWithoutCase)
{
    classRegistry().Register(TDerived::staticClassInfo());
    const ClassInfo* found = classRegistry().Find(QStringLiteral("tderived"));
    ASSERT_NE(found, nullptr);
    std::unique_ptr<Persistent> made(found->factory()(nullptr));
    EXPECT_TRUE(made->InheritsFrom(QStringLiteral("TBase")));
    classRegistry().Unregister(QStringLiteral("TDerived"));
    EXPECT_EQ(classRegistry().Find(QStringLiteral("TDerived")), nullptr);
}

} // namespace
