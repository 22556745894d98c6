// Pages, bands and text objects written to a report file and read back: the
// settings whose reading depends on order or on links between objects.
#include "report/bands.h"
#include "report/data_band.h"
#include "report/data_set.h"
#include "report/memo_view.h"
#include "report/report.h"
#include "report/report_page.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// A QBuffer opened without a byte array writes into its own, and data() then returns everything
// SaveToStream wrote.
QByteArray save(TfrxReport& report)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    report.SaveToStream(buffer);
    return buffer.data();
}

// Takes the bytes by value because QBuffer reads through a pointer to a non-const QByteArray, so
// the temporary from save() can be passed straight in.
void load(TfrxReport& report, QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    report.LoadFromStream(buffer);
}

// dynamic_cast gives null both when no object has the name and when the object has another class,
// so a caller's ASSERT_NE catches either case.
template <class T>
T* find(const TfrxReport& report, const char* name)
{
    return dynamic_cast<T*>(report.FindObject(QString::fromLatin1(name)));
}

TEST(ModelFile, PagesKeepTheirPaperWhateverTheOrder)
{
    // Each case starts from a page with left margin 10 and top margin 20, applies setUp, and gives
    // the paper the copy must read back.
    struct Case {
        std::function<void(TfrxReportPage&)> setUp;
        int paperSize;
        TPrinterOrientation orientation;
        double paperWidth, paperHeight;
        const char* why;
    };
    // The case texts call 9 with 210 × 297 A4 and 11 A5. 256 is what a page becomes once a side is
    // set by hand, here 123.45 wide with the height left at 297.
    const Case cases[] = {
        {[](TfrxReportPage&) {}, 9, poPortrait, 210, 297, "portrait A4: the sides make it custom, the number after them restores it"},
        {[](TfrxReportPage& p) { p.SetOrientation(poLandscape); }, 9, poLandscape, 297, 210, "landscape A4 stays A4"},
        {[](TfrxReportPage& p) {
             p.SetOrientation(poLandscape);
             p.SetPaperSize(11);
         },
         11, poLandscape, 210, 148, "landscape A5"},
        {[](TfrxReportPage& p) { p.SetPaperWidth(123.45); }, 256, poPortrait, 123.45, 297, "a custom width"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The margins are read after setUp because turning to landscape moves them: left 10 and
        // top 20, with right and bottom 0, become left 20 and top 0. Comparing with these shows
        // that loading does not turn them a second time.
        TfrxReport report;
        auto* page = new TfrxReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        page->LeftMargin = 10;
        page->TopMargin = 20;
        c.setUp(*page);
        const double left = page->LeftMargin, top = page->TopMargin;

        TfrxReport copy;
        load(copy, save(report));
        const auto* read = find<TfrxReportPage>(copy, "Page1");
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->PaperSize(), c.paperSize);
        EXPECT_EQ(read->Orientation(), c.orientation);
        EXPECT_DOUBLE_EQ(read->PaperWidth(), c.paperWidth);
        EXPECT_DOUBLE_EQ(read->PaperHeight(), c.paperHeight);
        EXPECT_DOUBLE_EQ(read->LeftMargin, left) << "margins are read after the orientation has turned them";
        EXPECT_DOUBLE_EQ(read->TopMargin, top);
        // Width() is in pixels, so this checks that the loaded sides convert exactly as the sides
        // of the page they came from.
        EXPECT_DOUBLE_EQ(read->Width(), page->Width());
        EXPECT_TRUE(copy.Errors.IsEmpty());
    }
}

TEST(ModelFile, LinksBetweenObjectsAndTextSettingsReadBack)
{
    TfrxReport report;
    auto* page = new TfrxReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    page->SetColumns(2);
    auto* master = new TfrxMasterData(page);
    master->SetName(QStringLiteral("MasterData1"));
    master->SetRowCount(5);
    auto* child = new TfrxChild(page);
    child->SetName(QStringLiteral("Child1"));
    // SetChild and SetFlowTo link objects to each other. After loading, the links must point at
    // the copy's own Child1 and Memo2, which is what the later checks compare against.
    master->SetChild(child);
    auto* first = new TfrxMemoView(master);
    first->SetName(QStringLiteral("Memo1"));
    auto* second = new TfrxMemoView(child);
    second->SetName(QStringLiteral("Memo2"));
    first->SetFlowTo(second);
    // The text mixes Cyrillic, a CR LF break, double quotes, an ampersand and angle brackets, and
    // Memo() after loading must equal the original exactly.
    first->SetText(QStringLiteral("Строка 1\r\n\"[Value]\" & <b>"));
    first->SetRotation(90);
    first->HAlign = haBlock;
    first->GapX = 0;
    first->ExpressionDelimiters = QStringLiteral("<%,%>");
    first->Highlight().Condition = QStringLiteral("Value > 0");
    first->Highlight().Color = clYellow;
    first->DisplayFormat().Kind = fkNumeric;
    first->DisplayFormat().FormatStr = QStringLiteral("%2.2f");
    // SetWidth(2) reaches the frame's lines, as the check on LeftLine shows, but only the bottom
    // line is turned red.
    first->Frame().Typ = ftLeft | ftBottom;
    first->Frame().SetWidth(2);
    first->Frame().BottomLine().Color = clRed;
    auto* group = new TfrxGroupHeader(page);
    group->SetName(QStringLiteral("GroupHeader1"));
    group->Condition = QStringLiteral("Data.\"Group\"");

    const QByteArray bytes = save(report);
    TfrxReport copy;
    load(copy, bytes);
    EXPECT_TRUE(copy.Errors.IsEmpty()) << copy.Errors.Items().join(u'\n').toStdString();

    const auto* readPage = find<TfrxReportPage>(copy, "Page1");
    ASSERT_NE(readPage, nullptr);
    EXPECT_EQ(readPage->Columns(), 2);
    EXPECT_EQ(readPage->ColumnPositions, page->ColumnPositions);
    const auto* readMaster = find<TfrxMasterData>(copy, "MasterData1");
    ASSERT_NE(readMaster, nullptr);
    EXPECT_EQ(readMaster->RowCount(), 5);
    EXPECT_EQ(readMaster->Child(), find<TfrxChild>(copy, "Child1"));
    const auto* readFirst = find<TfrxMemoView>(copy, "Memo1");
    ASSERT_NE(readFirst, nullptr);
    EXPECT_EQ(readFirst->FlowTo(), find<TfrxMemoView>(copy, "Memo2"));
    EXPECT_EQ(readFirst->Memo(), first->Memo());
    EXPECT_EQ(readFirst->Rotation(), 90);
    EXPECT_EQ(readFirst->HAlign, haBlock);
    EXPECT_DOUBLE_EQ(readFirst->GapX, 0);
    EXPECT_EQ(readFirst->ExpressionDelimiters, QStringLiteral("<%,%>"));
    EXPECT_EQ(readFirst->Highlight().Condition, QStringLiteral("Value > 0"));
    EXPECT_EQ(readFirst->Highlight().Color, clYellow);
    EXPECT_EQ(readFirst->DisplayFormat().Kind, fkNumeric);
    EXPECT_EQ(readFirst->DisplayFormat().FormatStr, QStringLiteral("%2.2f"));
    EXPECT_EQ(readFirst->Frame().Typ, ftLeft | ftBottom);
    EXPECT_DOUBLE_EQ(readFirst->Frame().LeftLine().Width, 2);
    EXPECT_EQ(readFirst->Frame().BottomLine().Color, clRed);
    // The left line was never recoloured, so it must still be black after loading; a colour
    // leaking over from the bottom line would fail here.
    EXPECT_EQ(readFirst->Frame().LeftLine().Color, clBlack);
    EXPECT_EQ(find<TfrxGroupHeader>(copy, "GroupHeader1")->Condition, QStringLiteral("Data.\"Group\""));

    // Loading added the data page every report has; from then on a file
    // saved from what was read reads and saves to the same bytes.
    const QByteArray saved = save(copy);
    TfrxReport again;
    load(again, saved);
    EXPECT_EQ(save(again), saved);
}

} // namespace

namespace {

// A text object knows its data set by name in the file (the data set itself
// belongs to the program, not to the report).
TEST(ModelFile, ATextObjectFindsItsDataSetByName)
{
    // meters is declared before the reports, so it is destroyed after them and stays valid while
    // they are bound to it.
    TfrxUserDataSet meters;
    meters.SetUserName(QStringLiteral("Meters"));
    meters.Fields = {QStringLiteral("Flow")};
    // The handler ignores the field name and always gives 2.5.
    meters.OnGetValue = [](const QString&, Variant& value) { value = Variant(2.5); };

    TfrxReport report;
    auto* page = new TfrxReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    auto* memo = new TfrxMemoView(page);
    memo->SetName(QStringLiteral("Memo1"));
    memo->DataSetBinding().SetDataSet(&meters);
    memo->DataField = QStringLiteral("Flow");
    memo->DisplayFormat().Kind = fkNumeric;
    memo->DisplayFormat().FormatStr = QStringLiteral("%2.3f");
    const QByteArray bytes = save(report);

    TfrxReport copy;
    load(copy, bytes);
    auto* read = find<TfrxMemoView>(copy, "Memo1");
    ASSERT_NE(read, nullptr);
    // The loaded memo is bound to the very same object, so the name written in the file reaches a
    // data set that lives outside the report.
    EXPECT_EQ(read->DataSetBinding().DataSet(), &meters);
    read->GetData();
    // 2.5 under %2.3f becomes 2.500, and the text ends with a CR LF line break.
    EXPECT_EQ(read->Text(), QStringLiteral("2.500\r\n")) << "the field's value under the object's format";

    const PropertyInfo* name = read->classInfo().findProperty(QStringLiteral("DataSetName"));
    ASSERT_NE(name, nullptr);
    // The binding is cleared first, so only the name can bind it again, and that name is set
    // through the class's property table rather than through a setter.
    read->DataSetBinding().SetDataSet(nullptr);
    name->set(*read, Variant(QStringLiteral("METERS")));
    EXPECT_EQ(read->DataSetBinding().DataSet(), &meters) << "names in any letter case";
}

} // namespace
