// The store: the document of pages and objects the engine adds to, anchors,
// logical page numbers, the cache of rebuilt pages and their drawing.
#include "engine/preview_pages.h"

#include "core/rounding.h"
#include "core/units.h"
#include "core/xml/xml_document.h"
#include "core/xml/xml_item.h"
#include "engine/dictionary.h"
#include "engine/outline.h"
#include "engine/page_builder.h"
#include "engine/page_read_ahead.h"
#include "engine/page_stream.h"
#include "engine/picture_cache.h"
#include "engine/preview_pages_content.h"
#include "platform/canvas.h"
#include "report/band.h"
#include "report/bands.h"
#include "report/custom_engine.h"
#include "report/memo_view.h"
#include "report/picture_view.h"
#include "report/report.h"
#include "report/report_page.h"
#include "report/serializer/diff.h"
#include "report/serializer/xml_serializer.h"
#include "report/view.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace PreparedPage;

namespace {

// Prepared pages write floats with a full stop; a comma is read the same.
bool parseFloat(const QByteArray& text, double& value)
{
    // The text is trimmed and a comma becomes a full stop before parsing, so " 1,5 " reads as 1.5.
    // A result that is not finite, such as an infinity, counts as a failure.
    QByteArray t = text.trimmed();
    t.replace(',', '.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    // Only a good parse writes the output, so a caller's fallback value survives bad text.
    if (ok && std::isfinite(v))
        value = v;
    return ok && std::isfinite(v);
}

// This returns `fallback` when the named property does not parse to a finite number, so an element
// that omits a value inherits it from the caller.
double floatProp(const TfrxXMLItem& item, const char* name, double fallback)
{
    double v = fallback;
    parseFloat(item.Prop(name), v);
    return v;
}

// This walks up the parent chain, so a view with Visible set is still hidden when any band or
// container above it is not visible.
bool isVisibleAll(const TfrxComponent* c)
{
    for (; c; c = c->Parent())
        if (!c->Visible())
            return false;
    return true;
}

} // namespace

// The outline is given callbacks rather than pointers because Clear replaces `c_` and its
// document. Each call therefore reaches the current "outline" element and the current page.
TfrxPreviewPages::TfrxPreviewPages(TfrxReport* report)
    : c_(std::make_unique<Content>()), ahead_(std::make_unique<ReadAhead>())
{
    Report = report;
    RegisterReportClasses();
    outline_ = std::make_unique<TfrxOutline>([this]() -> TfrxXMLItem& { return Element("outline"); },
                                             [this] { return CurPage; });
}

// Any read-ahead build is discarded first. Quit is then set under the mutex so the thread cannot
// miss it between its check and its wait, and the thread is woken and joined before the members it
// uses are destroyed.
TfrxPreviewPages::~TfrxPreviewPages()
{
    DiscardReadAhead();
    if (ahead_->Thread.joinable()) {
        {
            std::lock_guard lock(ahead_->Mutex);
            ahead_->Quit = true;
        }
        ahead_->Wake.notify_one();
        ahead_->Thread.join();
    }
}

// This looks up a top-level element by name through a small cache of earlier finds, falling back
// to FindItem. Every element the store uses is created in the document the first time it is asked
// for.
TfrxXMLItem& TfrxPreviewPages::Element(const char* name) const
{
    // A kept element counts only while it is still the child at its place
    // under that name: loading a document replaces the children.
    TfrxXMLItem& root = c_->Document.Root();
    // A cached hit must still be in range, be the same object at its recorded index and still
    // carry the name. Any mismatch means the document changed and the entry is refreshed below.
    for (const Content::FoundElement& found : c_->FoundElements)
        if (found.Name == name && found.Index < root.Count() && &root.Items(found.Index) == found.Item &&
            found.Item->Name() == name)
            return *found.Item;
    TfrxXMLItem& item = root.FindItem(name);
    const int index = root.IndexOf(item);
    // There is one cache entry per name: a stale entry is overwritten, and a new name is appended.
    for (Content::FoundElement& found : c_->FoundElements)
        if (found.Name == name) {
            found = {name, index, &item};
            return item;
        }
    c_->FoundElements.push_back({name, index, &item});
    return item;
}

TfrxXMLDocument& TfrxPreviewPages::XMLDocument() { return c_->Document; }
// The read-ahead thread reads these two: whoever may change them waits for it.
TfrxDictionary& TfrxPreviewPages::Dictionary()
{
    DiscardReadAhead();
    return c_->Dictionary;
}

TfrxPictureCache& TfrxPreviewPages::PictureCache()
{
    DiscardReadAhead();
    return c_->PictureCache;
}

TfrxCustomOutline& TfrxPreviewPages::Outline() { return *outline_; }
// There is one source page per distinct design page added, in the order AddPage first met them.
int TfrxPreviewPages::SourcePageCount() const { return int(c_->SourcePages.size()); }

// Out-of-range indices, including -1, give nullptr rather than throwing.
TfrxComponent* TfrxPreviewPages::SourcePage(int index) const
{
    return index >= 0 && index < SourcePageCount() ? c_->SourcePages[size_t(index)].get() : nullptr;
}

// This is a two-step lookup, design object to template and then template to alias. It is empty
// when either step misses.
QString TfrxPreviewPages::AliasOf(const TfrxComponent* designObject) const
{
    auto t = c_->TemplateOfDesign.find(designObject);
    if (t == c_->TemplateOfDesign.end())
        return {};
    auto a = c_->AliasOfTemplate.find(t->second);
    return a == c_->AliasOfTemplate.end() ? QString() : a->second;
}

// The cache is a list of (page index, built page) pairs kept most recent first by Page.
QList<int> TfrxPreviewPages::PagesInCache() const
{
    QList<int> list;
    for (const auto& entry : c_->PageCache)
        list << entry.first;
    return list;
}

int TfrxPreviewPages::Count() const
{
    return Element("previewpages").Count();
}

TfrxXMLItem& TfrxPreviewPages::PageItem(int index) const
{
    return Element("previewpages").Items(index);
}

// TouchPage runs before the element is read so a stream's reader is told of the page first. An
// element sent to the file cache is read back under the build-input lock, because the stream's
// reader may be using the cache file.
TfrxXMLItem& TfrxPreviewPages::LoadedPageItem(int index)
{
    TouchPage(index);
    TfrxXMLItem& item = PageItem(index);
    if (!item.Loaded()) {
        const auto lock = LockBuildInputs();
        c_->Document.LoadItem(item);
    }
    return item;
}

// This is true only during the first pass of a double-pass run. It is false without an engine.
bool TfrxPreviewPages::FirstPassOfTwo() const
{
    return Engine && Engine->DoublePass() && !Engine->FinalPass();
}

bool TfrxPreviewPages::FileCacheOn() const
{
    return Report && Report->EngineOptions().UseFileCache;
}

void TfrxPreviewPages::ClearPageCache()
{
    DiscardReadAhead();
    c_->PageCache.clear();
}

// Order matters here. The read-ahead and the rebuilt pages go first because they were built from
// the content about to be freed. A stream holding handed-over pages is cut before the content is
// replaced. CurPage -1 makes the next AddPage create page 0.
void TfrxPreviewPages::Clear()
{
    DiscardReadAhead();
    ClearPageCache();
    if (stream_ && stream_->HandedCount > 0)
        CutPageStream();
    const auto lock = LockBuildInputs();
    c_ = std::make_unique<Content>();
    outline_->LevelRoot();
    CurPage = -1;
    CurPreviewPage = 1;
    FirstPage = 0;
    AddPageAction = apWriteOver;
}

// FirstPage marks where this run's pages start, so logical numbering of a report appended after
// existing pages restarts. With 3 pages already present, page index 3 gets logical number 1.
void TfrxPreviewPages::Initialize()
{
    DiscardReadAhead();
    if (Report) {
        c_->PictureCache.SetCacheInFile(Report->PreviewOptions().PictureCacheInFile, Report->EngineOptions().TempDir);
        c_->Document.SetTempDir(Report->EngineOptions().TempDir);
    }
    FirstPage = Count();
}

// This records the marks DropFirstPassPages cuts back to: the last page, its object count and the
// outline length. An empty store records -1 and no counts.
void TfrxPreviewPages::StartPass()
{
    DiscardReadAhead();
    c_->FirstPassPage = Count() - 1;
    if (c_->FirstPassPage >= 0) {
        c_->FirstPassObjects = LoadedPageItem(c_->FirstPassPage).Count();
        c_->FirstPassOutline = Element("outline").Count();
    }
    ResetLogicalPageNumber();
}

// This removes everything the first pass added. From an empty start it clears each top-level
// element except anchors and logical page numbers, which the final pass reuses. Otherwise it trims
// back to the marks. For example, with a mark at page 4 holding 7 objects, page 4 keeps its first
// 7 objects and pages 5 onward go.
void TfrxPreviewPages::DropFirstPassPages()
{
    DiscardReadAhead();
    if (stream_ && stream_->HandedCount > 0)
        CutPageStream();
    ClearPageCache();
    TfrxXMLItem& root = c_->Document.Root();
    if (c_->FirstPassPage == -1) {
        for (int i = 0; i < root.Count(); ++i) {
            TfrxXMLItem& item = root.Items(i);
            if (item.Name() != "anchors" && item.Name() != "logicalpagenumbers")
                item.Clear();
        }
    } else {
        TfrxXMLItem& first = LoadedPageItem(c_->FirstPassPage);
        while (first.Count() > c_->FirstPassObjects)
            first.TakeItem(first.Count() - 1);
        TfrxXMLItem& pages = Element("previewpages");
        while (pages.Count() > c_->FirstPassPage + 1)
            pages.TakeItem(pages.Count() - 1);
        TfrxXMLItem& outline = Element("outline");
        while (outline.Count() > c_->FirstPassOutline)
            outline.TakeItem(outline.Count() - 1);
    }
    outline_->LevelRoot();
    ResetLogicalPageNumber();
    CurPage = c_->FirstPassPage;
    // The size counter measures what was added since the last unload, and all of that was just
    // removed.
    c_->XMLSize = 0;
}

// Design pointers are nulled rather than erased. A later AddPage then no longer matches them,
// while the vector keeps its length and its indices still line up with SourcePages.
void TfrxPreviewPages::Finish()
{
    DiscardReadAhead();
    const auto lock = LockBuildInputs();
    c_->LastY = 0;
    ClearPageCache();
    std::fill(c_->DesignPages.begin(), c_->DesignPages.end(), nullptr);
    c_->TemplateOfDesign.clear();
}

// This acts only with the file cache on and once the bytes added pass MaxMemSize megabytes; for
// example, 10 means 10485760.
void TfrxPreviewPages::CheckUnload()
{
    if (!FileCacheOn() || c_->XMLSize <= qint64(Report->EngineOptions().MaxMemSize) * 1048576)
        return;
    TfrxXMLItem& pages = Element("previewpages");
    const auto lock = LockBuildInputs();
    // The pages a stream's reader has still to build it sends to the file
    // cache itself once built: written out now, they would be read back.
    const int kept = stream_ ? StreamedPagesWaitingFrom() : pages.Count();
    if (stream_)
        stream_->Unloading = true;
    // Pages unloaded before are passed over, not taken for the end: a page
    // the engine went back to (writing over it) was loaded again and may
    // stand anywhere behind them.
    for (int i = pages.Count() - 2; i >= 0; --i) {
        TfrxXMLItem& item = pages.Items(i);
        if (!item.Unloadable())
            break;
        if (item.Loaded() && i < kept)
            c_->Document.UnloadItem(item);
    }
    c_->XMLSize = 0;
}

// This adds a page element, or reuses one under write-over. It registers the design page as a
// source page the first time it is seen. It also advances the logical page number.
void TfrxPreviewPages::AddPage(TfrxReportPage* page)
{
    DiscardReadAhead();
    // Handed over before the budget sends them to the file cache: the
    // reader then builds them from the elements in memory.
    if (stream_)
        HandOverFinishedPages();
    CheckUnload();
    ++CurPage;
    // The engine went back to an existing page and writes over it, so the element already there is
    // reused and nothing is added or numbered.
    if (CurPage < Count() && AddPageAction == apWriteOver)
        return;
    // The scan keeps the last matching index. A page not seen before becomes a new source page at
    // the end.
    int source = -1;
    for (size_t i = 0; i < c_->DesignPages.size(); ++i)
        if (c_->DesignPages[i] == page)
            source = int(i);
    if (source < 0) {
        AddSourcePage(page);
        source = SourcePageCount() - 1;
    }
    TfrxXMLItem& pages = Element("previewpages");
    TfrxXMLItem& item = pages.Add();
    // One name per source page, shared by all its page elements.
    auto& names = c_->PageElementNames;
    // Names are built once per source page; for example, source 2 is named kPagePrefix followed by
    // "2". Later pages reuse the same byte array.
    if (names.size() <= size_t(source))
        names.resize(size_t(source) + 1);
    if (names[size_t(source)].isEmpty())
        names[size_t(source)] = kPagePrefix + QByteArray::number(source);
    item.SetName(names[size_t(source)]);
    // The first two pages stay in memory: the engine keeps coming back to them.
    item.SetUnloadable(pages.Count() > 2);
    if (Report && Report->OnProgress)
        Report->OnProgress(Report, ptRunning, CurPage + 1);
    AddPageAction = apWriteOver;
    // The new element is always last, whatever CurPage pointed at before.
    CurPage = Count() - 1;
    IncLogicalPageNumber();
}

// This writes an object and its children as elements under `parent`, recursing with the same
// wholePage setting. Hidden objects, and objects not meant for prepared pages, are skipped with
// their whole subtree.
void TfrxPreviewPages::AddObjectTo(TfrxXMLItem& parent, TfrxComponent* object, bool wholePage)
{
    if (!object->Visible() || !object->InPreparedPages())
        return;
    const ClassInfo* info = &object->classInfo();
    // Whether a class has a Picture property is looked up once per class and then kept in
    // HasPicture.
    auto hasPicture = c_->HasPicture.find(info);
    if (hasPicture == c_->HasPicture.end())
        hasPicture = c_->HasPicture.emplace(info, info->findProperty(QStringLiteral("Picture")) != nullptr).first;
    if (hasPicture->second && pictureLink(*object).Picture) {
        // A picture view's picture goes into the store only when it changed
        // since it was entered (its mark is set by every change); otherwise
        // the view keeps the index it was given. The index is checked too: a
        // view freed and another made at the same address starts at 0.
        auto* view = dynamic_cast<TfrxPictureView*>(object);
        const auto entered = view ? c_->EnteredPictures.find(view) : c_->EnteredPictures.end();
        const bool stored = view && !view->PictureChanged && entered != c_->EnteredPictures.end()
            && entered->second > 0 && view->ImageIndex == entered->second;
        if (!stored) {
            AddPicture(object);
            if (view) {
                c_->EnteredPictures[view] = view->ImageIndex;
                view->PictureChanged = false;
            }
        }
    }
    auto t = c_->TemplateOfDesign.find(object);
    TfrxComponent* tmpl = t == c_->TemplateOfDesign.end() ? nullptr : t->second;
    TfrxXMLItem& item = parent.Add();
    // Without a template, or on a page stored whole, the element is named by class and holds the
    // object's full difference from defaults. Otherwise it is named by the template's alias and
    // holds only the difference from that template.
    if (!tmpl || wholePage) {
        item.SetName(object->ClassName().toUtf8());
        item.SetText(stripLeadingSpace(object->AllDiff(nullptr)));
    } else {
        Content::TemplateUse& use = c_->TemplateUses[tmpl];
        if (use.ElementName.isEmpty())
            use.ElementName = c_->AliasOfTemplate[tmpl].toUtf8();
        item.SetName(use.ElementName);
        // On the first pass of two the difference is written by WriteBaseDiff against the
        // template. On later passes it comes from Diff, which is given the template's Kept state.
        if (FirstPassOfTwo()) {
            TfrxDiffWriter writer;
            WriteBaseDiff(writer, *object, *tmpl);
            item.SetText(stripLeadingSpace(writer.Result()));
        } else {
            item.SetText(stripLeadingSpace(object->Diff(tmpl, &use.Kept)));
        }
    }
    // This is a byte estimate per element (name, text, the item itself and 16 more) that
    // CheckUnload compares with the memory budget.
    c_->XMLSize += item.Name().size() + item.Text().size() + qint64(sizeof(TfrxXMLItem)) + 16;
    for (TfrxComponent* child : object->Objects())
        AddObjectTo(item, child, wholePage);
}

// Objects added when there is no current page are dropped. The page's element name decides whether
// the objects are stored whole.
void TfrxPreviewPages::AddObject(TfrxComponent* object)
{
    DiscardReadAhead();
    if (CurPage < 0 || CurPage >= Count())
        return;
    TfrxXMLItem& page = LoadedPageItem(CurPage);
    AddObjectTo(page, object, isWholePageName(page.Name()));
}

// The picture's bytes enter the picture cache, and the returned index is written into the object's
// image-index property. An empty picture gets index 0 without entering the cache.
void TfrxPreviewPages::AddPicture(TfrxComponent* picture)
{
    DiscardReadAhead();
    const PictureLink link = pictureLink(*picture);
    if (!link.Picture)
        return;
    const QByteArray data = link.Data->getBytes(*link.Picture);
    int index = 0;
    if (!data.isEmpty()) {
        // The picture cache is among what the stream's reader builds from, so it is changed under
        // the lock.
        const auto lock = LockBuildInputs();
        index = c_->PictureCache.Add(data);
    }
    link.ImageIndex->set(*picture, Variant(index));
}

// This is the count of top-level elements on the current page. It is the position CutObjects later
// cuts from, and 0 without a page.
int TfrxPreviewPages::CurPosition()
{
    if (CurPage < 0 || CurPage >= Count())
        return 0;
    return LoadedPageItem(CurPage).Count();
}

// Every element from `position` to the end of the current page moves into the "cutted" element.
// Each AddItem takes the element at `position` out of the page, which is what ends the loop.
void TfrxPreviewPages::CutObjects(int position)
{
    DiscardReadAhead();
    if (CurPage < 0 || CurPage >= Count())
        return;
    TfrxXMLItem& page = LoadedPageItem(CurPage);
    TfrxXMLItem& cutted = Element("cutted");
    while (position >= 0 && position < page.Count())
        cutted.AddItem(page.Items(position));
}

// The element's name is the alias AddObjectTo gave it, and the dictionary maps it back to the
// template object.
TfrxComponent* TfrxPreviewPages::TemplateOf(const TfrxXMLItem& item) const
{
    return c_->Dictionary.GetObject(QString::fromUtf8(item.Name()));
}

// The cut elements go back onto the current page, moved so the first one lands at (x, y) while the
// rest keep their offsets from it. For example, a first element at t=50 pasted at y=200 gives
// dy=150, and every element's t grows by 150.
void TfrxPreviewPages::PasteObjects(double x, double y)
{
    DiscardReadAhead();
    TfrxXMLItem& root = c_->Document.Root();
    const int at = root.Find("cutted");
    if (at < 0)
        return;
    TfrxXMLItem& cutted = root.Items(at);
    if (cutted.Count() > 0 && CurPage >= 0 && CurPage < Count()) {
        // An element without "l" or "t" stands where its template stands;
        // counting the missing value as 0 would move it by the template's offset.
        auto position = [this](const TfrxXMLItem& item, const char* name) {
            const TfrxComponent* tmpl = TemplateOf(item);
            const double fallback = !tmpl ? 0 : (name[0] == 'l' ? tmpl->Left() : tmpl->Top());
            return floatProp(item, name, fallback);
        };
        const double dx = x - position(cutted.Items(0), "l");
        const double dy = y - position(cutted.Items(0), "t");
        TfrxXMLItem& page = LoadedPageItem(CurPage);
        while (cutted.Count() > 0) {
            TfrxXMLItem& item = cutted.Items(0);
            item.SetProp("l", DiffFloatText(position(item, "l") + dx));
            item.SetProp("t", DiffFloatText(position(item, "t") + dy));
            page.AddItem(item);
        }
    }
    // The "cutted" element is removed even when nothing could be pasted.
    root.TakeItem(at);
}

// A band counts as present when its template already has an element on the current page. A page or
// column footer is present when any footer of the same kind is, whatever its template.
bool TfrxPreviewPages::BandExists(TfrxComponent* band)
{
    if (CurPage < 0 || CurPage >= Count())
        return false;
    auto t = c_->TemplateOfDesign.find(band);
    const TfrxComponent* tmpl = t == c_->TemplateOfDesign.end() ? nullptr : t->second;
    const bool pageFooter = dynamic_cast<TfrxPageFooter*>(band);
    const bool columnFooter = dynamic_cast<TfrxColumnFooter*>(band);
    TfrxXMLItem& page = LoadedPageItem(CurPage);
    for (int i = 0; i < page.Count(); ++i) {
        const TfrxComponent* other = TemplateOf(page.Items(i));
        if (!other)
            continue;
        if ((tmpl && other == tmpl) || (pageFooter && dynamic_cast<const TfrxPageFooter*>(other)) ||
            (columnFooter && dynamic_cast<const TfrxColumnFooter*>(other)))
            return true;
    }
    return false;
}

// This gives the lowest band bottom on the current page. A nonzero x limits the search to bands
// whose left lies within 0.001 of it, such as a column, though page headers and report titles
// always count. For example, a band with t=100 and h=30 gives 130. With no such band it gives the
// value AddFrom stored.
double TfrxPreviewPages::LastY(double x)
{
    double result = 0;
    bool found = false;
    if (CurPage >= 0 && CurPage < Count()) {
        TfrxXMLItem& page = LoadedPageItem(CurPage);
        for (int i = 0; i < page.Count(); ++i) {
            const TfrxXMLItem& item = page.Items(i);
            const TfrxComponent* tmpl = TemplateOf(item);
            if (!dynamic_cast<const TfrxBand*>(tmpl) || dynamic_cast<const TfrxPageFooter*>(tmpl) ||
                dynamic_cast<const TfrxOverlay*>(tmpl))
                continue;
            const bool always = dynamic_cast<const TfrxPageHeader*>(tmpl) || dynamic_cast<const TfrxReportTitle*>(tmpl);
            const double left = floatProp(item, "l", tmpl->Left());
            if (!always && x != 0 && std::abs(left - x) >= 0.001)
                continue;
            const double bottom = floatProp(item, "t", tmpl->Top()) + floatProp(item, "h", tmpl->Height());
            result = found ? std::max(result, bottom) : bottom;
            found = true;
        }
    }
    if (found)
        return result;
    return c_->LastY;
}

// The anchor records the current page index counted from 0 and the engine's current y rounded half
// to even.
void TfrxPreviewPages::AddAnchor(const QString& text)
{
    TfrxXMLItem& item = Element("anchors").Add();
    item.SetName("item");
    item.SetProp("text", text.toUtf8());
    item.SetProp("page", QByteArray::number(CurPage));
    item.SetProp("top", QByteArray::number(Engine ? RoundHalfEvenToInt(Engine->CurY()) : 0));
}

// The search runs from the end, so the latest anchor with that text wins, compared without case.
// The result is a page number counted from 1, and unknown text gives page 1.
int TfrxPreviewPages::GetAnchorPage(const QString& text)
{
    const TfrxXMLItem& anchors = Element("anchors");
    for (int i = anchors.Count() - 1; i >= 0; --i) {
        const TfrxXMLItem& item = anchors.Items(i);
        if (QString::fromUtf8(item.Prop("text")).compare(text, Qt::CaseInsensitive) == 0)
            return item.Prop("page").toInt() + 1;
    }
    return 1;
}

// This is the index of the last anchor, or -1 when there is none, to be passed to ShiftAnchors
// later.
int TfrxPreviewPages::AnchorCursor() const
{
    return Element("anchors").Count() - 1;
}

// Every anchor after `from` moves to the next page, shifted so the first of them gets newTop. For
// example, a first top of 900 with newTop 50 gives dy=-850 for all of them.
void TfrxPreviewPages::ShiftAnchors(int from, int newTop)
{
    TfrxXMLItem& anchors = Element("anchors");
    if (from + 1 < 0 || from + 1 >= anchors.Count())
        return;
    const int dy = newTop - anchors.Items(from + 1).Prop("top").toInt();
    for (int i = from + 1; i < anchors.Count(); ++i) {
        TfrxXMLItem& item = anchors.Items(i);
        item.SetProp("page", QByteArray::number(item.Prop("page").toInt() + 1));
        item.SetProp("top", QByteArray::number(item.Prop("top").toInt() + dy));
    }
}

// On the final pass of a double-pass run the numbers recorded in the first pass are kept as they
// are. The total stays -1 until ResetLogicalPageNumber fills it.
void TfrxPreviewPages::IncLogicalPageNumber()
{
    if (Engine && Engine->DoublePass() && Engine->FinalPass())
        return;
    ++c_->LogicalPageNumber;
    // The element is made where it always stood in the document, though it
    // is filled only when the document is saved.
    Element("logicalpagenumbers");
    c_->LogicalNumbers.push_back({c_->LogicalPageNumber, -1});
}

// This walks back from the current page, filling in the total, until it reaches a page numbered 1
// or the first-pass mark. For example, with pages numbered 1,2,3,1,2 and a counter of 2 at page 4,
// pages 4 and 3 get total 2.
void TfrxPreviewPages::ResetLogicalPageNumber()
{
    if (Engine && Engine->DoublePass() && Engine->FinalPass())
        return;
    Element("logicalpagenumbers");
    auto& numbers = c_->LogicalNumbers;
    for (int i = CurPage; i > c_->FirstPassPage && i >= 0; --i) {
        if (size_t(i) >= numbers.size())
            continue;
        numbers[size_t(i)].Total = c_->LogicalPageNumber;
        if (numbers[size_t(i)].Number == 1)
            break;
    }
    c_->LogicalPageNumber = 0;
}

// Without a recorded number, the page's position since FirstPage is used.
int TfrxPreviewPages::LogicalPageNo() const
{
    // Asking makes the element too, which keeps its place in a saved document.
    Element("logicalpagenumbers");
    const auto& numbers = c_->LogicalNumbers;
    if (CurPage >= 0 && size_t(CurPage) < numbers.size())
        return numbers[size_t(CurPage)].Number;
    return CurPage - FirstPage + 1;
}

// A total not yet known (-1) is reported as 0. Without a record the total comes from the engine,
// or from the page count, less FirstPage.
int TfrxPreviewPages::LogicalTotalPages() const
{
    // Asking makes the element too, which keeps its place in a saved document.
    Element("logicalpagenumbers");
    const auto& numbers = c_->LogicalNumbers;
    if (CurPage >= 0 && size_t(CurPage) < numbers.size())
        return std::max(numbers[size_t(CurPage)].Total, 0);
    return (Engine ? Engine->TotalPages() : Count()) - FirstPage;
}

// The read-ahead result is taken first, so a page built ahead is used instead of being built
// again. The returned pointer stays valid until the page is evicted or the cache is cleared.
TfrxReportPage* TfrxPreviewPages::Page(int index)
{
    std::unique_ptr<TfrxReportPage> ready = TakeReadAhead(index);
    if (index < 0 || index >= Count())
        return nullptr;
    auto& cache = c_->PageCache;
    const bool running = Engine && Engine->Running();
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (it->first != index)
            continue;
        // Once the engine is done a cached page is current, so it only moves to the front.
        if (!running) {
            cache.splice(cache.begin(), cache, it);
            StartReadAhead(index + 1);
            return cache.front().second.get();
        }
        // The engine may have added to the page since it was built.
        cache.erase(it);
        break;
    }
    cache.emplace_front(index, ready ? std::move(ready) : BuildPage(index));
    TfrxReportPage* page = cache.front().second.get();
    // The limit comes from PagesInCache, or is 50 without a report. The size check keeps at least
    // the page just returned.
    const int limit = Report ? Report->PreviewOptions().PagesInCache : 50;
    if (cache.size() > 1 && int(cache.size()) > limit) {
        const int evicted = cache.back().first;
        // Freeing a page costs as much as a good part of building one: the
        // thread that reads ahead frees it before building the next.
        if (ahead_->On) {
            std::lock_guard lock(ahead_->Mutex);
            ahead_->Unused.push_back(std::move(cache.back().second));
        }
        cache.pop_back();
        // Pages the engine loaded back go out again; once it is done, pages
        // are built from copies read from the file cache and what is still
        // loaded stayed within the budget: writing it out would cost a
        // serialization per page and save nothing.
        TfrxXMLItem& item = PageItem(evicted);
        if (running && FileCacheOn() && item.Unloadable() && item.Loaded()) {
            const auto lock = LockBuildInputs();
            c_->Document.UnloadItem(item);
        }
    }
    StartReadAhead(index + 1);
    return page;
}

// A page stored as differences takes its size from its source page without being built. A page
// stored whole, or one with no source, is built to read its size. Both are rounded half to even.
QSizeF TfrxPreviewPages::PageSize(int index)
{
    if (index < 0 || index >= Count())
        return {0, 0};
    const TfrxXMLItem& item = PageItem(index);
    const TfrxComponent* source = SourcePage(sourceIndexOfName(item.Name()));
    if (isWholePageName(item.Name()) || !source) {
        const TfrxReportPage* page = Page(index);
        return page ? QSizeF(RoundHalfEven(page->Width()), RoundHalfEven(page->Height())) : QSizeF(0, 0);
    }
    return QSizeF(RoundHalfEven(source->Width()), RoundHalfEven(source->Height()));
}

// A blank copy of the page element is inserted before `index`. A whole page keeps its own
// properties but none of its objects, and the pages after it shift by one.
void TfrxPreviewPages::AddEmptyPage(int index)
{
    DiscardReadAhead();
    CutPageStream();
    if (index < 0 || index >= Count())
        return;
    ClearPageCache();
    auto item = std::make_unique<TfrxXMLItem>(PageItem(index).Name());
    if (isWholePageName(item->Name()))
        item->SetText(PageItem(index).Text());
    Element("previewpages").InsertItem(index, std::move(item));
}

// The last remaining page is never deleted, and CurPage is pulled back if it pointed past the new
// end.
void TfrxPreviewPages::DeletePage(int index)
{
    DiscardReadAhead();
    CutPageStream();
    if (Count() < 2 || index < 0 || index >= Count())
        return;
    ClearPageCache();
    Element("previewpages").TakeItem(index);
    CurPage = std::min(CurPage, Count() - 1);
}

// The page is stored whole under its class name, taking the serialized children.
void TfrxPreviewPages::ModifyPage(int index, TfrxReportPage* page)
{
    DiscardReadAhead();
    CutPageStream();
    if (index < 0 || index >= Count() || !page)
        return;
    // Write first: the page may be the cached one the cache clear frees.
    TfrxXMLItem whole;
    TfrxXMLSerializer serializer;
    serializer.WriteRootComponent(page, true, true, &whole);
    const QByteArray className = page->ClassName().toUtf8();
    ClearPageCache();
    TfrxXMLItem& item = LoadedPageItem(index);
    item.Clear();
    item.SetName(className);
    item.SetText(whole.Text());
    while (whole.Count() > 0)
        item.AddItem(whole.Items(0));
    // A page stored whole stays in memory, and CheckUnload stops its backward walk at it.
    item.SetUnloadable(false);
}

// Pages are appended after the existing ones, and their page numbers in anchors and the outline
// move by that offset. For example, with 5 pages here, the other store's page 0 becomes page 5.
void TfrxPreviewPages::AddFrom(TfrxPreviewPages& other)
{
    DiscardReadAhead();
    CutPageStream();
    const int offset = Count();
    for (int i = 0; i < other.Count(); ++i) {
        // Each page is built by the other store and written whole, so it does not depend on that
        // store's templates or source pages.
        TfrxReportPage* page = other.Page(i);
        if (!page)
            continue;
        TfrxXMLItem whole;
        TfrxXMLSerializer serializer;
        serializer.WriteRootComponent(page, true, true, &whole);
        TfrxXMLItem& item = Element("previewpages").Add();
        item.SetName(page->ClassName().toUtf8());
        item.SetText(whole.Text());
        while (whole.Count() > 0)
            item.AddItem(whole.Items(0));
    }
    const TfrxXMLItem& anchors = other.Element("anchors");
    for (int i = 0; i < anchors.Count(); ++i) {
        TfrxXMLItem& item = Element("anchors").Add();
        item.SetName("item");
        item.SetText(anchors.Items(i).Text());
        item.SetProp("page", QByteArray::number(anchors.Items(i).Prop("page").toInt() + offset));
    }
    // The outline is copied item by item so that the pages follow the offset at every level.
    std::function<void(const TfrxXMLItem&, TfrxXMLItem&)> copyOutline = [&](const TfrxXMLItem& from, TfrxXMLItem& to) {
        for (int i = 0; i < from.Count(); ++i) {
            TfrxXMLItem& item = to.Add();
            item.SetName("item");
            item.SetText(from.Items(i).Text());
            item.SetProp("page", QByteArray::number(from.Items(i).Prop("page").toInt() + offset));
            copyOutline(from.Items(i), item);
        }
    };
    copyOutline(other.Element("outline"), Element("outline"));
    // The other store's last-band bottom is read with x=0 by pointing its CurPage at its last page
    // for a moment.
    c_->LastY = other.Count() > 0 ? [&] {
        const int saved = other.CurPage;
        other.CurPage = other.Count() - 1;
        const double y = other.LastY(0);
        other.CurPage = saved;
        return y;
    }() : 0;
    CurPage = Count() - 1;
}

// The source page made from that design page takes the new paper size. Its recipe and every
// rebuilt page are dropped because they were built from the old size.
void TfrxPreviewPages::UpdatePageDimensions(TfrxReportPage* page, double width, double height)
{
    DiscardReadAhead();
    CutPageStream();
    const auto lock = LockBuildInputs();
    for (size_t i = 0; i < c_->DesignPages.size(); ++i) {
        if (c_->DesignPages[i] != page)
            continue;
        auto* source = dynamic_cast<TfrxReportPage*>(c_->SourcePages[i].get());
        if (!source)
            return;
        source->SetPaperSize(256);
        // The width and height arrive in report pixels and are divided by fr01cm into paper units.
        source->SetPaperWidth(width / fr01cm);
        source->SetPaperHeight(height / fr01cm);
        source->UpdateDimensions();
        c_->PageRecipes.erase(source);
        ClearPageCache();
    }
}

// The page is built or taken from the cache, then its views are drawn. Views hidden along their
// parent chain are skipped, as are views that are not printable when printing.
void TfrxPreviewPages::DrawPage(int index, Canvas& canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    TfrxReportPage* page = Page(index);
    if (!page)
        return;
    const bool printer = canvas.IsPrinter();
    // Margins swap on odd indices, which are page numbers 2, 4 and so on, and are swapped back
    // after drawing.
    const bool mirror = page->MirrorMargins && index % 2 == 1;
    if (mirror)
        std::swap(page->LeftMargin, page->RightMargin);
    // A size, position or font height beyond what the canvas takes (read
    // from a file, or computed by a script) raises EInvalidOp while drawing;
    // the page is put back as it was and the error says where it happened.
    try {
        // The clip covers the page paper in canvas pixels, from the floor of the offsets to the
        // rounded far edge.
        TRect clip{int(std::floor(offsetX)), int(std::floor(offsetY)),
                   RoundHalfEvenToInt(page->PaperWidth() * fr01cm * scaleX + offsetX),
                   RoundHalfEvenToInt(page->PaperHeight() * fr01cm * scaleY + offsetY)};
        if (!printer)
            canvas.SetClipRect(clip);
        page->DrawBackground(canvas, scaleX, scaleY, offsetX, offsetY, printer);
        offsetX += page->LeftMargin * fr01cm * scaleX;
        offsetY += page->TopMargin * fr01cm * scaleY;
        for (TfrxComponent* object : page->AllObjects()) {
            auto* view = dynamic_cast<TfrxView*>(object);
            if (!view || !isVisibleAll(view) || (printer && !view->Printable))
                continue;
            if (!printer) {
                // On screen, views whose box, widened by 20 pixels on each side, lies wholly
                // outside the clip are not drawn.
                const double l = view->AbsLeft() * scaleX + offsetX - 20, t = view->AbsTop() * scaleY + offsetY - 20;
                const double r = (view->AbsLeft() + view->Width()) * scaleX + offsetX + 20;
                const double b = (view->AbsTop() + view->Height()) * scaleY + offsetY + 20;
                if (r < clip.Left || l > clip.Right || b < clip.Top || t > clip.Bottom)
                    continue;
            }
            if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(view)) {
                // Memo views get the page count, the copy number and the print scale for the page
                // being drawn.
                memo->TotalPages = Count();
                memo->CopyNo = DrawCopyNo;
                memo->PrintScale = DrawPrintScale;
            }
            view->IsPrinting = printer;
            view->Draw(canvas, scaleX, scaleY, offsetX, offsetY);
            view->IsPrinting = false;
        }
    } catch (const EInvalidOp&) {
        if (mirror)
            std::swap(page->LeftMargin, page->RightMargin);
        if (!printer)
            canvas.ResetClip();
        // The message gives the page number counted from 1.
        throw Exception(QStringLiteral("Page %1 cannot be drawn: a size, position or font height on it is out of range")
                            .arg(index + 1));
    }
    if (mirror)
        std::swap(page->LeftMargin, page->RightMargin);
    if (!printer)
        canvas.ResetClip();
}
