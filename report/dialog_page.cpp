/*
 * Defines the name tables for a dialog page's border style, position and window state, and the
 * dialog page class. Its constructor sets ownOrigin_ and gives the page a Tahoma 8 font. Its class
 * info publishes the form's caption, color, size and position, client size and window state, plus
 * ten events, with the defaults bsSizeable, clBtnFace, poScreenCenter and wsNormal passed to the
 * builder.
 */
#include "report/dialog_page.h"

const EnumInfo& formBorderStyleEnum()
{
    static const EnumInfo e{QStringLiteral("TFormBorderStyle"),
                            {QStringLiteral("bsNone"), QStringLiteral("bsSingle"), QStringLiteral("bsSizeable"),
                             QStringLiteral("bsDialog"), QStringLiteral("bsToolWindow"),
                             QStringLiteral("bsSizeToolWin")}};
    return e;
}

const EnumInfo& positionEnum()
{
    static const EnumInfo e{QStringLiteral("TPosition"),
                            {QStringLiteral("poDesigned"), QStringLiteral("poDefault"),
                             QStringLiteral("poDefaultPosOnly"), QStringLiteral("poDefaultSizeOnly"),
                             QStringLiteral("poScreenCenter"), QStringLiteral("poDesktopCenter"),
                             QStringLiteral("poMainFormCenter"), QStringLiteral("poOwnerFormCenter")}};
    return e;
}

const EnumInfo& windowStateEnum()
{
    static const EnumInfo e{QStringLiteral("TWindowState"),
                            {QStringLiteral("wsNormal"), QStringLiteral("wsMinimized"), QStringLiteral("wsMaximized")}};
    return e;
}

TfrxDialogPage::TfrxDialogPage(TfrxComponent* owner) : TfrxPage(owner)
{
    ownOrigin_ = true;
    // The font is built whole and handed to SetFont, so the page's setter sees both the name and
    // the size.
    TFont font;
    font.SetName(QStringLiteral("Tahoma"));
    font.SetSize(8);
    SetFont(font);
}

const ClassInfo& TfrxDialogPage::staticClassInfo()
{
    using T = TfrxDialogPage;
    // Built once, on the first call. Height, Left, Top and Width go through the page's setters,
    // while ClientHeight and ClientWidth are bound as plain fields with no setter, so setting one
    // does not move or resize the page through those setters.
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TfrxDialogPage"), &TfrxPage::staticClassInfo(),
                    [](Persistent* owner) { return new T(ClassCast<TfrxComponent>(owner)); });
        PropertyBuilder<T> b(i);
        b.enumeration("BorderStyle", formBorderStyleEnum(), &T::BorderStyle, &T::BorderStyle, bsSizeable);
        b.text("Caption", &T::Caption, &T::Caption);
        b.color("Color", &T::Color, &T::Color, clBtnFace);
        b.floating("Height", &T::Height, &T::SetHeight);
        b.floating("ClientHeight", &T::ClientHeight, &T::ClientHeight);
        b.floating("Left", &T::Left, &T::SetLeft);
        b.enumeration("Position", positionEnum(), &T::Position, &T::Position, poScreenCenter);
        b.floating("Top", &T::Top, &T::SetTop);
        b.floating("Width", &T::Width, &T::SetWidth);
        b.floating("ClientWidth", &T::ClientWidth, &T::ClientWidth);
        b.enumeration("WindowState", windowStateEnum(), &T::WindowState, &T::WindowState, wsNormal);
        // The events are bound field to field through the builder, like OnMasterDetail on data
        // bands.
        b.event("OnActivate", &T::OnActivate, &T::OnActivate);
        b.event("OnClick", &T::OnClick, &T::OnClick);
        b.event("OnCloseQuery", &T::OnCloseQuery, &T::OnCloseQuery);
        b.event("OnDeactivate", &T::OnDeactivate, &T::OnDeactivate);
        b.event("OnHide", &T::OnHide, &T::OnHide);
        b.event("OnKeyDown", &T::OnKeyDown, &T::OnKeyDown);
        b.event("OnKeyPress", &T::OnKeyPress, &T::OnKeyPress);
        b.event("OnKeyUp", &T::OnKeyUp, &T::OnKeyUp);
        b.event("OnShow", &T::OnShow, &T::OnShow);
        b.event("OnResize", &T::OnResize, &T::OnResize);
        return i;
    }();
    return info;
}
