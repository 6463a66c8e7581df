#pragma once

#include <QtGlobal>

#include <coroutine>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace quorvel {

// How a running piece of work learns that it is to stop: a flag, and callbacks run once
// when the flag is set. Works test the flag, register callbacks, or await `stopped()`.
class CancelToken
{
public:
    using Callback = std::function<void()>;

    bool isCancelled() const { return m_cancelled; }

    // Sets the flag and runs each callback (of a copy of the list, in order) once.
    // Nothing when the token is cancelled already.
    void cancel();

    // Adds a callback and gives its number, for `removeCallback`.
    quint64 addCallback(Callback callback);
    void removeCallback(quint64 number);

private:
    bool m_cancelled = false;
    quint64 m_nextNumber = 1;
    std::vector<std::pair<quint64, Callback>> m_callbacks;
};

// Runs `callback` when the token is cancelled: added when the token is not cancelled yet
// (the function given back removes it), called at once when it is (the function given
// back does nothing).
std::function<void()> listenWithRemover(const std::shared_ptr<CancelToken> &token, CancelToken::Callback callback);

// `co_await whenCancelled(token)` resumes once the token is cancelled (at once when it
// already is). The awaiting coroutine is resumed from inside `cancel()`.
class CancelAwaiter
{
public:
    explicit CancelAwaiter(std::shared_ptr<CancelToken> token) : m_token(std::move(token)) {}
    bool await_ready() const { return m_token->isCancelled(); }
    void await_suspend(std::coroutine_handle<> waiting);
    void await_resume() const {}

private:
    std::shared_ptr<CancelToken> m_token;
};

inline CancelAwaiter whenCancelled(std::shared_ptr<CancelToken> token)
{
    return CancelAwaiter(std::move(token));
}

} // namespace quorvel
