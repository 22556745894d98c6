// The store's side of an export that runs beside the engine: pages handed
// over as the engine finishes them, built on the reader's thread.
#include "engine/page_stream.h"

#include "core/exception.h"
#include "engine/page_builder.h"
#include "engine/preview_pages_content.h"

#include <vector>

using namespace PreparedPage;

bool TfrxPreviewPages::OpenPageStream()
{
    DiscardReadAhead();
    stream_ = std::make_unique<PageStream>();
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
    {
        std::lock_guard lock(s.Mutex);
        // A reader waiting for the end of the run is given the rest then.
        if (s.Cut || s.Abandoned || s.ReaderWaitsForEnd)
            return;
    }
    std::vector<PageStream::Handed> pages;
    for (int i = s.HandedCount; i < count; ++i)
        pages.push_back({i, copyPageElement(PageItem(i))});
    std::unique_lock lock(s.Mutex);
    s.Changed.wait(lock, [&s] {
        return int(s.Waiting.size()) < s.Depth || s.Cut || s.Abandoned || s.ReaderWaitsForEnd;
    });
    for (PageStream::Handed& page : pages)
        s.Waiting.push_back(std::move(page));
    s.HandedCount = count;
    s.Changed.notify_all();
}

void TfrxPreviewPages::CutPageStream()
{
    if (!stream_)
        return;
    std::lock_guard lock(stream_->Mutex);
    stream_->Cut = true;
    stream_->Changed.notify_all();
}

void TfrxPreviewPages::TouchPage(int index)
{
    if (stream_ && index < stream_->HandedCount)
        CutPageStream();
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
        next = std::move(s.Waiting.front());
        s.Waiting.pop_front();
        s.Changed.notify_all();
    }
    std::lock_guard build(s.BuildInputs);
    if (!next.Element->Loaded()) {
        next.Element = c_->Document.ReadItemCopy(*next.Element);
        if (!next.Element)
            throw Exception(QStringLiteral("Page %1 cannot be read back from the page cache").arg(next.Index + 1));
    }
    index = next.Index;
    return BuildPageFrom(*next.Element);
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
    if (!completed) {
        CutPageStream();
        return;
    }
    // What was not handed over yet: the last page, or every page since the
    // reader began to wait for the end.
    std::vector<PageStream::Handed> pages;
    const int count = Count();
    for (int i = s.HandedCount; i < count; ++i)
        pages.push_back({i, copyPageElement(PageItem(i))});
    std::lock_guard lock(s.Mutex);
    for (PageStream::Handed& page : pages)
        s.Waiting.push_back(std::move(page));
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
