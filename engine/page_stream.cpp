// The store's side of an export that runs beside the engine: pages handed
// over as the engine finishes them, built on the reader's thread.
#include "engine/page_stream.h"

#include "core/exception.h"
#include "engine/preview_pages_content.h"

bool TfrxPreviewPages::OpenPageStream(std::function<bool()> starting)
{
    DiscardReadAhead();
    stream_ = std::make_unique<PageStream>();
    stream_->Starting = std::move(starting);
    return true;
}

void TfrxPreviewPages::HandOverFinishedPages()
{
    PageStream& s = *stream_;
    // Standing on an earlier page, the engine may yet write to the pages
    // after it: nothing is finished by opening another.
    const int count = Count();
    if (FirstPassOfTwo() || CurPage != count - 1 || s.HandedCount >= count)
        return;
    if (!s.Started) {
        s.Started = true;
        if (!s.Starting || !s.Starting()) {
            CutPageStream();
            return;
        }
    }
    // A reader waiting for the end of the run is given the rest then.
    const auto takesNone = [&s] { return s.Cut || s.Abandoned || s.ReaderWaitsForEnd; };
    std::unique_lock lock(s.Mutex);
    s.Changed.wait(lock, [&s, &takesNone] { return int(s.Waiting.size()) < s.Depth || takesNone(); });
    if (takesNone())
        return;
    for (int i = s.HandedCount; i < count; ++i)
        s.Waiting.push_back({i, &PageItem(i)});
    s.HandedCount = count;
    if (int(s.Waiting.size()) >= s.WakeBatch)
        s.Changed.notify_all();
}

void TfrxPreviewPages::CutPageStream()
{
    if (!stream_)
        return;
    // Taken first: a page the reader is building stays as it is until it is built.
    std::lock_guard build(stream_->BuildInputs);
    std::lock_guard lock(stream_->Mutex);
    stream_->Cut = true;
    stream_->Changed.notify_all();
}

void TfrxPreviewPages::TouchPage(int index)
{
    if (stream_ && index < stream_->HandedCount)
        CutPageStream();
}

int TfrxPreviewPages::StreamedPagesWaitingFrom()
{
    PageStream& s = *stream_;
    std::lock_guard lock(s.Mutex);
    if (s.Cut || s.Abandoned || s.ReaderWaitsForEnd)
        return Count();
    return s.Waiting.empty() ? s.HandedCount : s.Waiting.front().Index;
}

std::unique_lock<std::mutex> TfrxPreviewPages::LockBuildInputs()
{
    return stream_ ? std::unique_lock(stream_->BuildInputs) : std::unique_lock<std::mutex>();
}

std::unique_ptr<TfrxReportPage> TfrxPreviewPages::NextStreamedPage(int& index)
{
    PageStream& s = *stream_;
    PageStream::Handed next;
    {
        std::unique_lock lock(s.Mutex);
        s.Changed.wait(lock, [&s] { return !s.Waiting.empty() || s.Ended || s.Cut; });
        if (s.Cut || s.Waiting.empty())
            return nullptr;
        next = s.Waiting.front();
        s.Waiting.pop_front();
        if (int(s.Waiting.size()) <= s.Depth - s.WakeBatch)
            s.Changed.notify_all();
    }
    std::lock_guard build(s.BuildInputs);
    {
        std::lock_guard lock(s.Mutex);
        if (s.Cut)
            return nullptr;
    }
    TfrxXMLItem& element = *next.Element;
    std::unique_ptr<TfrxReportPage> page;
    if (!element.Loaded()) {
        const std::unique_ptr<TfrxXMLItem> copy = c_->Document.ReadItemCopy(element);
        if (!copy)
            throw Exception(QStringLiteral("Page %1 cannot be read back from the page cache").arg(next.Index + 1));
        page = BuildPageFrom(*copy);
    } else {
        page = BuildPageFrom(element);
        // Sent to the file cache here, the page costs the engine's thread nothing.
        if (s.Unloading)
            c_->Document.UnloadItem(element);
    }
    index = next.Index;
    return page;
}

int TfrxPreviewPages::WaitForStreamEnd()
{
    PageStream& s = *stream_;
    std::unique_lock lock(s.Mutex);
    s.ReaderWaitsForEnd = true;
    s.Changed.notify_all();
    s.Changed.wait(lock, [&s] { return s.Ended || s.Cut; });
    return s.Cut ? -1 : s.HandedCount;
}

void TfrxPreviewPages::AbandonPageStream()
{
    PageStream& s = *stream_;
    std::lock_guard lock(s.Mutex);
    s.Abandoned = true;
    s.Changed.notify_all();
}

void TfrxPreviewPages::EndPageStream(bool completed)
{
    if (!stream_)
        return;
    PageStream& s = *stream_;
    // With no page handed over while the engine ran, nothing was gained by
    // drawing beside it: the pages are drawn after the run.
    if (!completed || !s.Started) {
        CutPageStream();
        return;
    }
    // What was not handed over yet: the last page, or every page since the
    // reader began to wait for the end.
    const int count = Count();
    std::lock_guard lock(s.Mutex);
    for (int i = s.HandedCount; i < count; ++i)
        s.Waiting.push_back({i, &PageItem(i)});
    s.HandedCount = count;
    s.Ended = true;
    s.Changed.notify_all();
}

bool TfrxPreviewPages::ClosePageStream()
{
    if (!stream_)
        return false;
    bool whole = false;
    {
        std::lock_guard lock(stream_->Mutex);
        whole = stream_->Ended && !stream_->Cut && !stream_->Abandoned && stream_->Waiting.empty();
    }
    stream_.reset();
    return whole;
}
