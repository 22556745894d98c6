// Base of the printable objects that sit on bands and pages: a rectangle
// with a frame, a fill, an optional data binding and the printing cycle
// that lets the engine change a view for one output and put it back.
#pragma once

#include "platform/rect.h"
#include "report/component.h"
#include "report/data_set_binding.h"
#include "report/frame.h"

#include <optional>

enum TfrxAlign { baNone, baLeft, baRight, baCenter, baWidth, baBottom, baClient };
enum TfrxShiftMode { smDontShift, smAlways, smWhenOverlapped };
enum TfrxBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

class Canvas;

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

    // Expands the brackets of TagStr and URL for this output.
    void GetData() override;
    // Replaces every "[expression]" of the text by its value as plain text,
    // without formats (view_values.cpp).
    void ExpandBrackets(QString& text);

    void AlignChildren() override;

    // Paints the view: report point (x, y) lands on the device at
    // (offsetX + scaleX * x, offsetY + scaleY * y). Defined in view_drawing.cpp.
    virtual void Draw(Canvas& canvas, double scaleX, double scaleY, double offsetX, double offsetY);
    virtual void SetupDraw(Canvas& canvas, double scaleX, double scaleY, double offsetX, double offsetY);
    virtual void DrawBackground();
    virtual void DrawFrame();
    // Set while the canvas is the printer's.
    bool IsPrinting = false;

protected:
    // w one-pixel lines side by side with the canvas's pen, across the
    // direction of the line.
    void ThickLine(int x, int y, int x1, int y1, int w);

    // Limits drawing to `rect` inside whatever clip is in force already (the
    // page's paper on screen) and puts that clip back when it goes.
    class ClipTo {
    public:
        ClipTo(Canvas& canvas, const TRect& rect);
        ~ClipTo();
        ClipTo(const ClipTo&) = delete;
        ClipTo& operator=(const ClipTo&) = delete;

    private:
        Canvas& canvas_;
        std::optional<TRect> previous_;
    };

    // The drawing in progress, valid during one Draw.
    Canvas* DrawCanvas = nullptr;
    int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0, DX = 0, DY = 0;
    int FrameWidth = 0;
    double ScaleX = 1, ScaleY = 1, OffsetX = 0, OffsetY = 0;

private:
    TfrxDataSetBinding dataSet_;
    TfrxFrame frame_;
    QString savedTagStr_;
    QString savedURL_;
};
