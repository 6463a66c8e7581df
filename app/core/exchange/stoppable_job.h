#pragma once
// A save or restore that the user can stop. Stopped while it still waits behind other
// work of the database thread, it ends at once and later runs nothing; once it runs, it
// is asked through its stop check and ends at the next one. A job that began is always
// awaited to its end, so what it did (a file renamed, a transaction kept) is never hidden.
#include "app/core/tasks/cancel_token.h"
#include "app/core/util/failures.h"
#include "app/core/util/worker_result.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QPromise>

#include <atomic>
#include <functional>
#include <memory>

namespace quorvel {

class StoppableJob
{
public:
    // No token: a job that cannot be stopped, its check always false.
    explicit StoppableJob(std::shared_ptr<CancelToken> token = {});
    ~StoppableJob();
    StoppableJob(const StoppableJob &) = delete;
    StoppableJob &operator=(const StoppableJob &) = delete;

    // For the job, on the database thread: its first call begins the job unless it was
    // stopped before; true when the job is to stop.
    std::function<bool()> stopCheck() const;

    // The job's result, or ExportCancelled at once when it was stopped before it began.
    template <typename T>
    QCoro::Task<T> await(QFuture<T> work)
    {
        QFuture<void> calledOff = m_state->calledOff.future();
        QFuture<std::variant<QFuture<T>, QFuture<void>>> first = QtFuture::whenAny(work, calledOff);
        co_await first;
        if (!work.isFinished())
            throw ExportCancelled();
        auto finished = awaitWorkerResult(std::move(work));
        co_return co_await finished;
    }

private:
    enum Phase { waiting, running, calledOff };
    struct State
    {
        std::atomic<int> phase{waiting};
        std::atomic<bool> stop{false};
        QPromise<void> calledOff;
    };
    std::shared_ptr<State> m_state;
    std::shared_ptr<CancelToken> m_token;
    quint64 m_callback = 0;
};

} // namespace quorvel
