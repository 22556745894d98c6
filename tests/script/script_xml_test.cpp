// The script engine's documents on the system's XML model: attribute coding
// between the engine's writer and the model's reader, and the text form.
#include "core/exception.h"
#include "script/il_parser.h"
#include "script/script_xml.h"

#include <gtest/gtest.h>

// Every value goes out through EncodeValue and back in through the model's reader and must come
// back unchanged.
TEST(ScriptXml, AttributeValuesComeBackAsWritten)
{
    // Cases cover a double quote, angle brackets, a CRLF pair, the empty text, non-Latin text and
    // control characters. Some values already look like entity references, such as "&quot;" and
    // "&#65;"; they must be escaped again and decoded only once, not read back as the character
    // they spell.
    const char16_t* values[] = {
        u"plain", u"a\"b", u"<tag>", u"line\r\nbreak", u"&quot;", u"&#65;", u"a & b", u"'it''s'", u"",
        u"Счетчик №1", u"\x01\x1b\t", u"«;»",
    };
    for (const char16_t* v : values) {
        const QString value = QString::fromUtf16(v);
        SCOPED_TRACE(value.toStdString());
        // The encoded value is set between double quotes inside the attribute text given to Make.
        // A second attribute follows it, so a value that leaked past its closing quote would also
        // spoil pos.
        auto item = ScriptXml::Make("string", "text=\"" + ScriptXml::EncodeValue(value) + "\" pos=\"1:2\"");
        EXPECT_EQ(ScriptXml::Prop(*item, "text"), value);
        EXPECT_EQ(ScriptXml::Prop(*item, "pos"), QStringLiteral("1:2"));
        EXPECT_FALSE(ScriptXml::EncodeValue(value).contains('<')) << "the tag stays well-formed";
    }
}

// Prop, HasProp and Child match a name only against a whole attribute or element name, without
// regard to case. A missing attribute reads as an empty QString.
TEST(ScriptXml, AttributeLookupNeedsTheWholeName)
{
    auto item = ScriptXml::Make("char", "addtext=\"x\" ADD=\"op\"");
    EXPECT_EQ(ScriptXml::Prop(*item, "add"), QStringLiteral("op")) << "case-insensitive, not inside addtext";
    EXPECT_EQ(ScriptXml::Prop(*item, "text"), QString());
    EXPECT_TRUE(ScriptXml::HasProp(*item, "addtext"));
    EXPECT_FALSE(ScriptXml::HasProp(*item, "text"));
    EXPECT_EQ(ScriptXml::Child(*item, "none"), nullptr);
    // Child only looks: asking for a missing child must not create one, so Count stays 0.
    EXPECT_EQ(item->Count(), 0) << "looking a child up adds none";
}

// LoadFromText skips the declaration and the comment and builds the tree. SaveToText by default
// indents two spaces per level and ends every line with CRLF. With false it writes a single line;
// an empty element such as types is written self-closed in both forms.
TEST(ScriptXml, WritesAndReadsATree)
{
    TfsILDocument doc;
    ScriptXml::LoadFromText(doc, QStringLiteral("<?xml version=\"1.0\"?><!-- note --><program><expr pos=\"1:1\">"
                                                "<number text=\"1\" pos=\"1:2\"/></expr><types/></program>"));
    EXPECT_EQ(doc.SaveToText(),
              QStringLiteral("<?xml version=\"1.0\"?>\r\n<program>\r\n  <expr pos=\"1:1\">\r\n"
                             "    <number text=\"1\" pos=\"1:2\"/>\r\n  </expr>\r\n  <types/>\r\n</program>\r\n"));
    EXPECT_EQ(doc.SaveToText(false),
              QStringLiteral("<?xml version=\"1.0\"?><program><expr pos=\"1:1\"><number text=\"1\" pos=\"1:2\"/>"
                             "</expr><types/></program>"));
}

// Every unreadable input ends in an Exception with the single message "Invalid file format",
// whatever the cause.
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
        {"<?xml version=\"1.0\"?>", "no element"},
        {"", "nothing at all"},
    };
    // ADD_FAILURE marks the case as failed but lets the loop go on to the remaining inputs.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TfrxXMLDocument doc;
        try {
            ScriptXml::LoadFromText(doc, QString::fromLatin1(c.text));
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Invalid file format"));
        }
    }
}

TEST(ScriptXml, DeepTreesNeedNoDeepStack)
{
    // Intermediate programs nest as deep as the scripts they come from; they
    // are built, copied, written and freed without recursion.
    const int depth = 200000;
    auto root = ScriptXml::Make("program");
    TfrxXMLItem* inner = root.get();
    // Add returns a reference to the new child, so each round nests one level deeper without
    // recursion.
    for (int i = 0; i < depth; ++i)
        inner = &ScriptXml::Add(*inner, "a");
    const QString text = ScriptXml::SaveToText(*root, false);
    // Worked for this tree: the declaration is 21 characters and <program> is 9. Each <a></a> pair
    // adds 7, but the innermost <a/> is 4, hence minus 3, and </program> is 10. For 200000 levels
    // that is 21+9+1400000-3+10 = 1400037.
    EXPECT_EQ(text.size(), 21 + 9 + depth * 7 - 3 + 10) << "the innermost element closes itself";
    // Clone copies all 200000 levels; the copy's root still has exactly its one child.
    auto copy = root->Clone();
    EXPECT_EQ(copy->Count(), 1);
}
