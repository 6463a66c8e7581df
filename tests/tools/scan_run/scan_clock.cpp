/*
 * Drives a scan through simulated time. One object swaps the app clock and the wait clock for
 * manual ones and moves both together, while a loop handles Qt events until the caller's condition
 * holds. Between events it jumps to the next awaited moment when the engine's calls, work and
 * queue allow it.
 */
#include "tests/tools/scan_run/scan_clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>

namespace quorvel::test {

TwinClock::TwinClock(const QDateTime &start)
    : m_app(std::make_shared<ManualClock>(start))
    , m_wait(std::make_shared<ManualWaitClock>(start.toMSecsSinceEpoch() * 1000))
{
    m_previousApp = setAppClock(m_app);
    m_previousWait = setWaitClock(m_wait);
}

TwinClock::~TwinClock()
{
    setAppClock(m_previousApp);
    setWaitClock(m_previousWait);
}

void TwinClock::moveTo(qint64 micros)
{
    // The app clock drops what is below a millisecond: 1500999 micros sets it to 1500 ms, the wait
    // clock to 1500999.
    m_app->set(QDateTime::fromMSecsSinceEpoch(micros / 1000, Qt::UTC));
    m_wait->set(micros);
}

namespace {

// A queued task with a free lane needs events, not time.
bool canStartQueuedTask(const TaskQueue &queue)
{
    const auto tasks = queue.currentTaskList();
    return std::any_of(tasks.begin(), tasks.end(), [&](const TaskRecord &task) {
        return task.state == ETaskState::queued && !queue.isLaneBusy(taskLane(task));
    });
}

} // namespace

bool driveClockUntil(TwinClock &clock, const ScanEngine &engine, const std::function<bool()> &done,
                     const std::function<void(double)> &onWait, const std::function<void(double)> &onPace,
                     qint64 limitMs, const std::function<int()> &otherCalls)
{
    QElapsedTimer real;
    real.start();
    while (!done()) {
        // The limit counts real time, however far the clocks jump.
        if (real.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (done())
            return true;
        const auto next = clock.waits().nextMoment();
        const double seconds = next ? double(*next - clock.nowMicros()) / 1e6 : 0;
        const int calls = engine.search().callsInFlight() + (otherCalls ? otherCalls() : 0);
        // With no calls in flight, a jump of any length needs an idle engine. With one in flight,
        // a wait 2 s ahead still jumps, but one 30 s ahead lets real events come first.
        if (next && calls == 0 && !engine.isWorking() && !canStartQueuedTask(engine.queue())) {
            if (onWait)
                onWait(seconds);
            clock.moveTo(*next);
        } else if (next && calls > 0 && seconds <= 6.0) {
            if (onPace)
                onPace(seconds);
            clock.moveTo(*next);
        } else {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        }
    }
    return true;
}

} // namespace quorvel::test
