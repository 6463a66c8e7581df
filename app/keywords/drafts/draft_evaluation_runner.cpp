/*
 * Evaluations run one at a time on a pool thread through a single future watcher, and a counter
 * tells current results from stale ones. run() and cancel() both raise the counter, a started job
 * keeps the number it was given, and onFinished() announces only a result whose number is still
 * the newest. The state has no lock, so calls belong on the thread the object lives in.
 */
#include "app/keywords/drafts/draft_evaluation_runner.h"

#include <QtConcurrent/QtConcurrentRun>

namespace quorvel {

DraftEvaluationRunner::DraftEvaluationRunner(QObject *parent) : QObject(parent)
{
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &DraftEvaluationRunner::onFinished);
}

// A job still running finishes on its thread with its own copies; its result goes nowhere.
DraftEvaluationRunner::~DraftEvaluationRunner() = default;

void DraftEvaluationRunner::run(Job job)
{
    m_waiting = std::move(job);
    m_waitingCount = ++m_latest;
    if (!m_running && m_holds == 0)
        startWaiting();
}

void DraftEvaluationRunner::hold()
{
    ++m_holds;
}

void DraftEvaluationRunner::release()
{
    Q_ASSERT(m_holds > 0);
    if (--m_holds == 0 && m_waiting && !m_running)
        startWaiting();
}

void DraftEvaluationRunner::cancel()
{
    const bool wasBusy = isBusy();
    ++m_latest;
    m_waiting.reset();
    if (wasBusy)
        emit settled();
}

bool DraftEvaluationRunner::isBusy() const
{
    return m_waiting || (m_running && m_runningCount == m_latest);
}

void DraftEvaluationRunner::startWaiting()
{
    Job job = std::move(*m_waiting);
    m_waiting.reset();
    m_runningCount = m_waitingCount;
    m_running = true;
    m_watcher.setFuture(QtConcurrent::run(std::move(job)));
}

void DraftEvaluationRunner::onFinished()
{
    m_running = false;
    const bool current = m_runningCount == m_latest;
    // Taken before startWaiting(), which puts another future into the watcher and overwrites
    // m_runningCount.
    std::optional<DraftEvaluation> result = current ? m_watcher.result() : std::nullopt;
    if (m_waiting && m_holds == 0)
        startWaiting();
    if (!current)
        return;
    emit evaluated(result);
    emit settled();
}

} // namespace quorvel
