/*
 * Carries a one-time stop signal to callbacks and waiting coroutines, all of which run
 * synchronously inside cancel(). A waiting coroutine is just another callback in the list.
 */
#include "app/core/tasks/cancel_token.h"

#include <algorithm>

namespace quorvel {

void CancelToken::cancel()
{
    if (m_cancelled)
        return;
    // The flag is set before the callbacks run, so a nested cancel() returns at once and a
    // listener made meanwhile runs immediately instead of joining a list that is already spent.
    m_cancelled = true;
    // A callback may add or remove callbacks; the ones present now run, each once.
    const auto callbacks = std::exchange(m_callbacks, {});
    for (const auto &[number, callback] : callbacks)
        callback();
}

quint64 CancelToken::addCallback(Callback callback)
{
    const quint64 number = m_nextNumber++;
    m_callbacks.emplace_back(number, std::move(callback));
    return number;
}

void CancelToken::removeCallback(quint64 number)
{
    std::erase_if(m_callbacks, [number](const auto &entry) { return entry.first == number; });
}

std::function<void()> listenWithRemover(const std::shared_ptr<CancelToken> &token, CancelToken::Callback callback)
{
    if (token->isCancelled()) {
        callback();
        return [] {};
    }
    const quint64 number = token->addCallback(std::move(callback));
    // The remover holds the token weakly, so keeping it neither prolongs the token's life nor does
    // harm afterwards.
    std::weak_ptr<CancelToken> weak = token;
    return [weak, number] {
        if (auto alive = weak.lock())
            alive->removeCallback(number);
    };
}

void CancelAwaiter::await_suspend(std::coroutine_handle<> waiting)
{
    m_token->addCallback([waiting] { waiting.resume(); });
}

} // namespace quorvel
