// A window that a report script can show with ShowModal. This system never
// runs one on its own; the class exists so that reports containing dialog
// pages load, keep their settings and save them again.
#pragma once

#include "core/color.h"
#include "report/page.h"

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TPosition {
    poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
    poMainFormCenter, poOwnerFormCenter
};
enum TWindowState { wsNormal, wsMinimized, wsMaximized };

const EnumInfo& formBorderStyleEnum();
const EnumInfo& positionEnum();
const EnumInfo& windowStateEnum();

class TfrxDialogPage : public TfrxPage {
    VANTOR_PERSISTENT(TfrxDialogPage)
public:
    explicit TfrxDialogPage(TfrxComponent* owner = nullptr);

    TFormBorderStyle BorderStyle = bsSizeable;
    QString Caption;
    TColor Color = clBtnFace;
    double ClientHeight = 0;
    double ClientWidth = 0;
    TPosition Position = poScreenCenter;
    TWindowState WindowState = wsNormal;
    // The script's answer of ShowModal.
    int ModalResult = 0;

    QString OnActivate, OnClick, OnCloseQuery, OnDeactivate, OnHide, OnKeyDown, OnKeyPress, OnKeyUp, OnShow,
        OnResize;
};
