// The object serializer on single objects and small trees: value encodings,
// attribute parsing, PropData, references and the prepared-page differences.
#include "core/codepage.h"
#include "report/bands.h"
#include "report/data_band.h"
#include "report/memo_view.h"
#include "report/report.h"
#include "report/report_page.h"
#include "report/serializer/diff.h"
#include "report/serializer/prop_data.h"
#include "report/serializer/xml_serializer.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

// A report with one page, one data band and one text object on it.
struct SmallReport {
    // Members initialize in declaration order, so the report exists before the page is built with
    // it as parent, the page before the band and the band before the text object; reordering these
    // fields would hand a constructor an object not yet built.
    TfrxReport report;
    TfrxReportPage* page = new TfrxReportPage(&report);
    TfrxMasterData* band = new TfrxMasterData(page);
    TfrxMemoView* memo = new TfrxMemoView(band);

    // Names are set after construction because the tests look objects up by name;
    // ComponentsNamedElsewhereLeaveTheLoadingStateToo finds this text object again only through
    // "Memo1".
    SmallReport()
    {
        page->SetName(QStringLiteral("Page1"));
        band->SetName(QStringLiteral("MasterData1"));
        memo->SetName(QStringLiteral("Memo1"));
    }
};

// A fresh default serializer on each call keeps settings such as SerializeDefaultValues from one
// test from leaking into the output of another.
QByteArray attributes(const Persistent& object)
{
    TfrxXMLSerializer serializer;
    return serializer.ObjToXML(object);
}

// Returns the first value of the attribute, or the marker "<absent>" when it is not there; the
// leading blank in the pattern keeps a search for "Name" from matching inside " Font.Name=", where
// a full stop stands before the name.
QByteArray attribute(const QByteArray& text, const QByteArray& name)
{
    const qsizetype at = text.indexOf(' ' + name + "=\"");
    if (at < 0)
        return "<absent>";
    // The 3 skips the blank, the equals sign and the opening quote: for ` Left="1.5"` the match is
    // at 0, the name is 4 long, and start is 7, the position of "1".
    const qsizetype start = at + name.size() + 3;
    return text.mid(start, text.indexOf('"', start) - start);
}

} // namespace

// All cases change one shared text object, so each change stays for the cases after it; the order
// matters, e.g. Visible is checked absent before it is set false, and Left reads "0" before it
// becomes 1.5.
TEST(Serializer, WritesOrdinalsOnlyAwayFromTheirDefaults)
{
    SmallReport r;
    struct Case {
        // Applied to the object before it is serialized; the no-op cases check the untouched
        // default.
        std::function<void(TfrxMemoView&)> change;
        QByteArray name;
        QByteArray expected;
        const char* why;
    };
    const Case cases[] = {
        {[](TfrxMemoView&) {}, "ShowHint", "False", "a Boolean without a declared default is written even when false"},
        {[](TfrxMemoView&) {}, "Visible", "<absent>", "Visible at its default true is left out"},
        {[](TfrxMemoView& m) { m.SetVisible(false); }, "Visible", "False", "and written when it departs from it"},
        {[](TfrxMemoView&) {}, "Left", "0", "geometry is written even when zero"},
        {[](TfrxMemoView&) {}, "Height", "0", "every float is written"},
        {[](TfrxMemoView& m) { m.HAlign = haCenter; }, "HAlign", "haCenter", "an enumeration by its member name"},
        {[](TfrxMemoView& m) { m.Frame().Typ = ftLeft | ftBottom; }, "Frame.Typ", "9", "a set as its bit mask"},
        {[](TfrxMemoView& m) { m.SetLeft(1.5); }, "Left", "1.5", "floats with a full stop whatever the locale"},
        {[](TfrxMemoView&) {}, "Font.Name", "<absent>", "a font taken from the parent is not written"},
    };
    // SCOPED_TRACE labels a failure with the case's reason, since all cases share one EXPECT line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        c.change(*r.memo);
        EXPECT_EQ(attribute(attributes(*r.memo), c.name), c.expected);
    }
}

// Setting an own font turns ParentFont off, so the font is written as charset, colour, height,
// name and style, and the size is not written.
TEST(Serializer, WritesAnOwnFontAsItsFiveStoredValues)
{
    SmallReport r;
    TFont font;
    font.SetName(QStringLiteral("Courier New"));
    font.SetSize(12);
    font.SetStyle(fsBold | fsItalic);
    r.memo->SetFont(font);
    const QByteArray text = attributes(*r.memo);
    EXPECT_EQ(attribute(text, "Font.Charset"), "1");
    EXPECT_EQ(attribute(text, "Font.Color"), "0");
    EXPECT_EQ(attribute(text, "Font.Height"), "-16");
    EXPECT_EQ(attribute(text, "Font.Name"), "Courier New");
    EXPECT_EQ(attribute(text, "Font.Style"), "3");
    EXPECT_EQ(attribute(text, "Font.Size"), "<absent>") << "the size follows from the height";
    EXPECT_EQ(attribute(text, "ParentFont"), "False");
}

// The lines are joined with character references for CR and LF, a quote becomes &#34;, and the
// text is UTF-8 rather than code-page bytes; it must be the last attribute.
TEST(Serializer, TextObjectTextIsOneUtf8AttributeAtTheEnd)
{
    SmallReport r;
    r.memo->SetMemo({QStringLiteral("Расход"), QStringLiteral("Qmax \"1\"")});
    const QByteArray text = attributes(*r.memo);
    EXPECT_TRUE(text.endsWith(" Text=\"" + QStringLiteral("Расход").toUtf8() + "&#13;&#10;Qmax &#34;1&#34;\""))
        << text.constData();
    EXPECT_FALSE(text.contains("Memo")) << "the lines themselves are not a property of the file";

    // An empty list of lines still produces a Text attribute with an empty value.
    r.memo->SetMemo({});
    EXPECT_TRUE(attributes(*r.memo).endsWith(" Text=\"\"")) << "written even when empty";
}

// A name outside a text object goes through the ANSI code page, so the expected bytes come from
// the same FromUnicode conversion rather than from UTF-8.
TEST(Serializer, OtherTextsAreAnsiBytes)
{
    TfrxStyleItem item;
    item.SetName(QStringLiteral("Заголовок"));
    const QByteArray text = attributes(item);
    EXPECT_EQ(attribute(text, "Name"), FromUnicode(QStringLiteral("Заголовок"), AnsiCodePage));
}

// Each case starts with a new report and serializer, so neither the object nor the error count
// carries over between cases; a bad value leaves the field at its default and adds one error.
TEST(Serializer, ReadsAttributesOneByOne)
{
    struct Case {
        QByteArray text;
        std::function<bool(const TfrxMemoView&)> holds;
        // The number of entries Errors should hold after this one text is read.
        int errors;
        const char* why;
    };
    const Case cases[] = {
        {" HAlign=\"2\"", [](auto& m) { return m.HAlign == haCenter; }, 0, "an enumeration by ordinal"},
        {" HAlign=\"hacenter\"", [](auto& m) { return m.HAlign == haCenter; }, 0, "or by name in any case"},
        {" HAlign=\"haMiddle\"", [](auto& m) { return m.HAlign == haLeft; }, 1, "an unknown member is an error, not a value"},
        {" HAlign=\"9\"", [](auto& m) { return m.HAlign == haLeft; }, 1, "an ordinal out of range too"},
        {" Left=\"1,5\" Top=\"2.25\"", [](auto& m) { return m.Left() == 1.5 && m.Top() == 2.25; }, 0,
         "either decimal separator reads"},
        {" Left=\"1 234.5\"", [](auto& m) { return m.Left() == 1234.5; }, 0, "blanks inside a number are dropped"},
        {" Left=\"abc\" Top=\"3\"", [](auto& m) { return m.Left() == 0 && m.Top() == 3; }, 1,
         "a bad number is an error and the next attribute still reads"},
        {" Rotation=\"99999999999\"", [](auto& m) { return m.Rotation() == 0; }, 1, "an integer that does not fit"},
        {" Visible=\"False\" WordWrap=\"0\"", [](auto& m) { return !m.Visible() && !m.WordWrap; }, 0,
         "Booleans by name or ordinal"},
        {" Font.Name=\"Times New Roman\"", [](auto& m) { return m.Font().Name() == "Times New Roman" && !m.ParentFont(); },
         0, "a dotted name walks into the sub-object"},
        {" Frame.LeftLine.Width=\"3\"", [](auto& m) { return m.Frame().LeftLine().Width == 3; }, 0, "two levels deep"},
        {" Font.Bogus.Name=\"x\" Bogus=\"1\"", [](auto& m) { return m.Font().Name() == "Arial"; }, 0,
         "unknown names and paths are ignored without an error"},
        {" l=\"1\" t=\"2\" w=\"3\" h=\"4\"",
         [](auto& m) { return m.Left() == 1 && m.Top() == 2 && m.Width() == 3 && m.Height() == 4; }, 0,
         "the short geometry names of prepared pages"},
        {" u=\"" + QStringLiteral("Да&#13;&#10;Нет").toUtf8() + "\"",
         [](auto& m) { return m.Memo() == QStringList{"Да", "Нет"}; }, 0, "u: the text in UTF-8"},
        {" x=\"" + FromUnicode(QStringLiteral("Да"), AnsiCodePage) + "\"",
         [](auto& m) { return m.Memo() == QStringList{"Да"}; }, 0, "x: the text in the ANSI code page"},
        {" Text=\"a&#13;&#10;b\"", [](auto& m) { return m.Memo() == QStringList{"a", "b"}; }, 0,
         "two lines come back as two lines"},
        {" Text=\"\xFF\xFEok\"", [](auto& m) { return m.Memo().size() == 1 && m.Memo()[0].endsWith("ok"); }, 0,
         "bytes that are not UTF-8 do not stop the text"},
        {" Text=\"&#abc;\" Left=\"5\"", [](auto& m) { return m.Memo().isEmpty() && m.Left() == 5; }, 1,
         "a broken character reference is an error of that attribute only"},
        {" Left=\"7\" =\"8\" Top=\"9\"", [](auto& m) { return m.Left() == 7 && m.Top() == 0; }, 0,
         "an empty name ends the attributes"},
        {" Left=\"7\" Top=\"9", [](auto& m) { return m.Left() == 7 && m.Top() == 9; }, 0,
         "a value without its closing quote runs to the end"},
    };
    // The loop checks each text through the object it produces and through the error count; on a
    // count mismatch the messages are joined into the failure output.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SmallReport r;
        TfrxXMLSerializer serializer;
        // The value 99999999999 is larger than 2147483647, the largest 32-bit signed integer, so
        // the Rotation case expects an error and the default 0.
        serializer.XMLToObj(c.text, *r.memo);
        EXPECT_TRUE(c.holds(*r.memo));
        EXPECT_EQ(serializer.Errors.Count(), c.errors) << serializer.Errors.Items().join(", ").toStdString();
    }
}

// Text that already contains entities must be escaped again on writing, so reading gives back the
// literal "&quot;" and "&#34;" rather than a quote character.
TEST(Serializer, LiteralEscapesSurviveARoundTrip)
{
    SmallReport r;
    const QStringList lines = {QStringLiteral("&quot; &amp; &#34; <b>")};
    r.memo->SetMemo(lines);
    r.memo->SetDescription(QStringLiteral("&quot;"));
    const QByteArray text = attributes(*r.memo);

    SmallReport back;
    TfrxXMLSerializer serializer;
    serializer.XMLToObj(text, *back.memo);
    EXPECT_EQ(back.memo->Memo(), lines);
    EXPECT_EQ(back.memo->Description(), QStringLiteral("&quot;"));
}

// A's FlowTo names B, which the stream defines only after A, so the reference can be set only once
// the whole tree is read; an empty Fixups list afterwards shows no resolution is left pending.
TEST(Serializer, ReferencesResolveAfterTheWholeTree)
{
    SmallReport r;
    QBuffer buffer;
    buffer.setData("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                   "<TfrxMasterData><TfrxMemoView Name=\"A\" FlowTo=\"B\"/><TfrxMemoView Name=\"B\" FlowTo=\"Nowhere\"/>"
                   "</TfrxMasterData>");
    buffer.open(QIODevice::ReadOnly);
    TfrxXMLSerializer serializer(&buffer);
    // Owner is set before reading; the objects are then looked up through the report.
    serializer.Owner = &r.report;
    // "Nowhere" matches no object: FlowTo stays null and, as the Errors check shows, no error is
    // recorded.
    serializer.ReadRootComponent(r.band);
    auto* a = dynamic_cast<TfrxMemoView*>(r.report.FindObject(QStringLiteral("A")));
    auto* b = dynamic_cast<TfrxMemoView*>(r.report.FindObject(QStringLiteral("B")));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->FlowTo(), b) << "a reference to an object read later";
    EXPECT_EQ(b->FlowTo(), nullptr) << "an unknown name is left unassigned";
    EXPECT_TRUE(serializer.Errors.IsEmpty());
    EXPECT_TRUE(serializer.Fixups().empty());
}

TEST(Serializer, ComponentsNamedElsewhereLeaveTheLoadingStateToo)
{
    // The element names a text object of another band: it is filled in
    // where it stands, and afterwards behaves as any loaded object.
    SmallReport r;
    // The second band loads a stream whose first element names Memo1, an object that already sits
    // on the first band.
    auto* other = new TfrxMasterData(r.page);
    other->SetName(QStringLiteral("MasterData2"));
    TfrxStyleItem* style = r.report.Styles().Add();
    style->SetName(QStringLiteral("Red"));
    style->Color = clRed;
    QBuffer buffer;
    buffer.setData("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                   "<TfrxMasterData><TfrxMemoView Name=\"Memo1\" Left=\"5\"/><TfrxMemoView Name=\"New1\"/>"
                   "</TfrxMasterData>");
    buffer.open(QIODevice::ReadOnly);
    // Memo1 is filled in where it stands, and New1 is created from the second element.
    other->LoadFromStream(buffer);
    ASSERT_EQ(r.memo->Parent(), r.band) << "the object keeps its place";
    EXPECT_EQ(r.memo->Left(), 5);
    // If the object stayed in the loading state, the style set below would not be applied, so the
    // colour check depends on this one.
    EXPECT_FALSE(r.memo->IsLoading());
    r.memo->SetStyle(QStringLiteral("Red"));
    EXPECT_EQ(r.memo->Color, clRed) << "a style set afterwards applies";
    EXPECT_FALSE(r.report.FindObject(QStringLiteral("New1"))->IsLoading());
}

// Elements of unknown classes, of a non-component class and a report below the root each add one
// error, and their children are skipped with them, while a later sibling is still read.
TEST(Serializer, UnknownClassesAreSkippedWithTheirChildren)
{
    TfrxReport report;
    QBuffer buffer;
    buffer.setData("<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport>"
                   "<TfrxReportPage Name=\"Page1\"><TfrxGizmo Name=\"G\"><TfrxMemoView Name=\"Inner\"/></TfrxGizmo>"
                   "<TfrxFrame Name=\"F\"/><TfrxReport Name=\"R\"/><TfrxMemoView Name=\"Sibling\"/></TfrxReportPage>"
                   "</TfrxReport>");
    buffer.open(QIODevice::ReadOnly);
    TfrxXMLSerializer serializer(&buffer);
    serializer.ReadRootComponent(&report);
    // The expected order is not the order in the stream, where TfrxGizmo comes first, so Items()
    // is expected to give the messages in a different order.
    EXPECT_EQ(serializer.Errors.Items(), QStringList({"Не удалось найти класс TfrxFrame", "Не удалось найти класс TfrxGizmo",
                                                      "Не удалось найти класс TfrxReport"}))
        << "only components stand in the tree, and a report only at its root";
    EXPECT_EQ(report.FindObject(QStringLiteral("Inner")), nullptr);
    EXPECT_NE(report.FindObject(QStringLiteral("Sibling")), nullptr);
}

// A Name attribute read into a report does not rename it, while the report's other attributes from
// the same text are still applied.
TEST(Serializer, AReportKeepsItsOwnName)
{
    TfrxReport report;
    report.SetName(QStringLiteral("frxReport1"));
    TfrxXMLSerializer serializer;
    serializer.XMLToObj(" Name=\"Other\" ScriptLanguage=\"D++Ivoror\"", report);
    EXPECT_EQ(report.Name(), QStringLiteral("frxReport1"));
    EXPECT_EQ(report.ScriptLanguage, QStringLiteral("D++Ivoror"));
}

// By default a property at its default is left out; with SerializeDefaultValues on, it is written,
// and so is an empty Name, as an empty value.
TEST(Serializer, SerializeDefaultValuesWritesEveryStoredProperty)
{
    TfrxStyleItem item;
    TfrxXMLSerializer serializer;
    EXPECT_EQ(attribute(serializer.ObjToXML(item), "Color"), "<absent>");
    serializer.SerializeDefaultValues = true;
    const QByteArray all = serializer.ObjToXML(item);
    EXPECT_EQ(attribute(all, "Color"), "536870911");
    EXPECT_EQ(attribute(all, "Name"), "");
}

// The reader has no random access: it must read names, values and list markers in exactly the
// order the writer wrote them, and AtEnd is true only after the final end marker.
TEST(PropData, EncodesEntriesAsTheBinaryPropertyStream)
{
    PropDataWriter w;
    w.WriteName("A");
    w.WriteInteger(5);
    w.WriteName("B");
    w.WriteInteger(-300);
    w.WriteName("C");
    w.WriteInteger(70000);
    w.WriteName("L");
    w.WriteListBegin();
    w.WriteText("xy");
    w.WriteListEnd();
    // PropDataToHex turns the bytes into hex digits so the encoding can be compared as text.
    EXPECT_EQ(PropDataToHex(w.Data()), "01410205" "014203D4FE" "01430470110100" "014C01" "0C020000007879" "00")
        << "shortest integer forms, little-endian; a text as type 12 with a 4-byte length";

    PropDataReader r(w.Data());
    EXPECT_EQ(r.ReadName(), "A");
    EXPECT_EQ(r.ReadInteger(), 5);
    EXPECT_EQ(r.ReadName(), "B");
    EXPECT_EQ(r.ReadInteger(), -300);
    EXPECT_EQ(r.ReadName(), "C");
    EXPECT_EQ(r.ReadInteger(), 70000);
    EXPECT_EQ(r.ReadName(), "L");
    r.ReadListBegin();
    EXPECT_EQ(r.ReadText(), "xy");
    EXPECT_TRUE(r.ReadListEnd());
    EXPECT_TRUE(r.AtEnd());
}

// Each damaged input must raise EPropDataError from the generic read-name/skip-value loop, rather
// than return garbage or read past the buffer.
TEST(PropData, DamageStopsWithoutReadingPastTheData)
{
    struct Case {
        QByteArray hex;
        const char* why;
    };
    const Case cases[] = {
        {"0141", "a name without a value"},
        {"05414243", "a name longer than the data"},
        {"01410CFFFFFF7F41", "a text length far beyond the data"},
        {"014112FFFFFFFF", "a wide text whose length overflows when doubled"},
        {"0141" + QByteArray(200, '1') .replace("11", "01"), "lists nested without end"},
        {"014163", "an unknown value type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        PropDataReader r(PropDataFromHex(c.hex));
        EXPECT_THROW(
            {
                while (!r.AtEnd()) {
                    r.ReadName();
                    r.SkipValue();
                }
            },
            EPropDataError);
    }
    // Lower-case hex digits are accepted ("0b" reads as 0x0B), and decoding stops at "zz", so the
    // final "0C" is never read.
    EXPECT_EQ(PropDataFromHex("0A0bzz0C"), QByteArray("\x0A\x0B")) << "hex decoding stops at the first non-digit";
}

// The report stores its collections in the PropData attribute as hex; each style travels as one
// text holding its own attribute list, as ObjToXML would write it.
TEST(PropData, StylesTravelAsItemTexts)
{
    TfrxReport report;
    TfrxStyleItem* head = report.Styles().Add();
    head->SetName(QStringLiteral("Head"));
    head->Color = clRed;
    report.Styles().Add()->SetName(QStringLiteral("Body"));
    const QByteArray hex = attribute(attributes(report), "PropData");
    PropDataReader r(PropDataFromHex(hex));
    // The report always writes its three collections, empty ones as an empty list.
    for (const char* empty : {"Datasets", "Variables"}) {
        EXPECT_EQ(r.ReadName(), empty);
        r.ReadListBegin();
        EXPECT_TRUE(r.ReadListEnd());
    }
    // Two ReadListBegin calls: the first enters the collection, the second enters its first item.
    EXPECT_EQ(r.ReadName(), "Style");
    r.ReadListBegin();
    r.ReadListBegin();
    EXPECT_TRUE(r.ReadText().startsWith(" Name=\"Head\" Color=\"255\" Font.Charset=\"1\""));

    TfrxReport back;
    TfrxXMLSerializer serializer;
    // Reading into the same report and serializer a second time replaces the style list rather
    // than adding to it, since the second check expects two entries.
    serializer.XMLToObj(" PropData=\"" + hex + '"', back);
    EXPECT_EQ(back.Styles().GetList(), QStringList({"Head", "Body"}));
    EXPECT_EQ(back.Styles().Items(0)->Color, clRed);

    // Cut inside the second item: the first stays.
    serializer.XMLToObj(" PropData=\"" + hex.left(hex.size() - 10) + '"', back);
    EXPECT_EQ(back.Styles().GetList(), QStringList({"Head", ""}));
    EXPECT_TRUE(serializer.Errors.IsEmpty()) << "damaged property data is dropped silently";
}

// A page compared with itself gives an empty string, but a band still writes its top.
TEST(Diff, BaseDifferenceAgainstItself)
{
    SmallReport r;
    r.memo->SetBounds(1, 2, 3, 4);
    EXPECT_EQ(r.page->Diff(r.page), "") << "nothing differs";
    EXPECT_EQ(r.band->Diff(r.band), " t=\"0\"") << "a band always carries its top";
}

TEST(Diff, BaseDifferenceNamesWhatChanged)
{
    SmallReport r;
    TfrxMemoView copy(nullptr);
    copy.SetBounds(10, 20.00001, 30, 40);
    r.memo->SetBounds(10.5, 20, 30, 41);
    r.memo->SetVisible(false);
    r.memo->SetTag(7);
    TfrxDiffWriter writer;
    WriteBaseDiff(writer, *r.memo, copy);
    EXPECT_EQ(writer.Result(), " l=\"10.5\" h=\"41\" Visible=\"0\" Tag=\"7\"")
        << "floats within 0.0001 count as equal; Booleans as 0/1";
}

// Diff also changes the object: after writing LastParaBreak="1" it clears that flag and sets
// FirstParaBreak, so calling Diff twice does not give the same result.
TEST(Diff, TextObjectsAddTheirSettingsAndAlwaysTheText)
{
    SmallReport r;
    TfrxMemoView copy(nullptr);
    copy.SetBounds(0, 0, 0, 0);
    r.memo->HAlign = haRight;
    r.memo->Frame().Typ = ftTop;
    r.memo->SetMemo({QStringLiteral("Да"), QStringLiteral("<1>")});
    r.memo->LastParaBreak = true;
    EXPECT_EQ(r.memo->Diff(&copy), " Frame.Typ=\"4\" HAlign=\"1\" u=\"" + QStringLiteral("Да").toUtf8()
                                      + "&#13;&#10;&#60;1&#62;\" LastParaBreak=\"1\"")
        << "enumerations as ordinals, the text in UTF-8 and escaped";
    EXPECT_TRUE(r.memo->FirstParaBreak) << "the next part starts the paragraph this one ended";
    EXPECT_FALSE(r.memo->LastParaBreak);

    copy.SetMemo({QStringLiteral("x")});
    // Diff of an object against itself still carries the u attribute.
    EXPECT_TRUE(copy.Diff(&copy).contains(" u=\"x\"")) << "the text is written even when unchanged";
}

// The hand-written WriteClassDiff must give the same text as the generic, property-record-driven
// WriteClassDiffByProperties for each single change.
TEST(Diff, PlainTextObjectsWriteWhatTheirPropertyRecordsGive)
{
    using Change = void (*)(TfrxMemoView&);
    const struct {
        const char* what;
        Change change;
    } cases[] = {
        {"nothing", [](TfrxMemoView&) {}},
        {"BrushStyle", [](TfrxMemoView& m) { m.BrushStyle = bsClear; }},
        {"Align", [](TfrxMemoView& m) { m.Align = baWidth; }},
        {"Color", [](TfrxMemoView& m) { m.Color = clRed; }},
        {"Frame", [](TfrxMemoView& m) { m.Frame().Typ = ftLeft | ftBottom; m.Frame().SetWidth(2); m.Frame().SetColor(clBlue); }},
        {"Frame line", [](TfrxMemoView& m) { m.Frame().TopLine().Style = fsDot; }},
        {"Cursor", [](TfrxMemoView& m) { m.Cursor = 3; }},
        {"Printable", [](TfrxMemoView& m) { m.Printable = false; }},
        {"TagStr", [](TfrxMemoView& m) { m.TagStr = QStringLiteral("t<&>\"ё"); }},
        {"URL", [](TfrxMemoView& m) { m.URL = QStringLiteral("#anchor"); }},
        {"AutoWidth", [](TfrxMemoView& m) { m.AutoWidth = true; }},
        {"CharSpacing", [](TfrxMemoView& m) { m.CharSpacing = 1.5; }},
        {"GapX, GapY", [](TfrxMemoView& m) { m.GapX = 0.25; m.GapY = 7; }},
        {"GapX within 0.0001", [](TfrxMemoView& m) { m.GapX += 0.00005; }},
        {"HAlign", [](TfrxMemoView& m) { m.HAlign = haCenter; }},
        {"Highlight.Active", [](TfrxMemoView& m) { m.Highlight().Active = true; }},
        {"LineSpacing", [](TfrxMemoView& m) { m.LineSpacing = -1; }},
        {"UseDefaultCharset", [](TfrxMemoView& m) { m.UseDefaultCharset = true; }},
        {"text", [](TfrxMemoView& m) { m.SetMemo({QStringLiteral("Да & нет"), QString()}); }},
        {"ParagraphGap", [](TfrxMemoView& m) { m.ParagraphGap = 12; }},
        {"Rotation", [](TfrxMemoView& m) { m.SetRotation(90); }},
        {"RTLReading", [](TfrxMemoView& m) { m.RTLReading = true; }},
        {"Underlines", [](TfrxMemoView& m) { m.Underlines = true; }},
        {"VAlign", [](TfrxMemoView& m) { m.VAlign = vaBottom; }},
        {"WordWrap", [](TfrxMemoView& m) { m.WordWrap = false; }},
        {"DisplayFormat", [](TfrxMemoView& m) {
             m.DisplayFormat().Kind = fkNumeric;
             m.DisplayFormat().DecimalSeparator = QStringLiteral(",");
             m.DisplayFormat().ThousandSeparator = QStringLiteral(" ");
             m.DisplayFormat().FormatStr = QStringLiteral("%2.2n");
         }},
        {"paragraph breaks", [](TfrxMemoView& m) { m.FirstParaBreak = true; m.LastParaBreak = true; }},
        {"what the engine leaves alone", [](TfrxMemoView& m) { m.HideZeros = true; m.WordBreak = true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The reference text differs from the objects' text, so both writers always have a text to
        // write.
        TfrxMemoView reference(nullptr);
        reference.SetMemo({QStringLiteral("[Line#]")});
        // Two objects are needed because writing a diff changes the paragraph flags, so the flags
        // compared at the end must come from separate objects given identical changes.
        TfrxMemoView direct(nullptr), byRecords(nullptr);
        for (TfrxMemoView* m : {&direct, &byRecords}) {
            m->SetMemo({QStringLiteral("1")});
            c.change(*m);
        }
        TfrxDiffWriter fast, generic;
        WriteClassDiff(fast, direct, reference);
        WriteClassDiffByProperties(generic, byRecords, reference);
        EXPECT_EQ(fast.Result().toStdString(), generic.Result().toStdString());
        EXPECT_EQ(direct.FirstParaBreak, byRecords.FirstParaBreak);
        EXPECT_EQ(direct.LastParaBreak, byRecords.LastParaBreak);
    }
}

// AlwaysText must write any text, including an empty one and ones with a lone high surrogate, as
// exactly the escaped bytes that QString::toUtf8 gives for it.
TEST(Diff, TextsAreUtf8WithTheEscapingOfEveryOtherValue)
{
    const QString texts[] = {
        QString(),
        QStringLiteral("12345"),
        QStringLiteral("Счётчик № 100017"),
        QStringLiteral("a & b, &quot;c&quot; <d>"),
        QStringLiteral("line\r\nline"),
        QString::fromUtf16(u"\U0001F600 and a lone \xD83D"),
        QString::fromUtf16(u"ends high \xD83D"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        TfrxDiffWriter writer;
        writer.AlwaysText("u", text);
        EXPECT_EQ(writer.Result().toStdString(), (" u=\"" + EscapeXMLValue(text.toUtf8()) + '"').toStdString());
    }
}

// AllDiff with no object to compare against writes the full attribute list, zero geometry included
// and the text last, but never the Name.
TEST(Diff, AllDiffIsTheFullAttributeTextWithoutTheName)
{
    SmallReport r;
    r.memo->SetMemo({QStringLiteral("a")});
    const QByteArray all = r.memo->AllDiff(nullptr);
    EXPECT_FALSE(all.contains("Name=")) << all.constData();
    EXPECT_TRUE(all.contains(" Left=\"0\"") && all.endsWith(" Text=\"a\""));
}

// A text may be read directly, or compiled once by CompileAttributes and then applied by
// ApplyAttributes; this test requires the two paths to give the same serialized object, the same
// name and the same error messages.
TEST(Serializer, CompiledAttributesDoWhatReadingTheTextDoes)
{
    // Each text is read once as text and once resolved ahead and applied to
    // a second object: both objects and both error lists must come out alike.
    struct Case {
        const char* text;
        int errors;
        const char* why;
    };
    const Case cases[] = {
        {R"( HAlign="haRight" WordWrap="False" Color="255")", 0, "enumerations, Booleans and numbers convert ahead"},
        {R"( GapX="2,5" CharSpacing="1.25" Width="80")", 0, "floats read either separator"},
        {R"( Frame.Typ="15" Frame.Width="2" Font.Name="Courier New")", 0, "dotted names go down into sub-objects"},
        {R"( Frame.Width="wide" Font.Size="12")", 1, "a bad value under a dotted name is reported as read"},
        {R"( Memo.Text="a" Frame.Nothing="1" Width.Typ="2")", 0, "names that lead into no sub-object stay text"},
        {R"( Width="80" u="Счётчик № 1" Left="12")", 0, "the text of a text object and the geometry"},
        {R"( Tag="x1" HAlign="haNowhere" GapY="2")", 2, "bad values are reported where they stand and the rest applies"},
        {R"( NoSuchThing="1" Name="Other")", 0, "unknown names are skipped and the name is set as in a file"},
        {R"( l="12" t="3,5" w="80" h="2&#48;")", 0, "the short bounds, escaped or not"},
        {R"( w="wide" h="20")", 1, "a bad short bound is reported as read"},
        {R"( Text="Итог&#13;&#10;страница &#34;1&#34;" Left="1")", 0, "a text's lines with escaped breaks and quotes"},
        {R"( u="a" Text="&#99999999999;")", 1, "a bad character number in a text is reported and the lines kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Fresh objects and serializers for each case keep the two error lists comparable.
        SmallReport read, applied;
        TfrxXMLSerializer reader, compiler;
        reader.XMLToObj(c.text, *read.memo);
        compiler.ApplyAttributes(compiler.CompileAttributes(c.text, *applied.memo), *applied.memo);
        EXPECT_EQ(attributes(*applied.memo), attributes(*read.memo));
        EXPECT_EQ(applied.memo->Name(), read.memo->Name());
        EXPECT_EQ(compiler.Errors.Items(), reader.Errors.Items());
        EXPECT_EQ(reader.Errors.Count(), c.errors);
    }
}
