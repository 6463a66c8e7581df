#pragma once

// A hand-opened work for queue tests: it counts its calls, waits until the test opens
// it, then returns the outcome it was given or throws.

#include "app/core/tasks/task_queue.h"
#include "app/core/util/clock.h"
#include "app/core/util/failures.h"

#include <QCoreApplication>

#include <memory>

namespace quorvel::test {

struct Gate
{
    std::shared_ptr<CancelToken> release = std::make_shared<CancelToken>();
    int calls = 0;
    bool throws = false;
    TaskOutcome outcome;
    std::optional<TaskHandle> handle;

    void open(TaskOutcome value = {})
    {
        outcome = std::move(value);
        release->cancel();
    }
    void failWithSourceError()
    {
        throws = true;
        release->cancel();
    }
};

inline TaskOutcome outcomeOf(int count, int issues = 0, std::optional<QString> error = std::nullopt)
{
    TaskOutcome outcome;
    outcome.count = count;
    outcome.issues = issues;
    outcome.error = std::move(error);
    return outcome;
}

inline QCoro::Task<TaskOutcome> gatedBody(std::shared_ptr<Gate> gate, TaskHandle handle)
{
    ++gate->calls;
    gate->handle = handle;
    co_await whenCancelled(gate->release);
    if (gate->throws)
        throw SourceError(StoreFailure::offline, QStringLiteral("The store did not answer"));
    co_return gate->outcome;
}

inline TaskWork gatedWork(const std::shared_ptr<Gate> &gate)
{
    return [gate](TaskHandle handle) { return gatedBody(gate, std::move(handle)); };
}

inline TrackedApp trackedApp(const QString &id, EAppKind kind = EAppKind::mine)
{
    TrackedApp app;
    app.id = id;
    app.name = QStringLiteral("App ") + id;
    app.iconUrl = QStringLiteral("https://icons.test/") + id + QStringLiteral(".png");
    app.store = EStore::googlePlay;
    app.kind = kind;
    return app;
}

// Puts a manual clock in place for the life of the object.
class ClockScope
{
public:
    ClockScope()
        : m_clock(std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 2), QTime(9, 0))))
        , m_previous(setAppClock(m_clock))
    {}
    ~ClockScope() { setAppClock(m_previous); }
    ManualClock &clock() { return *m_clock; }

private:
    std::shared_ptr<ManualClock> m_clock;
    std::shared_ptr<Clock> m_previous;
};

// Delivers the queue's queued notifications.
inline void deliverNotices()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace quorvel::test
