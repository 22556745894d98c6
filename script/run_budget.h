// What the host of a script engine allows the scripts of one run: a limit on
// the time they may spend running, and a poll through which the host stops
// them from outside (the preview's Cancel). Loops count their rounds and
// procedure calls their calls here, so a script that never ends is stopped
// wherever it spins; between clock readings a round costs a decrement.
#pragma once

#include "core/exception.h"

#include <chrono>
#include <functional>

// A script ran out of what its host allowed. Scripts cannot catch it: a
// handler that swallowed it would let the loop around it spin on.
class EScriptLimit : public Exception {
public:
    using Exception::Exception;
};

class TfsStatement;

// Runs a statement list; memory running out on the way is a script error
// (EScriptLimit) that names it, not an exception nobody expects.
void RunStatements(TfsStatement& list);

// The monotonic clock as of its last tick (a few milliseconds apart), read
// without asking the hardware: the budget reads it as every expression of a
// report starts and ends, where a precise reading cost more than a short
// expression. Summed over many short runs it is right on average, as a run
// counts a whole tick exactly when a tick falls inside it.
struct TfsCoarseClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<TfsCoarseClock>;
    static constexpr bool is_steady = true;
    static time_point now() noexcept;
};

class TfsRunBudget {
public:
    using Clock = TfsCoarseClock;

    // The time scripts may run in all, from Start on; zero allows any time.
    std::chrono::milliseconds TimeLimit{0};
    // Asked about every 50 ms while a script runs; true stops the run. The
    // window's host processes its events here, so Cancel can be clicked.
    std::function<bool()> OnPoll;
    // Told once when the budget runs out, before the error is raised: the
    // host stops its own work too rather than fail at every later script.
    std::function<void()> OnStop;

    // A new run: nothing used, nothing stopped.
    void Start();
    bool Exhausted() const { return !stopMessage_.isEmpty(); }
    bool Cancelled() const { return cancelled_; }
    // The error a spent budget raises; empty while it lasts.
    const QString& StopMessage() const { return stopMessage_; }

    // One round of a loop or one call; raises EScriptLimit once the budget is spent.
    void Charge()
    {
        if (--countdown_ <= 0)
            check();
    }

    // Marks script code running: the time between the outermost Enter and
    // its Leave counts against the limit (the engine's own work between
    // scripts does not).
    class Running {
    public:
        explicit Running(TfsRunBudget* budget);
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        TfsRunBudget* budget_;
    };

private:
    // Rounds between two readings of the clock: a few microseconds of the
    // simplest loop, far below anything a person or a limit could notice.
    static constexpr int kRoundsPerCheck = 4096;

    void check();
    [[noreturn]] void stop(const QString& message, bool cancelled);
    Clock::duration usedSoFar(Clock::time_point now) const;

    int countdown_ = kRoundsPerCheck;
    int running_ = 0;
    Clock::time_point enteredAt_{};
    Clock::duration used_{};
    Clock::time_point lastPoll_{};
    QString stopMessage_;
    bool cancelled_ = false;
};
