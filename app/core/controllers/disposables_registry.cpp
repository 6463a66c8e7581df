/*
 * Releases what a controller registered, group by group, emptying each list once it is done.
 */
#include "app/core/controllers/disposables_registry.h"

namespace quorvel {

void DisposablesRegistry::dispose()
{
    if (m_disposed)
        return;
    // Set before anything is released, so a disposable that calls back into dispose() returns at
    // once.
    m_disposed = true;
    for (QMetaObject::Connection &subscription : m_subscriptions)
        QObject::disconnect(subscription);
    m_subscriptions.clear();
    for (SharedValueBase *value : m_reactiveValues)
        QObject::disconnect(value, &SharedValueBase::changed, nullptr, nullptr);
    m_reactiveValues.clear();
    for (Subscription &watcher : m_watchers)
        watcher.cancel();
    m_watchers.clear();
    for (const std::shared_ptr<Disposable> &disposable : m_disposables)
        disposable->dispose();
    m_disposables.clear();
}

} // namespace quorvel
