#pragma once

#include "app/core/util/clock.h"
#include "app/keywords/scans/scan_engine.h"
#include "app/sources/calls/wait_clock.h"

#include <QDateTime>

#include <functional>
#include <memory>

namespace quorvel::test {

// The app's clock and the calls' clock moved as one.
class TwinClock
{
public:
    explicit TwinClock(const QDateTime &start);
    ~TwinClock();
    qint64 nowMicros() const { return m_wait->nowMicros(); }
    void moveTo(qint64 micros);
    void moveTo(const QDateTime &moment) { moveTo(moment.toMSecsSinceEpoch() * 1000); }
    ManualWaitClock &waits() { return *m_wait; }

private:
    std::shared_ptr<ManualClock> m_app;
    std::shared_ptr<ManualWaitClock> m_wait;
    std::shared_ptr<Clock> m_previousApp;
    std::shared_ptr<WaitClock> m_previousWait;
};

// Runs the event loop until `done`, moving the clock to the earliest wait whenever no
// source call is under way, no scan is busy between its waits and no queued task can
// start (`onWait` hears of it); during a call only to a pacer's slot up to 6 s away
// (`onPace`), never to a call's own time limit. False when `done` did not come within
// `limitMs` of real time. `otherCalls` counts calls under way outside the engine.
bool driveClockUntil(TwinClock &clock, const ScanEngine &engine, const std::function<bool()> &done,
                     const std::function<void(double seconds)> &onWait,
                     const std::function<void(double seconds)> &onPace, qint64 limitMs = 60000,
                     const std::function<int()> &otherCalls = {});

} // namespace quorvel::test
