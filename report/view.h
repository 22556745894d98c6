// Base of the printable objects that sit on bands and pages: a rectangle
// with a frame, a fill, an optional data binding and the printing cycle
// that lets the engine change a view for one output and put it back.
#pragma once

#include "report/component.h"
#include "report/data_set_binding.h"
#include "report/frame.h"

enum TfrxAlign { baNone, baLeft, baRight, baCenter, baWidth, baBottom, baClient };
enum TfrxShiftMode { smDontShift, smAlways, smWhenOverlapped };
enum TfrxBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

const EnumInfo& alignEnum();
const EnumInfo& shiftModeEnum();
const EnumInfo& brushStyleEnum();

class TfrxView : public TfrxReportComponent {
    VANTOR_PERSISTENT(TfrxView)
public:
    explicit TfrxView(TfrxComponent* owner = nullptr);

    TfrxAlign Align = baNone;
    bool Printable = true;
    TfrxShiftMode ShiftMode = smAlways;
    QString OnAfterData;
    QString OnAfterPrint;
    QString OnBeforePrint;
    QString OnPreviewClick;
    QString OnPreviewDblClick;
    QString Hint;
    bool ShowHint = false;

    // Declared here, published by the descendants that use them.
    TfrxBrushStyle BrushStyle = bsSolid;
    TColor Color = clNone;
    int Cursor = 0;
    QString DataField;
    TfrxDataSetBinding& DataSetBinding() { return dataSet_; }
    const TfrxDataSetBinding& DataSetBinding() const { return dataSet_; }
    TfrxFrame& Frame() { return frame_; }
    const TfrxFrame& Frame() const { return frame_; }
    QString TagStr;
    QString URL;

    // A data set is bound and a field of it named.
    bool HasDataField() const { return dataSet_.DataSet() && !DataField.isEmpty(); }

    // Around one output the view keeps its bounds, TagStr and URL, which the
    // engine and the expansion of brackets may change meanwhile.
    void BeforePrint() override;
    void AfterPrint() override;

    void AlignChildren() override;

private:
    TfrxDataSetBinding dataSet_;
    TfrxFrame frame_;
    QString savedTagStr_;
    QString savedURL_;
};
