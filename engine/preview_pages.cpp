#include "engine/preview_pages.h"

#include "core/exception.h"
#include "core/rounding.h"
#include "core/units.h"
#include "core/xml/xml_document.h"
#include "core/xml/xml_item.h"
#include "engine/dictionary.h"
#include "engine/outline.h"
#include "engine/picture_cache.h"
#include "platform/canvas.h"
#include "platform/output_file.h"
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

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <list>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

// The attributes of a template that change a new object of its class under
// a parent of the same font: the template's text lists every property, most
// at the value a new object has anyway, and a page of a long report builds
// thousands of copies of a few templates.
struct TemplateRecipe {
    std::vector<TfrxXMLSerializer::CompiledAttribute> Attributes;
    TFont ParentFont;
};

// The pages being rebuilt on the second thread, and what came of them. The
// thread lives as long as the store once started, and keeps a few pages
// ahead of the one handed out: one thread per page would start every page
// with the allocator's per-thread caches empty, and a page at a time would
// leave both threads waiting on each other at every page.
//
// The thread never reads the store's document: each page asked for comes
// with its own copy of the page element, so that the anchors, outline and
// page numbers the store's other methods add or change can never move
// under it. What it shares with the store besides — the source pages, the
// templates, the picture cache and the build recipes — changes only while it
// is idle: every method that changes them, and a page built on the store's
// thread, stops the read-ahead first (DiscardReadAhead).
struct TfrxPreviewPages::ReadAhead {
    static constexpr int Depth = 3; // pages asked for, being built or built

    struct Job {
        int Index = -1;
        std::unique_ptr<TfrxXMLItem> Element; // the thread's own copy
    };
    struct Built {
        int Index = -1;
        std::unique_ptr<TfrxReportPage> Page;
        std::exception_ptr Failure;
    };

    bool On = false; // the store's thread only
    std::thread Thread;
    // Everything below is guarded by Mutex.
    std::mutex Mutex;
    std::condition_variable Wake; // a page to build, or the end
    std::condition_variable Done; // a page is built
    std::deque<Job> Wanted;       // to build, in order
    int Building = -1;
    std::deque<Built> Ready;
    bool Quit = false;
    std::vector<std::unique_ptr<TfrxReportPage>> Unused; // pages left the cache, freed by the thread

    // Pages in the pipeline, and the last of them (-1 when empty).
    int pending() const { return int(Wanted.size() + Ready.size()) + (Building >= 0 ? 1 : 0); }
    int last() const
    {
        if (!Wanted.empty())
            return Wanted.back().Index;
        if (Building >= 0)
            return Building;
        return Ready.empty() ? -1 : Ready.back().Index;
    }
};

struct TfrxPreviewPages::Content {
    TfrxXMLDocument Document;
    std::vector<std::unique_ptr<TfrxComponent>> SourcePages;
    std::vector<TfrxComponent*> DesignPages; // none after Finish or a load
    TfrxDictionary Dictionary;
    TfrxPictureCache PictureCache;
    std::map<const TfrxComponent*, TfrxComponent*> TemplateOfDesign;
    std::map<const TfrxComponent*, QString> AliasOfTemplate;
    std::list<std::pair<int, std::unique_ptr<TfrxReportPage>>> PageCache;
    std::map<const TfrxDictionary::Entry*, TemplateRecipe> Recipes;
    // Whether objects of a class may carry a picture, found once per class.
    std::unordered_map<const ClassInfo*, bool> HasPicture;
    // The properties of each source page, converted once: every rebuilt
    // page starts as a copy of its source page.
    std::map<const TfrxComponent*, std::vector<TfrxXMLSerializer::CompiledAttribute>> PageRecipes;
    qint64 XMLSize = 0;
    double LastY = 0;
    int FirstPassPage = -1;
    int FirstPassObjects = 0;
    int FirstPassOutline = 0;
    int LogicalPageNumber = 0;

    Content() { Document.Root().SetName("preparedreport"); }
};

namespace {

const QByteArray kPagePrefix = QByteArrayLiteral("page");

// "page12" gives 12; anything else -1.
int sourceIndexOfName(const QByteArray& name)
{
    if (!name.startsWith(kPagePrefix) || name.size() == kPagePrefix.size() || name.size() > kPagePrefix.size() + 9)
        return -1;
    bool ok = false;
    const int i = name.mid(kPagePrefix.size()).toInt(&ok);
    return ok && i >= 0 ? i : -1;
}

bool isWholePageName(const QByteArray& name)
{
    return name == "TfrxReportPage" || name == "TfrxDMPPage";
}

// Prepared pages write floats with a full stop; a comma is read the same.
bool parseFloat(const QByteArray& text, double& value)
{
    QByteArray t = text.trimmed();
    t.replace(',', '.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (ok && std::isfinite(v))
        value = v;
    return ok && std::isfinite(v);
}

double floatProp(const TfrxXMLItem& item, const char* name, double fallback)
{
    double v = fallback;
    parseFloat(item.Prop(name), v);
    return v;
}

// A decimal integer attribute within [low, high]; raises for anything else.
int checkedInt(const TfrxXMLItem& item, const char* name, int low, int high, const char* where)
{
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

const ClassInfo* objectClass(const QByteArray& name)
{
    const ClassInfo* info = classRegistry().Find(QString::fromUtf8(name));
    if (!info || !info->factory() || !info->inheritsFrom(TfrxReportComponent::staticClassInfo()))
        return nullptr;
    return info;
}

TfrxComponent* create(const ClassInfo& info, TfrxComponent* parent)
{
    Persistent* p = info.factory()(parent);
    auto* c = ClassCast<TfrxComponent>(p);
    if (!c) {
        delete p;
        throw Exception(QStringLiteral("Class %1 cannot stand on a prepared page").arg(info.name()));
    }
    if (parent && c->Parent() != parent)
        c->SetParent(parent);
    return c;
}

QByteArray stripLeadingSpace(const QByteArray& text)
{
    return text.startsWith(' ') ? text.mid(1) : text;
}

// A picture view publishes its picture as a sub-object carrying the bytes
// ("Data") and the index of those bytes in the picture cache.
struct PictureLink {
    Persistent* Picture = nullptr;
    const ExtraDataInfo* Data = nullptr;
    const PropertyInfo* ImageIndex = nullptr;
};

PictureLink pictureLink(TfrxComponent& object)
{
    PictureLink link;
    const PropertyInfo* pic = object.classInfo().findProperty(QStringLiteral("Picture"));
    const PropertyInfo* index = object.classInfo().findProperty(QStringLiteral("ImageIndex"));
    if (!pic || pic->kind != PropertyKind::Object || !pic->getObject || !index || !index->set)
        return link;
    Persistent* picture = pic->getObject(object);
    const ExtraDataInfo* data = picture ? picture->classInfo().findExtraData(QStringLiteral("Data")) : nullptr;
    if (!data || !data->getBytes || !data->setBytes)
        return link;
    return PictureLink{picture, data, index};
}

bool isHex(const QByteArray& text)
{
    if (text.size() % 2)
        return false;
    for (char ch : text)
        if (!((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F') || (ch >= 'a' && ch <= 'f')))
            return false;
    return true;
}

bool isVisibleAll(const TfrxComponent* c)
{
    for (; c; c = c->Parent())
        if (!c->Visible())
            return false;
    return true;
}

// A copy of a page element and everything under it. The texts are shared
// with the original until either side changes its own.
std::unique_ptr<TfrxXMLItem> copyElement(const TfrxXMLItem& element)
{
    auto copy = std::make_unique<TfrxXMLItem>(element.Name());
    std::vector<std::pair<const TfrxXMLItem*, TfrxXMLItem*>> stack{{&element, copy.get()}};
    while (!stack.empty()) {
        const auto [from, to] = stack.back();
        stack.pop_back();
        to->SetText(from->Text());
        to->SetValue(from->Value());
        for (int i = 0; i < from->Count(); ++i) {
            TfrxXMLItem& child = to->Add();
            child.SetName(from->Items(i).Name());
            stack.emplace_back(&from->Items(i), &child);
        }
    }
    return copy;
}

} // namespace

TfrxPreviewPages::TfrxPreviewPages(TfrxReport* report)
    : c_(std::make_unique<Content>()), ahead_(std::make_unique<ReadAhead>())
{
    Report = report;
    RegisterReportClasses();
    outline_ = std::make_unique<TfrxOutline>([this]() -> TfrxXMLItem& { return Element("outline"); },
                                             [this] { return CurPage; });
}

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

void TfrxPreviewPages::SetReadAhead(bool on)
{
    if (!on)
        DiscardReadAhead();
    ahead_->On = on;
}

void TfrxPreviewPages::DiscardReadAhead()
{
    ReadAhead& ahead = *ahead_;
    std::deque<ReadAhead::Built> ready;
    std::vector<std::unique_ptr<TfrxReportPage>> unused;
    {
        std::unique_lock lock(ahead.Mutex);
        ahead.Wanted.clear();
        ahead.Done.wait(lock, [&ahead] { return ahead.Building < 0; });
        ready.swap(ahead.Ready);
        unused.swap(ahead.Unused);
    }
}

std::unique_ptr<TfrxReportPage> TfrxPreviewPages::TakeReadAhead(int index)
{
    ReadAhead& ahead = *ahead_;
    ReadAhead::Built built;
    {
        std::unique_lock lock(ahead.Mutex);
        const bool coming = index >= 0 && index <= ahead.last() &&
                            (ahead.Building == index ||
                             std::any_of(ahead.Wanted.begin(), ahead.Wanted.end(),
                                         [index](const ReadAhead::Job& job) { return job.Index == index; }) ||
                             std::any_of(ahead.Ready.begin(), ahead.Ready.end(),
                                         [index](const ReadAhead::Built& b) { return b.Index == index; }));
        if (coming) {
            // Pages asked for before it are not wanted any more.
            while (!ahead.Wanted.empty() && ahead.Wanted.front().Index < index)
                ahead.Wanted.pop_front();
            ahead.Done.wait(lock, [&ahead, index] {
                return std::any_of(ahead.Ready.begin(), ahead.Ready.end(),
                                   [index](const ReadAhead::Built& b) { return b.Index == index; });
            });
            while (ahead.Ready.front().Index != index)
                ahead.Ready.pop_front();
            built = std::move(ahead.Ready.front());
            ahead.Ready.pop_front();
        }
    }
    if (built.Index < 0) {
        DiscardReadAhead();
        return nullptr;
    }
    if (built.Failure)
        std::rethrow_exception(built.Failure);
    return std::move(built.Page);
}

void TfrxPreviewPages::StartReadAhead(int index)
{
    if (!ahead_->On || index < 0 || (Engine && Engine->Running()))
        return;
    ReadAhead& ahead = *ahead_;
    if (!ahead.Thread.joinable())
        ahead.Thread = std::thread([this, &ahead] {
            std::unique_lock lock(ahead.Mutex);
            for (;;) {
                ahead.Wake.wait(lock, [&ahead] { return !ahead.Wanted.empty() || ahead.Quit; });
                if (ahead.Wanted.empty())
                    return;
                ReadAhead::Job job = std::move(ahead.Wanted.front());
                ahead.Wanted.pop_front();
                ReadAhead::Built built;
                built.Index = ahead.Building = job.Index;
                lock.unlock();
                try {
                    built.Page = BuildPageFrom(*job.Element);
                } catch (...) {
                    built.Failure = std::current_exception();
                }
                job.Element.reset();
                lock.lock();
                ahead.Ready.push_back(std::move(built));
                ahead.Building = -1;
                // Freed after the build: the memory of a page freed first
                // lies at the end of the heap, which the allocator gives back
                // to the system only to ask for it again page by page.
                std::vector<std::unique_ptr<TfrxReportPage>> unused;
                unused.swap(ahead.Unused);
                ahead.Done.notify_all();
                lock.unlock();
                unused.clear();
                lock.lock();
            }
        });
    std::lock_guard lock(ahead.Mutex);
    const int count = Count();
    for (int next = std::max(index, ahead.last() + 1); next < count && ahead.pending() < ReadAhead::Depth; ++next) {
        // Only pages in a row that are neither cached nor unloaded to the
        // file cache, which the main thread alone reads back.
        bool cached = false;
        for (const auto& entry : c_->PageCache)
            cached = cached || entry.first == next;
        if (cached || !PageItem(next).Loaded())
            break;
        ahead.Wanted.push_back({next, copyElement(PageItem(next))});
    }
    ahead.Wake.notify_one();
}

TfrxXMLItem& TfrxPreviewPages::Element(const char* name) const
{
    return c_->Document.Root().FindItem(name);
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
int TfrxPreviewPages::SourcePageCount() const { return int(c_->SourcePages.size()); }

TfrxComponent* TfrxPreviewPages::SourcePage(int index) const
{
    return index >= 0 && index < SourcePageCount() ? c_->SourcePages[size_t(index)].get() : nullptr;
}

QString TfrxPreviewPages::AliasOf(const TfrxComponent* designObject) const
{
    auto t = c_->TemplateOfDesign.find(designObject);
    if (t == c_->TemplateOfDesign.end())
        return {};
    auto a = c_->AliasOfTemplate.find(t->second);
    return a == c_->AliasOfTemplate.end() ? QString() : a->second;
}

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

TfrxXMLItem& TfrxPreviewPages::LoadedPageItem(int index)
{
    TfrxXMLItem& item = PageItem(index);
    if (!item.Loaded())
        c_->Document.LoadItem(item);
    return item;
}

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

void TfrxPreviewPages::Clear()
{
    DiscardReadAhead();
    ClearPageCache();
    c_ = std::make_unique<Content>();
    outline_->LevelRoot();
    CurPage = -1;
    CurPreviewPage = 1;
    FirstPage = 0;
    AddPageAction = apWriteOver;
}

void TfrxPreviewPages::Initialize()
{
    DiscardReadAhead();
    if (Report) {
        c_->PictureCache.SetCacheInFile(Report->PreviewOptions().PictureCacheInFile, Report->EngineOptions().TempDir);
        c_->Document.SetTempDir(Report->EngineOptions().TempDir);
    }
    FirstPage = Count();
}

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

void TfrxPreviewPages::DropFirstPassPages()
{
    DiscardReadAhead();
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
    c_->XMLSize = 0;
}

void TfrxPreviewPages::Finish()
{
    DiscardReadAhead();
    c_->LastY = 0;
    ClearPageCache();
    std::fill(c_->DesignPages.begin(), c_->DesignPages.end(), nullptr);
    c_->TemplateOfDesign.clear();
}

void TfrxPreviewPages::MakeTemplates(int sourceIndex, TfrxComponent* design, TfrxComponent* copyParent)
{
    for (TfrxComponent* object : design->Objects()) {
        if (!object->InPreparedPages() || !object->classInfo().factory())
            continue;
        TfrxComponent* copy = create(object->classInfo(), copyParent);
        // A template without its picture makes rebuilt views read theirs
        // from the picture cache, and keeps the bytes out of the source pages.
        auto* picture = dynamic_cast<TfrxPictureView*>(object);
        const bool pictureStored = picture && picture->IsPictureStored;
        if (picture)
            picture->IsPictureStored = false;
        copy->Assign(*object);
        if (picture)
            picture->IsPictureStored = pictureStored;
        copy->SetName(object->Name());
        // Templates never fetch data: what a text shows comes with its page element.
        if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(copy)) {
            memo->DataField.clear();
            memo->DataSetBinding().SetDataSet(nullptr);
            memo->DataSetBinding().SetDataSetName(QString());
        }
        const QString key = dynamic_cast<TfrxBand*>(copy) ? QStringLiteral("b") : copy->BaseName().left(1).toLower();
        const QString alias = c_->Dictionary.AddUnique(
            key, QStringLiteral("Page%1.%2").arg(sourceIndex).arg(object->Name()), copy);
        c_->TemplateOfDesign[object] = copy;
        c_->AliasOfTemplate[copy] = alias;
        MakeTemplates(sourceIndex, object, copy);
    }
}

void TfrxPreviewPages::AddSourcePage(TfrxReportPage* page)
{
    DiscardReadAhead();
    auto copy = std::unique_ptr<TfrxComponent>(create(page->classInfo(), nullptr));
    copy->Assign(*page);
    copy->SetName(page->Name());
    const int index = SourcePageCount();
    c_->SourcePages.push_back(std::move(copy));
    c_->DesignPages.push_back(page);
    MakeTemplates(index, page, c_->SourcePages.back().get());
}

void TfrxPreviewPages::AddToSourcePage(TfrxComponent* object)
{
    DiscardReadAhead();
    if (c_->SourcePages.empty() || c_->TemplateOfDesign.count(object) || !object->classInfo().factory())
        return;
    const int index = SourcePageCount() - 1;
    TfrxComponent* page = c_->SourcePages.back().get();
    TfrxComponent* copy = create(object->classInfo(), page);
    copy->Assign(*object);
    copy->SetName(object->Name());
    const QString key = dynamic_cast<TfrxBand*>(copy) ? QStringLiteral("b") : copy->BaseName().left(1).toLower();
    const QString alias =
        c_->Dictionary.AddUnique(key, QStringLiteral("Page%1.%2").arg(index).arg(object->Name()), copy);
    c_->TemplateOfDesign[object] = copy;
    c_->AliasOfTemplate[copy] = alias;
}

void TfrxPreviewPages::CheckUnload()
{
    if (!FileCacheOn() || c_->XMLSize <= qint64(Report->EngineOptions().MaxMemSize) * 1048576)
        return;
    TfrxXMLItem& pages = Element("previewpages");
    for (int i = pages.Count() - 2; i >= 0; --i) {
        TfrxXMLItem& item = pages.Items(i);
        if (!item.Unloadable() || !item.Loaded())
            break;
        c_->Document.UnloadItem(item);
    }
    c_->XMLSize = 0;
}

void TfrxPreviewPages::AddPage(TfrxReportPage* page)
{
    DiscardReadAhead();
    CheckUnload();
    ++CurPage;
    if (CurPage < Count() && AddPageAction == apWriteOver)
        return;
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
    item.SetName(kPagePrefix + QByteArray::number(source));
    // The first two pages stay in memory: the engine keeps coming back to them.
    item.SetUnloadable(pages.Count() > 2);
    if (Report && Report->OnProgress)
        Report->OnProgress(Report, ptRunning, CurPage + 1);
    AddPageAction = apWriteOver;
    CurPage = Count() - 1;
    IncLogicalPageNumber();
}

void TfrxPreviewPages::AddObjectTo(TfrxXMLItem& parent, TfrxComponent* object, bool wholePage)
{
    if (!object->Visible() || !object->InPreparedPages())
        return;
    const ClassInfo* info = &object->classInfo();
    auto hasPicture = c_->HasPicture.find(info);
    if (hasPicture == c_->HasPicture.end())
        hasPicture = c_->HasPicture.emplace(info, info->findProperty(QStringLiteral("Picture")) != nullptr).first;
    if (hasPicture->second && pictureLink(*object).Picture)
        AddPicture(object);
    auto t = c_->TemplateOfDesign.find(object);
    TfrxComponent* tmpl = t == c_->TemplateOfDesign.end() ? nullptr : t->second;
    TfrxXMLItem& item = parent.Add();
    if (!tmpl || wholePage) {
        item.SetName(object->ClassName().toUtf8());
        item.SetText(stripLeadingSpace(object->AllDiff(nullptr)));
    } else {
        item.SetName(c_->AliasOfTemplate[tmpl].toUtf8());
        if (FirstPassOfTwo()) {
            TfrxDiffWriter writer;
            WriteBaseDiff(writer, *object, *tmpl);
            item.SetText(stripLeadingSpace(writer.Result()));
        } else {
            item.SetText(stripLeadingSpace(object->Diff(tmpl)));
        }
    }
    c_->XMLSize += item.Name().size() + item.Text().size() + qint64(sizeof(TfrxXMLItem)) + 16;
    for (TfrxComponent* child : object->Objects())
        AddObjectTo(item, child, wholePage);
}

void TfrxPreviewPages::AddObject(TfrxComponent* object)
{
    DiscardReadAhead();
    if (CurPage < 0 || CurPage >= Count())
        return;
    TfrxXMLItem& page = LoadedPageItem(CurPage);
    AddObjectTo(page, object, isWholePageName(page.Name()));
}

void TfrxPreviewPages::AddPicture(TfrxComponent* picture)
{
    DiscardReadAhead();
    const PictureLink link = pictureLink(*picture);
    if (!link.Picture)
        return;
    const QByteArray data = link.Data->getBytes(*link.Picture);
    link.ImageIndex->set(*picture, Variant(data.isEmpty() ? 0 : c_->PictureCache.Add(data)));
}

int TfrxPreviewPages::CurPosition()
{
    if (CurPage < 0 || CurPage >= Count())
        return 0;
    return LoadedPageItem(CurPage).Count();
}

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

TfrxComponent* TfrxPreviewPages::TemplateOf(const TfrxXMLItem& item) const
{
    return c_->Dictionary.GetObject(QString::fromUtf8(item.Name()));
}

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
    root.TakeItem(at);
}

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

void TfrxPreviewPages::AddAnchor(const QString& text)
{
    TfrxXMLItem& item = Element("anchors").Add();
    item.SetName("item");
    item.SetProp("text", text.toUtf8());
    item.SetProp("page", QByteArray::number(CurPage));
    item.SetProp("top", QByteArray::number(Engine ? RoundHalfEvenToInt(Engine->CurY()) : 0));
}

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

int TfrxPreviewPages::AnchorCursor() const
{
    return Element("anchors").Count() - 1;
}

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

void TfrxPreviewPages::IncLogicalPageNumber()
{
    if (Engine && Engine->DoublePass() && Engine->FinalPass())
        return;
    ++c_->LogicalPageNumber;
    TfrxXMLItem& item = Element("logicalpagenumbers").Add();
    item.SetName("page");
    item.SetProp("n", QByteArray::number(c_->LogicalPageNumber));
}

void TfrxPreviewPages::ResetLogicalPageNumber()
{
    if (Engine && Engine->DoublePass() && Engine->FinalPass())
        return;
    TfrxXMLItem& numbers = Element("logicalpagenumbers");
    for (int i = CurPage; i > c_->FirstPassPage && i >= 0; --i) {
        if (i >= numbers.Count())
            continue;
        TfrxXMLItem& item = numbers.Items(i);
        item.SetProp("t", QByteArray::number(c_->LogicalPageNumber));
        if (item.Prop("n") == "1")
            break;
    }
    c_->LogicalPageNumber = 0;
}

int TfrxPreviewPages::LogicalPageNo() const
{
    const TfrxXMLItem& numbers = Element("logicalpagenumbers");
    if (CurPage >= 0 && CurPage < numbers.Count())
        return numbers.Items(CurPage).Prop("n").toInt();
    return CurPage - FirstPage + 1;
}

int TfrxPreviewPages::LogicalTotalPages() const
{
    const TfrxXMLItem& numbers = Element("logicalpagenumbers");
    if (CurPage >= 0 && CurPage < numbers.Count())
        return numbers.Items(CurPage).Prop("t").toInt();
    return (Engine ? Engine->TotalPages() : Count()) - FirstPage;
}

namespace {

// Applies the template's attributes one by one to a probe object under the
// same parent and keeps those after which the probe's state (every published
// property, defaults included) changed. The state takes in what a file would
// leave out as well: a highlight's font and colour come before its condition,
// and while the probe has no condition they would seem to change nothing.
// Attributes whose effect the state does not show (references, picture data,
// failures) are kept.
QByteArray reducedTemplate(const ClassInfo& info, const QByteArray& text, TfrxComponent* parent)
{
    const std::unique_ptr<TfrxComponent> probe(create(info, parent));
    TfrxXMLSerializer reader;
    TfrxXMLSerializer state;
    state.SerializeDefaultValues = true;
    state.SerializeUnstoredValues = true;
    QByteArray before = state.ObjToXML(*probe);
    QByteArray kept;
    for (const QByteArray& attribute : TfrxXMLSerializer::SplitAttributes(text)) {
        const int errors = reader.Errors.Count();
        const size_t fixups = reader.Fixups().size();
        reader.XMLToObj(attribute, *probe);
        QByteArray after = state.ObjToXML(*probe);
        if (after != before || reader.Errors.Count() != errors || reader.Fixups().size() != fixups ||
            attribute.contains("PropData="))
            kept += attribute;
        before = std::move(after);
    }
    reader.ClearFixups();
    return kept + ' ';
}

// What the rebuilding of one page looks up per object, found once per name or class.
struct BuildLookups {
    // Aliases are a few bytes long: a plain byte hash finds them faster than
    // an ordered map or a seeded hash.
    struct AliasHash {
        size_t operator()(const QByteArray& alias) const
        {
            size_t h = 1469598103934665603ULL;
            for (char c : alias)
                h = (h ^ uchar(c)) * 1099511628211ULL;
            return h;
        }
    };
    std::unordered_map<QByteArray, TfrxDictionary::Entry*, AliasHash> Entries;
    std::map<const ClassInfo*, bool> HasPicture;

    TfrxDictionary::Entry* entry(TfrxDictionary& dictionary, const QByteArray& alias)
    {
        const auto found = Entries.find(alias);
        if (found != Entries.end())
            return found->second;
        TfrxDictionary::Entry* e = dictionary.Find(QString::fromUtf8(alias));
        Entries.emplace(alias, e);
        return e;
    }
    bool mayHavePicture(TfrxComponent& object)
    {
        const ClassInfo* info = &object.classInfo();
        const auto found = HasPicture.find(info);
        if (found != HasPicture.end())
            return found->second;
        const bool has = info->findProperty(QStringLiteral("Picture")) != nullptr;
        HasPicture.emplace(info, has);
        return has;
    }
};

// Rebuilds object elements under Parent: an alias starts from its template,
// a class name from a new object of that class.
// One serializer serves the whole page, so attribute names resolve once per class.
void buildObjects(TfrxXMLSerializer& serializer, const TfrxXMLItem& parentItem, TfrxComponent* parent,
                  TfrxDictionary& dictionary, TfrxPictureCache& pictures, bool wholePage,
                  std::map<const TfrxDictionary::Entry*, TemplateRecipe>& recipes, BuildLookups& lookups)
{
    parent->ReserveObjects(parent->Objects().size() + parentItem.Count());
    for (int i = 0; i < parentItem.Count(); ++i) {
        const TfrxXMLItem& item = parentItem.Items(i);
        TfrxDictionary::Entry* entry = wholePage ? nullptr : lookups.entry(dictionary, item.Name());
        TfrxComponent* object = nullptr;
        if (entry) {
            const ClassInfo& info = entry->Object->classInfo();
            if (entry->TemplateText.isEmpty())
                entry->TemplateText = serializer.ObjToXML(*entry->Object) + ' ';
            auto recipe = recipes.find(entry);
            if (recipe == recipes.end()) {
                const QByteArray reduced = reducedTemplate(info, entry->TemplateText, parent);
                const std::unique_ptr<TfrxComponent> sample(create(info, nullptr));
                recipe = recipes.emplace(entry, TemplateRecipe{serializer.CompileAttributes(reduced, *sample),
                                                               parent->Font()})
                             .first;
            }
            object = create(info, parent);
            // A new object's state follows its parent's font; under another
            // font the whole template is read.
            if (recipe->second.ParentFont == parent->Font())
                serializer.ApplyAttributes(recipe->second.Attributes, *object);
            else
                serializer.XMLToObj(entry->TemplateText, *object);
            // A rebuilt page belongs to no report, so no other component can
            // hold the name: the search through the report is skipped.
            object->SetNameKnownUnique(entry->Object->Name());
        } else {
            const ClassInfo* info = objectClass(item.Name());
            if (!info)
                throw Exception(QStringLiteral("Invalid prepared report: unknown object \"%1\"")
                                    .arg(QString::fromUtf8(item.Name().left(64))));
            object = create(*info, parent);
        }
        serializer.XMLToObj(item.Text(), *object);
        if (lookups.mayHavePicture(*object)) {
            const PictureLink link = pictureLink(*object);
            if (link.Picture && link.Data->getBytes(*link.Picture).isEmpty())
                link.Data->setBytes(*link.Picture, pictures.Get(int(link.ImageIndex->get
                                                                        ? link.ImageIndex->get(*object).toInt()
                                                                        : 0)));
        }
        buildObjects(serializer, item, object, dictionary, pictures, wholePage, recipes, lookups);
    }
}

// Everything a page element may hold must be buildable: checked before a
// loaded file replaces anything, and again when a page is rebuilt.
void checkPageItem(const TfrxXMLItem& page, int sourceCount, TfrxDictionary& dictionary, BuildLookups& lookups)
{
    const bool whole = isWholePageName(page.Name());
    if (!whole) {
        const int source = sourceIndexOfName(page.Name());
        if (source < 0 || source >= sourceCount)
            throw Exception(QStringLiteral("Invalid prepared report: page element \"%1\" names no source page")
                                .arg(QString::fromUtf8(page.Name().left(64))));
    }
    std::vector<const TfrxXMLItem*> stack{&page};
    while (!stack.empty()) {
        const TfrxXMLItem* item = stack.back();
        stack.pop_back();
        for (int i = 0; i < item->Count(); ++i) {
            const TfrxXMLItem& child = item->Items(i);
            if ((whole || !lookups.entry(dictionary, child.Name())) && !objectClass(child.Name()))
                throw Exception(QStringLiteral("Invalid prepared report: unknown object \"%1\"")
                                    .arg(QString::fromUtf8(child.Name().left(64))));
            stack.push_back(&child);
        }
    }
}

} // namespace

std::unique_ptr<TfrxReportPage> TfrxPreviewPages::BuildPage(int index)
{
    // Built here, the page shares the templates' recipes with the read-ahead thread.
    DiscardReadAhead();
    // A page in the file cache is built from a copy read for the purpose
    // while the engine is done with it: loading it into the store would
    // keep it in memory until the page cache lets it go, and then write it
    // to the file a second time.
    std::unique_ptr<TfrxXMLItem> copy;
    if (!(Engine && Engine->Running()))
        copy = c_->Document.ReadItemCopy(PageItem(index));
    return BuildPageFrom(copy ? *copy : LoadedPageItem(index));
}

std::unique_ptr<TfrxReportPage> TfrxPreviewPages::BuildPageFrom(const TfrxXMLItem& item)
{
    BuildLookups lookups;
    checkPageItem(item, SourcePageCount(), c_->Dictionary, lookups);
    std::unique_ptr<TfrxReportPage> page;
    if (isWholePageName(item.Name())) {
        const ClassInfo* info = classRegistry().Find(QString::fromUtf8(item.Name()));
        if (!info || !info->factory())
            info = &TfrxReportPage::staticClassInfo();
        page.reset(dynamic_cast<TfrxReportPage*>(create(*info, nullptr)));
        if (!page)
            page = std::make_unique<TfrxReportPage>(nullptr);
        TfrxXMLSerializer serializer;
        serializer.XMLToObj(item.Text(), *page);
        buildObjects(serializer, item, page.get(), c_->Dictionary, c_->PictureCache, true, c_->Recipes, lookups);
    } else {
        const TfrxComponent* source = SourcePage(sourceIndexOfName(item.Name()));
        page.reset(dynamic_cast<TfrxReportPage*>(create(source->classInfo(), nullptr)));
        if (!page)
            page = std::make_unique<TfrxReportPage>(nullptr);
        auto recipe = c_->PageRecipes.find(source);
        if (recipe == c_->PageRecipes.end()) {
            // What copying the page through its text would read.
            TfrxXMLSerializer writer;
            writer.SerializeDefaultValues = true;
            recipe = c_->PageRecipes.emplace(source, writer.CompileAttributes(writer.ObjToXML(*source), *page)).first;
        }
        TfrxXMLSerializer reader;
        reader.Owner = page.get();
        page->SetLoading(true);
        reader.ApplyAttributes(recipe->second, *page);
        reader.ResolveFixups();
        page->SetLoading(false);
        page->SetName(source->Name());
        TfrxXMLSerializer serializer;
        buildObjects(serializer, item, page.get(), c_->Dictionary, c_->PictureCache, false, c_->Recipes, lookups);
    }
    page->AlignChildren();
    return page;
}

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
        if (running && FileCacheOn() && item.Unloadable() && item.Loaded())
            c_->Document.UnloadItem(item);
    }
    StartReadAhead(index + 1);
    return page;
}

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

void TfrxPreviewPages::AddEmptyPage(int index)
{
    DiscardReadAhead();
    if (index < 0 || index >= Count())
        return;
    ClearPageCache();
    auto item = std::make_unique<TfrxXMLItem>(PageItem(index).Name());
    if (isWholePageName(item->Name()))
        item->SetText(PageItem(index).Text());
    Element("previewpages").InsertItem(index, std::move(item));
}

void TfrxPreviewPages::DeletePage(int index)
{
    DiscardReadAhead();
    if (Count() < 2 || index < 0 || index >= Count())
        return;
    ClearPageCache();
    Element("previewpages").TakeItem(index);
    CurPage = std::min(CurPage, Count() - 1);
}

void TfrxPreviewPages::ModifyPage(int index, TfrxReportPage* page)
{
    DiscardReadAhead();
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
    item.SetUnloadable(false);
}

void TfrxPreviewPages::AddFrom(TfrxPreviewPages& other)
{
    DiscardReadAhead();
    const int offset = Count();
    for (int i = 0; i < other.Count(); ++i) {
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
    c_->LastY = other.Count() > 0 ? [&] {
        const int saved = other.CurPage;
        other.CurPage = other.Count() - 1;
        const double y = other.LastY(0);
        other.CurPage = saved;
        return y;
    }() : 0;
    CurPage = Count() - 1;
}

void TfrxPreviewPages::UpdatePageDimensions(TfrxReportPage* page, double width, double height)
{
    DiscardReadAhead();
    for (size_t i = 0; i < c_->DesignPages.size(); ++i) {
        if (c_->DesignPages[i] != page)
            continue;
        auto* source = dynamic_cast<TfrxReportPage*>(c_->SourcePages[i].get());
        if (!source)
            return;
        source->SetPaperSize(256);
        source->SetPaperWidth(width / fr01cm);
        source->SetPaperHeight(height / fr01cm);
        source->UpdateDimensions();
        c_->PageRecipes.erase(source);
        ClearPageCache();
    }
}

void TfrxPreviewPages::DrawPage(int index, Canvas& canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    TfrxReportPage* page = Page(index);
    if (!page)
        return;
    const bool printer = canvas.IsPrinter();
    const bool mirror = page->MirrorMargins && index % 2 == 1;
    if (mirror)
        std::swap(page->LeftMargin, page->RightMargin);
    // A size, position or font height beyond what the canvas takes (read
    // from a file, or computed by a script) raises EInvalidOp while drawing;
    // the page is put back as it was and the error says where it happened.
    try {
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
                const double l = view->AbsLeft() * scaleX + offsetX - 20, t = view->AbsTop() * scaleY + offsetY - 20;
                const double r = (view->AbsLeft() + view->Width()) * scaleX + offsetX + 20;
                const double b = (view->AbsTop() + view->Height()) * scaleY + offsetY + 20;
                if (r < clip.Left || l > clip.Right || b < clip.Top || t > clip.Bottom)
                    continue;
            }
            if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(view)) {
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
        throw Exception(QStringLiteral("Page %1 cannot be drawn: a size, position or font height on it is out of range")
                            .arg(index + 1));
    }
    if (mirror)
        std::swap(page->LeftMargin, page->RightMargin);
    if (!printer)
        canvas.ResetClip();
}

namespace {

const char* const kReportAttributes[] = {"DotMatrixReport", "PreviewOptions.OutlineVisible",
                                         "PreviewOptions.OutlineWidth", "ReportOptions.Name"};

QByteArray boolText(bool value)
{
    return value ? QByteArrayLiteral("True") : QByteArrayLiteral("False");
}

// Outline and anchor items must point at pages of the file.
void checkPositions(const TfrxXMLItem& parent, int pageCount, const char* where)
{
    std::vector<const TfrxXMLItem*> stack{&parent};
    while (!stack.empty()) {
        const TfrxXMLItem* item = stack.back();
        stack.pop_back();
        for (int i = 0; i < item->Count(); ++i) {
            const TfrxXMLItem& child = item->Items(i);
            checkedInt(child, "page", 0, std::max(pageCount - 1, 0), where);
            checkedInt(child, "top", -(1 << 30), 1 << 30, where);
            stack.push_back(&child);
        }
    }
}

} // namespace

void TfrxPreviewPages::SaveToStream(QIODevice& stream)
{
    DiscardReadAhead();
    TfrxXMLItem& report = Element("report");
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
    for (int i = 1; i <= c_->PictureCache.Count(); ++i) {
        TfrxXMLItem& item = pictures.Add();
        item.SetName("item");
        item.SetProp("stream", c_->PictureCache.Get(i).toHex().toUpper());
    }
    const int cut = c_->Document.Root().Find("cutted");
    if (cut >= 0)
        c_->Document.Root().Items(cut).Clear();
    c_->Document.SaveToStream(stream);
    // The source pages live as objects; their text was only for the file.
    sources.Clear();
}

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
    std::unique_ptr<Content> previous = std::move(c_);
    c_ = std::make_unique<Content>();
    try {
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
        if (root.Name() != "preparedreport")
            throw Exception(QStringLiteral("Invalid prepared report: the top element is \"%1\"")
                                .arg(QString::fromUtf8(root.Name().left(64))));

        TfrxXMLItem& sources = Element("sourcepages");
        for (int i = 0; i < sources.Count(); ++i) {
            const TfrxXMLItem& item = sources.Items(i);
            const ClassInfo* info = classRegistry().Find(QString::fromUtf8(item.Name()));
            if (!info || !info->factory() || !isWholePageName(item.Name()))
                info = &TfrxReportPage::staticClassInfo();
            auto page = std::unique_ptr<TfrxComponent>(create(*info, nullptr));
            TfrxXMLSerializer serializer;
            serializer.Owner = page.get();
            serializer.ReadRootComponent(page.get(), &item);
            if (serializer.Errors.Count() > 0)
                throw Exception(QStringLiteral("Invalid prepared report: source page %1: %2")
                                    .arg(i)
                                    .arg(serializer.Errors[0]));
            c_->SourcePages.push_back(std::move(page));
            c_->DesignPages.push_back(nullptr);
        }
        sources.Clear();

        const TfrxXMLItem& dictionary = Element("dictionary");
        for (int i = 0; i < dictionary.Count(); ++i) {
            const TfrxXMLItem& item = dictionary.Items(i);
            const QString alias = QString::fromUtf8(item.Name());
            const QString sourceName = QString::fromUtf8(item.Prop("name"));
            const int dot = sourceName.indexOf(QLatin1Char('.'));
            bool ok = false;
            const int index = sourceName.startsWith(QLatin1String("Page")) && dot > 4
                                  ? sourceName.mid(4, dot - 4).toInt(&ok)
                                  : -1;
            TfrxComponent* page = ok ? SourcePage(index) : nullptr;
            TfrxComponent* object = page ? page->FindObject(sourceName.mid(dot + 1)) : nullptr;
            if (!object || object == page)
                throw Exception(QStringLiteral("Invalid prepared report: alias %1 names no template (\"%2\")")
                                    .arg(alias.left(64), sourceName.left(64)));
            c_->Dictionary.Add(alias, sourceName, object);
            c_->AliasOfTemplate[object] = alias;
        }

        const TfrxXMLItem& pictures = Element("picturecache");
        for (int i = 0; i < pictures.Count(); ++i) {
            const QByteArray hex = pictures.Items(i).Prop("stream");
            if (!isHex(hex))
                throw Exception(QStringLiteral("Invalid prepared report: picture %1 is not hexadecimal data").arg(i + 1));
            c_->PictureCache.Add(QByteArray::fromHex(hex));
        }

        const TfrxXMLItem& pages = Element("previewpages");
        BuildLookups lookups;
        for (int i = 0; i < pages.Count(); ++i)
            if (pages.Items(i).Loaded())
                checkPageItem(pages.Items(i), SourcePageCount(), c_->Dictionary, lookups);
            else if (!isWholePageName(pages.Items(i).Name())) {
                const int source = sourceIndexOfName(pages.Items(i).Name());
                if (source < 0 || source >= SourcePageCount())
                    throw Exception(QStringLiteral("Invalid prepared report: page element \"%1\" names no source page")
                                        .arg(QString::fromUtf8(pages.Items(i).Name().left(64))));
            }
        checkPositions(Element("outline"), pages.Count(), "an outline item");
        checkPositions(Element("anchors"), pages.Count(), "an anchor");
        const TfrxXMLItem& numbers = Element("logicalpagenumbers");
        for (int i = 0; i < numbers.Count(); ++i) {
            checkedInt(numbers.Items(i), "n", 0, 1 << 30, "a logical page number");
            if (!numbers.Items(i).Prop("t").isEmpty())
                checkedInt(numbers.Items(i), "t", 0, 1 << 30, "a logical page number");
        }
    } catch (...) {
        c_ = std::move(previous);
        throw;
    }

    // Everything is read and checked: from here on nothing fails.
    outline_->LevelRoot();
    CurPage = Count() - 1;
    CurPreviewPage = 1;
    FirstPage = 0;
    AddPageAction = apWriteOver;
    const TfrxXMLItem& report = Element("report");
    if (Report && report.Count() > 0) {
        const TfrxXMLItem& item = report.Items(0);
        QByteArray text;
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
    if (!exists && !exceptionIfNotFound)
        return false;
    // A device or a pipe would be read for ever, or wait for a writer.
    if (exists && !info.isFile())
        throw Exception(QStringLiteral("Cannot open file %1: it is not a regular file").arg(fileName));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file %1: %2").arg(fileName, file.errorString()));
    LoadFromStream(file, false);
    return exists;
}
