#include "app/core/services/service_container.h"

#include <exception>

namespace quorvel {

QCoro::Task<void> ServiceContainer::disposeAll()
{
    if (m_disposed)
        co_return;
    m_disposed = true;
    std::exception_ptr firstFailure;
    for (auto entry = m_entries.rbegin(); entry != m_entries.rend(); ++entry) {
        if (!entry->dispose)
            continue;
        try {
            co_await entry->dispose();
        } catch (...) {
            if (!firstFailure)
                firstFailure = std::current_exception();
        }
    }
    m_byType.clear();
    // Newest first here too, so a service goes before the ones it took.
    while (!m_entries.empty())
        m_entries.pop_back();
    if (firstFailure)
        std::rethrow_exception(firstFailure);
}

ServicesValue &currentServices()
{
    static ServicesValue *value = new ServicesValue();
    return *value;
}

} // namespace quorvel
