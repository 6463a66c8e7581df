/*
 * Makes lazy singletons on demand, takes the container down and holds the published container.
 * Registration and lookup are templates in the header, which call instanceOf for singleton kinds.
 * Disposal closes the container first, then runs the steps while lookups still work, and only then
 * drops the entries.
 */
#include "app/core/services/service_container.h"

#include <exception>

namespace quorvel {

std::shared_ptr<void> ServiceContainer::instanceOf(Entry &entry)
{
    if (entry.instance || entry.kind != ServiceKind::lazySingleton)
        return entry.instance;
    if (m_disposed)
        throw ServiceContainerError("The services are disposed");
    // Catches a cycle, direct or through other services, which would otherwise recurse without
    // end.
    if (entry.creating)
        throw ServiceContainerError("The service takes itself while it is made: " + entry.typeName);
    entry.creating = true;
    try {
        std::shared_ptr<void> made = entry.create(*this);
        entry.creating = false;
        if (!made)
            throw ServiceContainerError("An empty service cannot be registered: " + entry.typeName);
        entry.instance = std::move(made);
        m_madeInOrder.push_back(entry.typeName);
    } catch (...) {
        // Cleared so that a later request can try the factory again.
        entry.creating = false;
        throw;
    }
    return entry.instance;
}

QCoro::Task<void> ServiceContainer::disposeAll()
{
    if (m_disposed)
        co_return;
    // Set before the first wait, so a second call returns at once even while steps are running.
    m_disposed = true;
    *m_disposedFlag = true;
    std::exception_ptr firstFailure;
    for (auto entry = m_entries.rbegin(); entry != m_entries.rend(); ++entry) {
        if (!entry->dispose || !entry->instance)
            continue;
        try {
            // A named local: temporaries inside a co_await are not safe with every
            // compiler this builds on.
            QCoro::Task<void> step = entry->dispose(entry->instance);
            co_await std::move(step);
        } catch (...) {
            if (!firstFailure)
                firstFailure = std::current_exception();
        }
    }
    // Keys hold indexes into m_entries, so they go first.
    m_byKey.clear();
    // Newest first here too, so a service goes before the ones it took.
    while (!m_entries.empty())
        m_entries.pop_back();
    if (firstFailure)
        std::rethrow_exception(firstFailure);
}

ServicesValue &currentServices()
{
    // Never deleted, so it stays valid until the process ends.
    static ServicesValue *value = new ServicesValue();
    return *value;
}

} // namespace quorvel
