/*
 * Holds what every band kind shares: the child-band link kept in both directions, the band's
 * number in the kind table, and the persisted property table. staticClassInfo publishes the
 * settings every band has, while AddBandProperty lets a kind add optional ones by name.
 */
#include "report/band.h"

#include "report/bands.h"
#include "report/view_alignment.h"
#include "resources/resources.h"

#include <algorithm>

namespace {

// The band-kind table in the engine's order: a band's number is its index here.
constexpr const char* kBandKinds[] = {
    "TfrxReportTitle", "TfrxReportSummary", "TfrxPageHeader", "TfrxPageFooter", "TfrxHeader", "TfrxFooter",
    "TfrxMasterData", "TfrxDetailData", "TfrxSubdetailData", "TfrxDataBand4", "TfrxDataBand5", "TfrxDataBand6",
    "TfrxGroupHeader", "TfrxGroupFooter", "TfrxChild", "TfrxColumnHeader", "TfrxColumnFooter", "TfrxOverlay",
};

} // namespace

TfrxBand::TfrxBand(TfrxComponent* owner) : TfrxReportComponent(owner) {}

TfrxBand::~TfrxBand()
{
    SetChild(nullptr);
    // Each band whose Child is this one is cleared directly, walking a copy of the list, so none
    // keeps a pointer to the destroyed band.
    for (TfrxBand* parent : QList<TfrxBand*>(childOf_))
        parent->child_ = nullptr;
}

void TfrxBand::SetChild(TfrxChild* value)
{
    // The chain from the new child is checked before anything changes, so a rejected value leaves
    // the old link in place.
    for (const TfrxBand* b = value; b; b = b->child_)
        if (b == this)
            throw Exception(Resources().Get(QStringLiteral("clCirRefNotAllow")));
    if (child_ == value)
        return;
    // The old child forgets this band and the new one records it, keeping childOf_ the reverse of
    // every child_ link.
    if (child_)
        child_->childOf_.removeOne(this);
    child_ = value;
    if (child_)
        child_->childOf_.append(this);
}

int TfrxBand::BandNumber() const
{
    int number = 0;
    // Every kind is checked, so the last entry the band inherits from wins; a band matching none
    // keeps 0, the same number as the report title.
    for (int i = 0; i < int(std::size(kBandKinds)); ++i)
        if (InheritsFrom(QString::fromLatin1(kBandKinds[i])))
            number = i;
    return number;
}

void TfrxBand::AlignChildren()
{
    AlignViews(*this);
}

const ClassInfo& TfrxBand::staticClassInfo()
{
    using T = TfrxBand;
    // Built on first use and shared by every later call.
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TfrxBand"), &TfrxReportComponent::staticClassInfo());
        PropertyBuilder<T> b(i);
        // Font is written only when the band does not take its parent's font.
        b.object("Font", TFont::staticClassInfo(), [](const T& band) { return &band.Font(); }).stored =
            [](const Persistent& o) { return !static_cast<const T&>(o).ParentFont(); };
        b.floating("Height", &T::Height, &T::SetHeight);
        b.floating("Left", &T::Left, &T::SetLeft);
        b.boolean("ParentFont", &T::ParentFont, &T::SetParentFont, true);
        b.set("Restrictions", restrictionsEnum(), &T::Restrictions, &T::SetRestrictions, 0);
        b.floating("Top", &T::Top, &T::SetTop);
        b.boolean("Vertical", &T::Vertical, &T::Vertical, false);
        b.boolean("Visible", &T::Visible, &T::SetVisible, true);
        b.floating("Width", &T::Width, &T::SetWidth);
        b.event("OnAfterCalcHeight", &T::OnAfterCalcHeight, &T::OnAfterCalcHeight);
        b.event("OnAfterPrint", &T::OnAfterPrint, &T::OnAfterPrint);
        b.event("OnBeforePrint", &T::OnBeforePrint, &T::OnBeforePrint);
        return i;
    }();
    return info;
}

void AddBandProperty(ClassInfo& info, const char* name)
{
    using T = TfrxBand;
    PropertyBuilder<T> b(info);
    const QLatin1String n(name);
    // Names are matched exactly, letter case included; any other name raises an exception.
    if (n == QLatin1String("AllowSplit"))
        b.boolean("AllowSplit", &T::AllowSplit, &T::AllowSplit, false);
    else if (n == QLatin1String("Child")) {
        // Written out here: TfrxChild publishes Child itself, and naming its
        // class info while that is being built would recurse.
        PropertyInfo p;
        p.name = QStringLiteral("Child");
        p.kind = PropertyKind::Component;
        p.objectClass = &TfrxBand::staticClassInfo();
        p.getObject = [](const Persistent& o) -> Persistent* { return static_cast<const T&>(o).Child(); };
        p.setObject = [](Persistent& o, Persistent* target) {
            // Any target that is not a TfrxChild, null included, clears the link; SetChild still
            // rejects cycles.
            auto* child = target && target->InheritsFrom(QStringLiteral("TfrxChild")) ? static_cast<TfrxChild*>(target)
                                                                                      : nullptr;
            static_cast<T&>(o).SetChild(child);
        };
        info.addProperty(std::move(p));
    }
    else if (n == QLatin1String("KeepChild"))
        b.boolean("KeepChild", &T::KeepChild, &T::KeepChild, false);
    else if (n == QLatin1String("OutlineText"))
        b.text("OutlineText", &T::OutlineText, &T::OutlineText);
    else if (n == QLatin1String("PrintChildIfInvisible"))
        b.boolean("PrintChildIfInvisible", &T::PrintChildIfInvisible, &T::PrintChildIfInvisible, false);
    else if (n == QLatin1String("StartNewPage"))
        b.boolean("StartNewPage", &T::StartNewPage, &T::StartNewPage, false);
    else if (n == QLatin1String("Stretched"))
        b.boolean("Stretched", &T::Stretched, &T::Stretched, false);
    else
        throw Exception(QStringLiteral("No band setting named %1").arg(n));
}
