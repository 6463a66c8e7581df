/*
 * Measures the steps of a find against an injectable clock and joins them into one line of text.
 */
#include "app/keywords/finding/step_timer.h"

#include "app/core/tasks/duration_text.h"

namespace quorvel {

namespace {

std::chrono::microseconds steadyNow()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

} // namespace

// The initialisers depend on each other: the clock must be set before m_start reads it, and the
// first step is measured from construction.
StepTimer::StepTimer(Now now) : m_now(now ? std::move(now) : Now(&steadyNow)), m_start(m_now()), m_previous(m_start) {}

void StepTimer::noteStepTime(const QString &step)
{
    const std::chrono::microseconds at = m_now();
    m_lines << step + QLatin1Char(' ') + formatDuration(at - m_previous);
    m_previous = at;
}

std::chrono::microseconds StepTimer::total() const
{
    return m_now() - m_start;
}

QString stepTimingsText(const StepTimer &timer)
{
    QStringList parts = timer.stepLines();
    // The total reads the clock again, so it also includes the time since the last noted step.
    parts << QStringLiteral("total ") + formatDuration(timer.total());
    return parts.join(QStringLiteral(" · "));
}

std::chrono::microseconds stepTimerTotal(const StepTimer &timer)
{
    return timer.total();
}

} // namespace quorvel
