// The script engine's own XML model: attribute coding, reading and writing.
#include "core/exception.h"
#include "script/xml_document.h"

#include <gtest/gtest.h>

TEST(ScriptXml, AttributeValuesComeBackAsWritten)
{
    // The values include quotes, angle brackets, CR LF, an ampersand, text that already looks like
    // entity references, and the empty text. Each must come back from Prop exactly as given, so
    // "&quot;" has to read back as those six characters, not as a quote.
    const char16_t* values[] = {
        u"plain", u"a\"b", u"<tag>", u"line\r\nbreak", u"&quot;", u"&#65;", u"a & b", u"'it''s'", u"",
    };
    for (const char16_t* v : values) {
        const QString value = QString::fromUtf16(v);
        SCOPED_TRACE(value.toStdString());
        TfsXMLItem item(QStringLiteral("string"));
        item.SetProp(QStringLiteral("text"), value);
        // Setting a second attribute after the coded one checks that the coding of text does not
        // disturb how its neighbour is found and read.
        item.SetProp(QStringLiteral("pos"), QStringLiteral("1:2"));
        EXPECT_EQ(item.Prop(QStringLiteral("text")), value);
        EXPECT_EQ(item.Prop(QStringLiteral("pos")), QStringLiteral("1:2"));
    }
}

TEST(ScriptXml, AttributeLookupNeedsTheWholeName)
{
    // Text() holds the raw attribute text. Prop matches the name "add" to ADD without regard to
    // case, but not to the "add" inside "addtext". SetProp replaces the value in place and keeps
    // the existing spelling ADD.
    TfsXMLItem item(QStringLiteral("char"), QStringLiteral("addtext=\"x\" ADD=\"op\""));
    EXPECT_EQ(item.Prop(QStringLiteral("add")), QStringLiteral("op")) << "case-insensitive, not inside addtext";
    EXPECT_EQ(item.Prop(QStringLiteral("text")), QString());
    item.SetProp(QStringLiteral("add"), QStringLiteral("node"));
    EXPECT_EQ(item.Text(), QStringLiteral("addtext=\"x\" ADD=\"node\""));
}

TEST(ScriptXml, WritesAndReadsATree)
{
    TfsXMLDocument doc;
    // The comment in the input is dropped on load. The default save puts each element on its own
    // line, indents two spaces per level, and closes empty elements as <x/>. SaveToText(false)
    // writes the same tree with no line breaks or indentation.
    doc.LoadFromText(QStringLiteral("<?xml version=\"1.0\"?><!-- note --><program><expr pos=\"1:1\">"
                                    "<number text=\"1\" pos=\"1:2\"/></expr><types/></program>"));
    EXPECT_EQ(doc.SaveToText(),
              QStringLiteral("<?xml version=\"1.0\"?>\n<program>\n  <expr pos=\"1:1\">\n"
                             "    <number text=\"1\" pos=\"1:2\"/>\n  </expr>\n  <types/>\n</program>\n"));
    EXPECT_EQ(doc.SaveToText(false),
              QStringLiteral("<?xml version=\"1.0\"?><program><expr pos=\"1:1\"><number text=\"1\" pos=\"1:2\"/>"
                             "</expr><types/></program>"));
}

TEST(ScriptXml, RejectsWhatItCannotRead)
{
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"<program/>", "no xml declaration first"},
        {"<?xml version=\"1.0\"?><a><b></a>", "a closing tag of another element"},
        {"<?xml version=\"1.0\"?><a><b <c></b></a>", "a '<' inside a tag"},
        {"<?xml version=\"1.0\"?><a><b", "a tag cut off at the end"},
        {"<?xml version=\"1.0\"?><a><b>", "elements left open"},
        {"", "nothing at all"},
    };
    // Every rejected input, including empty text, must fail with the same "Invalid file format"
    // message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TfsXMLDocument doc;
        try {
            doc.LoadFromText(QString::fromLatin1(c.text));
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Invalid file format"));
        }
    }
}

TEST(ScriptXml, DeepTreesNeedNoDeepStack)
{
    QString text = QStringLiteral("<?xml version=\"1.0\"?>");
    // The test expects loading, saving and cloning to complete for 200000 nested elements.
    const int depth = 200000;
    for (int i = 0; i < depth; ++i)
        text += QStringLiteral("<a>");
    for (int i = 0; i < depth; ++i)
        text += QStringLiteral("</a>");
    TfsXMLDocument doc;
    doc.LoadFromText(text);
    // In compact mode every level is written back as read, except the innermost "<a></a>" (7
    // characters), which becomes "<a/>" (4), so the output is exactly 3 characters shorter.
    EXPECT_EQ(doc.SaveToText(false).size(), text.size() - 3) << "the innermost element closes itself";
    auto copy = doc.Root().Clone();
    // The clone of Root() must have exactly one direct child.
    EXPECT_EQ(copy->Count(), 1);
}
