#pragma once

#include <QDateTime>

#include <memory>

namespace quorvel {

// The one source of "now". The app uses the system clock; tests swap in a
// manual clock so they can move through days and waits without sleeping.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock : public Clock
{
public:
    QDateTime now() const override;
};

// A clock that only moves when told to.
class ManualClock : public Clock
{
public:
    explicit ManualClock(QDateTime start = QDateTime::fromMSecsSinceEpoch(0));
    QDateTime now() const override { return m_now; }
    void set(const QDateTime &moment) { m_now = moment; }
    void advance(qint64 msecs) { m_now = m_now.addMSecs(msecs); }

private:
    QDateTime m_now;
};

// The clock every component reads. Never null; the system clock by default.
Clock &appClock();
// Replaces the clock (tests); passing null restores the system clock.
// Returns the clock that was in place so a test can put it back.
std::shared_ptr<Clock> setAppClock(std::shared_ptr<Clock> clock);

} // namespace quorvel
