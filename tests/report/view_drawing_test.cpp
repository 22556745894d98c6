// Views drawn on a recording canvas: device rectangles, fills, hatches,
// every frame style with its corners, the shadow, and text objects that
// measure, cut and draw their text.
#include "report/memo_view.h"

#include "platform/recording_canvas.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

// gtest finds PrintTo through argument-dependent lookup, so it has to sit in Qt's namespace.
// Because of it, a failing comparison of QString or QStringList values prints the text in quotes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// A text object at (10, 20), 100 x 50 report pixels, with no report.
std::unique_ptr<TfrxMemoView> memoAt(double left = 10, double top = 20, double width = 100, double height = 50)
{
    // The object is built with a null owner and belongs to the unique_ptr. SetBounds gives the
    // report-pixel rectangle that every expected call in this file starts from.
    auto memo = std::make_unique<TfrxMemoView>(nullptr);
    memo->SetBounds(left, top, width, height);
    return memo;
}

// Records one drawing and returns its calls. The same scale goes on both axes and there is no
// offset, so at scale 1 device pixels equal report pixels.
QStringList drawView(TfrxView& view, double scale = 1)
{
    RecordingCanvas canvas;
    // The qualified call skips virtual dispatch, so only the view's own fill, frame and shadow are
    // drawn and no text-object text is added.
    view.TfrxView::Draw(canvas, scale, scale, 0, 0);
    return canvas.Calls();
}

} // namespace

// Every case starts from memoAt's defaults, so at scale 1 the device rectangle is left 10, top 20,
// right 10 + 100 = 110 and bottom 20 + 50 = 70.
TEST(ViewDrawing, BackgroundAndFrames)
{
    struct Case {
        std::function<void(TfrxView&)> setup;
        QStringList calls;
        const char* why;
    };
    const Case cases[] = {
        {[](TfrxView&) {}, {}, "no fill, no frame: nothing"},
        {[](TfrxView& v) { v.Color = clRed; }, {"fill 10,20,110,70 brush=0000FF/solid"},
         "the fill leaves out the right and bottom edges"},
        {[](TfrxView& v) {
             // A solid colour and a hatch together: the expected calls show the solid fill first,
             // then the cross hatch out to 111,71.
             v.Color = clRed;
             v.BrushStyle = bsCross;
             v.Frame().SetColor(clBlue);
         },
         {"fill 10,20,110,70 brush=0000FF/solid", "fill 10,20,111,71 brush=FF0000/cross"},
         "a hatch covers the edges too, in the frame's colour"},
        {[](TfrxView& v) { v.Frame().Typ = ftLeft | ftRight | ftTop | ftBottom; },
         {"line 10,20-10,70 pen=000000/1/solid/square", "line 110,20-110,70 pen=000000/1/solid/square",
          "line 10,20-110,20 pen=000000/1/solid/square", "line 10,70-110,70 pen=000000/1/solid/square"},
         "left, right, top, bottom with square caps closing the corners"},
        {[](TfrxView& v) {
             // For width 3, 3 div 2 is 1, so the left side runs from 20 + 1 = 21 to 70 - 1 = 69.
             v.Frame().Typ = ftLeft;
             v.Frame().SetWidth(3);
         },
         {"line 10,21-10,69 pen=000000/3/solid/square"}, "ends without a neighbouring side are pulled in by w div 2"},
        {[](TfrxView& v) {
             // The left and top sides meet at 10,20, so both keep that corner end. Their free ends
             // are pulled in by 1, to 69 and to 109.
             v.Frame().Typ = ftLeft | ftTop;
             v.Frame().SetWidth(3);
         },
         {"line 10,20-10,69 pen=000000/3/solid/square", "line 10,20-109,20 pen=000000/3/solid/square"},
         "an end with a neighbour stays at the corner"},
        {[](TfrxView& v) {
             // With width 2 the expected output is two one-pixel dashed lines, on rows 19 and 20,
             // rather than one pen of width 2.
             v.Frame().Typ = ftTop;
             v.Frame().SetStyle(fsDash);
             v.Frame().SetWidth(2);
         },
         {"line 10,19-110,19 pen=000000/1/dash/round", "line 10,20-110,20 pen=000000/1/dash/round"},
         "a dashed side is w one-pixel dashed lines"},
        {[](TfrxView& v) {
             v.Frame().Typ = ftLeft | ftBottom;
             v.Frame().SetStyle(fsDot);
             // Only the left side gets width 2. It is drawn at x 9 and 10, from 19 to 70, while
             // the bottom side keeps width 1 and runs from 10 to 111.
             v.Frame().LeftLine().Width = 2;
         },
         {"line 9,19-9,70 pen=000000/1/dot/round", "line 10,19-10,70 pen=000000/1/dot/round",
          "line 10,70-111,70 pen=000000/1/dot/round"},
         "patterned: a 2-pixel left side starts one higher, a 1-pixel bottom ends one further"},
        {[](TfrxView& v) {
             // With width 2 the two black lines sit at 10 - 2 = 8 and 10 + 2 = 12. A line in the
             // yellow fill colour at 10 fills the gap between them, and all three run from 20 to
             // 69.
             v.Frame().Typ = ftLeft;
             v.Frame().SetStyle(fsDouble);
             v.Frame().SetWidth(2);
             v.Color = clYellow;
         },
         {"fill 10,20,110,70 brush=00FFFF/solid", "line 8,20-8,69 pen=000000/2/solid/square",
          "line 10,20-10,69 pen=00FFFF/2/solid/square", "line 12,20-12,69 pen=000000/2/solid/square"},
         "double: two lines w either side of the side, the fill between them; a 2-pixel left side starts one higher"},
        {[](TfrxView& v) {
             v.Frame().Typ = ftTop | ftLeft | ftRight;
             // At width 1 the outer lines are at 9 and 111 and the inner ones at 11 and 109; for
             // the top side, the outer line is at 19 and the inner one at 21. The verticals end at
             // 70 because there is no bottom side.
             v.Frame().SetStyle(fsDouble);
         },
         {"line 9,19-9,70 pen=000000/1/solid/square", "line 11,21-11,70 pen=000000/1/solid/square",
          "line 111,19-111,70 pen=000000/1/solid/square", "line 109,21-109,70 pen=000000/1/solid/square",
          "line 9,19-111,19 pen=000000/1/solid/square", "line 11,21-109,21 pen=000000/1/solid/square"},
         "double: the outer line reaches into corners with a neighbour, the inner one stops short"},
        {[](TfrxView& v) {
             v.Frame().Typ = ftTop;
             v.Frame().SetStyle(fsAltDot);
             // In the recorded pen, 0,6 is the on/off pattern: a zero-length dash every 6 = 2 × 3
             // pixels, which the round caps turn into dots 3 wide.
             v.Frame().SetWidth(3);
         },
         {"line 10,20-110,20 pen=000000/3/pattern/round/0,6"}, "alternate dots: round dots of w every 2w"},
        {[](TfrxView& v) {
             v.Frame().Typ = ftTop;
             v.Frame().SetStyle(fsSquare);
             // The recorded pattern is 2,2 with flat caps, so the squares are 2 on and 2 off, with
             // no cap making them longer.
             v.Frame().SetWidth(2);
         },
         {"line 10,20-110,20 pen=000000/2/pattern/flat/2,2"}, "squares: w on, w off"},
        {[](TfrxView& v) {
             // The expected calls show a shadow four pixels wide. It takes rows 66 to 69 and
             // columns 106 to 109, starting 4 in from the left and top, and stays inside 110,70.
             v.Frame().Typ = ftTop;
             v.Frame().SetWidth(0);
             v.Frame().DropShadow = true;
         },
         {"line 106,24-106,66 pen=000000/1/solid/round", "line 107,24-107,66 pen=000000/1/solid/round",
          "line 108,24-108,66 pen=000000/1/solid/round", "line 109,24-109,66 pen=000000/1/solid/round",
          "line 14,66-110,66 pen=000000/1/solid/round", "line 14,67-110,67 pen=000000/1/solid/round",
          "line 14,68-110,68 pen=000000/1/solid/round", "line 14,69-110,69 pen=000000/1/solid/round"},
         "a frame of width 0 draws no side, but the shadow, inside the view's rectangle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A fresh object for each case keeps one setup from leaking into the next case's drawing.
        auto memo = memoAt();
        c.setup(*memo);
        EXPECT_EQ(drawView(*memo), c.calls);
    }
}

// The device rectangle is offset plus scale times the report coordinate, rounded.
TEST(ViewDrawing, ScaleAndOffsetPlaceTheDeviceRectangle)
{
    auto memo = memoAt(10.3, 20, 100, 50);
    memo->Color = clWhite;
    RecordingCanvas canvas;
    // Scale 2 across and 3 down, offset 5 and 7. Right: 5 + 2 × 110.3 = 225.6 rounds to 226. Top:
    // 7 + 3 × 20 = 67.
    memo->TfrxView::Draw(canvas, 2, 3, 5, 7);
    EXPECT_EQ(canvas.Calls(), QStringList({"fill 26,67,226,217 brush=FFFFFF/solid"}))
        << "5 + 2 * 10.3 = 25.6 rounds to 26; 7 + 3 * 70 = 217";
}

// The results are whole pixels, which is why exact double comparison works. One line: 15.28 + 1 +
// 1 = 17.28 gives 17; 58.56 + 2 + 2 = 62.56 gives 63. Three lines: 45.84 + 2 gives 48. A frame of
// 3 adds 1 + 1.5, so 19.78 gives 20 and 65.06 gives 65. The shadow adds 4, so 21.28 gives 21 and
// 66.56 gives 67.
TEST(MemoDrawing, MeasuresWithInsets)
{
    struct Case {
        QStringList memo;
        std::function<void(TfrxMemoView&)> setup;
        double height;
        double width;
        const char* why;
    };
    // One line of 10-point Liberation Sans takes 83 / 6.25 + 2 = 15.28 pixels;
    // "Протокол" is 366 / 6.25 = 58.56 wide.
    const Case cases[] = {
        {{"Протокол"}, [](TfrxMemoView&) {}, 17, 63, "gaps of 2 and 1 on either side"},
        {{"Протокол", "Итог", "Итог"}, [](TfrxMemoView&) {}, 48, 63, "three lines"},
        {{"Протокол"},
         [](TfrxMemoView& m) {
             m.Frame().Typ = ftLeft | ftRight | ftTop | ftBottom;
             m.Frame().SetWidth(3);
         },
         20, 65, "frame lines add (f - 1) / 2 and f / 2"},
        {{"Протокол"}, [](TfrxMemoView& m) { m.Frame().DropShadow = true; }, 21, 67, "the shadow adds its width"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto memo = memoAt();
        memo->SetMemo(c.memo);
        c.setup(*memo);
        EXPECT_EQ(memo->CalcHeight(), c.height);
        EXPECT_EQ(memo->CalcWidth(), c.width);
    }
}

// Each thread lays text out on its own: heights measured on four threads at
// once, over and over, are the ones measured on one thread.
TEST(MemoDrawing, MeasuresOnSeveralThreadsAtOnce)
{
    // Each object gets its own width (60, 100, 140, 180), font size (8, 11, 14, 17) and first-line
    // length, so the four threads lay out different text.
    const QString words = QStringLiteral("Счётчик электрической энергии проверен на всех точках нагрузки");
    std::vector<std::unique_ptr<TfrxMemoView>> memos;
    for (int i = 0; i < 4; ++i) {
        auto memo = memoAt(0, 0, 60 + 40 * i, 20);
        memo->WordWrap = true;
        memo->Font().SetSize(8 + 3 * i);
        memo->SetMemo({words.left(20 + 10 * i), words});
        memos.push_back(std::move(memo));
    }
    // Reference heights measured on one thread before any other thread starts.
    std::vector<double> alone;
    for (const auto& memo : memos)
        alone.push_back(memo->CalcHeight());
    // The outer vector is sized before the threads start and each thread appends only to seen[t],
    // so the test code shares no writable state between threads.
    std::vector<std::vector<double>> seen(memos.size());
    std::vector<std::thread> threads;
    for (size_t t = 0; t < memos.size(); ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3000; ++round)
                seen[t].push_back(memos[t]->CalcHeight());
        });
    for (std::thread& thread : threads)
        thread.join();
    for (size_t t = 0; t < memos.size(); ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(seen[t], std::vector<double>(3000, alone[t]));
    }
}

// The unqualified Draw is the text object's own: after the view's fill and frame it adds the text.
TEST(MemoDrawing, DrawsFillThenFrameThenText)
{
    auto memo = memoAt();
    memo->SetMemo({QStringLiteral("Итог")});
    memo->Color = clWhite;
    memo->Frame().Typ = ftBottom;
    RecordingCanvas canvas;
    memo->Draw(canvas, 1, 1, 0, 0);
    const QStringList calls = canvas.Calls();
    ASSERT_EQ(calls.size(), 3);
    EXPECT_TRUE(calls[0].startsWith(QStringLiteral("fill ")));
    EXPECT_TRUE(calls[1].startsWith(QStringLiteral("line ")));
    // The text starts at 10 + GapX 2 = 12 and 20 + GapY 1 = 21. The clip's right edge is 110 - 2 +
    // 1 = 109.
    EXPECT_TRUE(calls[2].startsWith(QStringLiteral("text 12,21 \"Итог\""))) << "inside the gaps";
    EXPECT_TRUE(calls[2].contains(QStringLiteral("clip=12,21,109,70"))) << "the text box less frame and gaps, right and bottom + 1";
}

TEST(MemoDrawing, HighlightLendsFontAndFillForTheDrawingOnly)
{
    auto memo = memoAt();
    memo->SetMemo({QStringLiteral("Итог")});
    memo->Highlight().Active = true;
    memo->Highlight().Color = clYellow;
    memo->Highlight().Font().SetStyle(fsBold);
    RecordingCanvas canvas;
    memo->Draw(canvas, 1, 1, 0, 0);
    ASSERT_EQ(canvas.Calls().size(), 2);
    // The highlight's yellow is used as the fill even though the object's own Color is clNone.
    EXPECT_EQ(canvas.Calls()[0], QStringLiteral("fill 10,20,110,70 brush=00FFFF/solid"));
    // The recorded font differs from the object's own, showing the highlight's font was used to
    // draw the text.
    EXPECT_TRUE(canvas.Calls()[1].contains(QStringLiteral("font=Arial/-13/1/")));
    EXPECT_EQ(memo->Color, clNone) << "the fill colour is restored";
}

TEST(MemoDrawing, AutoWidthKeepsTheRightEdgeForRightAlignedText)
{
    auto memo = memoAt();
    memo->SetMemo({QStringLiteral("Протокол")});
    memo->AutoWidth = true;
    memo->HAlign = haRight;
    RecordingCanvas canvas;
    memo->Draw(canvas, 1, 1, 0, 0);
    // The width becomes the text width plus GapX on both sides: 58.56 + 4 = 62.56. Left moves to
    // 110 - 62.56 = 47.44, so the right edge stays at 110.
    EXPECT_DOUBLE_EQ(memo->Width(), 366 / 6.25 + 4);
    EXPECT_DOUBLE_EQ(memo->Left() + memo->Width(), 110);
}

TEST(MemoDrawing, UnderlinesRuleEveryLineStep)
{
    auto memo = memoAt(0, 0, 100, 50);
    memo->SetMemo({QStringLiteral("Итог")});
    memo->Underlines = true;
    RecordingCanvas canvas;
    memo->Draw(canvas, 1, 1, 0, 0);
    // The rows are 15.28, 30.56 and 45.84, which round to 15, 31 and 46. The next row, 61.12,
    // would lie past the height of 50, so there are three lines.
    EXPECT_EQ(canvas.Calls(QStringLiteral("line")),
              QStringList({"line 0,15-100,15 pen=000000/1/solid/round", "line 0,31-100,31 pen=000000/1/solid/round",
                           "line 0,46-100,46 pen=000000/1/solid/round"}))
        << "from (1 - 2 + 1) + 15.28, every 15.28, each rounded";
}

namespace {

// A recording canvas that also reports its clip, as the page drawing's does.
class ClippedCanvas : public RecordingCanvas {
public:
    // Both overrides pass the call on, so it is still recorded, and keep the rectangle so ClipRect
    // can report it. After ResetClip, ClipRect reports no clip.
    void SetClipRect(const TRect& rect) override
    {
        RecordingCanvas::SetClipRect(rect);
        clip_ = rect;
    }
    void ResetClip() override
    {
        RecordingCanvas::ResetClip();
        clip_.reset();
    }
    std::optional<TRect> ClipRect() const override { return clip_; }

private:
    std::optional<TRect> clip_;
};

int ruledRow(const QString& call)
{
    // "line 0,15-100,15 pen=..."
    return call.section(QLatin1Char(','), 1, 1).section(QLatin1Char('-'), 0, 0).toInt();
}

} // namespace

// A text object of a damaged file may be a hundred million pixels tall:
// ruling all of it took most of a minute at every drawing of its page.
TEST(MemoDrawing, UnderlinesOfATallObjectRuleOnlyTheRowsShown)
{
    auto memo = memoAt(0, 0, 100, 1e8);
    memo->SetMemo({QStringLiteral("Итог")});
    memo->Underlines = true;

    RecordingCanvas unclipped;
    memo->Draw(unclipped, 1, 1, 0, 0);
    const QStringList all = unclipped.Calls(QStringLiteral("line"));
    ASSERT_FALSE(all.isEmpty());
    EXPECT_EQ(ruledRow(all.first()), 15) << "the lines start where they always did";
    // Together with the next check, the last unclipped line must fall within one line step (15.28)
    // below 32767.
    EXPECT_LT(ruledRow(all.last()), 32767) << "without a clip, no further than a surface reaches";
    EXPECT_GT(ruledRow(all.last()), 32767 - 16);

    ClippedCanvas clipped;
    clipped.SetClipRect({0, 20000, 200, 20100});
    memo->Draw(clipped, 1, 1, 0, 0);
    QStringList expected;
    // The expected rows are taken from the unclipped drawing, so clipping must neither move the
    // lines nor add any.
    for (const QString& call : all)
        if (ruledRow(call) >= 20000 && ruledRow(call) <= 20100)
            expected << call;
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(clipped.Calls(QStringLiteral("line")), expected)
        << "a clip shows the lines the whole object has there, and no others";

    // The 13.28 pixels of text height plus this spacing leave a step of 0.5.
    memo->LineSpacing = 0.5 - 13.28; // a line step of half a pixel rules every row
    ClippedCanvas dense;
    dense.SetClipRect({0, 100, 200, 110});
    memo->Draw(dense, 1, 1, 0, 0);
    QList<int> rows;
    for (const QString& call : dense.Calls(QStringLiteral("line")))
        rows << ruledRow(call);
    // Every row from 100 to 110 appears exactly once, both ends of the clip included.
    EXPECT_EQ(rows, QList<int>({100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110}));
}

TEST(MemoDrawing, TakePartCutsAParagraphOverPages)
{
    auto memo = memoAt(0, 0, 150, 36); // a text box of 36 pixels: two lines
    memo->SetMemo({QStringLiteral("Протокол поверки счётчиков воды с расходом и температурой")});
    memo->StartParts();
    // Two lines (30.56) fit in 36 but three (45.84) do not. So the first part keeps two lines, the
    // rest of the paragraph waits in PartMemo, and 36 - 30.56 = 5.44 is left over.
    const double spare = memo->TakePart();
    EXPECT_EQ(memo->Memo(), QStringList({"Протокол поверки счётчиков воды с"}));
    EXPECT_EQ(memo->PartMemo, QStringList({"расходом и температурой"}));
    EXPECT_TRUE(memo->LastParaBreak);
    EXPECT_NEAR(spare, 36 - 2 * 15.28, 1e-9);

    // The engine writes each part into the prepared pages before it takes the next.
    EXPECT_TRUE(memo->Diff(nullptr).contains("LastParaBreak=\"1\""));
    memo->SetHeight(60); // room for three lines
    // Only the two remaining lines are left, so 60 - 30.56 = 29.44 is returned even though a third
    // line would fit.
    EXPECT_NEAR(memo->TakePart(), 60 - 2 * 15.28, 1e-9) << "the last part leaves the room below its two lines unused";
    EXPECT_EQ(memo->Memo(), QStringList({"расходом и температурой"}));
    EXPECT_TRUE(memo->FirstParaBreak) << "the second part continues a paragraph";
    EXPECT_FALSE(memo->LastParaBreak);
    EXPECT_TRUE(memo->PartMemo.isEmpty());
    const QByteArray second = memo->Diff(nullptr);
    EXPECT_TRUE(second.contains("FirstParaBreak=\"1\"")) << second.toStdString();
    EXPECT_FALSE(second.contains("LastParaBreak"));
}

TEST(MemoDrawing, APartWrittenToThePageKeepsTheParagraphOfTheNext)
{
    // Between two parts the engine writes the first to the page, which moves
    // LastParaBreak into FirstParaBreak; taking the next part must not undo that.
    auto memo = memoAt(0, 0, 150, 36);
    // A default object to diff against, so Diff shows only the attributes where a part departs
    // from the defaults.
    const TfrxMemoView reference;
    memo->SetMemo({QStringLiteral("Протокол поверки счётчиков воды с расходом и температурой воды в трубе"),
                   QStringLiteral("Новый абзац"), QStringLiteral("Третий")});
    // The height stays 36, so every part below holds at most two lines.
    memo->StartParts();
    memo->TakePart();
    ASSERT_TRUE(memo->LastParaBreak);
    EXPECT_FALSE(memo->Diff(&reference).contains("FirstParaBreak"));
    memo->TakePart();
    EXPECT_TRUE(memo->FirstParaBreak) << "the second part continues the cut paragraph";
    EXPECT_TRUE(memo->Diff(&reference).contains("FirstParaBreak=\"1\"")) << "and the page says so";
    memo->TakePart();
    EXPECT_EQ(memo->Memo(), QStringList({"трубе", "Новый абзац"}));
    EXPECT_TRUE(memo->FirstParaBreak);
    EXPECT_FALSE(memo->LastParaBreak) << "this part ends with its paragraph";
    // The result is ignored. The call stands for the engine writing this part to the page before
    // the next one is taken.
    memo->Diff(&reference);
    memo->TakePart();
    EXPECT_EQ(memo->Memo(), QStringList({"Третий"}));
    EXPECT_FALSE(memo->FirstParaBreak) << "a part after a whole paragraph starts a new one";
}

namespace {

TEST(ViewDrawing, PageTotalIsFilledInWhenTheTextIsDrawn)
{
    auto memo = memoAt();
    // The marker is part of the text set here, and it stays in the text until Draw fills it in
    // from TotalPages.
    memo->SetText(QStringLiteral("Страница 1 из [TotalPages#]"));
    memo->TotalPages = 5;
    RecordingCanvas canvas;
    memo->Draw(canvas, 1, 1, 0, 0);
    EXPECT_EQ(memo->Memo(), QStringList({QStringLiteral("Страница 1 из 5")}));

    auto plain = memoAt();
    // With expressions off, Draw leaves the marker text as it was.
    plain->AllowExpressions = false;
    plain->SetText(QStringLiteral("[TotalPages#]"));
    plain->TotalPages = 5;
    plain->Draw(canvas, 1, 1, 0, 0);
    EXPECT_EQ(plain->Memo(), QStringList({QStringLiteral("[TotalPages#]")})) << "only objects with expressions";
}

} // namespace
