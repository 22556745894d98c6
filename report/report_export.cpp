#include "core/date_time.h"
#include "core/exception.h"
#include "core/page_range.h"
#include "platform/painter_canvas.h"
#include "report/bands.h"
#include "report/custom_export_filter.h"
#include "report/custom_preview_pages.h"
#include "report/data_band.h"
#include "report/memo_view.h"
#include "report/picture_view.h"
#include "report/report.h"
#include "report/report_page.h"
#include "resources/resources.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace {

constexpr double PixelsPerMillimetre = 3.77953;

// One pass of a filter over the prepared pages. Objects are handed to the
// filter one by one; the scratch bitmap gives text objects that size
// themselves a surface to measure on. A pass beside the engine runs on a
// thread of its own: it leaves the progress and the Cancel button, which
// belong to the engine's run then, alone.
class ExportPass {
public:
    ExportPass(TfrxReport& report, TfrxCustomPreviewPages& pages, TfrxCustomExportFilter& filter,
               bool besideEngine = false)
        : report_(report), pages_(pages), filter_(filter), besideEngine_(besideEngine),
          scratch_(1, 1, QImage::Format_RGB32)
    {
    }

    void exportPage(int index, int count)
    {
        if (TfrxReportPage* page = pages_.Page(index))
            exportPage(*page, index, count);
    }

    void exportPage(TfrxReportPage& pageObject, int index, int count)
    {
        TfrxReportPage* page = &pageObject;
        if (!besideEngine_ && filter_.ShowProgress && report_.OnProgress)
            report_.OnProgress(&report_, ptExporting, index + 1);
        filter_.StartExportPage(page, index);
        // EndExportPage follows StartExportPage on every path.
        struct PageEnd {
            TfrxCustomExportFilter& filter;
            TfrxReportPage* page;
            int index;
            ~PageEnd() noexcept(false)
            {
                if (std::uncaught_exceptions() > 0) {
                    try {
                        filter.EndExportPage(page, index);
                    } catch (...) {
                    }
                } else {
                    filter.EndExportPage(page, index);
                }
            }
        };
        {
            PageEnd end{filter_, page, index};
            const bool mirrored = page->MirrorMargins && index % 2 == 1;
            page->SetLeft((mirrored ? page->RightMargin : page->LeftMargin) * PixelsPerMillimetre);
            page->SetTop(page->TopMargin * PixelsPerMillimetre);

            TfrxPictureView background(nullptr);
            background.SetName(QStringLiteral("_pagebackground"));
            background.Color = page->Color;
            background.Frame().Assign(page->Frame());
            background.Picture().Assign(page->BackPicture());
            background.Stretched = true;
            background.KeepAspectRatio = false;
            background.SetBounds(page->Left(), page->Top(),
                                 page->Width() - (page->LeftMargin + page->RightMargin) * PixelsPerMillimetre,
                                 page->Height() - (page->TopMargin + page->BottomMargin) * PixelsPerMillimetre);
            // A picture of no band: only its passing to the filter applies.
            if (!filter_.DataOnly)
                passToFilter(&background);

            // A copy of the list: text objects that size themselves realign their band.
            const QList<TfrxComponent*> children = page->Objects();
            for (TfrxComponent* child : children) {
                if (filter_.SuppressPageHeadersFooters) {
                    if (ClassCast<TfrxPageHeader>(child) && index != 0)
                        continue;
                    if (ClassCast<TfrxPageFooter>(child) && index != count - 1)
                        continue;
                }
                exportObject(child, count);
                const QList<TfrxComponent*> grandChildren = child->Objects();
                for (TfrxComponent* object : grandChildren)
                    exportObject(object, count);
            }
        }
        // The page object stays in the store's page cache: it must not keep
        // the margins it was given for this pass.
        page->SetLeft(0);
        page->SetTop(0);
    }

private:
    // A fault in one object (a size too large to draw, say) names the object,
    // so that the operator knows where to look in the report.
    void exportObject(TfrxComponent* object, int count)
    {
        try {
            exportOne(object, count);
        } catch (const Exception& e) {
            if (object->Name().isEmpty() || e.message().startsWith(object->Name() + u':'))
                throw;
            throw Exception(QStringLiteral("%1: %2").arg(object->Name(), e.message()));
        }
    }

    void exportOne(TfrxComponent* object, int count)
    {
        if (filter_.DataOnly && !ClassCast<TfrxDataBand>(object->Parent()))
            return;
        if (auto* memo = ClassCast<TfrxCustomMemoView>(object)) {
            if (memo->Highlight().Active)
                memo->SetFont(memo->Highlight().Font());
            memo->TotalPages = count;
            memo->CopyNo = 1;
            memo->ReplaceMarkers();
            if (memo->AutoWidth) {
                QPainter painter(&scratch_);
                PainterCanvas canvas(painter, 96, 96);
                memo->Draw(canvas, 1, 1, 0, 0);
            }
        }
        passToFilter(object);
    }

    void passToFilter(TfrxComponent* object)
    {
        filter_.ExportComponent(object);
        if (!besideEngine_ && report_.Terminated())
            throw EExportTerminated();
    }

    TfrxReport& report_;
    TfrxCustomPreviewPages& pages_;
    TfrxCustomExportFilter& filter_;
    const bool besideEngine_;
    QImage scratch_;
};

// Whether the line holds a marker filled in when the page is drawn: those
// of ReplaceMarkers, or "[TOTALPAGES]" (in any case) of the text exports.
bool holdsDrawingMarker(const QString& line)
{
    if (TfrxCustomMemoView::HoldsMarkerEnd(line))
        return true;
    static constexpr QStringView total = u"[TOTALPAGES]";
    for (qsizetype at = line.indexOf(u']'); at >= 0; at = line.indexOf(u']', at + 1))
        if (at + 1 >= total.size() &&
            QStringView(line).mid(at + 1 - total.size(), total.size()).compare(total, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Whether drawing the page needs what only the end of the run knows: the
// page count a text shows, or the page of an anchor a link points to (an
// anchor may come later in the report).
bool needsRunEnd(const TfrxReportPage& page)
{
    for (TfrxComponent* object : page.AllObjects()) {
        const TfrxView* view = ClassCast<TfrxView>(object);
        if (!view)
            continue;
        if (view->URL.startsWith(u'#'))
            return true;
        if (const TfrxCustomMemoView* memo = ClassCast<TfrxCustomMemoView>(object))
            for (const QString& line : memo->Memo())
                if (holdsDrawingMarker(line))
                    return true;
    }
    return false;
}

// The thread that draws the pages of a stream in order as the store hands
// them over, and how far it got.
class PageStreamReader {
public:
    PageStreamReader(TfrxCustomPreviewPages& pages, ExportPass& pass)
        : pages_(pages), pass_(pass), thread_([this] { run(); })
    {
    }
    // Left early (the run raised), the stream is cut so that the thread ends.
    ~PageStreamReader()
    {
        if (thread_.joinable()) {
            pages_.EndPageStream(false);
            thread_.join();
        }
    }
    PageStreamReader(const PageStreamReader&) = delete;
    PageStreamReader& operator=(const PageStreamReader&) = delete;

    // Once the stream has ended: waits for the thread, telling `progress`
    // (when given) of each page it draws meanwhile. The failure of drawing
    // a page, if any.
    std::exception_ptr finish(const std::function<void(int)>& progress)
    {
        std::unique_lock lock(mutex_);
        int shown = 0;
        for (;;) {
            changed_.wait(lock, [&] { return finished_ || (progress && drawn_ != shown); });
            if (progress && drawn_ != shown) {
                shown = drawn_;
                lock.unlock();
                progress(shown);
                lock.lock();
                continue;
            }
            break;
        }
        lock.unlock();
        thread_.join();
        return failure_;
    }

private:
    void run()
    {
        try {
            int index = -1;
            while (std::unique_ptr<TfrxReportPage> page = pages_.NextStreamedPage(index)) {
                int count = index + 1;
                if (needsRunEnd(*page)) {
                    count = pages_.WaitForStreamEnd();
                    if (count < 0)
                        break;
                }
                pass_.exportPage(*page, index, count);
                std::lock_guard lock(mutex_);
                drawn_ = index + 1;
                changed_.notify_one();
            }
        } catch (...) {
            failure_ = std::current_exception();
            pages_.AbandonPageStream();
        }
        std::lock_guard lock(mutex_);
        finished_ = true;
        changed_.notify_one();
    }

    TfrxCustomPreviewPages& pages_;
    ExportPass& pass_;
    std::exception_ptr failure_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int drawn_ = 0;
    bool finished_ = false;
    std::thread thread_; // last: it starts once the rest is made
};

// Ends a pass that StartExport began: the target is closed on every path,
// and a pass that did not finish leaves no file behind.
void closePass(TfrxCustomExportFilter& filter, std::exception_ptr& failure, bool terminated)
{
    filter.SetCancelled(terminated || failure);
    try {
        filter.EndExport();
    } catch (const std::exception&) {
        if (!failure && !terminated)
            failure = std::current_exception();
    }
    const bool complete = !failure && !terminated;
    try {
        filter.FinishOutput(complete);
    } catch (const std::exception&) {
        if (complete)
            failure = std::current_exception();
    }
}

QString messageOf(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const Exception& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    }
}

} // namespace

bool TfrxReport::Export(TfrxCustomExportFilter* filter)
{
    if (!filter)
        return false;
    TfrxCustomPreviewPages* pages = PreviewPages();
    filter->CreationTime = Now();
    filter->Report = this;
    if (filter->ShowDialog && filter->ShowSetupDialog() != 1)
        return false;
    if (filter->CurrentPageOnly)
        filter->PageRange = QString::number(pages ? pages->CurPreviewPage : 1);

    SetTerminated(false);
    const int count = pages ? pages->Count() : 0;
    std::exception_ptr failure;
    bool terminated = false;
    try {
        const PageRange range = ParsePageNumbers(filter->PageRange, count);
        if (filter->OnBeginExport)
            filter->OnBeginExport(filter);
        if (!filter->StartExport())
            return true;
        if (filter->ShowProgress && OnProgressStart)
            OnProgressStart(this, ptExporting, 0);
        try {
            std::unique_ptr<ExportPass> pass;
            if (pages)
                pass = std::make_unique<ExportPass>(*this, *pages, *filter);
            for (int i = 0; i < count; ++i) {
                if (!range.IsAll() && !range.Contains(i + 1))
                    continue;
                pass->exportPage(i, count);
                if (QCoreApplication::instance())
                    QCoreApplication::processEvents();
                if (Terminated())
                    throw EExportTerminated();
            }
        } catch (const EExportTerminated&) {
            terminated = true;
        } catch (const std::exception&) {
            failure = std::current_exception();
        }
        if (filter->ShowProgress && OnProgressStop)
            OnProgressStop(this, ptExporting, 0);
        closePass(*filter, failure, terminated);
    } catch (const std::exception&) {
        failure = std::current_exception();
        filter->SetCancelled(true);
        try {
            filter->FinishOutput(false);
        } catch (const std::exception&) {
        }
    }
    if (terminated && !failure)
        return false;
    return reportExportFailure(failure);
}

bool TfrxReport::reportExportFailure(std::exception_ptr failure)
{
    if (!failure)
        return true;
    Errors.Add(messageOf(failure));
    ShowErrorMessage(Resources().Get(QStringLiteral("clErrors")) + QStringLiteral("\r\n") +
                     Errors.Items().join(QStringLiteral("\r\n")));
    return false;
}

TfrxReport::ExportRun TfrxReport::PrepareAndExport(TfrxCustomExportFilter* filter)
{
    ExportRun run;
    TfrxCustomPreviewPages* pages = PreviewPages();
    const bool beside = filter && pages && filter->ExportsBesideEngine() && !filter->ShowDialog &&
                        !filter->CurrentPageOnly && filter->PageRange.trimmed().isEmpty() &&
                        !filter->SuppressPageHeadersFooters;
    const auto afterTheRun = [&] {
        run.Prepared = PrepareReport();
        run.Exported = run.Prepared && Export(filter);
        return run;
    };
    if (!beside)
        return afterTheRun();

    // The pass starts, and its thread with it, when the store hands over
    // the first page, on the engine's thread: a report of one page is
    // drawn after the run, where the engine has made ready what the
    // drawing needs, rather than on a thread that starts cold.
    ExportPass pass(*this, *pages, *filter, true);
    std::optional<PageStreamReader> reader;
    bool started = false;
    const auto start = [&]() -> bool {
        filter->CreationTime = Now();
        filter->Report = this;
        try {
            if (filter->OnBeginExport)
                filter->OnBeginExport(filter);
            started = filter->StartExport();
        } catch (const std::exception&) {
            // A target that cannot be opened: the pass after the run says so.
            filter->SetCancelled(true);
            try {
                filter->FinishOutput(false);
            } catch (const std::exception&) {
            }
            return false;
        }
        if (started)
            reader.emplace(*pages, pass);
        return started;
    };
    if (!pages->OpenPageStream(start))
        return afterTheRun();

    std::exception_ptr failure;
    run.Prepared = PrepareReport();
    pages->EndPageStream(run.Prepared);
    if (reader) {
        // What is left to draw once the run is over shows as the export's progress.
        const bool showProgress = run.Prepared && filter->ShowProgress && OnProgress;
        if (showProgress && OnProgressStart)
            OnProgressStart(this, ptExporting, 0);
        std::function<void(int)> progress;
        if (showProgress)
            progress = [this](int page) { OnProgress(this, ptExporting, page); };
        failure = reader->finish(progress);
        if (showProgress && OnProgressStop)
            OnProgressStop(this, ptExporting, 0);
    }
    const bool whole = pages->ClosePageStream();
    if (!run.Prepared || !whole) {
        if (started) {
            std::exception_ptr none;
            closePass(*filter, none, true);
        }
        // No page was handed over while the engine ran, the engine came back
        // to a page drawn already, or drawing one failed: the ordinary pass
        // over the finished pages does it, and says what failed.
        run.Exported = run.Prepared && Export(filter);
        return run;
    }
    closePass(*filter, failure, false);
    run.Exported = reportExportFailure(failure);
    run.BesideEngine = run.Exported;
    return run;
}
