/*
 * Checks how TfrxXMLDocument loads and saves documents and moves elements out of memory. Elements
 * marked unloadable can stay in a stream. A partial LoadFromStream skips their children and
 * records an Offset, LoadItem reads the children back, and UnloadItem writes them to a temporary
 * file. Saving reads unloaded elements back, so the bytes match a full save. The tests also check
 * that attributes changed in memory survive these moves and that the document stays usable after a
 * failed save.
 */
#include "core/xml/xml_document.h"

#include "core/exception.h"
#include "core/xml/xml_exception.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Saves into an in-memory buffer so that whole outputs can be compared byte for byte.
QByteArray Save(TfrxXMLDocument& doc)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    doc.SaveToStream(buffer);
    return buffer.data();
}

// Returns a unique_ptr because LoadFromStream can take ownership of the buffer and read from it
// later, when items are loaded.
std::unique_ptr<QBuffer> Stream(const QByteArray& bytes)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

// A prepared-report-like document: three pages that may leave memory, each
// with objects of its own.
QByteArray ThreePages()
{
    TfrxXMLDocument doc;
    doc.SetAutoIndent(true);
    doc.Root().SetName("preparedreport");
    for (int p = 0; p < 3; ++p) {
        TfrxXMLItem& page = doc.Root().Add();
        page.SetName("page0");
        // The attribute text is stored as raw bytes with its quotes. Prop later reads a single
        // attribute such as 'n' out of it.
        page.SetText("n=\"" + QByteArray::number(p) + "\"");
        // Only the pages carry the mark. Their objects and the final anchors element are plain.
        page.SetUnloadable(true);
        for (int i = 0; i < 3; ++i) {
            TfrxXMLItem& object = page.Add();
            object.SetName("m" + QByteArray::number(i));
            // The 'l' value is 10 × p + i, so page 1's third object holds 12 and page 2's second
            // holds 21, as the tests below expect.
            object.SetText("l=\"" + QByteArray::number(10 * p + i) + "\"");
        }
    }
    // A plain element after the marked pages shows that items following an unloaded one are still
    // read in order.
    doc.Root().Add().SetName("anchors");
    return Save(doc);
}

TfrxXMLItem& Page(TfrxXMLDocument& doc, int index)
{
    return doc.Root().Items(index);
}

TEST(XmlDocument, CompleteTellsAWholeDocumentFromOneCutShort)
{
    struct Case {
        QByteArray body;
        bool complete;
        const char* why;
    };
    const Case cases[] = {
        {"<a><b/></a>", true, "closed by its end tag"},
        {"<a x=\"1\"/>", true, "an empty top element"},
        {"<a></A>\r\n<!-- comment --> trailing text", true, "what follows the top element does not matter"},
        {"<a><b/>", false, "left open at the end"},
        {"<a><b>", false, "open at two levels"},
        {"<a><b/><!-- </a> -->", false, "an end tag inside a comment closes nothing"},
        {"", false, "no element at all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Complete must give the same answer whether the load is partial or full.
        for (bool partial : {false, true}) {
            TfrxXMLDocument doc;
            doc.LoadFromStream(Stream("<?xml version=\"1.0\" encoding=\"utf-8\"?>" + c.body), partial);
            EXPECT_EQ(doc.Complete(), c.complete);
        }
    }
}

TEST(XmlDocument, PartialLoadingLeavesMarkedElementsInTheStream)
{
    const QByteArray bytes = ThreePages();
    TfrxXMLDocument doc;
    doc.SetAutoIndent(true);
    // In a partial load the unloadable pages stay in the stream, which the document now owns.
    doc.LoadFromStream(Stream(bytes), true);

    TfrxXMLItem& page = Page(doc, 1);
    EXPECT_FALSE(page.Loaded());
    EXPECT_TRUE(page.Unloadable());
    EXPECT_EQ(page.Count(), 0);
    EXPECT_EQ(page.Text(), "n=\"1\"") << "attributes stay in memory without the mark";
    // trimmed() allows for indentation before the tag at the offset.
    EXPECT_EQ(bytes.mid(page.Offset()).trimmed().left(8), "<page0 n") << "Offset is where the element starts";
    EXPECT_EQ(doc.Root().Items(3).Name(), "anchors") << "unmarked elements are read as usual";

    doc.LoadItem(page);
    EXPECT_TRUE(page.Loaded());
    ASSERT_EQ(page.Count(), 3);
    EXPECT_EQ(page.Items(2).Prop("l"), "12");

    // Saving must give back the original bytes, including pages 0 and 2, which were never loaded.
    // Their children therefore have to be read from the stream while writing.
    EXPECT_EQ(Save(doc), bytes) << "saving reads the unloaded pages back in";
    EXPECT_FALSE(Page(doc, 2).Loaded()) << "and drops them again";
}

TEST(XmlDocument, LoadItemKeepsAttributesChangedInMemory)
{
    TfrxXMLDocument doc;
    doc.LoadFromStream(Stream(ThreePages()), true);
    TfrxXMLItem& page = Page(doc, 0);
    // The attribute is changed while the page's children are still in the stream. LoadItem must
    // add the children without overwriting it.
    page.SetProp("n", "changed");
    doc.LoadItem(page);
    EXPECT_EQ(page.Prop("n"), "changed");
    EXPECT_EQ(page.Count(), 3);
}

TEST(XmlDocument, FullLoadFromAnOwnedStreamKeepsNothingUnloaded)
{
    TfrxXMLDocument doc;
    // With partial set to false, nothing is left to read later, and the unloadable mark is not
    // kept either.
    doc.LoadFromStream(Stream(ThreePages()), false);
    EXPECT_TRUE(Page(doc, 1).Loaded());
    EXPECT_FALSE(Page(doc, 1).Unloadable());
    EXPECT_EQ(Page(doc, 1).Count(), 3);
}

TEST(XmlDocument, UnloadItemMovesAPageToTheTemporaryFile)
{
    QTemporaryDir dir;
    TfrxXMLDocument doc;
    doc.SetAutoIndent(true);
    // The temporary file for unloaded items goes into this directory, so the test can check that
    // it is created and then removed.
    doc.SetTempDir(dir.path());
    QBuffer source;
    source.setData(ThreePages());
    source.open(QIODevice::ReadOnly);
    // This load runs without the partial flag, so every page is in memory and the pages are marked
    // afterwards.
    doc.LoadFromStream(source);
    for (int i = 0; i < 3; ++i)
        Page(doc, i).SetUnloadable(true);
    // The reference output is taken while every page is in memory.
    const QByteArray before = Save(doc);

    doc.UnloadItem(Page(doc, 1));
    EXPECT_FALSE(Page(doc, 1).Loaded());
    EXPECT_EQ(Page(doc, 1).Count(), 0);
    const QFileInfo temp(doc.TempFileName());
    EXPECT_EQ(temp.absolutePath(), QDir(dir.path()).absolutePath());
    EXPECT_TRUE(temp.fileName().startsWith(QStringLiteral("fr")));
    EXPECT_TRUE(temp.exists());

    doc.UnloadItem(Page(doc, 2));
    // With two pages in the temporary file, the saved bytes must still equal the reference.
    EXPECT_EQ(Save(doc), before);

    doc.LoadItem(Page(doc, 1));
    ASSERT_EQ(Page(doc, 1).Count(), 3);
    EXPECT_EQ(Page(doc, 1).Items(0).Prop("l"), "10");

    doc.Clear();
    // Clear must remove the temporary file, which leaves the directory empty.
    EXPECT_TRUE(QDir(dir.path()).isEmpty()) << "the temporary file goes with the document's stream";
}

TEST(XmlDocument, UnloadingAfterPartialLoadKeepsPagesNeverLoaded)
{
    // Page 2 was never read; its offset points into the stream the document
    // was loaded from. Unloading page 1 must not make it unreachable.
    QTemporaryDir dir;
    const QByteArray bytes = ThreePages();
    TfrxXMLDocument doc;
    doc.SetAutoIndent(true);
    doc.SetTempDir(dir.path());
    doc.LoadFromStream(Stream(bytes), true);
    // The final byte comparison also needs page 0, which was never loaded, so it too must still be
    // found in the original stream.
    doc.LoadItem(Page(doc, 1));
    doc.UnloadItem(Page(doc, 1));

    doc.LoadItem(Page(doc, 2));
    ASSERT_EQ(Page(doc, 2).Count(), 3);
    EXPECT_EQ(Page(doc, 2).Items(1).Prop("l"), "21");
    EXPECT_EQ(Save(doc), bytes);
}

TEST(XmlDocument, SaveToFileThenItemsComeFromTheNewFile)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("report.fp3"));
    TfrxXMLDocument doc;
    doc.SetAutoIndent(true);
    doc.LoadFromStream(Stream(ThreePages()), true);
    Page(doc, 0).SetProp("n", "first");
    // SaveToFile writes the changed attribute and then reopens the document on the new file,
    // partially loaded, as the next checks show.
    doc.SaveToFile(name);

    // Hidden files are listed too, so a temporary or partial file left in the directory would show
    // up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("report.fp3")})
        << "no partial file is left beside it";
    EXPECT_FALSE(Page(doc, 0).Loaded()) << "the document is the file just written, loaded partially";
    EXPECT_EQ(Page(doc, 0).Prop("n"), "first");
    doc.LoadItem(Page(doc, 0));
    EXPECT_EQ(Page(doc, 0).Count(), 3);

    // Saving over the file the unloaded pages are read from.
    Page(doc, 2).SetProp("n", "last");
    // The unloaded pages are read from this very file, so the save has to read them before the
    // file is replaced. Page 2's children must still come back intact.
    doc.SaveToFile(name);
    doc.LoadItem(Page(doc, 2));
    EXPECT_EQ(Page(doc, 2).Prop("n"), "last");
    EXPECT_EQ(Page(doc, 2).Items(2).Prop("l"), "22");
}

TEST(XmlDocument, SaveToFileFailureLeavesTheDocumentUsable)
{
    QTemporaryDir dir;
    TfrxXMLDocument doc;
    doc.LoadFromStream(Stream(ThreePages()), true);
    // The directory "missing" does not exist, so the save fails. The document must still read page
    // 1 from its original stream afterwards.
    EXPECT_THROW(doc.SaveToFile(dir.filePath(QStringLiteral("missing/report.fp3"))), Exception);
    doc.LoadItem(Page(doc, 1));
    EXPECT_EQ(Page(doc, 1).Count(), 3);
}

TEST(XmlDocument, LoadFromFileOfMissingFileRaises)
{
    TfrxXMLDocument doc;
    try {
        doc.LoadFromFile(QStringLiteral("/nonexistent/report.fr3"));
        FAIL() << "no error";
    } catch (const Exception& e) {
        // Only the start of the message, with the quoted path, is checked.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot open file \"/nonexistent/report.fr3\"")));
    }
}

TEST(XmlDocument, SavingIntoItsOwnBackingStreamIsRefused)
{
    TfrxXMLDocument doc;
    auto stream = Stream(ThreePages());
    QBuffer* backing = stream.get();
    // After the move the document owns the buffer, and backing only points at it. Saving into the
    // stream the unloaded pages come from must raise Exception.
    doc.LoadFromStream(std::move(stream), true);
    EXPECT_THROW(doc.SaveToStream(*backing), Exception);
}

TEST(XmlDocument, OffsetWithoutAStoredElementLeavesTheItemUnloaded)
{
    const QByteArray bytes = ThreePages();
    struct Case { qint64 offset; const char* why; };
    // Each offset lands either on the last bytes of the stream, past its end or before its start.
    // None of them begins a stored element.
    const Case cases[] = {
        {bytes.size() - 3, "nothing but the end of the stream there"},
        {bytes.size() + 1, "past the end of the stream"},
        {-1, "before the start"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TfrxXMLDocument doc;
        doc.LoadFromStream(Stream(bytes), true);
        TfrxXMLItem& page = Page(doc, 1);
        page.SetOffset(c.offset);
        // A bad offset raises TfrxInvalidXMLException and leaves the item unloaded and empty, not
        // half read.
        EXPECT_THROW(doc.LoadItem(page), TfrxInvalidXMLException);
        EXPECT_FALSE(page.Loaded());
        EXPECT_EQ(page.Count(), 0);
    }
}

} // namespace
