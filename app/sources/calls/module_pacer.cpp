/*
 * Spaces calls out by keeping, for each schedule, the time its next call may start, and moving
 * that time on by a pause times one shared factor. Kinds listed in m_pauses.apart have their own
 * schedule; other kinds, and calls without one, share m_nextFree. slowDown and speedUp change only
 * the slots booked after them.
 */
#include "app/sources/calls/module_pacer.h"

#include "app/sources/calls/module_request.h"
#include "app/sources/calls/wait_clock.h"

#include <cmath>

namespace quorvel {

QCoro::Task<std::chrono::microseconds> ModulePacer::waitForSlot(std::optional<DataKind> kind, StopSignalPtr stop)
{
    WaitClock &clock = waitClock();
    const qint64 now = clock.nowMicros();
    const bool ownSchedule = kind && m_pauses.apart.contains(*kind);
    qint64 &nextFree = ownSchedule ? m_nextFreeByKind[*kind] : m_nextFree;
    const std::chrono::microseconds pause = ownSchedule ? m_pauses.apart.at(*kind) : m_pauses.every;
    // An idle schedule starts from now, so unused time is not saved up. With nextFree at 5 s, now
    // at 3 s and a scaled pause of 2 s, this call waits 2 s and the next may start at 7 s.
    const qint64 slot = std::max(nextFree, now);
    // Booked before the wait, so calls that ask together queue in asking order.
    nextFree = slot + scaledPause(pause).count();
    if (slot > now && !co_await clock.waitUntil(slot, stop))
        throw SourceStopped();
    if (stop && stop->isFired())
        throw SourceStopped();
    co_return std::chrono::microseconds(slot - now);
}

std::chrono::microseconds ModulePacer::timeUntilNextRequest(std::optional<DataKind> kind) const
{
    const bool ownSchedule = kind && m_pauses.apart.contains(*kind);
    qint64 nextFree = m_nextFree;
    if (ownSchedule) {
        const auto found = m_nextFreeByKind.find(*kind);
        nextFree = found == m_nextFreeByKind.end() ? 0 : found->second;
    }
    return std::chrono::microseconds(std::max<qint64>(0, nextFree - waitClock().nowMicros()));
}

void ModulePacer::slowDown()
{
    const qint64 now = waitClock().nowMicros();
    // Refusals that come in a burst stretch the pauses once, not once each.
    if (now - m_lastSlowDown < coolOffMicros)
        return;
    m_lastSlowDown = now;
    m_factor = std::min(m_factor * step, most);
    m_successes = 0;
}

void ModulePacer::speedUp()
{
    if (m_factor <= 1.0)
        return;
    if (++m_successes >= successesToRecover) {
        m_factor = std::max(m_factor / step, 1.0);
        m_successes = 0;
    }
}

std::chrono::microseconds ModulePacer::scaledPause(std::chrono::microseconds pause) const
{
    return std::chrono::microseconds(std::llround(double(pause.count()) * m_factor));
}

} // namespace quorvel
