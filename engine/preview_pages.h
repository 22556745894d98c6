// The prepared report: one XML document of pages whose objects are stored as
// differences from template copies of their design objects, the outline,
// anchors, logical page numbers and pictures; pages are rebuilt on demand
// through a small cache, drawn on a canvas, and saved and loaded as ".fp3".
#pragma once

#include "report/custom_preview_pages.h"

#include <QByteArray>

#include <memory>
#include <mutex>

class TfrxDictionary;
class TfrxOutline;
class TfrxPictureCache;
class TfrxXMLDocument;
class TfrxXMLItem;

class TfrxPreviewPages : public TfrxCustomPreviewPages {
public:
    explicit TfrxPreviewPages(TfrxReport* report);
    ~TfrxPreviewPages() override;
    TfrxPreviewPages(const TfrxPreviewPages&) = delete;
    TfrxPreviewPages& operator=(const TfrxPreviewPages&) = delete;

    int Count() const override;
    TfrxReportPage* Page(int index) override;
    QSizeF PageSize(int index) override;

    void Clear() override;
    void Initialize() override;
    void AddObject(TfrxComponent* object) override;
    void AddPage(TfrxReportPage* page) override;
    void AddSourcePage(TfrxReportPage* page) override;
    void AddToSourcePage(TfrxComponent* object) override;
    void StartPass() override;
    void DropFirstPassPages() override;
    void CutObjects(int position) override;
    void Finish() override;
    void IncLogicalPageNumber() override;
    void ResetLogicalPageNumber() override;
    void PasteObjects(double x, double y) override;
    void ShiftAnchors(int from, int newTop) override;
    void AddPicture(TfrxComponent* picture) override;
    bool BandExists(TfrxComponent* band) override;
    int CurPosition() override;
    int AnchorCursor() const override;
    double LastY(double x) override;
    int LogicalPageNo() const override;
    int LogicalTotalPages() const override;
    void AddEmptyPage(int index) override;
    void DeletePage(int index) override;
    void ModifyPage(int index, TfrxReportPage* page) override;
    void DrawPage(int index, Canvas& canvas, double scaleX, double scaleY, double offsetX, double offsetY) override;
    // Reads into a fresh store and takes it over only when the whole document
    // was read and checked; on failure this store keeps what it had.
    void LoadFromStream(QIODevice& stream, bool allowPartialLoading = false) override;
    void SaveToStream(QIODevice& stream) override;
    bool LoadFromFile(const QString& fileName, bool exceptionIfNotFound = false) override;
    // Written to a temporary file beside the target that replaces it only when complete.
    void SaveToFile(const QString& fileName) override;

    void AddAnchor(const QString& text) override;
    int GetAnchorPage(const QString& text) override;
    TfrxCustomOutline& Outline() override;

    // Appends the other store's pages (written whole), anchors and outline.
    void AddFrom(TfrxPreviewPages& other);
    // The source page of that design page takes a custom paper of the size given in report pixels.
    void UpdatePageDimensions(TfrxReportPage* page, double width, double height);

    TfrxXMLDocument& XMLDocument();
    TfrxDictionary& Dictionary();
    TfrxPictureCache& PictureCache();
    int SourcePageCount() const;
    TfrxComponent* SourcePage(int index) const;
    // The alias of the template made from a design object; empty when it has none.
    QString AliasOf(const TfrxComponent* designObject) const;
    // Frees every rebuilt page; pointers handed out by Page become invalid.
    void ClearPageCache();
    // While on, handing out page N starts rebuilding page N + 1 on a second
    // thread, so that a pass over all pages (an export) builds the next page
    // while it draws this one. That thread builds from its own copies of the
    // page elements; whatever changes pages or what they are built from
    // waits for it first, and so does turning it off.
    void SetReadAhead(bool on);
    // Pages rebuilt and held in the cache, most recently used first.
    QList<int> PagesInCache() const;

    bool OpenPageStream(std::function<bool()> starting) override;
    std::unique_ptr<TfrxReportPage> NextStreamedPage(int& index) override;
    int WaitForStreamEnd() override;
    void AbandonPageStream() override;
    void EndPageStream(bool completed) override;
    bool ClosePageStream() override;

private:
    struct Content;
    struct ReadAhead;
    struct PageStream;

    TfrxXMLItem& Element(const char* name) const;
    TfrxXMLItem& PageItem(int index) const;
    TfrxXMLItem& LoadedPageItem(int index);
    void CheckUnload();
    void AddObjectTo(TfrxXMLItem& parent, TfrxComponent* object, bool wholePage);
    void MakeTemplates(int sourceIndex, TfrxComponent* design, TfrxComponent* copyParent);
    // On the store's thread: waits for the read-ahead, then builds page `index`.
    std::unique_ptr<TfrxReportPage> BuildPage(int index);
    // On either thread: reads the page element and the store's source pages,
    // templates, pictures and recipes, and nothing else of the store.
    std::unique_ptr<TfrxReportPage> BuildPageFrom(const TfrxXMLItem& element);
    TfrxComponent* TemplateOf(const TfrxXMLItem& item) const;
    bool FirstPassOfTwo() const;
    bool FileCacheOn() const;
    void StartReadAhead(int index);
    // The page read ahead when it is page `index` (its failure raised), else none.
    std::unique_ptr<TfrxReportPage> TakeReadAhead(int index);
    void DiscardReadAhead();
    // The pages the engine has finished go to the stream's reader.
    void HandOverFinishedPages();
    // Ends the stream's use of pages handed over when something is about to
    // change one of them, or what all pages are built from.
    void CutPageStream();
    void TouchPage(int index);
    // The first page handed over that the stream's reader has not taken yet
    // (the count of pages when it takes no more, or waits for the end).
    int StreamedPagesWaitingFrom();
    // Held while the store's thread changes what the stream's reader builds
    // pages from or uses the cache file; not locked without a stream.
    std::unique_lock<std::mutex> LockBuildInputs();

    std::unique_ptr<Content> c_;
    std::unique_ptr<TfrxOutline> outline_;
    std::unique_ptr<ReadAhead> ahead_;
    std::unique_ptr<PageStream> stream_; // while open
};
