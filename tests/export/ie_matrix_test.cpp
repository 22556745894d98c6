// The export matrix on small hand-made pages: boundaries, spans and merging,
// cutting of hidden objects, looks and their pool, the stand-ins for shapes
// and shadows, pictures, and pages whose rows close up.
#include "export_fixture.h"

#include "core/exception.h"
#include "export/matrix/ie_matrix.h"
#include "report/custom_export_filter.h"
#include "report/line_view.h"
#include "report/shape_view.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Views standing on no band, so that their absolute position is their own.
struct Views {
    // Owns every view made through memo and shape, so the references those return stay valid until
    // the Views goes out of scope; each test keeps its Views alive as long as it uses the matrices
    // the views were placed on.
    std::vector<std::unique_ptr<TfrxView>> owned;

    // Makes a memo with no parent band, so its bounds are page positions as they stand, sets its
    // bounds and text (empty by default), and hands back a reference to the stored object.
    TfrxMemoView& memo(double left, double top, double width, double height, const QString& text = {})
    {
        auto view = std::make_unique<TfrxMemoView>(nullptr);
        view->SetBounds(left, top, width, height);
        view->SetText(text);
        // The reference is taken before the move, since view is empty afterwards; the memo itself
        // stays at its heap address when owned grows, so references handed out earlier stay good.
        auto& result = *view;
        owned.push_back(std::move(view));
        return result;
    }
    // Works like memo for a shape view, without text; the shape's kind and fill are left to the
    // caller.
    TfrxShapeView& shape(double left, double top, double width, double height)
    {
        auto view = std::make_unique<TfrxShapeView>(nullptr);
        view->SetBounds(left, top, width, height);
        auto& result = *view;
        owned.push_back(std::move(view));
        return result;
    }
};

// An object's box in report units, used both for what is placed and for where an entry is expected
// to end up.
struct Rect {
    double left, top, width, height;
};

// A cell box: x and y are the column and row of the top left cell, spanX and spanY how many
// columns and rows it covers; the defaulted equality compares all four fields, which EXPECT_EQ
// needs.
struct Span {
    int x, y, spanX, spanY;
    friend bool operator==(const Span&, const Span&) = default;
};

// Lets gtest print a Span in a failure message as "(x,y WxH)", for example "(1,1 2x2)".
std::ostream& operator<<(std::ostream& out, const Span& s)
{
    return out << "(" << s.x << "," << s.y << " " << s.spanX << "x" << s.spanY << ")";
}

// Reads the span of the given entry index from the matrix and copies its four fields into a Span
// for comparing.
Span spanOf(const TfrxIEMatrix& m, int entry)
{
    const TfrxIEMSpan s = m.EntrySpan(entry);
    return {s.X, s.Y, s.SpanX, s.SpanY};
}

} // namespace

TEST(IEMatrix, BoundariesAndSpansOfSmallPages)
{
    // One small page: the objects to place, the matrix settings, the counts expected after Build
    // and the span expected of each object's entry.
    struct Case {
        std::vector<Rect> objects;
        double tolerance;
        double maxRowHeight;
        int columns, rows;
        std::vector<Span> spans; // of the objects, in placing order
        const char* why;
    };
    // Worked through: in the first case the x edges 0, 100 and 150 give 3 columns and the y edges
    // 0 and 20 give 2 rows, so the counts are of boundaries, not of gaps between them. A 1200 high
    // object with rows of at most 562.784 gets edges 0, 562.784, 1125.568 and 1200: 4 rows, the
    // object covering 3. Without tolerance the edges 10, 10.3, 60 and 60.3 stay apart, so each
    // object spans 2 columns, starting at 0 and at 1.
    const Case cases[] = {
        {{{0, 0, 100, 20}, {100, 0, 50, 20}}, 0, 0, 3, 2, {{0, 0, 1, 1}, {1, 0, 1, 1}},
         "neighbours share the boundary between them; the last boundary is a column of its own"},
        {{{10, 0, 50, 20}, {10.3, 20, 50, 20}}, 0.5, 0, 2, 3, {{0, 0, 1, 1}, {0, 1, 1, 1}},
         "edges closer than the tolerance share one boundary (10 and 10.3, 60 and 60.3)"},
        {{{10, 0, 50, 20}, {10.3, 20, 50, 20}}, 0, 0, 4, 3, {{0, 0, 2, 1}, {1, 1, 2, 1}},
         "without tolerance every edge is a boundary"},
        {{{0, 0, 100, 1200}}, 0, 562.784, 2, 4, {{0, 0, 1, 3}},
         "a tall object is split into rows of the largest height and a rest"},
        {{{0, 0, 100, 1125.568}}, 0, 562.784, 2, 3, {{0, 0, 1, 2}},
         "a height of a whole number of rows ends on its own bottom, not on a sliver row"},
        {{{0, 0, 0, 20}, {0, 0, 50, 20}}, 0, 0, 2, 2, {{0, 0, 0, 1}, {0, 0, 1, 1}},
         "an object of width 0 covers no cell"},
        {{{0, 0, 100, 20}, {0, 0, 100, 20}, {0, 0, 100, 20}}, 0, 0, 2, 2, {{0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}},
         "the same edges many times are one boundary each"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Views views;
        TfrxIEMatrix m;
        // A fresh matrix and fresh views for each case, so no boundary of one case reaches the
        // next; the settings are made before anything is placed.
        m.MergeTolerance = c.tolerance;
        m.MaxRowHeight = c.maxRowHeight;
        for (const Rect& r : c.objects)
            m.PlaceObject(&views.memo(r.left, r.top, r.width, r.height));
        m.Build();
        EXPECT_EQ(m.ColumnCount(), c.columns);
        EXPECT_EQ(m.RowCount(), c.rows);
        // Only the first spans.size() entries are compared, in the order the objects were placed;
        // the assertion keeps the loop from asking for entries that are not there.
        ASSERT_GE(m.EntryCount(), int(c.spans.size()));
        for (std::size_t i = 0; i < c.spans.size(); ++i)
            EXPECT_EQ(spanOf(m, int(i)), c.spans[i]) << "object " << i;
    }
}

TEST(IEMatrix, EdgesAreFoundAsTheValuesOfferedAndReadersOutsideTheGridGiveNothing)
{
    Views views;
    TfrxIEMatrix m;
    // The tolerance of 0.5 puts merging in play, yet the edges must still come out as the exact
    // values offered.
    m.MergeTolerance = 0.5;
    // 0.1 + 0.2 is not 0.3 in binary: the edge is found as the value offered.
    m.PlaceObject(&views.memo(0.1, 0, 0.2 + 100, 20));
    // This object adds the edges 10 and 60.3; the first object's are 0.1 and 0.1 + 100.2, so no
    // two edges lie within 0.5 of each other.
    m.PlaceObject(&views.memo(10, 20, 50.3, 20));
    m.Build();
    EXPECT_DOUBLE_EQ(m.ColumnPos(0), 0.1);
    // The column after the object's last one is its right boundary. EXPECT_EQ, not a tolerance,
    // because the boundary must be the very double that the object's left plus its width gives,
    // added in that order.
    EXPECT_EQ(m.ColumnPos(m.EntrySpan(0).X + m.EntrySpan(0).SpanX), 0.1 + (0.2 + 100));
    // Readers given a cell or column outside the grid answer -1 for an entry, 0 for a position and
    // nullptr for a page; PageAt(0) is outside because no page was appended.
    EXPECT_EQ(m.CellEntry(-1, 0), -1);
    EXPECT_EQ(m.CellEntry(0, m.RowCount()), -1);
    EXPECT_EQ(m.ColumnPos(m.ColumnCount()), 0);
    EXPECT_EQ(m.PageAt(0), nullptr);
}

TEST(IEMatrix, HiddenPartsAreCutAndTheTextGoesToTheFirstVisiblePart)
{
    Views views;
    TfrxIEMatrix m;
    // A framed memo from 0 to 100 across and 0 to 40 down, placed first so that the second memo
    // lies over it.
    TfrxMemoView& under = views.memo(0, 0, 100, 40, QStringLiteral("under"));
    under.Frame().Typ = ftLeft | ftRight | ftTop | ftBottom;
    m.PlaceObject(&under);
    m.PlaceObject(&views.memo(50, 20, 100, 40, QStringLiteral("over")));
    // Build cuts the covered object into its visible parts and adds them as new entries after the
    // two placed ones, which is why there are four.
    m.Build();

    // Boundaries 0 50 100 150 across, 0 20 40 60 down: "over" covers the
    // lower right of "under", which shows as a strip on top and a square.
    ASSERT_EQ(m.EntryCount(), 4);
    // Entry 0 stays in the list as the parent of its parts, but covers no cell itself.
    EXPECT_FALSE(m.EntryPlaced(0)) << "the covered object itself has no cells left";
    // The covering memo starts at column 1 (x 50) and row 1 (y 20) and covers two of each, up to
    // 150 and 60.
    EXPECT_EQ(spanOf(m, 1), (Span{1, 1, 2, 2}));
    // The strip is 0..100 by 0..20 and the square 0..50 by 20..40; the text goes to the strip, the
    // first visible part, and neither the square nor the cut object keeps a copy.
    TfrxIEMObject* top = m.CellObject(0, 0);
    TfrxIEMObject* rest = m.CellObject(0, 1);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(top->Parent, m.EntryObject(0));
    EXPECT_EQ(rest->Parent, m.EntryObject(0));
    EXPECT_EQ(top->Text, QStringList{QStringLiteral("under")});
    EXPECT_TRUE(rest->Text.isEmpty());
    EXPECT_TRUE(m.EntryObject(0)->Text.isEmpty());
    EXPECT_EQ(m.CellEntry(1, 0), m.CellEntry(0, 0)) << "the strip is one part of two cells";
    EXPECT_DOUBLE_EQ(TfrxIEMatrix::ObjectRect(*top).Right, 100);
    EXPECT_DOUBLE_EQ(TfrxIEMatrix::ObjectRect(*top).Bottom, 20);
    // Each part keeps the sides that lie on the object's outline.
    EXPECT_EQ(top->Style->FrameTyp, ftLeft | ftRight | ftTop);
    EXPECT_EQ(rest->Style->FrameTyp, ftLeft | ftBottom);
}

TEST(IEMatrix, PartsKeepTheirSidesAlsoWhereBoundariesWereMerged)
{
    Views views;
    TfrxIEMatrix m;
    m.MergeTolerance = 0.5;
    TfrxMemoView& under = views.memo(0, 0, 100, 40, QStringLiteral("under"));
    under.Frame().Typ = ftLeft | ftRight | ftTop | ftBottom;
    m.PlaceObject(&under);
    // Its right edge, 100.2, is merged into the object's 100: a part's
    // right side still lies on the object's outline.
    m.PlaceObject(&views.memo(0.3, 20, 99.9, 20.2));
    // With 0.3 merged into 0 and 40.2 into 40, the second memo covers the whole lower half,
    // leaving one part 0..100 by 0..20 whose left, right and top sides all lie on the outline.
    m.Build();
    TfrxIEMObject* top = m.CellObject(0, 0);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->Style->FrameTyp, ftLeft | ftRight | ftTop);
}

TEST(IEMatrix, LooksArePooledByWhatTheyShow)
{
    Views views;
    TfrxIEMatrix m;
    // Five cells in a row, each 10 wide; a keeps every look at its default.
    TfrxMemoView& a = views.memo(0, 0, 10, 10);
    TfrxMemoView& b = views.memo(10, 0, 10, 10);
    // Setting the charset to the value the default already has changes nothing, so b shares a's
    // look.
    b.Font().SetCharset(RUSSIAN_CHARSET);
    TfrxMemoView& c = views.memo(20, 0, 10, 10);
    c.Font().SetColor(clRed);
    TfrxMemoView& d = views.memo(30, 0, 10, 10);
    // This differs from the default gap, since d gets a look of its own below; e's 0 then matches
    // d's -0.
    d.GapX = -0.0;
    TfrxMemoView& e = views.memo(40, 0, 10, 10);
    e.GapX = 0; // compared exactly, and -0 equals 0
    for (TfrxMemoView* v : {&a, &b, &c, &d, &e})
        m.PlaceObject(v);
    // Looks are pooled as objects are placed, before any Build: a and b share index 0, c's red
    // font makes index 1, d and e share index 2.
    EXPECT_EQ(m.StyleCount(), 3);
    const int expected[] = {0, 0, 1, 2, 2};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(m.EntryObject(i)->StyleIndex, expected[i]) << i;
    // An entry's Style points at the pooled look of its StyleIndex, here 1 for c.
    EXPECT_EQ(m.EntryObject(2)->Style, m.StyleAt(1));
    EXPECT_EQ(m.StyleAt(0)->Charset, RUSSIAN_CHARSET)
        << "the default set is the one the system gives Arial, whose face has Cyrillic letters";
}

TEST(IEMatrix, TextIsTakenAsItIsDrawn)
{
    // Markup around one word and a CR LF pair between two lines.
    const QString marked = QStringLiteral("Расход <b>Qmax</b>\r\nм3/ч");
    struct Case {
        QString text;
        bool wrap;
        bool markup;
        QStringList lines;
        const char* why;
    };
    // Only the case whose memo allows HTML tags loses them, although the matrix is asked to strip
    // markup in all three, so stripping also follows the memo's own AllowHTMLTags. The wrapped
    // case breaks at a space within the memo's width of 80.
    const Case cases[] = {
        {marked, false, false, {QStringLiteral("Расход <b>Qmax</b>"), QStringLiteral("м3/ч")}, "the stored lines"},
        {marked, false, true, {QStringLiteral("Расход Qmax"), QStringLiteral("м3/ч")}, "markup taken out"},
        {QStringLiteral("Расход 0,2 Qmax"), true, false, {QStringLiteral("Расход 0,2"), QStringLiteral("Qmax")},
         "as wrapped in the object's width"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Views views;
        TfrxMemoView& memo = views.memo(0, 0, 80, 60, c.text);
        memo.AllowHTMLTags = c.markup;
        // An OEM font draws the same letters: they are not read through the OEM page.
        memo.Font().SetCharset(OEM_CHARSET);
        TfrxIEMatrix m;
        // WrapText decides between the stored lines and the lines as wrapped to the object's
        // width.
        m.WrapText = c.wrap;
        m.StripMarkup = true;
        m.PlaceObject(&memo);
        EXPECT_EQ(m.EntryObject(0)->Text, c.lines);
    }
}

TEST(IEMatrix, TransparentObjectsTakeTheFillUnderThem)
{
    struct Case {
        TColor underColor;
        TColor fontColor;
        TColor expected;
        const char* why;
    };
    // The text memo, 10..60 by 10..30, lies inside the fill of the memo under it, 0..100 by 0..40.
    // It takes that fill unless the fill is the colour of its own letters, which would hide them.
    const Case cases[] = {
        {clYellow, clBlack, clYellow, "a transparent text on a yellow cell exports yellow"},
        {clYellow, clYellow, clNone, "not when the fill is the colour of its own letters"},
        {clNone, clBlack, clNone, "nothing to take from a transparent cell"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Views views;
        TfrxIEMatrix m;
        views.memo(0, 0, 100, 40).Color = c.underColor;
        // The memo is placed through owned.back(), the one just made, since its reference was only
        // used to set the colour.
        m.PlaceObject(views.owned.back().get());
        TfrxMemoView& text = views.memo(10, 10, 50, 20, QStringLiteral("x"));
        text.Font().SetColor(c.fontColor);
        m.PlaceObject(&text);
        // The fill is taken during Build, so the second entry's look is read after it.
        m.Build();
        EXPECT_EQ(m.EntryObject(1)->Style->Color, c.expected);
    }
}

TEST(IEMatrix, RectanglesBecomeBorderedCellsOrFourLines)
{
    Views views;
    TfrxShapeView& hollow = views.shape(10, 10, 100, 50);
    // No fill colour is set, so the shape counts as hollow; its frame width of 2 carries over to
    // each side.
    hollow.Frame().SetWidth(2);
    TfrxIEMatrix m;
    m.PlaceObject(&hollow);
    ASSERT_EQ(m.EntryCount(), 4) << "a rectangle without fill is its four sides";
    // Only top and left sides are used: the bottom is drawn as the top of a cell starting at 10 +
    // 50 = 60, the right as the left of a cell starting at 10 + 100 = 110.
    const TfrxFrameTypes sides[] = {ftTop, ftLeft, ftTop, ftLeft};
    const double tops[] = {10, 10, 60, 10};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m.EntryObject(i)->Style->FrameTyp, sides[i]) << i;
        EXPECT_FLOAT_EQ(m.EntryObject(i)->Style->FrameLineWidth, 2) << i;
        EXPECT_DOUBLE_EQ(m.EntryObject(i)->Top, tops[i]) << i;
    }
    EXPECT_DOUBLE_EQ(m.EntryObject(3)->Left, 110) << "the right side";

    // The same rectangle with a fill becomes one framed cell named Rect in that fill.
    TfrxShapeView& filled = views.shape(10, 10, 100, 50);
    filled.Color = clAqua;
    TfrxIEMatrix f;
    f.PlaceObject(&filled);
    ASSERT_EQ(f.EntryCount(), 1);
    EXPECT_EQ(f.EntryObject(0)->Name, QStringLiteral("Rect"));
    EXPECT_EQ(f.EntryObject(0)->Style->FrameTyp, ftLeft | ftRight | ftTop | ftBottom);
    EXPECT_EQ(f.EntryObject(0)->Style->Color, clAqua);
}

TEST(IEMatrix, DropShadowIsTwoStripsAndTheObjectIsPutBack)
{
    Views views;
    TfrxMemoView& memo = views.memo(0, 0, 100, 40, QStringLiteral("x"));
    // A shadow 4 wide on a memo 100 by 40.
    memo.Frame().DropShadow = true;
    memo.Frame().ShadowWidth = 4;
    memo.Frame().ShadowColor = clGray;
    TfrxIEMatrix m;
    m.PlaceObject(&memo);
    ASSERT_EQ(m.EntryCount(), 3);
    // Worked through: the memo shrinks by the shadow to 96 by 36; the right strip starts at x 96
    // and 4 down, 4 wide and 36 high; the bottom strip starts 4 across at y 36, 96 wide and 4
    // high, in the shadow's colour.
    const Rect expected[] = {{0, 0, 96, 36}, {96, 4, 4, 36}, {4, 36, 96, 4}};
    for (int i = 0; i < 3; ++i) {
        const TfrxIEMObject& o = *m.EntryObject(i);
        EXPECT_DOUBLE_EQ(o.Left, expected[i].left) << i;
        EXPECT_DOUBLE_EQ(o.Top, expected[i].top) << i;
        EXPECT_DOUBLE_EQ(o.Width, expected[i].width) << i;
        EXPECT_DOUBLE_EQ(o.Height, expected[i].height) << i;
    }
    EXPECT_EQ(m.EntryObject(1)->Name, QStringLiteral("Shadow"));
    EXPECT_EQ(m.EntryObject(2)->Style->Color, clGray);
    // After placing, the memo's own size and shadow flag are what they were before.
    EXPECT_EQ(memo.Width(), 100);
    EXPECT_EQ(memo.Height(), 40);
    EXPECT_TRUE(memo.Frame().DropShadow);
}

TEST(IEMatrix, ViewsThatAreNoTextBecomePictures)
{
    Views views;
    // Cross hatching makes the memo a picture rather than text, and the fractional size shows how
    // the picture's size is rounded.
    TfrxMemoView& hatched = views.memo(0, 0, 40.4, 20.6, QStringLiteral("x"));
    hatched.BrushStyle = bsCross;
    hatched.Color = clRed;
    TfrxShapeView& ellipse = views.shape(50, 0, 30, 20);
    ellipse.Shape = skEllipse;
    ellipse.Color = clBlue;

    TfrxIEMatrix m;
    m.PlaceObject(&hatched);
    m.PlaceObject(&ellipse);
    const TfrxIEMObject& picture = *m.EntryObject(0);
    EXPECT_FALSE(picture.IsText) << "a hatched text is drawn as a picture";
    // Worked through: 40.4 rounds to 40 and 20.6 to 21, and one more pixel each way gives 41 by
    // 22.
    EXPECT_EQ(picture.Image.size(), QSize(41, 22)) << "rounded size plus one";
    EXPECT_TRUE(picture.Text.isEmpty());

    // The recorded drawing played back gives the bitmap the raster way draws,
    // letters included (their smoothed edges may differ a little).
    TfrxIEMatrix vector;
    // VectorPictures keeps a recorded drawing in VectorImage instead of a bitmap in Image;
    // PictureImage plays it back at the same size.
    vector.VectorPictures = true;
    vector.PlaceObject(&hatched);
    vector.PlaceObject(&ellipse);
    for (int i = 0; i < 2; ++i) {
        const TfrxIEMObject& recorded = *vector.EntryObject(i);
        ASSERT_TRUE(recorded.VectorImage);
        EXPECT_TRUE(recorded.Image.isNull());
        const QImage played = recorded.PictureImage().convertToFormat(QImage::Format_RGB32);
        const QImage drawn = m.EntryObject(i)->Image.convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(played.size(), drawn.size());
        // A pixel counts as differing only if some channel is off by more than 64, so smoothed
        // letter edges pass while a missing shape or a wrong colour does not.
        int differing = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QRgb p = played.pixel(x, y), d = drawn.pixel(x, y);
                differing += std::abs(qRed(p) - qRed(d)) > 64 || std::abs(qGreen(p) - qGreen(d)) > 64 ||
                             std::abs(qBlue(p) - qBlue(d)) > 64;
            }
        }
        EXPECT_EQ(differing, 0) << i;
    }
    // (15, 10) is the centre of the 30 by 20 ellipse in the picture's own coordinates; it is blue
    // there even though the ellipse stands at 50 on the page.
    EXPECT_EQ(m.EntryObject(1)->Image.pixel(15, 10), QColor(Qt::blue).rgb()) << "the ellipse is drawn at the picture's corner";

    TfrxIEMatrix none;
    // With Pictures off, the ellipse becomes an empty text cell carrying its fill.
    none.Pictures = false;
    none.PlaceObject(&ellipse);
    EXPECT_TRUE(none.EntryObject(0)->IsText) << "without pictures an empty cell with the look";
    EXPECT_EQ(none.EntryObject(0)->Style->Color, clBlue);
}

TEST(IEMatrix, StraightLinesAreBorderedCells)
{
    struct Case {
        Rect line;
        Rect object;
        TfrxFrameTypes side;
        const char* why;
    };
    const Case cases[] = {
        {{10, 20, 100, 0}, {10, 20, 100, 1}, ftTop, "a horizontal line is the top side of a cell one pixel high"},
        {{10, 20, 0, -50}, {10, -30, 1, 50}, ftLeft, "a line drawn upwards starts at its upper end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TfrxLineView line(nullptr);
        // A line on no band, made on the stack because it is used only within the case.
        line.SetBounds(c.line.left, c.line.top, c.line.width, c.line.height);
        TfrxIEMatrix m;
        m.PlaceObject(&line);
        const TfrxIEMObject& o = *m.EntryObject(0);
        EXPECT_TRUE(o.IsText);
        EXPECT_DOUBLE_EQ(o.Left, c.object.left);
        EXPECT_DOUBLE_EQ(o.Top, c.object.top);
        EXPECT_DOUBLE_EQ(o.Width, c.object.width);
        EXPECT_DOUBLE_EQ(o.Height, c.object.height);
        EXPECT_EQ(o.Style->FrameTyp, c.side);
    }
}

TEST(IEMatrix, RemovedEmptyRowsMovePageBreaksAndObjectsWithThem)
{
    Views views;
    TfrxIEMatrix m;
    // Rows that no object covers are taken out when the matrix is built.
    m.KeepEmptyRows = false;
    // Two pages, each with a text 20 high 30 below the page's top.
    for (int page = 0; page < 2; ++page) {
        m.PlaceObject(&views.memo(0, 30, 100, 20, QStringLiteral("page %1").arg(page + 1)));
        // AppendPage takes orientation, mirrored margins, page index, then bottom, right, top and
        // left margins, then paper height and width, as MatrixFilter passes them below. Each
        // page's objects are moved down by the break of the page before, so the second text lies
        // at 50 + 30 = 80.
        m.AppendPage(poPortrait, false, page, 10, 10, 10, 10, 1123, 794);
    }
    m.Build();
    // Before: boundaries at 30 50 80 100; the empty row from 50 to 80 goes.
    ASSERT_EQ(m.RowCount(), 3);
    EXPECT_DOUBLE_EQ(m.RowPos(1), 50);
    EXPECT_DOUBLE_EQ(m.RowPos(2), 70);
    EXPECT_DOUBLE_EQ(m.PageAt(0)->BreakY, 50) << "the first page ends below its text";
    EXPECT_DOUBLE_EQ(m.PageAt(1)->BreakY, 70) << "the second page break moves up with its rows";
    const TfrxIEMObject* second = m.CellObject(0, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Text, QStringList{QStringLiteral("page 2")});
    EXPECT_DOUBLE_EQ(TfrxIEMatrix::ObjectRect(*second).Top, m.RowPos(1));
    // The second text's entry now starts at row 1, the boundary at 50.
    EXPECT_EQ(m.EntrySpan(1).Y, 1);
}

TEST(IEMatrix, PagesStackBelowEachOther)
{
    Views views;
    TfrxIEMatrix m;
    m.PlaceObject(&views.memo(0, 0, 100, 40));
    // AppendPage returns the index of the page it appended; each page's break is the bottom of
    // what lies on it, or the previous break for an empty page.
    EXPECT_EQ(m.AppendPage(poPortrait, true, 0, 5, 20, 10, 30, 1123, 794), 0);
    EXPECT_EQ(m.AppendPage(poLandscape, true, 1, 5, 20, 10, 30, 794, 1123), 1) << "an empty page";
    m.PlaceObject(&views.memo(0, 0, 100, 40));
    // The margins are given as bottom 5, right 20, top 10, left 30.
    m.AppendPage(poPortrait, false, 2, 5, 20, 10, 30, 1123, 794);
    EXPECT_DOUBLE_EQ(m.PageAt(0)->BreakY, 40);
    EXPECT_DOUBLE_EQ(m.PageAt(1)->BreakY, 40);
    EXPECT_DOUBLE_EQ(m.EntryObject(1)->Top, 40) << "the third page's object lies below the first page's";
    EXPECT_DOUBLE_EQ(m.PageAt(2)->BreakY, 80);
    EXPECT_FALSE(m.PageAt(0)->Mirrored);
    // Page 1 is mirrored, so its side margins swap: the 30 given as left becomes the right and the
    // 20 given as right becomes the left. Page 0, though it asked for mirrored margins, is not
    // flagged.
    EXPECT_TRUE(m.PageAt(1)->Mirrored) << "an odd page of mirrored margins";
    EXPECT_DOUBLE_EQ(m.PageAt(1)->LeftMargin, 20);
    EXPECT_DOUBLE_EQ(m.PageAt(1)->RightMargin, 30);
    EXPECT_EQ(m.PageAt(1)->Orientation, poLandscape);
    // Clear drops the pages, the entries and the running offset, so placing starts again at the
    // page's top.
    m.Clear();
    EXPECT_EQ(m.PageCount(), 0);
    EXPECT_EQ(m.EntryCount(), 0);
    m.PlaceObject(&views.memo(0, 0, 100, 40));
    EXPECT_DOUBLE_EQ(m.EntryObject(0)->Top, 0) << "a cleared matrix starts at the top again";
}

TEST(IEMatrix, PaperFillLiesUnderEverythingAndEndsWithTheObjects)
{
    struct Case {
        bool cropped;
        double firstColumn;
        const char* why;
    };
    const Case cases[] = {
        {false, 0, "the paper starts at the page's corner"},
        {true, 50, "cropped, at the objects' corner, with no empty column before them"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Views views;
        TfrxIEMatrix m;
        // The paper fill is a white entry under every object, first in the entry list.
        m.PaperFill = true;
        m.PaperFillCropped = c.cropped;
        // One memo 50..150 by 30..50; the paper reaches its right and bottom edges, 150 and 50, in
        // both cases, and only the first column differs, 0 or 50.
        m.PlaceObject(&views.memo(50, 30, 100, 20, QStringLiteral("x")));
        m.Build();
        ASSERT_GE(m.EntryCount(), 2);
        const TfrxIEMObject& paper = *m.EntryObject(0);
        EXPECT_EQ(m.EntryObject(1)->Text, QStringList{QStringLiteral("x")}) << "the paper comes first";
        EXPECT_EQ(paper.Style->Color, clWhite);
        EXPECT_DOUBLE_EQ(m.ColumnPos(0), c.firstColumn);
        EXPECT_DOUBLE_EQ(TfrxIEMatrix::ObjectRect(paper).Right, 150);
        EXPECT_DOUBLE_EQ(TfrxIEMatrix::ObjectRect(paper).Bottom, 50);
        EXPECT_EQ(m.ColumnPos(m.ColumnCount() - 1), 150) << "the paper ends at the last boundary";
    }
}

TEST(IEMatrix, MergedBordersDropASideTheNeighbourDraws)
{
    Views views;
    TfrxIEMatrix m;
    // MergeBorders takes out a side that a neighbour already draws with the same line.
    m.MergeBorders = true;
    TfrxMemoView& upper = views.memo(0, 0, 100, 20);
    TfrxMemoView& lower = views.memo(0, 20, 100, 20);
    TfrxMemoView& thick = views.memo(0, 40, 100, 20);
    for (TfrxMemoView* v : {&upper, &lower, &thick})
        v->Frame().Typ = ftLeft | ftRight | ftTop | ftBottom;
    // thick's frame is 2 wide, unlike the other two, so the line between lower and thick is drawn
    // by both.
    thick.Frame().SetWidth(2);
    for (TfrxMemoView* v : {&upper, &lower, &thick})
        m.PlaceObject(v);
    m.Build();
    // upper keeps all four sides; lower drops its top, which is upper's bottom at 20; thick keeps
    // its top at 40 because its width differs from lower's bottom.
    EXPECT_EQ(m.CellObject(0, 0)->Style->FrameTyp, ftLeft | ftRight | ftTop | ftBottom);
    EXPECT_EQ(m.CellObject(0, 1)->Style->FrameTyp, ftLeft | ftRight | ftBottom) << "the upper cell draws the line";
    EXPECT_EQ(m.CellObject(0, 2)->Style->FrameTyp, ftLeft | ftRight | ftTop | ftBottom) << "a wider line is its own";
}

TEST(IEMatrix, ObjectsWithoutANumberForAPlaceAreRefused)
{
    Views views;
    TfrxIEMatrix m;
    TfrxMemoView& broken = views.memo(0, 0, 100, 20);
    broken.SetName(QStringLiteral("Broken"));
    // A NaN width leaves the memo with no place to go.
    broken.SetWidth(std::numeric_limits<double>::quiet_NaN());
    try {
        // PlaceObject throws the core Exception, whose message names the object, and adds nothing
        // to the matrix.
        m.PlaceObject(&broken);
        FAIL() << "a width that is no number was taken";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Broken"))) << e.message().toStdString();
    }
    EXPECT_EQ(m.EntryCount(), 0);
}

namespace {

// A filter that feeds a matrix as the table exports will.
class MatrixFilter : public TfrxCustomExportFilter {
public:
    using TfrxCustomExportFilter::TfrxCustomExportFilter;
    // Fed during the export and read by the test afterwards.
    TfrxIEMatrix matrix;

    // Called for each component of each page. A page header or footer band is announced to the
    // matrix before the component is placed, and the test below reads InPageHeader and
    // InPageFooter from the entries; the two checks are separate ifs, not a chain.
    void ExportComponent(TfrxComponent* component) override
    {
        if (ClassCast<TfrxPageHeader>(component))
            matrix.SetHeaderBand(component);
        if (ClassCast<TfrxPageFooter>(component))
            matrix.SetFooterBand(component);
        matrix.PlaceObject(component);
    }
    // Called after a page's components, so all of them are placed before AppendPage closes the
    // page. The margins go in the order AppendPage takes them, bottom, right, top, left, and then
    // height before width.
    void EndExportPage(TfrxReportPage* page, int index) override
    {
        matrix.AppendPage(page->Orientation(), page->MirrorMargins, index, page->BottomMargin, page->RightMargin,
                          page->TopMargin, page->LeftMargin, page->PaperHeight(), page->PaperWidth());
    }
};

} // namespace

TEST(IEMatrix, PageHeadersAndFootersAreFlaggedAndSuppressedOnInnerPages)
{
    ExportFixture f;
    f.addPages(3);
    MatrixFilter filter(nullptr, true);
    filter.ShowDialog = false;
    filter.ShowProgress = false;
    // With suppression on, only the first page's header and the last page's footer are kept.
    filter.SuppressPageHeadersFooters = true;
    ASSERT_TRUE(f.report.Export(&filter));
    TfrxIEMatrix& m = filter.matrix;
    m.Build();
    ASSERT_EQ(m.PageCount(), 3);
    QStringList headers, footers, body;
    // Entries with no text are skipped; each text goes to one list by its flags, its lines joined
    // with spaces.
    for (int i = 0; i < m.EntryCount(); ++i) {
        const TfrxIEMObject& o = *m.EntryObject(i);
        if (o.Text.isEmpty())
            continue;
        (o.InPageHeader ? headers : o.InPageFooter ? footers : body) += o.Text.join(u' ');
    }
    EXPECT_EQ(headers, QStringList{QStringLiteral("Протокол")}) << "the header of the first page only";
    EXPECT_EQ(footers, QStringList{QStringLiteral("Страница 3")}) << "the footer of the last page only";
    EXPECT_EQ(body, (QStringList{QStringLiteral("Строка 1"), QStringLiteral("Строка 2"), QStringLiteral("Строка 3")}));
    // Every page's objects lie between the previous page's break and its own.
    for (int i = 0; i < m.EntryCount(); ++i) {
        const TfrxIEMObject& o = *m.EntryObject(i);
        if (o.Text.isEmpty())
            continue;
        // A header lies on page 0; the footers and data lines end in their page's number, so a
        // final 3 gives page index 2.
        const int page = o.InPageHeader ? 0 : o.Text.join(u' ').back().digitValue() - 1;
        // Each text lies between the break of the page before it (0 for the first page) and its
        // own page's break.
        EXPECT_GE(o.Top, page == 0 ? 0 : m.PageAt(page - 1)->BreakY) << o.Text.join(u' ').toStdString();
        EXPECT_LE(o.Bottom(), m.PageAt(page)->BreakY) << o.Text.join(u' ').toStdString();
    }
}
