/*
 * Builds the class record of each non-data band kind, which names the class, gives its parent
 * record and a factory, and lists the properties read and written for it. Every record starts from
 * bandClass, which links it to TfrxBand's record, supplies a factory that constructs the band
 * under a given owner, and adds the shared band properties named in its list. Classes with fields
 * of their own then add those through PropertyBuilder, with the default for each. Each record is
 * built at the first call of its staticClassInfo and kept in a function-local static that later
 * calls return.
 */
#include "report/bands.h"

#include <initializer_list>

namespace {

// The factory casts the owner to TfrxComponent with ClassCast and builds T through the constructor
// it inherits from TfrxBand; the shared properties are added in the order the list gives them.
template <class T>
ClassInfo bandClass(const char* name, std::initializer_list<const char*> shared)
{
    ClassInfo info(QString::fromLatin1(name), &TfrxBand::staticClassInfo(),
                   [](Persistent* owner) { return new T(ClassCast<TfrxComponent>(owner)); });
    for (const char* property : shared)
        AddBandProperty(info, property);
    return info;
}

} // namespace

const ClassInfo& TfrxReportTitle::staticClassInfo()
{
    // A function-local static: the record is built on the first call only, the language makes that
    // first initialization run once even across threads, and every later call returns the same
    // object.
    static const ClassInfo info = bandClass<TfrxReportTitle>(
        "TfrxReportTitle",
        {"AllowSplit", "Child", "KeepChild", "PrintChildIfInvisible", "StartNewPage", "Stretched"});
    return info;
}

const ClassInfo& TfrxReportSummary::staticClassInfo()
{
    static const ClassInfo info = bandClass<TfrxReportSummary>(
        "TfrxReportSummary",
        {"AllowSplit", "Child", "KeepChild", "PrintChildIfInvisible", "StartNewPage", "Stretched"});
    return info;
}

const ClassInfo& TfrxPageHeader::staticClassInfo()
{
    using T = TfrxPageHeader;
    // The record is built by a lambda run once, so that the class's own property can be added
    // between shared ones; the additions here run Child, PrintChildIfInvisible, PrintOnFirstPage,
    // Stretched.
    static const ClassInfo info = [] {
        ClassInfo i = bandClass<T>("TfrxPageHeader", {"Child", "PrintChildIfInvisible"});
        // The same member pointer serves as getter and setter; the default true matches the
        // field's initializer in the class.
        PropertyBuilder<T>(i).boolean("PrintOnFirstPage", &T::PrintOnFirstPage, &T::PrintOnFirstPage, true);
        AddBandProperty(i, "Stretched");
        return i;
    }();
    return info;
}

const ClassInfo& TfrxPageFooter::staticClassInfo()
{
    using T = TfrxPageFooter;
    static const ClassInfo info = [] {
        // The page footer takes none of the shared band properties; its record holds only its two
        // Boolean fields, both defaulting to true as their initializers do.
        ClassInfo i = bandClass<T>("TfrxPageFooter", {});
        PropertyBuilder<T> b(i);
        b.boolean("PrintOnFirstPage", &T::PrintOnFirstPage, &T::PrintOnFirstPage, true);
        b.boolean("PrintOnLastPage", &T::PrintOnLastPage, &T::PrintOnLastPage, true);
        return i;
    }();
    return info;
}

const ClassInfo& TfrxHeader::staticClassInfo()
{
    using T = TfrxHeader;
    static const ClassInfo info = [] {
        ClassInfo i = bandClass<T>("TfrxHeader", {"AllowSplit", "Child", "KeepChild", "PrintChildIfInvisible"});
        // ReprintOnNewPage defaults to false, as its initializer does; StartNewPage and Stretched
        // follow it.
        PropertyBuilder<T>(i).boolean("ReprintOnNewPage", &T::ReprintOnNewPage, &T::ReprintOnNewPage, false);
        AddBandProperty(i, "StartNewPage");
        AddBandProperty(i, "Stretched");
        return i;
    }();
    return info;
}

const ClassInfo& TfrxFooter::staticClassInfo()
{
    static const ClassInfo info = bandClass<TfrxFooter>(
        "TfrxFooter", {"AllowSplit", "Child", "KeepChild", "PrintChildIfInvisible", "Stretched"});
    return info;
}

const ClassInfo& TfrxGroupHeader::staticClassInfo()
{
    using T = TfrxGroupHeader;
    static const ClassInfo info = [] {
        // Only AllowSplit and Child come from the list; the other shared properties are added one
        // by one among the group header's own fields, OutlineText among them, which no other band
        // in this file adds.
        ClassInfo i = bandClass<T>("TfrxGroupHeader", {"AllowSplit", "Child"});
        PropertyBuilder<T> b(i);
        // Condition is published as text with no default given, unlike the Boolean fields, each of
        // which gets false.
        b.text("Condition", &T::Condition, &T::Condition);
        b.boolean("DrillDown", &T::DrillDown, &T::DrillDown, false);
        b.boolean("ExpandDrillDown", &T::ExpandDrillDown, &T::ExpandDrillDown, false);
        AddBandProperty(i, "KeepChild");
        b.boolean("KeepTogether", &T::KeepTogether, &T::KeepTogether, false);
        b.boolean("ReprintOnNewPage", &T::ReprintOnNewPage, &T::ReprintOnNewPage, false);
        AddBandProperty(i, "OutlineText");
        AddBandProperty(i, "PrintChildIfInvisible");
        b.boolean("ResetPageNumbers", &T::ResetPageNumbers, &T::ResetPageNumbers, false);
        b.boolean("ShowFooterIfDrillDown", &T::ShowFooterIfDrillDown, &T::ShowFooterIfDrillDown, false);
        b.boolean("ShowChildIfDrillDown", &T::ShowChildIfDrillDown, &T::ShowChildIfDrillDown, false);
        AddBandProperty(i, "StartNewPage");
        AddBandProperty(i, "Stretched");
        // DrillName is added last, after the shared Stretched.
        b.text("DrillName", &T::DrillName, &T::DrillName);
        return i;
    }();
    return info;
}

const ClassInfo& TfrxGroupFooter::staticClassInfo()
{
    using T = TfrxGroupFooter;
    static const ClassInfo info = [] {
        ClassInfo i = bandClass<T>("TfrxGroupFooter", {"AllowSplit", "Child"});
        // HideIfSingleDataRecord defaults to false, as its initializer does; KeepChild,
        // PrintChildIfInvisible and Stretched come after it.
        PropertyBuilder<T>(i).boolean("HideIfSingleDataRecord", &T::HideIfSingleDataRecord,
                                      &T::HideIfSingleDataRecord, false);
        AddBandProperty(i, "KeepChild");
        AddBandProperty(i, "PrintChildIfInvisible");
        AddBandProperty(i, "Stretched");
        return i;
    }();
    return info;
}

const ClassInfo& TfrxChild::staticClassInfo()
{
    static const ClassInfo info = bandClass<TfrxChild>(
        "TfrxChild", {"AllowSplit", "Child", "KeepChild", "PrintChildIfInvisible", "StartNewPage", "Stretched"});
    return info;
}

const ClassInfo& TfrxColumnHeader::staticClassInfo()
{
    // The column header takes only Child and Stretched of the shared properties.
    static const ClassInfo info = bandClass<TfrxColumnHeader>("TfrxColumnHeader", {"Child", "Stretched"});
    return info;
}

const ClassInfo& TfrxColumnFooter::staticClassInfo()
{
    // The column footer gets no shared properties and has no fields of its own, so its record
    // holds only what TfrxBand's record brings.
    static const ClassInfo info = bandClass<TfrxColumnFooter>("TfrxColumnFooter", {});
    return info;
}

const ClassInfo& TfrxOverlay::staticClassInfo()
{
    using T = TfrxOverlay;
    static const ClassInfo info = [] {
        ClassInfo i = bandClass<T>("TfrxOverlay", {});
        // PrintOnTop defaults to false, matching the field's initializer.
        PropertyBuilder<T>(i).boolean("PrintOnTop", &T::PrintOnTop, &T::PrintOnTop, false);
        return i;
    }();
    return info;
}

const ClassInfo& TfrxNullBand::staticClassInfo()
{
    // The null band gets no shared properties and no fields of its own.
    static const ClassInfo info = bandClass<TfrxNullBand>("TfrxNullBand", {});
    return info;
}
