#pragma once

#include <coroutine>
#include <functional>
#include <memory>
#include <vector>

namespace quorvel {

// A gate that stays shut until `open()`: callbacks given while it is shut wait for it,
// each run once in the order given; callbacks given once it is open run at once.
class TaskGate
{
public:
    using Callback = std::function<void()>;

    bool isOpen() const { return m_open; }
    // Opens the gate and runs the waiting callbacks; nothing when it is open already.
    void open();
    void whenOpen(Callback callback);

private:
    bool m_open = false;
    std::vector<Callback> m_waiting;
};

// `co_await TaskGateAwaiter(gate)` resumes once the gate opens, without suspending when it
// is open already. The awaiting coroutine is resumed from inside `open()`.
class TaskGateAwaiter
{
public:
    explicit TaskGateAwaiter(std::shared_ptr<TaskGate> gate) : m_gate(std::move(gate)) {}
    bool await_ready() const { return m_gate->isOpen(); }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        m_gate->whenOpen([waiting] { waiting.resume(); });
    }
    void await_resume() const {}

private:
    std::shared_ptr<TaskGate> m_gate;
};

} // namespace quorvel
