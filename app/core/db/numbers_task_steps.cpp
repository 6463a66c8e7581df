/*
 * Keeps gathered results until the store has them, and decides after a rate limit whether to wait
 * and try again.
 */
#include "app/core/db/numbers_task_steps.h"

#include "app/core/records/keyword_work.h"

namespace quorvel {

NumbersTaskRun::NumbersTaskRun(NumbersStore &store, ShowProblem showProblem, WaitBeforeRetry wait)
    : m_store(store)
    , m_showProblem(std::move(showProblem))
    , m_wait(std::move(wait))
{}

QCoro::Task<void> NumbersTaskRun::saveGatheredResults()
{
    // A copy is saved, so a save that throws leaves the gathered list whole for another try.
    auto copy = m_gathered;
    auto saving = m_store.saveFormulaResults(std::move(copy));
    co_await saving;
    m_gathered.clear();
}

QCoro::Task<bool> NumbersTaskRun::answerRateLimit(SourceError error)
{
    std::optional<std::chrono::seconds> retryAfter;
    if (error.retryAfter())
        retryAfter = std::chrono::duration_cast<std::chrono::seconds>(*error.retryAfter());
    const auto wait = rateLimitWait(m_waits, retryAfter);
    // Without a wait the caller gets false at once, with nothing shown or counted.
    if (!wait)
        co_return false;
    ++m_waits;
    if (m_showProblem)
        m_showProblem(error.message());
    auto waiting = m_wait(*wait);
    co_return co_await waiting;
}

} // namespace quorvel
