#pragma once

#include <QStringList>

#include <chrono>
#include <functional>

namespace quorvel {

// The stopwatch of one find: each step noted with the time since the one before, for
// the line that says where the time went.
class StepTimer
{
public:
    using Now = std::function<std::chrono::microseconds()>;

    // Starts now; `now` reads a steady clock unless a test gives its own.
    explicit StepTimer(Now now = {});

    void noteStepTime(const QString &step);
    const QStringList &stepLines() const { return m_lines; }
    std::chrono::microseconds total() const;

private:
    Now m_now;
    std::chrono::microseconds m_start;
    std::chrono::microseconds m_previous;
    QStringList m_lines;
};

// The step lines, then "total" and the whole time, joined with " · ".
QString stepTimingsText(const StepTimer &timer);
std::chrono::microseconds stepTimerTotal(const StepTimer &timer);

} // namespace quorvel
