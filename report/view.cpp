/*
 * Declares the name tables of the view's enumerations and registers TfrxView's published
 * properties with their defaults, built once on first call. Around each output, BeforePrint saves
 * TagStr and URL, which GetData then expands, and points the script's "Self" at the view;
 * AfterPrint puts the texts back. Alignment of child views is handed to AlignViews.
 */
#include "report/view.h"

#include "report/report.h"
#include "report/view_alignment.h"
#include "script/cached_symbol.h"
#include "script/custom_variable.h"
#include "script/script.h"

const EnumInfo& alignEnum()
{
    // Names follow the declaration order of TfrxAlign in view.h; the other two tables do the same
    // for their enums.
    static const EnumInfo e{QStringLiteral("TfrxAlign"),
                            {QStringLiteral("baNone"), QStringLiteral("baLeft"), QStringLiteral("baRight"),
                             QStringLiteral("baCenter"), QStringLiteral("baWidth"), QStringLiteral("baBottom"),
                             QStringLiteral("baClient")}};
    return e;
}

const EnumInfo& shiftModeEnum()
{
    static const EnumInfo e{QStringLiteral("TfrxShiftMode"),
                            {QStringLiteral("smDontShift"), QStringLiteral("smAlways"),
                             QStringLiteral("smWhenOverlapped")}};
    return e;
}

const EnumInfo& brushStyleEnum()
{
    static const EnumInfo e{QStringLiteral("TBrushStyle"),
                            {QStringLiteral("bsSolid"), QStringLiteral("bsClear"), QStringLiteral("bsHorizontal"),
                             QStringLiteral("bsVertical"), QStringLiteral("bsFDiagonal"), QStringLiteral("bsBDiagonal"),
                             QStringLiteral("bsCross"), QStringLiteral("bsDiagCross")}};
    return e;
}

TfrxView::TfrxView(TfrxComponent* owner) : TfrxReportComponent(owner)
{
    // Views without an encoding of their own go to prepared pages whole.
    SetFullDiff(true);
}

void TfrxView::BeforePrint()
{
    TfrxReportComponent::BeforePrint();
    // Saved after the base class has kept the bounds; GetData overwrites both texts with their
    // expanded brackets, and AfterPrint restores them from these copies.
    savedTagStr_ = TagStr;
    savedURL_ = URL;
    // The object's events and expressions refer to the view being printed as "Self".
    thread_local TfsCachedSymbol selfSymbol(QStringLiteral("Self"));
    // Nothing is set when the view has no report or the report's script has no "Self" variable.
    if (TfrxReport* report = Report())
        if (TfsCustomVariable* self = selfSymbol.Find(report->Script()))
            self->SetValue(Variant::fromObject(this));
}

void TfrxView::AfterPrint()
{
    // Restoring keeps the brackets for the next output; without it a second output would find the
    // first output's values in place of its expressions.
    TagStr = savedTagStr_;
    URL = savedURL_;
    TfrxReportComponent::AfterPrint();
}

void TfrxView::AlignChildren()
{
    AlignViews(*this);
}

const ClassInfo& TfrxView::staticClassInfo()
{
    using T = TfrxView;
    // The lambda runs once, on the first call, and chains this info to TfrxReportComponent's.
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TfrxView"), &TfrxReportComponent::staticClassInfo());
        PropertyBuilder<T> b(i);
        b.enumeration("Align", alignEnum(), &T::Align, &T::Align, baNone);
        b.boolean("Printable", &T::Printable, &T::Printable, true);
        b.enumeration("ShiftMode", shiftModeEnum(), &T::ShiftMode, &T::ShiftMode, smAlways);
        // Like ShowHint below, the four bounds declare no default.
        b.floating("Left", &T::Left, &T::SetLeft);
        b.floating("Top", &T::Top, &T::SetTop);
        b.floating("Width", &T::Width, &T::SetWidth);
        b.floating("Height", &T::Height, &T::SetHeight);
        b.integer("GroupIndex", &T::GroupIndex, &T::SetGroupIndex, 0);
        b.set("Restrictions", restrictionsEnum(), &T::Restrictions, &T::SetRestrictions, 0);
        b.boolean("Visible", &T::Visible, &T::SetVisible, true);
        b.event("OnAfterData", &T::OnAfterData, &T::OnAfterData);
        b.event("OnAfterPrint", &T::OnAfterPrint, &T::OnAfterPrint);
        b.event("OnBeforePrint", &T::OnBeforePrint, &T::OnBeforePrint);
        b.event("OnPreviewClick", &T::OnPreviewClick, &T::OnPreviewClick);
        b.event("OnPreviewDblClick", &T::OnPreviewDblClick, &T::OnPreviewDblClick);
        b.text("Hint", &T::Hint, &T::Hint);
        // No declared default: written even when false.
        b.boolean("ShowHint", &T::ShowHint, &T::ShowHint);
        return i;
    }();
    return info;
}
