/*
 * One atomic exchange on the shared phase decides whether a stop or the job's first check came
 * first; the callbacks hold that state themselves, so they may outlive the object.
 */
#include "app/core/exchange/stoppable_job.h"

namespace quorvel {

StoppableJob::StoppableJob(std::shared_ptr<CancelToken> token)
    : m_state(std::make_shared<State>())
    , m_token(std::move(token))
{
    m_state->calledOff.start();
    if (!m_token)
        return;
    const auto stop = [state = m_state] {
        state->stop.store(true);
        int expected = waiting;
        if (state->phase.compare_exchange_strong(expected, calledOff))
            state->calledOff.finish();
    };
    if (m_token->isCancelled())
        stop();
    else
        m_callback = m_token->addCallback(stop);
}

StoppableJob::~StoppableJob()
{
    if (m_token && m_callback)
        m_token->removeCallback(m_callback);
}

std::function<bool()> StoppableJob::stopCheck() const
{
    return [state = m_state] {
        int expected = waiting;
        if (state->phase.compare_exchange_strong(expected, running))
            return state->stop.load();
        // The failed exchange left the phase it found in expected; calledOff means the job must
        // not begin.
        return expected == calledOff || state->stop.load();
    };
}

} // namespace quorvel
