/*
 * Pins the exact bytes that TfrxXMLDocument::SaveToStream and TfrxXMLWriter produce. With
 * auto-indent on, lines end in CR LF and each level is indented by two spaces; with it off,
 * nothing separates the tags. Items flagged unloadable get an ld="0" mark. Fill builds one tree
 * covering each start-tag form. A round trip through Load shows that saving what was read gives
 * back the same bytes, once the unload flag and the value the reader drops are restored.
 */
#include "core/xml/xml_document.h"
#include "core/xml/xml_writer.h"

#include "core/exception.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

QByteArray Save(TfrxXMLDocument& doc)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    doc.SaveToStream(buffer);
    return buffer.data();
}

void Load(TfrxXMLDocument& doc, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    doc.LoadFromStream(buffer);
}

// A report-like tree touching every start-tag form.
void Fill(TfrxXMLItem& root)
{
    root.SetName("TfrxReport");
    root.SetText("Version=\"6.0\" ScriptText.Text=\"begin&#13;&#10;end.\"");
    TfrxXMLItem& page = root.Add();
    page.SetName("TfrxReportPage");
    // The leading space of this text is not doubled on output: the tag reads <TfrxReportPage
    // Name="Page1">.
    page.SetText(" Name=\"Page1\"");
    TfrxXMLItem& band = page.Add();
    band.SetName("TfrxMasterData");
    band.SetText("Name=\"MasterData1\" Top=\"18,9\"");
    band.Add().SetName("TfrxMemoView");
    band.Items(0).SetText("Name=\"Memo1\" Text=\"\xD0\xA0\"");
    TfrxXMLItem& note = page.Add();
    note.SetName("note");
    // Setting a value gives the form with character data, <note>as is</note>.
    note.SetValue("as is");
    TfrxXMLItem& marked = root.Add();
    marked.SetName("page0");
    // Flagged unloadable, page0 gets ld="0" after its attributes, while its child is written as
    // usual.
    marked.SetUnloadable(true);
    marked.Add().SetName("b1");
}

TEST(XmlWriter, IndentedBytesArePinned)
{
    TfrxXMLDocument doc;
    doc.SetAutoIndent(true);
    Fill(doc.Root());
    // The line after the declaration and every later one, the last included, end in CR LF. Each
    // level adds two spaces of indent.
    EXPECT_EQ(Save(doc),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
              "<TfrxReport Version=\"6.0\" ScriptText.Text=\"begin&#13;&#10;end.\">\r\n"
              "  <TfrxReportPage Name=\"Page1\">\r\n"
              "    <TfrxMasterData Name=\"MasterData1\" Top=\"18,9\">\r\n"
              "      <TfrxMemoView Name=\"Memo1\" Text=\"\xD0\xA0\"/>\r\n"
              "    </TfrxMasterData>\r\n"
              "    <note>as is</note>\r\n"
              "  </TfrxReportPage>\r\n"
              "  <page0 ld=\"0\">\r\n"
              "    <b1/>\r\n"
              "  </page0>\r\n"
              "</TfrxReport>\r\n");
}

TEST(XmlWriter, WithoutIndentNothingSeparatesTheTags)
{
    TfrxXMLDocument doc;
    Fill(doc.Root());
    EXPECT_EQ(Save(doc),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
              "<TfrxReport Version=\"6.0\" ScriptText.Text=\"begin&#13;&#10;end.\">"
              "<TfrxReportPage Name=\"Page1\">"
              "<TfrxMasterData Name=\"MasterData1\" Top=\"18,9\">"
              "<TfrxMemoView Name=\"Memo1\" Text=\"\xD0\xA0\"/>"
              "</TfrxMasterData>"
              "<note>as is</note>"
              "</TfrxReportPage>"
              "<page0 ld=\"0\"><b1/></page0>"
              "</TfrxReport>");
}

TEST(XmlWriter, RootWithOneEmptyChildIsFourLines)
{
    TfrxXMLDocument doc;
    doc.SetAutoIndent(true);
    doc.Root().SetName("preparedreport");
    doc.Root().Add().SetName("anchors");
    EXPECT_EQ(Save(doc), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<preparedreport>\r\n  <anchors/>\r\n</preparedreport>\r\n");
}

TEST(XmlWriter, UnloadMarkPlacement)
{
    struct Case { QByteArray text; QByteArray tag; const char* why; };
    const Case cases[] = {
        {"", "<p ld=\"0\"/>", "an empty text gives one space before the mark"},
        {"a=\"1\"", "<p a=\"1\" ld=\"0\"/>", "the mark follows the attributes after a space"},
        {"a=\"1\" ", "<p a=\"1\" ld=\"0\"/>", "no second space after a trailing one"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TfrxXMLItem item("p");
        item.SetText(c.text);
        item.SetUnloadable(true);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        // WriteRootItem writes no declaration, only the item's own tag.
        TfrxXMLWriter(buffer).WriteRootItem(item);
        EXPECT_EQ(buffer.data(), c.tag);
    }
}

TEST(XmlWriter, RoundTripKeepsTreeAndBytes)
{
    TfrxXMLDocument doc;
    doc.SetAutoIndent(true);
    Fill(doc.Root());
    // Enough elements that the output goes out in several buffer loads.
    TfrxXMLItem& many = doc.Root().Add();
    many.SetName("many");
    for (int i = 0; i < 2000; ++i) {
        TfrxXMLItem& memo = many.Add();
        memo.SetName("TfrxMemoView");
        memo.SetText("Name=\"Memo" + QByteArray::number(i) + "\" Text=\"&#60;" + QByteArray::number(i) + "&#62;\"");
    }
    const QByteArray first = Save(doc);

    TfrxXMLDocument copy;
    copy.SetAutoIndent(true);
    Load(copy, first);
    // A full load neither sets Unloadable nor keeps ld="0" in Text. The flag is therefore set
    // again below before the bytes are compared.
    EXPECT_FALSE(copy.Root().Items(1).Unloadable()) << "a full load keeps everything in memory";
    EXPECT_EQ(copy.Root().Items(1).Text(), "") << "the mark is not part of the attributes";
    // Item 2 is many. Its last memo's &#60; and &#62; decode back to angle brackets.
    EXPECT_EQ(copy.Root().Items(2).Items(1999).Prop("Text"), "<1999>");
    copy.Root().Items(1).SetUnloadable(true);
    copy.Root().Items(0).Items(1).SetValue("as is"); // character data is not read back
    EXPECT_EQ(Save(copy), first);
}

TEST(XmlWriter, UnloadedItemWithoutStoredCopyIsAnError)
{
    TfrxXMLDocument doc;
    doc.Root().SetName("r");
    TfrxXMLItem& page = doc.Root().Add();
    page.SetName("page0");
    page.SetUnloadable(true);
    // Unloadable and not loaded, with no stored copy, the item has nothing to write back.
    page.SetLoaded(false);
    EXPECT_THROW(Save(doc), Exception) << "writing it empty would lose the page silently";
}

TEST(XmlWriter, StreamThatRefusesBytesIsAnError)
{
    TfrxXMLDocument doc;
    doc.Root().SetName("r");
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    // A buffer opened read-only takes no bytes, and the failed write must surface as an exception.
    EXPECT_THROW(doc.SaveToStream(readOnly), Exception);
}

} // namespace
