#include "app/ui/core/controller_lifecycle.h"

namespace quorvel {

void ControllerLifecycle::ownTimer(QTimer *timer)
{
    QPointer<QTimer> kept = timer;
    m_stops.push_back([kept] {
        if (kept)
            kept->stop();
    });
}

void ControllerLifecycle::ownListener(Subscription listener)
{
    m_stops.push_back([listener]() mutable { listener.cancel(); });
}

void ControllerLifecycle::ownConnection(QMetaObject::Connection connection)
{
    m_stops.push_back([connection] { QObject::disconnect(connection); });
}

void ControllerLifecycle::ownStop(std::function<void()> stop)
{
    m_stops.push_back(std::move(stop));
}

void ControllerLifecycle::dispose()
{
    if (m_disposed)
        return;
    // 1. The flag first: steps that test it do nothing from here on.
    m_disposed = true;
    // 2. What the controller started itself.
    const std::vector<std::function<void()>> stops = std::exchange(m_stops, {});
    for (const std::function<void()> &stop : stops)
        stop();
    // 3. The registry, last; it releases itself at most once.
    m_registry.dispose();
}

} // namespace quorvel
