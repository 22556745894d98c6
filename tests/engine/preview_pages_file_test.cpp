// Prepared-report files: what a small report saves, what loading brings back,
// and damaged files that must leave the store as it was.
#include "preview_pages_fixture.h"

#include "core/codepage.h"
#include "core/xml/xml_document.h"
#include "core/xml/xml_item.h"
#include "engine/picture_cache.h"
#include "report/custom_outline.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Serializes the whole store through SaveToStream into a fresh in-memory buffer, so two calls can
// be compared as complete documents.
QByteArray saved(TfrxPreviewPages& pages)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    pages.SaveToStream(buffer);
    return buffer.data();
}

// Wraps the bytes in a read-only buffer and hands them to LoadFromStream; the `partial` flag is
// passed through, and the round-trip test runs both values.
void load(TfrxPreviewPages& pages, const QByteArray& bytes, bool partial = false)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    pages.LoadFromStream(buffer, partial);
}

// Two pages, an anchor, an outline item and one picture.
void fill(PagesFixture& f)
{
    // Report-wide options are set so the round trip can show they travel in the file and land on
    // the loading store's own report.
    f.report.PreviewOptions().OutlineVisible = true;
    f.report.ReportOptions().Name = QStringLiteral("Протокол");
    // The text holds <, &, and double quotes, so the saved XML has to escape them and the round
    // trip has to bring them back unchanged.
    f.addPage(0, QStringLiteral("Серия <1> & \"2\""));
    // Added while the first page is current, so the saved anchor element carries page="0"; the
    // damaged-file and code-page tests edit exactly that attribute.
    f.pages.AddAnchor(QStringLiteral("start"));
    // The outline item goes on the first page at top 0; the damaged-file test edits its page
    // attribute.
    f.pages.Outline().AddItem(QStringLiteral("Глава"), 0);
    f.addPage(0, QStringLiteral("second"));
    // The explicit length 6 keeps the bytes after the embedded NUL; this first picture gets cache
    // index 1 and is saved as the hex stream the damaged-file cases edit.
    f.pages.PictureCache().Add(QByteArray("\x89PNG\0\1", 6));
}

} // namespace

TEST(PreviewPagesFile, SmallReportSavesTheseBytes)
{
    PagesFixture f;
    fill(f);
    const QByteArray bytes = saved(f.pages);
    // Compared byte for byte, so any change in element order, attribute format or escaping in
    // SaveToStream shows up here.
    QFile golden(QStringLiteral(VANTOR_TEST_DATA "/prepared_pages/small.fp3"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << "fixture missing";
    EXPECT_EQ(bytes, golden.readAll());
}

TEST(PreviewPagesFile, RoundTripKeepsPagesOutlineAnchorsNumbersAndPictures)
{
    // Whole and partial loading must bring back the same content, and each must save identical
    // bytes.
    for (bool partial : {false, true}) {
        SCOPED_TRACE(partial ? "partial loading" : "whole document");
        PagesFixture f;
        fill(f);
        // The sequence of two logical pages ends here: both learn its length.
        f.pages.ResetLogicalPageNumber();
        const QByteArray first = saved(f.pages);

        TfrxReport other;
        // A separate report proves that options and templates come from the file, not from a
        // shared report object.
        TfrxPreviewPages loaded(&other);
        load(loaded, first, partial);
        ASSERT_EQ(loaded.Count(), 2);
        EXPECT_EQ(loaded.Page(1)->Name(), "Page1");
        // Both prepared pages were made from the single source page, so one template comes back.
        EXPECT_EQ(loaded.SourcePageCount(), 1);
        EXPECT_EQ(other.ReportOptions().Name, "Протокол");
        EXPECT_TRUE(other.PreviewOptions().OutlineVisible);
        // The lookup ignores letter case; an anchor on the first page answers 1, as page numbers
        // here are 1-based.
        EXPECT_EQ(loaded.GetAnchorPage(QStringLiteral("START")), 1);
        QString text;
        int page = -1, top = -1;
        // LevelRoot puts the outline cursor at the top level, so item 0 is the heading added by
        // fill.
        loaded.Outline().LevelRoot();
        loaded.Outline().GetItem(0, text, page, top);
        EXPECT_EQ(text, "Глава");
        EXPECT_EQ(loaded.PictureCache().Get(1), QByteArray("\x89PNG\0\1", 6));
        // CurPage selects the page that LogicalPageNo and LogicalTotalPages report on: index 1 is
        // logical page 2 of 2.
        loaded.CurPage = 1;
        EXPECT_EQ(loaded.LogicalPageNo(), 2);
        EXPECT_EQ(loaded.LogicalTotalPages(), 2) << "the sequence's length comes back too";
        auto* memo = dynamic_cast<TfrxMemoView*>(loaded.Page(0)->FindObject(QStringLiteral("Memo1")));
        ASSERT_NE(memo, nullptr);
        EXPECT_EQ(memo->Memo(), QStringList{QStringLiteral("Серия <1> & \"2\"")});
        EXPECT_DOUBLE_EQ(memo->Left(), 10);
        // Loading and saving must be exact inverses, including the picture stream, anchors and
        // numbering.
        EXPECT_EQ(saved(loaded), first) << "saving what was loaded gives the same document";
    }
}

// Objects a report file leaves without names are still told apart when a
// saved prepared report is read back: each template gets a name of its own.
TEST(PreviewPagesFile, ObjectsWithoutNamesKeepTheirOwnTemplates)
{
    PagesFixture f;
    f.memo1->SetName(QString());
    f.memo2->SetName(QString());
    // Distinct texts let each rebuilt object be matched to the right template once the names are
    // gone.
    f.memo2->SetText(QStringLiteral("second"));
    // Created before restart, so this object also enters the template.
    auto* third = new TfrxMemoView(f.band);
    third->SetName(QStringLiteral("Memo1")); // the name a nameless one would take first
    third->SetBounds(400, 5, 100, 20);
    third->SetText(QStringLiteral("third"));
    // Restart takes the page into the template again, now with two nameless objects and the third.
    f.restart();
    f.addPage(0, QStringLiteral("first"));

    TfrxReport other;
    TfrxPreviewPages loaded(&other);
    load(loaded, saved(f.pages));
    ASSERT_EQ(loaded.Count(), 1);
    ASSERT_EQ(loaded.Page(0)->Objects().size(), 1);
    QStringList seen;
    // The page has one band; each child is labelled with its text and left position, so a template
    // mix-up shows as a wrong pair.
    for (TfrxComponent* c : loaded.Page(0)->Objects().front()->Objects()) {
        auto* memo = dynamic_cast<TfrxMemoView*>(c);
        ASSERT_NE(memo, nullptr);
        seen << QStringLiteral("%1 at %2").arg(memo->Memo().join(QLatin1Char(' '))).arg(memo->Left());
    }
    // The first object takes its text from addPage and its left from the template (10); the others
    // keep 200 and 400.
    EXPECT_EQ(seen, QStringList({"first at 10", "second at 200", "third at 400"}));
}

TEST(PreviewPagesFile, OutlineAndAnchorTextsOfOlderFilesReadInTheAnsiCodePage)
{
    PagesFixture source;
    fill(source);
    // Each case patches the text attributes of a correctly saved document.
    const QByteArray good = saved(source.pages);
    const QString heading = QStringLiteral("Глава");
    struct Case { QByteArray text; const char* why; };
    const Case cases[] = {
        {heading.toUtf8(), "texts this system writes are UTF-8"},
        {FromUnicode(heading, AnsiCodePage), "an older file has them in the ANSI code page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        QByteArray bytes = good;
        // In the UTF-8 case this replacement changes nothing and serves as the control.
        bytes.replace("<item text=\"" + heading.toUtf8() + "\"", "<item text=\"" + c.text + "\"");
        // The anchor on the second page, so that finding it gives 2 and missing it 1.
        bytes.replace("<item text=\"start\" page=\"0\"", "<item text=\"" + c.text + "\" page=\"1\"");
        TfrxReport other;
        TfrxPreviewPages loaded(&other);
        load(loaded, bytes);
        QString text;
        int page = -1, top = -1;
        loaded.Outline().LevelRoot();
        loaded.Outline().GetItem(0, text, page, top);
        // Either encoding must read back as the same QString.
        EXPECT_EQ(text, heading);
        // Upper case exercises the case-insensitive lookup; 2 because the patch moved the anchor
        // to page index 1.
        EXPECT_EQ(loaded.GetAnchorPage(heading.toUpper()), 2) << "the anchor is found by its text";
        // Exactly two matches: the outline item and the anchor.
        EXPECT_EQ(saved(loaded).count("text=\"" + heading.toUtf8() + "\""), 2) << "both are written back as UTF-8";
    }
}

TEST(PreviewPagesFile, SaveToFileReplacesTheFileAndXmllintAcceptsIt)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("report.fp3"));
    // A file that already holds longer content would show any leftover bytes in the comparison
    // below.
    QFile old(name);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old content that is longer than nothing");
    old.close();

    PagesFixture f;
    fill(f);
    f.pages.SaveToFile(name);
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), saved(f.pages));
    // Only the target file may remain: no temporary or backup file next to it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("report.fp3")});

    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), name});
    // If xmllint is not installed or does not finish within 30 seconds, the check is skipped; a
    // finished run must exit with 0.
    if (xmllint.waitForFinished(30000)) {
        EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().toStdString();
    }

    // The directory does not exist, so saving must throw rather than fail quietly.
    EXPECT_THROW(f.pages.SaveToFile(dir.filePath(QStringLiteral("missing/x.fp3"))), Exception);
    TfrxPreviewPages loaded(&f.report);
    // By default a missing file gives false; with the second argument true it throws instead.
    EXPECT_FALSE(loaded.LoadFromFile(dir.filePath(QStringLiteral("none.fp3"))));
    EXPECT_THROW(loaded.LoadFromFile(dir.filePath(QStringLiteral("none.fp3")), true), Exception);
    EXPECT_TRUE(loaded.LoadFromFile(name));
    EXPECT_EQ(loaded.Count(), 2);
}

TEST(PreviewPagesFile, DamagedFilesLeaveTheStoreAsItWas)
{
    PagesFixture source;
    fill(source);
    const QByteArray good = saved(source.pages);
    // Checking for the pattern first makes a case whose text no longer occurs in the saved format
    // fail under its own name.
    auto edit = [&](const char* from, const char* to) {
        QByteArray b = good;
        EXPECT_TRUE(b.contains(from)) << from;
        return b.replace(from, to);
    };
    struct Case { QByteArray bytes; const char* why; };
    // Every case below must make LoadFromStream throw.
    const Case cases[] = {
        {good.left(good.size() / 2), "a file cut short"},
        {good.left(good.indexOf("<picturecache")), "a file cut short after whole elements (the pictures lost)"},
        {QByteArray(), "an empty file"},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TfrxReport/>\r\n", "a report file, not a prepared report"},
        {edit("<page0>", "<page7>").replace("</page0>", "</page7>"), "a page of a source page that does not exist"},
        {edit("<page0>", "<page99999999999999>").replace("</page0>", "</page99999999999999>"), "a huge page index"},
        {edit("<m1 u=\"second\"", "<TfrxNoSuchView u=\"second\""), "an object of an unknown class"},
        {edit("<m1 u=\"second\"", "<TfrxReport u=\"second\""), "a class that cannot stand on a page"},
        {edit("name=\"Page0.Memo1\"", "name=\"Page0.Nothing\""), "an alias of a template that does not exist"},
        {edit("name=\"Page0.Memo1\"", "name=\"Page5.Memo1\""), "an alias of a source page that does not exist"},
        {edit("stream=\"89504E470001\"", "stream=\"89504E47000\""), "picture data of odd length"},
        {edit("stream=\"89504E470001\"", "stream=\"89504E47ZZ01\""), "picture data that is not hexadecimal"},
        {edit("<item text=\"start\" page=\"0\"", "<item text=\"start\" page=\"4000000000\""), "an anchor on a page that does not exist"},
        {edit("<item text=\"Глава\" page=\"0\"", "<item text=\"Глава\" page=\"-1\""), "an outline item before the first page"},
        {edit("n=\"2\"", "n=\"x\""), "a logical page number that is not a number"},
        {edit("<TfrxReportPage ", "<TfrxNoSuchPage ").replace("<TfrxMemoView ", "<TfrxNoSuchView "), "a source page with an unknown class"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        PagesFixture f;
        // The store holds one page showing "kept" before the load; the checks below require that a
        // failed load leaves both the store and the report untouched.
        f.addPage(0, QStringLiteral("kept"));
        EXPECT_THROW(load(f.pages, c.bytes), Exception);
        ASSERT_EQ(f.pages.Count(), 1);
        auto* memo = dynamic_cast<TfrxMemoView*>(f.pages.Page(0)->FindObject(QStringLiteral("Memo1")));
        ASSERT_NE(memo, nullptr);
        EXPECT_EQ(memo->Memo(), QStringList{QStringLiteral("kept")});
        // The fixture's report never gets a name, so an empty name shows that the file's report
        // name was not applied.
        EXPECT_EQ(f.report.ReportOptions().Name, "");
    }
}
