#include "core/event_pump.h"

#include <QCoreApplication>

#include <chrono>

void PumpEvents()
{
    using Clock = std::chrono::steady_clock;
    constexpr auto kInterval = std::chrono::milliseconds(10);
    // Per thread: each thread has its own event queue. The first call of a
    // thread always handles its events.
    thread_local Clock::time_point next{};
    if (!QCoreApplication::instance())
        return;
    const Clock::time_point now = Clock::now();
    if (now < next)
        return;
    QCoreApplication::processEvents();
    next = Clock::now() + kInterval;
}
