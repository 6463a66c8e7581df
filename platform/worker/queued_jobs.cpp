#include "platform/worker/queued_jobs.h"

namespace quorvel::worker {

QueuedJobs::QueuedJobs(QObject *parent) : QObject(parent) {}

QueuedJobs::~QueuedJobs()
{
    // A job may have come from another thread just before the end: take it under the lock
    // and drop it after, since what a job holds may post again as it goes.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        dropped.swap(m_jobs);
    }
}

void QueuedJobs::post(std::function<void()> job)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_jobs.push_back(std::move(job));
    // By name: the queued call carries no data of its own, only the wake-up. Posted under
    // the lock, so that posts from several threads reach Qt's event queue in an order
    // ThreadSanitizer sees: that queue's own lock is inside Qt, where it cannot look.
    QMetaObject::invokeMethod(this, "runOldest", Qt::QueuedConnection);
}

void QueuedJobs::runOldest()
{
    std::function<void()> job;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_jobs.empty())
            return;
        job = std::move(m_jobs.front());
        m_jobs.pop_front();
    }
    job();
}

} // namespace quorvel::worker
