/*
 * Keeps the process-wide clock in one slot that starts as the system clock.
 */
#include "app/core/util/clock.h"

namespace quorvel {

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

ManualClock::ManualClock(QDateTime start) : m_now(std::move(start)) {}

namespace {
std::shared_ptr<Clock> &clockSlot()
{
    static std::shared_ptr<Clock> slot = std::make_shared<SystemClock>();
    return slot;
}
} // namespace

Clock &appClock()
{
    return *clockSlot();
}

std::shared_ptr<Clock> setAppClock(std::shared_ptr<Clock> clock)
{
    // A copy, not a reference: it keeps the old clock alive after the slot moves on.
    auto previous = clockSlot();
    clockSlot() = clock ? std::move(clock) : std::make_shared<SystemClock>();
    return previous;
}

} // namespace quorvel
