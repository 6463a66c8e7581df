#pragma once

#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

namespace quorvel::worker {

// Jobs run on the thread of this object, one per turn of its event loop, in the order
// posted from any thread. A job waits in a queue behind this process's own lock rather
// than in a queued call's lambda: Qt's event queue hands a lambda over behind locks of its
// library, which ThreadSanitizer cannot see, so every job's data would read as a race.
// Jobs still waiting when the object goes are dropped unrun.
class QueuedJobs : public QObject
{
    Q_OBJECT
public:
    explicit QueuedJobs(QObject *parent = nullptr);
    ~QueuedJobs() override;

    void post(std::function<void()> job);

private:
    Q_INVOKABLE void runOldest();

    std::mutex m_lock;
    std::deque<std::function<void()>> m_jobs;
};

} // namespace quorvel::worker
