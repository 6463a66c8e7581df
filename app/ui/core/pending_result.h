#pragma once

// The result of something the user answers later (a menu, a dialog), awaited by a
// coroutine without a nested event loop. The answering side calls finish() once, with a
// value or with nothing; the waiting coroutine resumes in a later turn of the event loop,
// never inside the event handler that answered, so that handler may still delete itself.

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace quorvel {

template <typename T>
class PendingResult
{
    struct State
    {
        std::optional<T> value;
        bool finished = false;
        std::coroutine_handle<> waiting;
    };

public:
    PendingResult() : m_state(std::make_shared<State>()) {}

    bool isFinished() const { return m_state->finished; }

    // The first call wins; later calls change nothing.
    void finish(std::optional<T> value)
    {
        if (m_state->finished)
            return;
        m_state->finished = true;
        m_state->value = std::move(value);
        if (auto waiting = std::exchange(m_state->waiting, {}))
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiting] { waiting.resume(); }, Qt::QueuedConnection);
    }

    // `co_await pending` gives the value once finished.
    struct Awaiter
    {
        std::shared_ptr<State> state;
        bool await_ready() const { return state->finished; }
        void await_suspend(std::coroutine_handle<> waiting) { state->waiting = waiting; }
        std::optional<T> await_resume() { return std::move(state->value); }
    };
    Awaiter operator co_await() const { return Awaiter{m_state}; }

private:
    std::shared_ptr<State> m_state;
};

} // namespace quorvel
