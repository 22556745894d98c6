// The read-ahead worker of the prepared-pages store.
#pragma once

#include "core/xml/xml_item.h"
#include "engine/preview_pages.h"
#include "report/report_page.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The pages being rebuilt on the second thread, and what came of them. The
// thread lives as long as the store once started, and keeps a few pages
// ahead of the one handed out: one thread per page would start every page
// with the allocator's per-thread caches empty, and a page at a time would
// leave both threads waiting on each other at every page.
//
// The thread never reads the store's document: each page asked for comes
// with its own copy of the page element, so that the anchors, outline and
// page numbers the store's other methods add or change can never move
// under it. A page in the file cache comes as a copy of its unloaded
// element, and the thread reads it back from the cache file itself. What it
// shares with the store besides — the cache file, the source pages, the
// templates, the picture cache and the build recipes — the store uses or
// changes only while the thread is idle: every method that does, and a page
// built on the store's thread, stops the read-ahead first (DiscardReadAhead).
struct TfrxPreviewPages::ReadAhead {
    static constexpr int Depth = 3; // pages asked for, being built or built

    struct Job {
        int Index = -1;
        // The thread's own copy; for a page in the file cache a copy of the
        // unloaded element, which the thread reads back itself.
        std::unique_ptr<TfrxXMLItem> Element;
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
