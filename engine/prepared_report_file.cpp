// The prepared report's ".fp3" file: saving the store's document with its
// source pages, templates and pictures, and loading one checked whole.
#include "engine/preview_pages.h"

#include "core/codepage.h"
#include "core/exception.h"
#include "core/xml/xml_document.h"
#include "core/xml/xml_exception.h"
#include "core/xml/xml_item.h"
#include "engine/outline.h"
#include "engine/page_builder.h"
#include "engine/preview_pages_content.h"
#include "platform/output_file.h"
#include "report/report.h"
#include "report/report_page.h"
#include "report/serializer/xml_serializer.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

using namespace PreparedPage;

namespace {

// A decimal integer attribute within [low, high]; raises for anything else.
int checkedInt(const TfrxXMLItem& item, const char* name, int low, int high, const char* where)
{
    // A missing attribute fails the conversion and raises as well; the message quotes at most 32
    // bytes of the value.
    bool ok = false;
    const int v = item.Prop(name).toInt(&ok);
    if (!ok || v < low || v > high)
        throw Exception(QStringLiteral("Invalid prepared report: %1 \"%2\" of %3 is not a number from %4 to %5")
                            .arg(QString::fromLatin1(name), QString::fromUtf8(item.Prop(name).left(32)),
                                 QString::fromLatin1(where))
                            .arg(low)
                            .arg(high));
    return v;
}

bool isHex(const QByteArray& text)
{
    // Accepts only an even number of hex digits of either case; an empty text passes and becomes
    // an empty picture.
    if (text.size() % 2)
        return false;
    for (char ch : text)
        if (!((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F') || (ch >= 'a' && ch <= 'f')))
            return false;
    return true;
}

// The Report properties written into the file's report element, and on load copied back only when
// the saved item carries them.
const char* const kReportAttributes[] = {"DotMatrixReport", "PreviewOptions.OutlineVisible",
                                         "PreviewOptions.OutlineWidth", "ReportOptions.Name"};

QByteArray boolText(bool value)
{
    return value ? QByteArrayLiteral("True") : QByteArrayLiteral("False");
}

// Outline and anchor items must point at pages of the file.
void checkPositions(const TfrxXMLItem& parent, int pageCount, const char* where)
{
    // Walks the whole tree with an explicit stack, so every descendant is checked, not only the
    // direct children.
    std::vector<const TfrxXMLItem*> stack{&parent};
    while (!stack.empty()) {
        const TfrxXMLItem* item = stack.back();
        stack.pop_back();
        for (int i = 0; i < item->Count(); ++i) {
            const TfrxXMLItem& child = item->Items(i);
            // With no pages the range is 0 to 0, so only a page value of 0 is accepted; with 10
            // pages it is 0 to 9.
            checkedInt(child, "page", 0, std::max(pageCount - 1, 0), where);
            checkedInt(child, "top", -(1 << 30), 1 << 30, where);
            stack.push_back(&child);
        }
    }
}

// Outline headings and anchor names are kept as UTF-8, which is what every
// reader of these items takes; files of older versions carry them in the
// ANSI code page, and bytes that are not UTF-8 are taken as such rather than
// shown as replacement characters and missed by the anchor search.
void takeAnsiTexts(TfrxXMLItem& parent)
{
    std::vector<TfrxXMLItem*> stack{&parent};
    while (!stack.empty()) {
        TfrxXMLItem* item = stack.back();
        stack.pop_back();
        for (int i = 0; i < item->Count(); ++i) {
            TfrxXMLItem& child = item->Items(i);
            const QByteArray text = child.Prop("text");
            // Only texts that fail the UTF-8 check are converted, so a file already in UTF-8
            // passes unchanged.
            if (!IsValidUtf8(text))
                child.SetProp("text", ToUnicode(text, AnsiCodePage).toUtf8());
            stack.push_back(&child);
        }
    }
}

} // namespace

void TfrxPreviewPages::SaveToStream(QIODevice& stream)
{
    // The read-ahead thread works from copies of page elements and reads the cache file, so it is
    // stopped before the document is rewritten and written out.
    DiscardReadAhead();
    TfrxXMLItem& report = Element("report");
    // Each section is cleared and refilled from the store, so saving twice writes no duplicate
    // items.
    report.Clear();
    if (Report) {
        TfrxXMLItem& item = report.Add();
        item.SetName(Report->ClassName().toUtf8());
        item.SetProp("DotMatrixReport", boolText(Report->DotMatrixReport));
        item.SetProp("PreviewOptions.OutlineVisible", boolText(Report->PreviewOptions().OutlineVisible));
        item.SetProp("PreviewOptions.OutlineWidth", QByteArray::number(Report->PreviewOptions().OutlineWidth));
        item.SetProp("ReportOptions.Name", Report->ReportOptions().Name.toUtf8());
    }
    TfrxXMLItem& sources = Element("sourcepages");
    sources.Clear();
    for (const auto& page : c_->SourcePages) {
        TfrxXMLSerializer serializer;
        TfrxXMLItem& item = sources.Add();
        serializer.WriteRootComponent(page.get(), true, true, &item);
        // A root element carries no name of its own; rebuilt pages take the source page's.
        item.SetText("Name=\"" + EscapeXMLValue(page->Name().toUtf8()) + "\" " + stripLeadingSpace(item.Text()));
    }
    TfrxXMLItem& dictionary = Element("dictionary");
    dictionary.Clear();
    for (const auto& [alias, entry] : c_->Dictionary.Entries()) {
        TfrxXMLItem& item = dictionary.Add();
        item.SetName(alias.toUtf8());
        item.SetProp("name", entry.SourceName.toUtf8());
    }
    TfrxXMLItem& pictures = Element("picturecache");
    pictures.Clear();
    // Written in image-index order as upper-case hex; loading adds them back in the same order, so
    // the indexes the pages refer to stay the same.
    for (int i = 1; i <= c_->PictureCache.Count(); ++i) {
        TfrxXMLItem& item = pictures.Add();
        item.SetName("item");
        item.SetProp("stream", c_->PictureCache.Get(i).toHex().toUpper());
    }
    // The logical page numbers go where their element stands in the document.
    TfrxXMLItem* numbers = nullptr;
    // Only an element the document already has is filled; none is added when it is absent.
    if (const int at = c_->Document.Root().Find("logicalpagenumbers"); at >= 0) {
        numbers = &c_->Document.Root().Items(at);
        numbers->Clear();
        for (const Content::LogicalNumber& number : c_->LogicalNumbers) {
            TfrxXMLItem& item = numbers->Add();
            item.SetName(QByteArrayLiteral("page"));
            item.SetProp("n", QByteArray::number(number.Number));
            if (number.Total >= 0)
                item.SetProp("t", QByteArray::number(number.Total));
        }
    }
    // The element stays in the document but is written with no children.
    const int cut = c_->Document.Root().Find("cutted");
    if (cut >= 0)
        c_->Document.Root().Items(cut).Clear();
    c_->Document.SaveToStream(stream);
    // The source pages live as objects and the logical page numbers in the
    // store; their text was only for the file.
    sources.Clear();
    if (numbers)
        numbers->Clear();
}

// A write error surfaces from Commit, after the whole document has gone through SaveToStream.
void TfrxPreviewPages::SaveToFile(const QString& fileName)
{
    OutputFile file(fileName);
    if (!file.Open())
        throw Exception(QStringLiteral("Cannot create file %1: %2").arg(fileName, file.ErrorString()));
    SaveToStream(file.Device());
    if (!file.Commit())
        throw Exception(QStringLiteral("Cannot write file %1: %2").arg(fileName, file.ErrorString()));
}

void TfrxPreviewPages::LoadFromStream(QIODevice& stream, bool allowPartialLoading)
{
    DiscardReadAhead();
    // The current content is set aside so that any failure below restores it whole, and the store
    // is never left holding a half-loaded document.
    std::unique_ptr<Content> previous = std::move(c_);
    c_ = std::make_unique<Content>();
    try {
        // Partial loading needs a seekable stream: its bytes are copied into a buffer the document
        // owns, from which unloaded pages are read back later.
        if (allowPartialLoading && !stream.isSequential()) {
            // The document keeps reading unloaded pages from its own copy of the bytes.
            stream.seek(0);
            auto copy = std::make_unique<QBuffer>();
            copy->setData(stream.readAll());
            copy->open(QIODevice::ReadOnly);
            c_->Document.LoadFromStream(std::move(copy), true);
        } else {
            c_->Document.LoadFromStream(stream);
        }
        TfrxXMLItem& root = c_->Document.Root();
        // An element left open at the end of the stream reads as closed: a
        // file cut short after a whole element (the pictures, say) would
        // load without what was cut off.
        if (!root.Name().isEmpty() && !c_->Document.Complete())
            throw TfrxInvalidXMLException(
                QStringLiteral("the file ends before <%1> is closed").arg(QString::fromUtf8(root.Name().left(64))),
                stream.isSequential() ? -1 : stream.size());
        // An empty document skips the completeness check above and fails here instead.
        if (root.Name() != "preparedreport")
            throw Exception(QStringLiteral("Invalid prepared report: the top element is \"%1\"")
                                .arg(QString::fromUtf8(root.Name().left(64))));

        TfrxXMLItem& sources = Element("sourcepages");
        for (int i = 0; i < sources.Count(); ++i) {
            const TfrxXMLItem& item = sources.Items(i);
            const ClassInfo* info = classRegistry().Find(QString::fromUtf8(item.Name()));
            // An unknown class, one without a factory, or a name isWholePageName rejects falls
            // back to a plain TfrxReportPage, so only whole-page class names choose what is
            // created.
            if (!info || !info->factory() || !isWholePageName(item.Name()))
                info = &TfrxReportPage::staticClassInfo();
            auto page = std::unique_ptr<TfrxComponent>(create(*info, nullptr));
            TfrxXMLSerializer serializer;
            serializer.Owner = page.get();
            serializer.ReadRootComponent(page.get(), &item);
            // Only the first serializer error is reported, but any error rejects the whole file.
            if (serializer.Errors.Count() > 0)
                throw Exception(QStringLiteral("Invalid prepared report: source page %1: %2")
                                    .arg(i)
                                    .arg(serializer.Errors[0]));
            c_->SourcePages.push_back(std::move(page));
            // DesignPages stays parallel to SourcePages, with no design page for a loaded report.
            c_->DesignPages.push_back(nullptr);
        }
        // The page objects now hold the sources; the element's text is dropped.
        sources.Clear();

        const TfrxXMLItem& dictionary = Element("dictionary");
        for (int i = 0; i < dictionary.Count(); ++i) {
            const TfrxXMLItem& item = dictionary.Items(i);
            const QString alias = QString::fromUtf8(item.Name());
            const QString sourceName = QString::fromUtf8(item.Prop("name"));
            const int dot = sourceName.indexOf(QLatin1Char('.'));
            bool ok = false;
            // Example: "Page2.Memo1" gives dot 5, an index read from "2" and the object looked up
            // as "Memo1"; "Page.Memo1" has dot 4 and is rejected, as is a name that finds the page
            // itself.
            const int index = sourceName.startsWith(QLatin1String("Page")) && dot > 4
                                  ? sourceName.mid(4, dot - 4).toInt(&ok)
                                  : -1;
            TfrxComponent* page = ok ? SourcePage(index) : nullptr;
            TfrxComponent* object = page ? page->FindObject(sourceName.mid(dot + 1)) : nullptr;
            if (!object || object == page)
                throw Exception(QStringLiteral("Invalid prepared report: alias %1 names no template (\"%2\")")
                                    .arg(alias.left(64), sourceName.left(64)));
            c_->Dictionary.Add(alias, sourceName, object);
            // Kept both ways: the dictionary by alias, and AliasOfTemplate from the template
            // object back to its alias.
            c_->AliasOfTemplate[object] = alias;
        }

        const TfrxXMLItem& pictures = Element("picturecache");
        for (int i = 0; i < pictures.Count(); ++i) {
            const QByteArray hex = pictures.Items(i).Prop("stream");
            if (!isHex(hex))
                throw Exception(QStringLiteral("Invalid prepared report: picture %1 is not hexadecimal data").arg(i + 1));
            // Added in file order, so the nth item becomes image index n, as saving numbered it.
            c_->PictureCache.Add(QByteArray::fromHex(hex));
        }

        const TfrxXMLItem& pages = Element("previewpages");
        BuildLookups lookups;
        // Loaded pages are checked in full against the source pages and dictionary; pages left
        // unloaded by partial loading have only their name checked here.
        for (int i = 0; i < pages.Count(); ++i)
            if (pages.Items(i).Loaded())
                checkPageItem(pages.Items(i), SourcePageCount(), c_->Dictionary, lookups);
            else
                checkPageName(pages.Items(i), SourcePageCount());
        checkPositions(Element("outline"), pages.Count(), "an outline item");
        checkPositions(Element("anchors"), pages.Count(), "an anchor");
        takeAnsiTexts(Element("outline"));
        takeAnsiTexts(Element("anchors"));
        TfrxXMLItem& numbers = Element("logicalpagenumbers");
        c_->LogicalNumbers.reserve(size_t(numbers.Count()));
        for (int i = 0; i < numbers.Count(); ++i) {
            Content::LogicalNumber number;
            // The "t" attribute is optional: only a non-empty one is checked and stored, matching
            // saving, which writes it only for a Total of 0 or more.
            number.Number = checkedInt(numbers.Items(i), "n", 0, 1 << 30, "a logical page number");
            if (!numbers.Items(i).Prop("t").isEmpty())
                number.Total = checkedInt(numbers.Items(i), "t", 0, 1 << 30, "a logical page number");
            c_->LogicalNumbers.push_back(number);
        }
        // The numbers live in the store from here on; saving writes them back.
        numbers.Clear();
    } catch (...) {
        c_ = std::move(previous);
        throw;
    }

    // Everything is read and checked: from here on nothing fails.
    outline_->LevelRoot();
    // The current page becomes the last page, or -1 for a file with no pages.
    CurPage = Count() - 1;
    CurPreviewPage = 1;
    FirstPage = 0;
    AddPageAction = apWriteOver;
    const TfrxXMLItem& report = Element("report");
    if (Report && report.Count() > 0) {
        const TfrxXMLItem& item = report.Items(0);
        QByteArray text;
        // Only attributes found in the item's text are copied, re-escaped, into a fresh attribute
        // string, so Report properties the file does not carry keep their values and no other
        // attribute reaches the object.
        for (const char* name : kReportAttributes)
            if (item.Text().contains(QByteArray(name) + '='))
                text += ' ' + QByteArray(name) + "=\"" + EscapeXMLValue(item.Prop(name)) + '"';
        TfrxXMLSerializer serializer;
        serializer.OldFormat = false;
        serializer.XMLToObj(text, *Report);
    }
}

bool TfrxPreviewPages::LoadFromFile(const QString& fileName, bool exceptionIfNotFound)
{
    const QFileInfo info(fileName);
    const bool exists = info.exists();
    // Returns false only for a missing file the caller allows; any other missing file goes on to
    // the open below and raises there.
    if (!exists && !exceptionIfNotFound)
        return false;
    // A device or a pipe would be read for ever, or wait for a writer.
    if (exists && !info.isFile())
        throw Exception(QStringLiteral("Cannot open file %1: it is not a regular file").arg(fileName));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file %1: %2").arg(fileName, file.errorString()));
    // Partial loading is off: the whole file is read at once, and the QFile closes on return.
    LoadFromStream(file, false);
    return exists;
}
