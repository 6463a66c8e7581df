#pragma once

// Runs a client call on the event loop against a manual clock: retry waits of
// up to a minute are passed at once, a time-out only when the test says so.

#include "app/ai/clients/ai_http_exchange.h"
#include "app/sources/calls/wait_clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace quorvel::test {

template <typename T>
struct AiOutcome
{
    std::optional<T> value;
    std::optional<AiError> error;
    std::optional<AiHttpFailure> failure;
    bool done = false;
    std::optional<QCoro::Task<void>> runner;
};

template <typename T>
std::shared_ptr<AiOutcome<T>> startAi(QCoro::Task<T> task)
{
    auto outcome = std::make_shared<AiOutcome<T>>();
    outcome->runner.emplace([](QCoro::Task<T> inner, AiOutcome<T> *out) -> QCoro::Task<void> {
        try {
            out->value = co_await std::move(inner);
        } catch (const AiError &error) {
            out->error = error;
        } catch (const AiHttpFailure &failure) {
            out->failure = failure;
        }
        out->done = true;
    }(std::move(task), outcome.get()));
    return outcome;
}

// Processes events until the condition holds (false after 10 s of real time).
// Waits of the clock within a minute are passed as they come.
template <typename Condition>
bool runUntil(ManualWaitClock &clock, Condition condition, bool passRetryWaits = true)
{
    QElapsedTimer real;
    real.start();
    while (!condition()) {
        if (real.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const auto next = clock.nextMoment();
        if (passRetryWaits && next && *next - clock.nowMicros() <= 60'000'000)
            clock.set(*next);
    }
    return true;
}

template <typename T>
std::shared_ptr<AiOutcome<T>> finishAi(ManualWaitClock &clock, QCoro::Task<T> task)
{
    auto outcome = startAi(std::move(task));
    EXPECT_TRUE(runUntil(clock, [&] { return outcome->done; })) << "the call did not end";
    return outcome;
}

// Installs a manual clock for the life of the object.
struct ManualClockScope
{
    std::shared_ptr<ManualWaitClock> clock = std::make_shared<ManualWaitClock>(1'000'000'000);
    std::shared_ptr<WaitClock> previous = setWaitClock(clock);
    ~ManualClockScope() { setWaitClock(previous); }
};

} // namespace quorvel::test
