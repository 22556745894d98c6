/*
 * Drives the reader through TfrxXMLDocument::LoadFromStream and directly through TfrxXMLReader,
 * checking the tree it builds, how it reports damaged input, and its limits. Outline flattens a
 * tree into name[text](children), so a whole tree compares as one byte string. Errors arrive as
 * TfrxInvalidXMLException carrying a fixed message, a detail and a stream position. The direct
 * tests call ReadHeader before ReadRootItem.
 */
#include "core/xml/xml_document.h"
#include "core/xml/xml_exception.h"
#include "core/xml/xml_reader.h"

#include <QBuffer>

#include <cstring>

#include <gtest/gtest.h>

namespace {

const QByteArray kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

void Load(TfrxXMLDocument& doc, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    doc.LoadFromStream(buffer);
}

// name[text](children), with [] only when Text is not empty.
QByteArray Outline(const TfrxXMLItem& item)
{
    // Worked example: <a><c x="1"/></a> yields a(c[x="1"]).
    QByteArray out = item.Name();
    if (!item.Text().isEmpty())
        out += '[' + item.Text() + ']';
    if (item.Count() > 0) {
        out += '(';
        for (int i = 0; i < item.Count(); ++i)
            out += (i ? "," : "") + Outline(item.Items(i));
        out += ')';
    }
    return out;
}

TEST(XmlReader, ReadsElementTrees)
{
    struct Case { QByteArray body; QByteArray outline; const char* why; };
    // Text is the raw bytes between the name and the closing '>' or '/>'. A space before '/>'
    // stays (see d), one before '>' is dropped, a tab after the name is dropped, and a CR LF after
    // the name keeps only its LF.
    const Case cases[] = {
        {"<a><b/><c x=\"1\"/><d x=\"1\" /></a>", "a(b,c[x=\"1\"],d[x=\"1\" ])",
         "empty elements: slash after the name, after attributes, after attributes and a space"},
        {"<a>text<b/>more</a>", "a(b)", "character data between tags is skipped"},
        {"<A><b></B></a>", "A(b)", "end tags match start tags without regard to case"},
        {"<a><b><c/>", "a(b(c))", "elements still open at the end of the stream count as closed"},
        {"<a><!-- <c/> > --><b/></a>", "a(b)", "comments are skipped, tags and '>' inside them too"},
        {"<a><!----><b/></a>", "a(b)", "the shortest comment"},
        {"<a x=\"1\" ></a>", "a[x=\"1\"]", "one trailing space of a tag is dropped"},
        {"<a T=\"\xD0\xA0\xD0\xB0\"/>", "a[T=\"\xD0\xA0\xD0\xB0\"]", "multi-byte text passes through as bytes"},
        {"<a\r\n  x=\"1\"/>", "a[\n  x=\"1\"]", "the name ends at a line break, as with one attribute per line"},
        {"<a\tx=\"1\"><b\n/></a\r\n>", "a[x=\"1\"](b)", "and at a tab; end tags and empty elements too"},
        {"<a/><b/>", "a", "reading stops after the root element"},
        {"", "", "a document without an element has an empty root"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TfrxXMLDocument doc;
        // Every body gets the declaration in front, since the reader refuses a document without
        // one.
        Load(doc, kDeclaration + c.body);
        EXPECT_EQ(Outline(doc.Root()), c.outline);
    }
}

TEST(XmlReader, ByteOrderMarkBeforeTheDeclarationIsSkipped)
{
    TfrxXMLDocument doc;
    // A UTF-8 byte-order mark is skipped. The UTF-16 mark in the hostile tests ends in "no XML
    // declaration" instead.
    Load(doc, "\xEF\xBB\xBF" + kDeclaration + "<a/>");
    EXPECT_EQ(doc.Root().Name(), "a");
}

TEST(XmlReader, CharacterDataIsNotReadIntoValue)
{
    TfrxXMLDocument doc;
    Load(doc, kDeclaration + "<a>hello</a>");
    EXPECT_EQ(doc.Root().Count(), 0);
    // Character data is skipped entirely, so Value stays empty on load. The writer's round trip
    // sets it back by hand.
    EXPECT_EQ(doc.Root().Value(), "");
}

TEST(XmlReader, DeclarationDecidesOldVersion)
{
    struct Case { QByteArray declaration; bool old; const char* why; };
    // OldVersion is true for the exact declaration the writer emits. A standalone attribute,
    // another version or a missing version each give false.
    const Case cases[] = {
        {kDeclaration, true, "the declaration this system writes"},
        {"<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>", false, "standalone marks the newer format"},
        {"<?xml version=\"1.1\"?>", false, "another version"},
        {"<?xml encoding=\"utf-8\"?>", false, "no version at all"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TfrxXMLDocument doc;
        Load(doc, c.declaration + "<a/>");
        EXPECT_EQ(doc.OldVersion(), c.old);
    }
}

TEST(XmlReader, DamagedDocumentsRaiseInvalidFileFormat)
{
    struct Case { QByteArray bytes; const char* detail; const char* why; };
    const Case cases[] = {
        {"<a/>", "no XML declaration", "the first tag must be the declaration"},
        {"", "no XML declaration", "an empty file"},
        {QByteArray("\x00\xFF\x13garbage\x01", 12), "no XML declaration", "binary garbage"},
        {kDeclaration + "<a><b</a>", "'<' inside a tag", "a tag opened inside a tag"},
        {kDeclaration + "<a><b x=\"1\"", "unterminated tag", "a document cut inside a tag"},
        {kDeclaration.left(20), "unterminated tag", "a document cut inside the declaration"},
        {kDeclaration + "<a><b></c></a>", "end tag </c> closes <b>", "a mismatched end tag"},
        {kDeclaration + "</a>", "end tag </a> without a start tag", "an end tag where the root should start"},
        {kDeclaration + "<a><></a>", "tag without a name", "an empty tag would otherwise end the document silently"},
        {kDeclaration + "<a>< b/></a>", "tag without a name", "a blank right after '<'"},
        {kDeclaration + "<a><!-- <b/>", "unterminated comment", "a comment that never ends"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TfrxXMLDocument doc;
        try {
            Load(doc, c.bytes);
            ADD_FAILURE() << "no error";
        } catch (const TfrxInvalidXMLException& e) {
            // The message is the same for every case. Only the detail tells the cases apart.
            EXPECT_EQ(e.message(), QStringLiteral("Invalid file format"));
            EXPECT_EQ(e.detail(), QString::fromUtf8(c.detail));
        }
    }
}

TEST(XmlReader, ItemsReadBeforeAnErrorStayInTheTree)
{
    TfrxXMLDocument doc;
    // The error comes at </d>. By then a, b and c are already attached, so the tree stays as far
    // as it was read.
    EXPECT_THROW(Load(doc, kDeclaration + "<a><b/><c></d></a>"), TfrxInvalidXMLException);
    EXPECT_EQ(Outline(doc.Root()), "a(b,c)");
}

TEST(XmlReader, NestingIsLimited)
{
    TfrxXMLDocument doc;
    const int allowed = TfrxXMLReader::kMaxNesting;
    // Exactly kMaxNesting open elements load without error, and the stream's end closes them.
    EXPECT_NO_THROW(Load(doc, kDeclaration + QByteArray("<a>").repeated(allowed)));

    try {
        Load(doc, kDeclaration + QByteArray("<a>").repeated(1'000'000));
        FAIL() << "no error";
    } catch (const TfrxInvalidXMLException& e) {
        EXPECT_EQ(e.detail(), QStringLiteral("elements nested deeper than %1").arg(allowed));
        // Each "<a>" is 3 bytes, so this position is the '<' of the first element beyond the
        // limit, counted from the start of the stream.
        EXPECT_EQ(e.position(), qint64(kDeclaration.size()) + 3 * allowed);
    }
}

// An endless tag: '<' followed by 'a' forever.
class EndlessTag : public QIODevice {
public:
    // Opened unbuffered and sequential, so the stream has no end and no size to check against.
    // Only the tag-length limit can stop the reader.
    EndlessTag() { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }

protected:
    // Fills every request with 'a', except the very first byte ever served, which is '<'. served_
    // counts the bytes handed out so that the '<' appears only once.
    qint64 readData(char* data, qint64 size) override
    {
        std::memset(data, 'a', size_t(size));
        if (served_ == 0 && size > 0)
            data[0] = '<';
        served_ += size;
        return size;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 served_ = 0;
};

TEST(XmlReader, TagLengthIsLimited)
{
    EndlessTag stream;
    TfrxXMLReader reader(stream);
    try {
        reader.ReadHeader();
        FAIL() << "no error";
    } catch (const TfrxInvalidXMLException& e) {
        EXPECT_EQ(e.detail(), QStringLiteral("tag longer than %1 bytes").arg(TfrxXMLReader::kMaxTagSize));
        // The reported position is where the overlong tag began, not where reading gave up.
        EXPECT_EQ(e.position(), 0);
    }
}

TEST(XmlReader, LeavesTheStreamJustAfterTheLastByteItConsumed)
{
    const QByteArray element = "<a x=\"1\"><b/></a>";
    QBuffer buffer;
    // The trailing <next/> and 10 000 spaces mean the stream does not end at the root. A correct
    // position therefore cannot come from reaching the end of the data.
    buffer.setData(kDeclaration + element + "<next/>" + QByteArray(10000, ' '));
    buffer.open(QIODevice::ReadOnly);
    {
        TfrxXMLReader reader(buffer);
        TfrxXMLItem item;
        reader.ReadHeader();
        reader.ReadRootItem(item);
    }
    EXPECT_EQ(buffer.pos(), kDeclaration.size() + element.size());
}

TEST(XmlReader, PositionOutsideTheStreamIsRefused)
{
    QBuffer buffer;
    buffer.setData(kDeclaration);
    buffer.open(QIODevice::ReadWrite);
    TfrxXMLReader reader(buffer);
    // Positions past the size or below zero throw, and the writable buffer keeps its size.
    EXPECT_THROW(reader.SetPosition(kDeclaration.size() + 1), TfrxInvalidXMLException);
    EXPECT_THROW(reader.SetPosition(-1), TfrxInvalidXMLException);
    EXPECT_EQ(buffer.size(), kDeclaration.size()) << "a writable buffer is not padded by a seek past its end";
}

} // namespace
