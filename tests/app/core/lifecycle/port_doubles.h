#pragma once

// Test doubles of the subsystems that the container holds through ports, and a
// hand-driven idle timer.

#include "app/core/lifecycle/idle_quit_watcher.h"
#include "app/core/services/service_ports.h"

#include <QLabel>

namespace quorvel::test {

class FakeTaskList : public TaskListSource
{
public:
    QList<TaskListEntry> currentTasks() const override { return tasks; }
    QCoro::Task<void> stopAllAndWait() override
    {
        ++stopCalls;
        for (auto &task : tasks) {
            if (task.isQueuedOrRunning())
                task.state = ETaskState::stopped;
        }
        co_return;
    }
    void setStates(std::initializer_list<ETaskState> states)
    {
        tasks.clear();
        int n = 0;
        for (ETaskState state : states)
            tasks << TaskListEntry{state, QStringLiteral("App %1").arg(++n), QStringLiteral("Scan"),
                                   QStringLiteral("%1 of 40 phrases").arg(n)};
        emit tasksChanged();
    }

    QList<TaskListEntry> tasks;
    int stopCalls = 0;
};

class FakeActionServer : public ActionServerHandle
{
public:
    QCoro::Task<void> start() override
    {
        ++startCalls;
        co_return;
    }
    QCoro::Task<void> stop() override
    {
        ++stopCalls;
        setCount(0);
        co_return;
    }
    int openConnectionCount() const override { return count; }
    void setCount(int value)
    {
        count = value;
        emit openConnectionCountChanged(value);
    }

    int count = 0;
    int startCalls = 0;
    int stopCalls = 0;
};

class FakeDailyScanCheck : public DailyScanCheck
{
public:
    explicit FakeDailyScanCheck(std::optional<bool> answer) : m_answer(answer) {}
    QCoro::Task<bool> isDailyScanNeeded() override
    {
        ++calls;
        if (!m_answer)
            throw std::runtime_error("The daily scan record does not read");
        co_return *m_answer;
    }
    int calls = 0;

private:
    std::optional<bool> m_answer;
};

class FakeRootView : public RootViewFactory
{
public:
    QWidget *makeRootView() override
    {
        ++made;
        auto *label = new QLabel(QStringLiteral("root"));
        label->setObjectName(QStringLiteral("fakeRoot"));
        return label;
    }
    int made = 0;
};

// A timer that fires only when the test says so. Shared state outlives the watcher
// that owns the timer, so a test can look at it after the services are gone.
struct ManualTimerState
{
    bool active = false;
    int starts = 0;
    std::chrono::milliseconds lastDelay{0};
    std::function<void()> onTimeout;
};

class ManualIdleTimer : public IdleTimer
{
public:
    explicit ManualIdleTimer(std::shared_ptr<ManualTimerState> state) : m_state(std::move(state)) {}
    void start(std::chrono::milliseconds delay, std::function<void()> onTimeout) override
    {
        m_state->active = true;
        ++m_state->starts;
        m_state->lastDelay = delay;
        m_state->onTimeout = std::move(onTimeout);
    }
    void cancel() override
    {
        m_state->active = false;
        m_state->onTimeout = nullptr;
    }
    bool isActive() const override { return m_state->active; }

private:
    std::shared_ptr<ManualTimerState> m_state;
};

// Fires the pending timeout, as the event loop would once the delay is over.
inline bool fireTimer(ManualTimerState &state)
{
    if (!state.active || !state.onTimeout)
        return false;
    state.active = false;
    auto timeout = std::move(state.onTimeout);
    timeout();
    return true;
}

} // namespace quorvel::test
