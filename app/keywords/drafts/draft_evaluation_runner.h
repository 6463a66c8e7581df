#pragma once

#include "app/keywords/drafts/draft_evaluation.h"

#include <QFutureWatcher>
#include <QObject>

#include <functional>
#include <optional>

namespace quorvel {

// Weighs a draft off the GUI thread, one evaluation at a time. A job given while one runs
// waits; of the waiting jobs only the newest runs. Only the result of the newest job given
// is announced: a result overtaken by a newer job, or by cancel(), is dropped.
class DraftEvaluationRunner : public QObject
{
    Q_OBJECT
public:
    // Runs on a worker thread: it must own everything it reads. None when there is
    // nothing to weigh by.
    using Job = std::function<std::optional<DraftEvaluation>()>;

    explicit DraftEvaluationRunner(QObject *parent = nullptr);
    ~DraftEvaluationRunner() override;

    void run(Job job);
    // Drops the results of the running and waiting jobs.
    void cancel();
    // While held (as many releases as holds to go), a job given waits and none starts;
    // one running runs on. Released, the newest waiting job starts.
    void hold();
    void release();
    // The result of the newest job is still to come.
    bool isBusy() const;

signals:
    void evaluated(const std::optional<DraftEvaluation> &evaluation);
    // The newest job's result was announced, or it was cancelled: nothing is to come.
    void settled();

private:
    void startWaiting();
    void onFinished();

    QFutureWatcher<std::optional<DraftEvaluation>> m_watcher;
    std::optional<Job> m_waiting;
    // Counted up by each job and each cancel; a result of another count is stale.
    quint64 m_latest = 0;
    quint64 m_waitingCount = 0;
    quint64 m_runningCount = 0;
    bool m_running = false;
    int m_holds = 0;
};

} // namespace quorvel
