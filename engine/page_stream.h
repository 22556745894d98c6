// Pages handed by the prepared-pages store, as the engine finishes them, to
// a reader on another thread: an export that runs beside the engine.
#pragma once

#include "core/xml/xml_item.h"
#include "engine/preview_pages.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

// A page is handed over when the engine opens the page after it while it
// stands on the last page: the engine then writes only to the new page. A
// page handed over must never change again. Should the engine come back to
// one after all (a band that puts subreports side by side goes back to the
// page it started on), the stream is cut: the reader stops, and whoever
// opened the stream runs the whole pass again once the engine is done.
//
// The reader builds each page from the store's own page element, under
// `BuildInputs`. The store's thread takes that lock too while it changes
// what pages are built from — the source pages, the templates, the picture
// cache — or uses the cache file, and before it cuts the stream, after which
// it may change a page handed over: the reader checks for the cut once it
// holds the lock. Once the store has begun to send pages to the file cache,
// the reader sends each page it has built there itself, which the engine's
// thread would otherwise do.
struct TfrxPreviewPages::PageStream {
    // Called before the first page is handed over; the store's thread only.
    std::function<bool()> Starting;
    bool Started = false;

    std::mutex BuildInputs;
    bool Unloading = false; // guarded by BuildInputs

    // Everything below is guarded by Mutex.
    std::mutex Mutex;
    std::condition_variable Changed; // a page handed over, taken, or the end
    struct Handed {
        int Index = -1;
        TfrxXMLItem* Element = nullptr; // the store's page element
    };
    std::deque<Handed> Waiting; // handed over, not taken yet
    // Pages before this one are handed over; the store's thread alone changes
    // it, so it reads it without the lock.
    int HandedCount = 0;
    // The most pages handed over and not taken: the engine waits rather
    // than run further ahead of the reader. Waiting pages are the store's
    // own (no copies), so a longer queue costs no memory; it lets either
    // thread run on over a page that takes the other longer (4 pages
    // measured about 5 % slower than 16 or 64 at 1 000 pages).
    int Depth = 16;
    // Each side wakes the other for this many pages at a time, not for every
    // page: waking a thread that sleeps costs the waker a system call and,
    // on a virtual machine, more than the rest of its hand-over. The ends of
    // the stream (the end of the run, a cut, a reader that stops) wake
    // whoever waits whatever the count.
    int WakeBatch = 4;
    bool Ended = false;     // the run ended: every page is handed over
    bool Cut = false;       // the engine came back to a page handed over, or the run failed
    bool Abandoned = false; // the reader stopped
    // The reader waits for the end of the run (a page of it shows the page
    // count): the pages after are handed over at the end, not held meanwhile.
    bool ReaderWaitsForEnd = false;
};
