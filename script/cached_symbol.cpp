#include "script/cached_symbol.h"

#include "script/script.h"

#include <atomic>

namespace {

// Starts at 1 so that a cache that never looked anything up is out of date.
std::atomic<uint64_t> generation{1};

} // namespace

uint64_t SymbolTablesGeneration()
{
    return generation.load(std::memory_order_acquire);
}

void SymbolTablesChanged()
{
    generation.fetch_add(1, std::memory_order_acq_rel);
}

TfsCustomVariable* TfsCachedSymbol::Find(const TfsScript& script)
{
    const uint64_t now = SymbolTablesGeneration();
    // The lookup goes on into the parent scripts; a script that hangs
    // under another one is looked up afresh when its parent is another.
    if (script_ != &script || parent_ != script.Parent() || generation_ != now) {
        symbol_ = script.FindSymbol(name_);
        script_ = &script;
        parent_ = script.Parent();
        generation_ = now;
    }
    return symbol_;
}
