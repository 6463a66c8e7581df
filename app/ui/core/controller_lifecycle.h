#pragma once

// The common dispose step of a controller: its disposed flag first, then what the
// controller itself started (timers, cancel handles, listeners on values it does not own),
// in the order they were handed over, then its registry of disposables, last and once. A
// late answer (a check that completes after disposal) publishes nothing.

#include "app/core/controllers/disposables_registry.h"
#include "app/core/util/reactive_value.h"

#include <QPointer>
#include <QTimer>

#include <functional>
#include <vector>

namespace quorvel {

class ControllerLifecycle
{
public:
    explicit ControllerLifecycle(DisposablesRegistry &registry) : m_registry(registry) {}
    ControllerLifecycle(const ControllerLifecycle &) = delete;
    ControllerLifecycle &operator=(const ControllerLifecycle &) = delete;
    ~ControllerLifecycle() { dispose(); }

    bool isDisposed() const { return m_disposed; }

    // Things of the controller's own, stopped in step 2.
    void ownTimer(QTimer *timer);
    void ownListener(Subscription listener);
    void ownConnection(QMetaObject::Connection connection);
    // Anything else it started: a cancel handle, an event stream to close.
    void ownStop(std::function<void()> stop);

    // Sets the value only while the controller is not disposed.
    template <typename T>
    bool publish(ReactiveValue<T> &value, T next)
    {
        if (m_disposed)
            return false;
        return value.set(std::move(next));
    }

    // The dispose step; a second call does nothing.
    void dispose();

private:
    DisposablesRegistry &m_registry;
    bool m_disposed = false;
    std::vector<std::function<void()>> m_stops;
};

} // namespace quorvel
