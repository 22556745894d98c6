// The XML codec against hostile documents: every outcome is a tree or an
// "Invalid file format" error, never a crash, a hang or memory out of
// proportion to the input.
#include "core/exception.h"
#include "core/xml/xml_document.h"
#include "core/xml/xml_exception.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// Hostile bodies are appended to this declaration so that they get past the header check and reach
// the element reader.
const QByteArray kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

// Wraps the bytes in an opened read-only buffer whose ownership passes to LoadFromStream.
std::unique_ptr<QBuffer> Stream(const QByteArray& bytes)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

// The bytes written are thrown away by Exercise. Only the fact that saving completes matters
// there.
QByteArray Save(TfrxXMLDocument& doc)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    doc.SaveToStream(buffer);
    return buffer.data();
}

// Loads (partially when asked), then brings every unloaded element back and
// writes the tree out. Empty when all went well, else the error's detail.
QString Exercise(const QByteArray& bytes, bool partial)
{
    TfrxXMLDocument doc;
    try {
        // Only a load error is caught and returned as its detail. Any other exception escapes and
        // fails the caller's no-throw check.
        doc.LoadFromStream(Stream(bytes), partial);
    } catch (const TfrxInvalidXMLException& e) {
        return e.detail();
    }
    // Walks the tree with an explicit stack, so that 200 000 siblings or 4096 levels do not deepen
    // the call stack. Each item is loaded before its children are queued, so children that only
    // appear once their parent is loaded are reached too.
    std::vector<TfrxXMLItem*> pending{&doc.Root()};
    QString itemError;
    while (!pending.empty()) {
        TfrxXMLItem* item = pending.back();
        pending.pop_back();
        try {
            doc.LoadItem(*item);
        } catch (const TfrxInvalidXMLException& e) {
            // Only the last item error is kept. The walk goes on, so every other item is still
            // loaded and then saved.
            itemError = e.detail();
        }
        for (int i = 0; i < item->Count(); ++i)
            pending.push_back(&item->Items(i));
    }
    // Saving must also complete after a failed item load. An exception here escapes and fails the
    // test.
    Save(doc);
    return itemError;
}

// A prepared report of two pages that may stay in the file, with attributes,
// an escaped value, a comment and Cyrillic text.
QByteArray PreparedReport()
{
    return kDeclaration +
           "<preparedreport><previewpages>"
           "<page0 ld=\"0\" n=\"0\"><m1 l=\"10\" t=\"&#34;a&#34;\"/><m2 u=\"\xD0\x90\xD0\x91\"></m2></page0>"
           "<!-- a comment -->"
           "<page0 ld=\"0\" n=\"1\"><m1 l=\"20\"/></page0>"
           "</previewpages><anchors/></preparedreport>";
}

TEST(XmlHostile, TruncatedAtEveryStructuralBoundary)
{
    const QByteArray whole = PreparedReport();
    int cuts = 0;
    for (qsizetype at = 0; at < whole.size(); ++at) {
        // Only bytes that delimit markup are cut points. Each one is tried once with that byte
        // dropped and once with it kept.
        if (!QByteArrayView("<>\"= /!-").contains(whole[at]))
            continue;
        for (const qsizetype cut : {at, at + 1}) {
            SCOPED_TRACE(whole.left(cut).toStdString());
            for (const bool partial : {false, true})
                EXPECT_NO_THROW(Exercise(whole.left(cut), partial));
            ++cuts;
        }
    }
    EXPECT_GT(cuts, 100);
}

TEST(XmlHostile, HostileDocumentsGiveATreeOrAClearError)
{
    // Three entity levels, each ten times the one before. Fully expanded, the ten references to z
    // in the attribute would come to 10 000 characters.
    const QByteArray laughs = "<!DOCTYPE a [<!ENTITY x \"xxxxxxxxxx\"><!ENTITY y \"&x;&x;&x;&x;&x;&x;&x;&x;&x;&x;\">"
                              "<!ENTITY z \"&y;&y;&y;&y;&y;&y;&y;&y;&y;&y;\">]>";
    struct Case {
        QByteArray bytes;
        QString error; // the detail; empty: a tree comes out
        const char* why;
    };
    // Lengths are passed explicitly because the UTF-16 literals contain zero bytes that would
    // otherwise end them. The laughs case is refused because the '<' opening the first ENTITY
    // falls inside the DOCTYPE tag. The nesting case fails because 5000 levels exceed 4096.
    const Case cases[] = {
        {kDeclaration + laughs + "<a v=\"&z;&z;&z;&z;&z;&z;&z;&z;&z;&z;\"/>", QStringLiteral("'<' inside a tag"),
         "entity declarations are refused, so nothing is ever expanded"},
        {kDeclaration + "<!DOCTYPE a SYSTEM \"file:///etc/passwd\"><a v=\"&ext;\"/>", QString(),
         "an external entity is not fetched"},
        {QByteArray("\xFF\xFE<\0?\0x\0m\0l\0 \0v\0e\0r\0s\0i\0o\0n\0=\0\"\0001\0.\0000\0\"\0?\0>\0<\0a\0/\0>\0", 48),
         QStringLiteral("no XML declaration"), "UTF-16 with its byte-order mark"},
        {QByteArray("<\0?\0x\0m\0l\0", 10), QStringLiteral("unterminated tag"), "UTF-16 without a byte-order mark"},
        {kDeclaration + "<a v=\"\xC0\xAF\xED\xA0\x80\xF8\x88\x80\x80\x80\xFF\"/>", QString(),
         "overlong, surrogate, five-byte and stray bytes pass through as bytes"},
        {kDeclaration + "<\xD0\x90\xFF b=\"1\"></\xD0\x90\xFF>", QString(), "invalid UTF-8 in a name"},
        {kDeclaration + "<a x=\"1\" x=\"2\" X=\"3\"/>", QString(), "duplicate attribute names"},
        {kDeclaration + "<a><b/><b/><b/></a>", QString(), "duplicate element names"},
        {kDeclaration + "<a v=\"&#0;&#-1;&#99999999999;&#x110000;&#xD800;&#;&#x;\"/>", QString(),
         "character references out of range"},
        {kDeclaration + "<a ld=\"0\"><b ld=\"0\"><c ld=\"0\"/></b></a>", QString(),
         "elements kept in the file inside elements kept in the file"},
        {kDeclaration + "<a><b ld=\"0\"><c></b></a>", QStringLiteral("end tag </b> closes <c>"),
         "an element kept in the file that is not well formed"},
        {kDeclaration + "<a " + QByteArray(4 * 1024 * 1024, 'n') + "=\"1\"/>", QString(), "an attribute name of 4 MB"},
        {kDeclaration + "<a v=\"" + QByteArray(4 * 1024 * 1024, '&') + "\"/>", QString(), "4 MB of ampersands"},
        {kDeclaration + QByteArray("<a>").repeated(5000) + QByteArray("</a>").repeated(5000),
         QStringLiteral("elements nested deeper than 4096"), "deep nesting, closed again"},
        {kDeclaration + "<a>" + QByteArray("<b/>").repeated(200000) + "</a>", QString(), "200 000 siblings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each document is tried both whole and partially loaded, and the two loads must give the
        // same detail.
        for (const bool partial : {false, true}) {
            QString error;
            ASSERT_NO_THROW(error = Exercise(c.bytes, partial));
            EXPECT_EQ(error.toStdString(), c.error.toStdString()) << (partial ? "partial" : "whole");
        }
    }
}

} // namespace
