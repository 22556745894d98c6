/*
 * Checks the metadata and behaviour that text objects and other views get from their class
 * descriptions and their parents. Two helpers read a class's published properties and ask one
 * property whether an object's current value would be written. The later tests build objects under
 * pages, bands and reports, and drive them through the calls the engine makes: printing, styling,
 * aligning children and creating objects by class name. Some tests need an order of calls.
 * BeforePrint must come before AfterPrint, and the report script must be prepared before
 * expressions are evaluated.
 */
#include "report/bands.h"
#include "report/data_band.h"
#include "report/line_view.h"
#include "report/memo_view.h"
#include "report/report.h"
#include "report/report_page.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Keeps the order in which info.properties() yields the properties, so comparing the result with a
// list checks the order as well as the names.
QStringList propertyNames(const ClassInfo& info)
{
    QStringList names;
    for (const PropertyInfo* p : info.properties())
        names << p->name;
    return names;
}

// Returns false when the class publishes no property of that name. Otherwise the property decides,
// from the object's current value, whether it would be written.
bool stored(const Persistent& object, const char* name)
{
    const PropertyInfo* p = object.classInfo().findProperty(QString::fromLatin1(name));
    return p && p->isStored(object);
}

TEST(MemoView, PublishesItsSettingsInDeclarationOrder)
{
    // Both text classes begin with this same view prefix. The lists below check only what each
    // class adds after it.
    const QStringList viewPart = {"Name", "Tag", "Description", "Align", "Printable", "ShiftMode", "Left", "Top",
                                  "Width", "Height", "GroupIndex", "Restrictions", "Visible", "OnAfterData",
                                  "OnAfterPrint", "OnBeforePrint", "OnPreviewClick", "OnPreviewDblClick", "Hint",
                                  "ShowHint", "StretchMode", "FirstParaBreak", "LastParaBreak", "Cursor", "TagStr",
                                  "URL"};
    // The order is not alphabetical: VAlign comes after Wysiwyg, so a sorted list would fail this
    // comparison.
    const QStringList memoView = viewPart + QStringList{"AutoWidth", "AllowExpressions", "AllowHTMLTags", "BrushStyle", "CharSpacing",
                                     "Clipped", "Color", "DataField", "DataSet", "DataSetName", "DisplayFormat",
                                     "ExpressionDelimiters", "FlowTo", "Font", "Frame", "GapX", "GapY", "HAlign",
                                     "HideZeros", "Highlight", "LineSpacing", "Memo", "ParagraphGap", "ParentFont",
                                     "Rotation", "RTLReading", "Style", "SuppressRepeated", "Underlines",
                                     "UseDefaultCharset", "WordBreak", "WordWrap", "Wysiwyg", "VAlign"};
    EXPECT_EQ(propertyNames(TfrxMemoView::staticClassInfo()), memoView);
    // Against TfrxMemoView this list lacks AllowExpressions, AllowHTMLTags, Clipped, DataField,
    // DataSet, DataSetName, ExpressionDelimiters, FlowTo, LineSpacing, ParagraphGap, Underlines,
    // UseDefaultCharset, WordBreak and Wysiwyg.
    const QStringList sysMemoView = viewPart + QStringList{"AutoWidth", "BrushStyle", "CharSpacing", "Color", "DisplayFormat", "Font",
                                     "Frame", "GapX", "GapY", "HAlign", "HideZeros", "Highlight", "Memo",
                                     "ParentFont", "Rotation", "RTLReading", "Style", "SuppressRepeated", "VAlign",
                                     "WordWrap"};
    EXPECT_EQ(propertyNames(TfrxSysMemoView::staticClassInfo()), sysMemoView);
}

TEST(MemoView, NewObjectHasTheDocumentedDefaults)
{
    TfrxMemoView memo;
    EXPECT_TRUE(memo.AllowExpressions);
    EXPECT_TRUE(memo.Clipped);
    EXPECT_TRUE(memo.WordWrap);
    EXPECT_TRUE(memo.Wysiwyg);
    EXPECT_EQ(memo.ExpressionDelimiters, QStringLiteral("[,]"));
    EXPECT_DOUBLE_EQ(memo.GapX, 2);
    EXPECT_DOUBLE_EQ(memo.GapY, 1);
    EXPECT_DOUBLE_EQ(memo.LineSpacing, 2);
    EXPECT_EQ(memo.Color, clNone);
    EXPECT_EQ(memo.ShiftMode, smAlways);
    EXPECT_EQ(memo.Highlight().Font().Color(), clRed);
    EXPECT_EQ(memo.Highlight().Color, clNone);
    EXPECT_TRUE(memo.Value.isNull());
    EXPECT_TRUE(memo.LastValue.isNull());
    // A text object returns false here, while a plain TfrxView returns true, as the last check
    // below shows.
    EXPECT_FALSE(memo.FullDiff()) << "text objects have their own prepared-page encoding";
    EXPECT_TRUE(memo.InPreparedPages());
    EXPECT_TRUE(TfrxView().FullDiff());
}

TEST(MemoView, SettingsAreStoredOnlyWhereTheyDepartFromTheirDefaults)
{
    TfrxMemoView memo;
    struct Case {
        const char* property;
        std::function<void(TfrxMemoView&)> change;
        const char* why;
    };
    const Case cases[] = {
        {"GapX", [](TfrxMemoView& m) { m.GapX = 3; }, "GapX is written when not 2"},
        {"GapY", [](TfrxMemoView& m) { m.GapY = 0; }, "GapY is written when not 1"},
        {"LineSpacing", [](TfrxMemoView& m) { m.LineSpacing = 0; }, "LineSpacing is written when not 2"},
        {"CharSpacing", [](TfrxMemoView& m) { m.CharSpacing = 1; }, "CharSpacing is written when not 0"},
        {"ParagraphGap", [](TfrxMemoView& m) { m.ParagraphGap = 5; }, "ParagraphGap is written when not 0"},
        {"ExpressionDelimiters", [](TfrxMemoView& m) { m.ExpressionDelimiters = QStringLiteral("<,>"); },
         "delimiters are written when not [,]"},
        {"Font", [](TfrxMemoView& m) { m.Font().SetSize(12); }, "a font of its own is written"},
        {"Highlight", [](TfrxMemoView& m) { m.Highlight().Condition = QStringLiteral("Value > 0"); },
         "a highlight is written once it has a condition"},
    };
    // Each case gets a fresh object, so a change made by one case cannot make a later property
    // look stored.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TfrxMemoView fresh;
        EXPECT_FALSE(stored(fresh, c.property));
        c.change(fresh);
        EXPECT_TRUE(stored(fresh, c.property));
    }
    // The condition holds only spaces, and the shared object has had nothing else changed.
    memo.Highlight().Condition = QStringLiteral("  ");
    EXPECT_FALSE(stored(memo, "Highlight")) << "a blank condition is no condition";
    EXPECT_FALSE(stored(memo, "Memo")) << "the text is written as the Text attribute, not as Memo";
    const PropertyInfo* showHint = memo.classInfo().findProperty(QStringLiteral("ShowHint"));
    // A property with no default ordinal cannot be compared with a default, so it is written every
    // time. Visible, by contrast, has a default ordinal of 1.
    EXPECT_FALSE(showHint->defaultOrdinal.has_value()) << "ShowHint has no default and is always written";
    EXPECT_EQ(memo.classInfo().findProperty(QStringLiteral("Visible"))->defaultOrdinal, 1);
}

// The remainder takes the sign of the value, as C++ % does. So 450 gives 90, -450 gives -90, 720
// gives 0, and 359 is already in range.
TEST(MemoView, RotationKeepsTheSignedRemainder)
{
    struct Case {
        int value, stored;
    };
    for (const Case c : {Case{450, 90}, Case{-90, -90}, Case{720, 0}, Case{-450, -90}, Case{359, 359}}) {
        SCOPED_TRACE(c.value);
        TfrxMemoView memo;
        memo.SetRotation(c.value);
        EXPECT_EQ(memo.Rotation(), c.stored);
    }
}

TEST(MemoView, TextSplitsIntoLines)
{
    struct Case {
        QString text;
        QStringList lines;
        const char* why;
    };
    const Case cases[] = {
        {QStringLiteral("a\r\nb"), {"a", "b"}, "CR LF ends a line"},
        {QStringLiteral("a\rb\nc"), {"a", "b", "c"}, "so do a lone CR and a lone LF"},
        {QStringLiteral("a\u2028b"), {"a", "b"}, "and the line separator"},
        {QStringLiteral("a\r\n"), {"a"}, "a break at the very end adds no empty line"},
        {QStringLiteral("a\r\n\r\n"), {"a", ""}, "an empty line before the final break stays"},
        {QString(), {}, "no text, no lines"},
        {QStringLiteral("\n\r"), {"", ""}, "LF CR is two breaks, not one"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TfrxMemoView memo;
        memo.SetText(c.text);
        EXPECT_EQ(memo.Memo(), c.lines);
    }
    // Joining ends every line with CR LF, including the last, so "x","y" becomes "x\r\ny\r\n".
    TfrxMemoView memo;
    memo.SetMemo({"x", "y"});
    EXPECT_EQ(memo.Text(), QStringLiteral("x\r\ny\r\n"));
}

// GetComponentText replaces only the first [TOTALPAGES] marker, found in any case, with
// TotalPages, which is 7 here. [TOTALPAGES#] is left alone, and so is every marker when
// AllowExpressions is off.
TEST(MemoView, ComponentTextShowsThePageCountOnce)
{
    struct Case {
        QStringList lines;
        bool allowExpressions;
        QString text;
        const char* why;
    };
    const Case cases[] = {
        {{"Page of [totalpages]", "[TOTALPAGES]"}, true, "Page of 7\r\n[TOTALPAGES]", "only the first marker, any case"},
        {{"[TOTALPAGES#]"}, true, "[TOTALPAGES#]", "the other marker is not this one"},
        {{"[TOTALPAGES]"}, false, "[TOTALPAGES]", "without expressions the text stays"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TfrxMemoView memo;
        memo.SetMemo(c.lines);
        memo.AllowExpressions = c.allowExpressions;
        memo.TotalPages = 7;
        EXPECT_EQ(memo.GetComponentText(), c.text);
    }
}

TEST(MemoView, PrintingCycleRestoresTheDesignValues)
{
    TfrxReportPage page;
    auto* memo = new TfrxMemoView(&page);
    memo->SetBounds(10, 20, 30, 40);
    memo->TagStr = QStringLiteral("[Tag]");
    memo->URL = QStringLiteral("[Link]");
    memo->SetText(QStringLiteral("[HeaderTop]"));

    // BeforePrint records the design values. Everything set between it and AfterPrint imitates
    // what printing does to the object.
    memo->BeforePrint();
    memo->SetBounds(1, 2, 3, 4);
    memo->TagStr = QStringLiteral("tag value");
    memo->URL = QStringLiteral("http://example.invalid/");
    memo->SetText(QStringLiteral("expanded"));
    memo->Value = Variant(5);
    // AfterPrint restores the bounds, TagStr, URL and text to the values recorded at BeforePrint.
    // Value is not restored and keeps 5.
    memo->AfterPrint();

    EXPECT_DOUBLE_EQ(memo->Left(), 10);
    EXPECT_DOUBLE_EQ(memo->Top(), 20);
    EXPECT_DOUBLE_EQ(memo->Width(), 30);
    EXPECT_DOUBLE_EQ(memo->Height(), 40);
    EXPECT_EQ(memo->TagStr, QStringLiteral("[Tag]"));
    EXPECT_EQ(memo->URL, QStringLiteral("[Link]"));
    EXPECT_EQ(memo->Memo(), QStringList{"[HeaderTop]"});
    EXPECT_EQ(memo->Value.toInt(), 5) << "the value survives the cycle";
}

TEST(MemoView, PrintingMakesTheObjectSelf)
{
    TfrxReport report;
    auto* page = new TfrxReportPage(&report);
    auto* first = new TfrxMemoView(page);
    first->SetName(QStringLiteral("Memo1"));
    auto* second = new TfrxLineView(page);
    second->SetName(QStringLiteral("Line1"));
    // The expressions below are evaluated only after the script has been prepared successfully.
    // Before any BeforePrint, Self is null.
    ASSERT_TRUE(report.PrepareReportScript());
    EXPECT_TRUE(report.EvaluateExpression(QStringLiteral("Self")).isNull()) << "nothing is printed yet";

    first->BeforePrint();
    EXPECT_EQ(report.EvaluateExpression(QStringLiteral("Self.Name")).toString(), QStringLiteral("Memo1"));
    first->Highlight().Condition = QStringLiteral("Self = Memo1");
    // GetData evaluates the highlight condition while this object is Self, so Self = Memo1 is true
    // and the highlight becomes active.
    first->GetData();
    EXPECT_TRUE(first->Highlight().Active) << "the highlight condition sees the object as Self";
    first->AfterPrint();

    // A line view's BeforePrint also makes it Self, replacing Memo1.
    second->BeforePrint();
    EXPECT_EQ(report.EvaluateExpression(QStringLiteral("Self.Name")).toString(), QStringLiteral("Line1"))
        << "every view, not only text objects";
}

TEST(MemoView, StyleTakesColourFontAndFrameFromTheReport)
{
    TfrxReport report;
    TfrxStyleItem* style = report.Styles().Add();
    style->SetName(QStringLiteral("Title"));
    style->Color = clYellow;
    style->Font().SetSize(14);
    style->Frame().Typ = ftLeft | ftTop;
    auto* page = new TfrxReportPage(&report);
    auto* memo = new TfrxMemoView(page);

    // The style is looked up ignoring case, so "title" finds "Title". Style() keeps the spelling
    // given, and the style's font sets ParentFont to false.
    memo->SetStyle(QStringLiteral("title"));
    EXPECT_EQ(memo->Style(), QStringLiteral("title"));
    EXPECT_EQ(memo->Color, clYellow);
    EXPECT_EQ(memo->Font().Size(), 14);
    EXPECT_FALSE(memo->ParentFont());
    EXPECT_EQ(memo->Frame().Typ, ftLeft | ftTop);

    memo->Color = clNone;
    // The name is kept even though no style matches it, and the colour reset just above stays
    // clNone.
    memo->SetStyle(QStringLiteral("Missing"));
    EXPECT_EQ(memo->Style(), QStringLiteral("Missing"));
    EXPECT_EQ(memo->Color, clNone) << "an unknown style applies nothing";
}

TEST(MemoView, FlowToIsDroppedWhenItsTargetGoes)
{
    TfrxReportPage page;
    auto* first = new TfrxMemoView(&page);
    auto* second = new TfrxMemoView(&page);
    first->SetFlowTo(second);
    second->SetFlowTo(first);
    // Pointing an object at itself clears FlowTo, even though second was set before.
    first->SetFlowTo(first);
    EXPECT_EQ(first->FlowTo(), nullptr) << "an object cannot overflow into itself";
    first->SetFlowTo(second);
    // Deleting the target clears the reference held by first, so FlowTo never points to a deleted
    // object.
    delete second;
    EXPECT_EQ(first->FlowTo(), nullptr);
}

// The band is 200 wide and 100 tall. So a right-aligned view 30 wide goes to 200 - 30 = 170, the
// next one 40 wide goes to 130, centring 50 gives (200 - 50) / 2 = 75, and bottom-aligning 20
// gives 100 - 20 = 80.
TEST(ViewAlignment, PlacesViewsByTheirAlign)
{
    struct Placed {
        TfrxAlign align;
        double left, top, width, height;
    };
    struct Result {
        double left, top, width, height;
    };
    struct Case {
        std::vector<Placed> views;
        std::vector<Result> results;
        const char* why;
    };
    const Case cases[] = {
        {{{baLeft, 50, 0, 20, 10}, {baLeft, 10, 5, 30, 10}},
         {{30, 0, 20, 10}, {0, 5, 30, 10}},
         "packed to the left in order of Left: the one at 10 goes to 0, the one at 50 follows it"},
        {{{baLeft, 50, 0, 20, 10}, {baLeft, 10, 10, 30, 10}},
         {{0, 0, 20, 10}, {0, 10, 30, 10}},
         "views that do not overlap vertically are no neighbours"},
        {{{baNone, 100, 0, 50, 10}, {baWidth, 20, 0, 10, 10}},
         {{100, 0, 50, 10}, {0, 0, 100, 10}},
         "a width view runs from its left neighbour (none: 0) to its right neighbour"},
        {{{baWidth, 20, 0, 10, 10}}, {{0, 0, 200, 10}}, "without neighbours it fills the parent's width"},
        {{{baRight, 0, 0, 40, 10}, {baRight, 10, 0, 30, 10}},
         {{130, 0, 40, 10}, {170, 0, 30, 10}},
         "packed to the right: the rightmost in Left order goes first"},
        {{{baCenter, 0, 0, 50, 10}, {baBottom, 5, 0, 10, 20}, {baClient, 3, 3, 3, 3}},
         {{75, 0, 50, 10}, {5, 80, 10, 20}, {0, 0, 200, 100}},
         "centre, bottom and client use the parent's size"},
        {{{baLeft, -5, 0, 10, 10}, {baLeft, 0, 0, 10, 10}},
         {{0, 0, 10, 10}, {10, 0, 10, 10}},
         "a negative Left sorts before every Left of zero or more"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TfrxReportPage page;
        auto* band = new TfrxMasterData(&page);
        band->SetBounds(0, 50, 200, 100);
        std::vector<TfrxMemoView*> views;
        for (const Placed& s : c.views) {
            auto* view = new TfrxMemoView(band);
            view->SetBounds(s.left, s.top, s.width, s.height);
            view->Align = s.align;
            views.push_back(view);
        }
        // AlignChildren moves each child by its Align and the neighbours it overlaps vertically.
        // Results are compared in the order the views were created.
        band->AlignChildren();
        for (size_t i = 0; i < views.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_DOUBLE_EQ(views[i]->Left(), c.results[i].left);
            EXPECT_DOUBLE_EQ(views[i]->Top(), c.results[i].top);
            EXPECT_DOUBLE_EQ(views[i]->Width(), c.results[i].width);
            EXPECT_DOUBLE_EQ(views[i]->Height(), c.results[i].height);
        }
    }
}

TEST(ReportClasses, EveryModelClassIsCreatedByName)
{
    // The registry is filled before any lookup. Names are lowered for Find, while ClassName must
    // give back the original spelling.
    RegisterReportClasses();
    const char* names[] = {
        "TfrxReportPage", "TfrxDataPage", "TfrxDialogPage", "TfrxReportTitle", "TfrxReportSummary",
        "TfrxPageHeader", "TfrxPageFooter", "TfrxHeader", "TfrxFooter", "TfrxMasterData", "TfrxDetailData",
        "TfrxSubdetailData", "TfrxDataBand4", "TfrxDataBand5", "TfrxDataBand6", "TfrxGroupHeader",
        "TfrxGroupFooter", "TfrxChild", "TfrxColumnHeader", "TfrxColumnFooter", "TfrxOverlay", "TfrxNullBand",
        "TfrxCustomMemoView", "TfrxMemoView", "TfrxSysMemoView",
    };
    TfrxReport report;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const ClassInfo* info = classRegistry().Find(QString::fromLatin1(name).toLower());
        ASSERT_NE(info, nullptr);
        ASSERT_TRUE(info->factory());
        // Each factory takes the report as its owner. The checks below require that the created
        // object is a TfrxComponent whose Parent is that report.
        Persistent* object = info->factory()(&report);
        EXPECT_EQ(object->ClassName(), QString::fromLatin1(name));
        auto* component = dynamic_cast<TfrxComponent*>(object);
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(component->Parent(), &report) << "created under its owner";
    }
    // TfrxHighlight is queried in mixed case here, without lowering, and is still found.
    EXPECT_NE(classRegistry().Find(QStringLiteral("TfrxHighlight")), nullptr);
}

} // namespace
