// The prepared pages as the engine, the preview, printing and the exports
// use them; the store itself lives with the engine.
#pragma once

#include <QString>
#include <QSizeF>

#include <functional>
#include <memory>

class Canvas;
class QIODevice;
class TfrxComponent;
class TfrxCustomEngine;
class TfrxCustomOutline;
class TfrxReport;
class TfrxReportPage;

class TfrxCustomPreviewPages {
public:
    virtual ~TfrxCustomPreviewPages() = default;

    virtual int Count() const = 0;
    // The rebuilt page; none for an index outside the store.
    virtual TfrxReportPage* Page(int index) = 0;
    // Report pixels, rounded; (0, 0) for an index outside the store.
    virtual QSizeF PageSize(int index) = 0;

    virtual void Clear() = 0;
    virtual void Initialize() = 0;
    virtual void AddObject(TfrxComponent* object) = 0;
    virtual void AddPage(TfrxReportPage* page) = 0;
    virtual void AddSourcePage(TfrxReportPage* page) = 0;
    virtual void AddToSourcePage(TfrxComponent* object) = 0;
    virtual void StartPass() = 0;
    virtual void DropFirstPassPages() = 0;
    virtual void CutObjects(int position) = 0;
    virtual void Finish() = 0;
    virtual void IncLogicalPageNumber() = 0;
    virtual void ResetLogicalPageNumber() = 0;
    virtual void PasteObjects(double x, double y) = 0;
    virtual void ShiftAnchors(int from, int newTop) = 0;
    virtual void AddPicture(TfrxComponent* picture) = 0;
    virtual bool BandExists(TfrxComponent* band) = 0;
    virtual int CurPosition() = 0;
    virtual int AnchorCursor() const = 0;
    virtual double LastY(double x) = 0;
    virtual int LogicalPageNo() const = 0;
    virtual int LogicalTotalPages() const = 0;
    virtual void AddEmptyPage(int index) = 0;
    virtual void DeletePage(int index) = 0;
    virtual void ModifyPage(int index, TfrxReportPage* page) = 0;
    virtual void DrawPage(int index, Canvas& canvas, double scaleX, double scaleY, double offsetX, double offsetY) = 0;
    virtual void LoadFromStream(QIODevice& stream, bool allowPartialLoading = false) = 0;
    virtual void SaveToStream(QIODevice& stream) = 0;
    // Whether the file exists; a missing file raises only when asked to.
    virtual bool LoadFromFile(const QString& fileName, bool exceptionIfNotFound = false) = 0;
    virtual void SaveToFile(const QString& fileName) = 0;

    virtual void AddAnchor(const QString& text) = 0;
    // 1-based page of the latest anchor of that text (letter case ignored); 1 when none.
    virtual int GetAnchorPage(const QString& text) = 0;

    enum TfrxAddPageAction { apWriteOver, apAdd };
    TfrxAddPageAction AddPageAction = apWriteOver;
    int CurPage = -1;
    // The page the preview shows, 1-based.
    int CurPreviewPage = 1;
    int FirstPage = 0;
    TfrxCustomEngine* Engine = nullptr;
    // What text objects print for [CopyName#] and how much they are scaled
    // while DrawPage draws them: a print job sets both around each page
    // (the copy counted from 1); elsewhere no copy and no scale.
    int DrawCopyNo = 0;
    double DrawPrintScale = 1;
    TfrxReport* Report = nullptr;

    virtual TfrxCustomOutline& Outline() = 0;

    // Handing the pages, as the engine finishes them, to a reader on another
    // thread, so that an export goes on beside the engine. Opened on the
    // store's thread before the run; false when this store cannot.
    // `starting` is called on the store's thread right before the first page
    // is handed over (it starts the reader); false from it cuts the stream.
    // A run that hands over no page before its end leaves the stream unused.
    virtual bool OpenPageStream(std::function<bool()> starting);
    // On the reader's thread: the next page handed over, built for the
    // reader alone, and its index; none once the run has ended and every
    // page was taken, or when the stream was cut.
    virtual std::unique_ptr<TfrxReportPage> NextStreamedPage(int& index);
    // On the reader's thread: waits for the end of the run and gives the
    // number of pages, for a page that shows it; -1 when the stream was cut.
    virtual int WaitForStreamEnd();
    // On the reader's thread: it takes no more pages.
    virtual void AbandonPageStream();
    // On the store's thread once the run is over: a run that completed hands
    // over its last pages, one that did not cuts the stream.
    virtual void EndPageStream(bool completed);
    // On the store's thread once the reader has stopped. True when the
    // reader was given every page and none changed after it was handed over.
    virtual bool ClosePageStream();
};
