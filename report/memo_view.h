// Text objects: a list of text lines with delimited expressions that the
// object expands when printed, laid out with alignment, gaps, rotation and
// wrapping. TfrxMemoView publishes every setting, TfrxSysMemoView a reduced
// set; TfrxCustomMemoView is their common base.
#pragma once

#include "core/variant.h"
#include "platform/rect.h"
#include "report/display_format.h"
#include "report/highlight.h"
#include "report/stretcheable.h"

#include <QList>
#include <QStringList>

enum TfrxHAlign { haLeft, haRight, haCenter, haBlock };
enum TfrxVAlign { vaTop, vaBottom, vaCenter };

const EnumInfo& hAlignEnum();
const EnumInfo& vAlignEnum();

class TfrxCustomMemoView : public TfrxStretcheable {
    VANTOR_PERSISTENT(TfrxCustomMemoView)
public:
    explicit TfrxCustomMemoView(TfrxComponent* owner = nullptr);
    ~TfrxCustomMemoView() override;

    bool FirstParaBreak = false;
    bool LastParaBreak = false;
    bool AutoWidth = false;
    bool AllowExpressions = true;
    bool AllowHTMLTags = false;
    double CharSpacing = 0;
    bool Clipped = true;
    TfrxFormat& DisplayFormat() { return displayFormat_; }
    const TfrxFormat& DisplayFormat() const { return displayFormat_; }
    // Opening and closing delimiter, separated by the first comma.
    QString ExpressionDelimiters = QStringLiteral("[,]");
    double GapX = 2;
    double GapY = 1;
    TfrxHAlign HAlign = haLeft;
    bool HideZeros = false;
    TfrxHighlight& Highlight() { return highlight_; }
    const TfrxHighlight& Highlight() const { return highlight_; }
    double LineSpacing = 2;
    double ParagraphGap = 0;
    bool RTLReading = false;
    bool SuppressRepeated = false;
    bool Underlines = false;
    bool UseDefaultCharset = false;
    bool WordBreak = false;
    bool WordWrap = true;
    bool Wysiwyg = true;
    TfrxVAlign VAlign = vaTop;

    // The text object that receives the text this one has no room for; the
    // link is dropped when that object is destroyed.
    TfrxCustomMemoView* FlowTo() const { return flowTo_; }
    void SetFlowTo(TfrxCustomMemoView* value);

    int Rotation() const { return rotation_; }
    // Degrees; the remainder of a division by 360 is kept, with its sign.
    void SetRotation(int value) { rotation_ = value % 360; }

    const QString& Style() const { return style_; }
    // Stores the name and, for an object of a report, takes Color, Font and
    // Frame from the report's style of that name; an unknown name changes nothing else.
    void SetStyle(const QString& name);

    const QStringList& Memo() const { return memo_; }
    void SetMemo(const QStringList& lines) { memo_ = lines; }
    // The lines themselves, for the scripts' list of them.
    QStringList& MemoLines() { return memo_; }
    // The lines, each followed by CR LF.
    QString Text() const;
    // Splits at CR LF, a lone CR or LF and the line separator U+2028; a break
    // at the very end adds no empty line.
    void SetText(const QString& text);

    // The text with its lines joined by CR LF; with expressions allowed the
    // first "[TOTALPAGES]" (any case) shows the page count.
    QString GetComponentText() const override;

    // Drawing and measuring through the text layout (memo_drawing.cpp).
    void Draw(Canvas& canvas, double scaleX, double scaleY, double offsetX, double offsetY) override;
    // Also finds the text box: the device rectangle less frame lines and gaps.
    void SetupDraw(Canvas& canvas, double scaleX, double scaleY, double offsetX, double offsetY) override;
    double CalcHeight() override;
    virtual double CalcWidth();
    double TakePart() override;
    void StartParts() override;
    // The text laid out at scale 1: the wrapped lines each followed by CR LF,
    // or with Wrapped false the text without its markup tags.
    QString GetWrappedText(bool wrapped);

    // Fills the text and Value for one output: the bound field's value, or
    // the text with its bracketed expressions replaced; then the highlight,
    // the suppression of repeats and the hand-over to FlowTo.
    void GetData() override;
    // The text of one bracketed expression, formatted by its " #" suffix or
    // by DisplayFormat; page total and copy name leave markers for drawing.
    QString EvalBracket(const QString& expression);
    // Puts the page count and copy name in place of the markers EvalBracket left.
    void ReplaceMarkers();
    // Whether the line holds "#]", the end of both markers ReplaceMarkers
    // fills in ("[TotalPages#]", "[CopyName#]").
    static bool HoldsMarkerEnd(const QString& line);

    // A text that is not filled from a data field is expanded for one output
    // only: it is kept before and put back after.
    void BeforePrint() override;
    void AfterPrint() override;

    // Run-time values.
    Variant Value = Variant::null();     // the value the last filling computed
    Variant LastValue = Variant::null(); // the last text printed, for SuppressRepeated
    QStringList PartMemo; // the text still to print when the object is split
    int TotalPages = 0;   // given by the prepared pages before drawing
    int CopyNo = 0;
    double PrintScale = 1;

private:
    TRect textBoxAt(double scaleX, double scaleY, double offsetX, double offsetY) const;
    double horizontalInsets() const;
    double verticalInsets() const;

    TRect textBox_;
    TfrxFormat displayFormat_;
    TfrxHighlight highlight_;
    TfrxCustomMemoView* flowTo_ = nullptr;
    QList<TfrxCustomMemoView*> flowFrom_; // objects whose FlowTo is this one
    int rotation_ = 0;
    QString style_;
    QStringList memo_;
    QStringList savedMemo_;
};

class TfrxMemoView : public TfrxCustomMemoView {
    VANTOR_PERSISTENT(TfrxMemoView)
public:
    using TfrxCustomMemoView::TfrxCustomMemoView;
};

// A text object for the engine's own texts: its expressions always use "[,]",
// its text is clipped and it has no data binding.
class TfrxSysMemoView : public TfrxCustomMemoView {
    VANTOR_PERSISTENT(TfrxSysMemoView)
public:
    using TfrxCustomMemoView::TfrxCustomMemoView;
};
