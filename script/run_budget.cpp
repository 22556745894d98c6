/*
 * Charge counts rounds down, and every 4096 rounds check reads the coarse clock. It compares the
 * time spent inside Running scopes with TimeLimit and asks OnPoll at most every 50 ms. Running
 * scopes nest through a counter, so only the outermost one adds its elapsed time to used_. stop
 * records the message, calls OnStop and throws; from then on every check throws the same message
 * until Start clears it.
 */
#include "script/run_budget.h"

#include "script/statement.h"

#include <ctime>
#include <new>

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(50);

} // namespace

TfsCoarseClock::time_point TfsCoarseClock::now() noexcept
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return time_point(std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec));
}

void TfsRunBudget::Start()
{
    countdown_ = kRoundsPerCheck;
    used_ = {};
    enteredAt_ = Clock::now();
    lastPoll_ = enteredAt_;
    stopMessage_.clear();
    cancelled_ = false;
}

TfsRunBudget::Clock::duration TfsRunBudget::usedSoFar(Clock::time_point now) const
{
    // While code runs, the open interval since the outermost entry is added: used_ of 2 s plus 0.5
    // s since entry gives 2.5 s.
    return running_ > 0 ? used_ + (now - enteredAt_) : used_;
}

void TfsRunBudget::check()
{
    // Once spent, every later round stops at once: the handler of an
    // enclosing try or the next event must not get a fresh allowance.
    if (Exhausted()) {
        // A zero countdown sends the very next Charge back here.
        countdown_ = 0;
        throw EScriptLimit(stopMessage_);
    }
    countdown_ = kRoundsPerCheck;
    const Clock::time_point now = Clock::now();
    if (TimeLimit.count() > 0 && usedSoFar(now) > TimeLimit) {
        const auto seconds = std::chrono::duration<double>(TimeLimit).count();
        stop(QStringLiteral("Script stopped: it ran longer than the time limit of %1 s "
                            "(the option --script-time-limit sets it)")
                 .arg(seconds, 0, 'g', 6),
             false);
    }
    if (OnPoll && now - lastPoll_ >= kPollInterval) {
        lastPoll_ = now;
        if (OnPoll())
            stop(QStringLiteral("Script stopped: the preparation was cancelled"), true);
    }
}

void TfsRunBudget::stop(const QString& message, bool cancelled)
{
    stopMessage_ = message;
    cancelled_ = cancelled;
    countdown_ = 0;
    if (OnStop)
        OnStop();
    throw EScriptLimit(stopMessage_);
}

TfsRunBudget::Running::Running(TfsRunBudget* budget) : budget_(budget)
{
    // The post-increment yields the old count, so only the outermost scope stamps the entry time.
    if (budget_ && budget_->running_++ == 0)
        budget_->enteredAt_ = Clock::now();
}

TfsRunBudget::Running::~Running()
{
    if (budget_ && --budget_->running_ == 0)
        budget_->used_ += Clock::now() - budget_->enteredAt_;
}

void RunStatements(TfsStatement& list)
{
    try {
        list.RunList();
    } catch (const std::bad_alloc&) {
        throw EScriptLimit(QStringLiteral("Out of memory: the script asked for more memory than the machine could give"));
    }
}
