#include "app/core/tasks/task_gate.h"

#include <utility>

namespace quorvel {

void TaskGate::open()
{
    if (m_open)
        return;
    m_open = true;
    // A callback may give further callbacks; those run at once, the gate being open.
    const auto waiting = std::exchange(m_waiting, {});
    for (const Callback &callback : waiting)
        callback();
}

void TaskGate::whenOpen(Callback callback)
{
    if (m_open) {
        callback();
        return;
    }
    m_waiting.push_back(std::move(callback));
}

} // namespace quorvel
