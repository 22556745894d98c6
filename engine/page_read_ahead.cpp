// The store's second thread, which rebuilds the next pages of a pass over
// all pages while the current one is used.
#include "engine/page_read_ahead.h"

#include "core/exception.h"
#include "engine/preview_pages_content.h"
#include "report/custom_engine.h"

#include <algorithm>

namespace {

// The thread's own copy of a page element: the element and everything
// under it (the texts shared with the original until either side changes
// its own), or for a page in the file cache what reading it back takes.
std::unique_ptr<TfrxXMLItem> ownCopy(const TfrxXMLItem& element)
{
    if (element.Loaded())
        return element.Clone();
    auto copy = std::make_unique<TfrxXMLItem>(element.Name());
    copy->SetText(element.Text());
    copy->SetUnloadable(true);
    copy->SetOffset(element.Offset());
    copy->SetLoaded(false);
    return copy;
}

} // namespace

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
    // A stream's reader builds pages from the same inputs on its own thread.
    if (!ahead_->On || index < 0 || (Engine && Engine->Running()) || stream_)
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
                    if (!job.Element->Loaded()) {
                        job.Element = c_->Document.ReadItemCopy(*job.Element);
                        if (!job.Element)
                            throw Exception(QStringLiteral("Page %1 cannot be read back from the page cache")
                                                .arg(built.Index + 1));
                    }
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
    int next = 0;
    int room = 0;
    {
        std::lock_guard lock(ahead.Mutex);
        next = std::max(index, ahead.last() + 1);
        room = ReadAhead::Depth - ahead.pending();
    }
    // The elements are copied here on the store's thread, which alone reads
    // the document; the lock is not held meanwhile, so the thread can hand
    // over what it has built.
    std::vector<ReadAhead::Job> jobs;
    for (const int count = Count(); next < count && room > 0; ++next, --room) {
        // Only pages in a row that are not cached.
        bool cached = false;
        for (const auto& entry : c_->PageCache)
            cached = cached || entry.first == next;
        if (cached)
            break;
        const TfrxXMLItem& item = PageItem(next);
        jobs.push_back({next, ownCopy(item)});
    }
    if (jobs.empty())
        return;
    std::lock_guard lock(ahead.Mutex);
    for (ReadAhead::Job& job : jobs)
        ahead.Wanted.push_back(std::move(job));
    ahead.Wake.notify_one();
}
