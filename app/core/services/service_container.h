#pragma once

#include "app/core/util/reactive_value.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace quorvel {

// A lookup that the container cannot answer, or a second registration of one type.
class ServiceContainerError : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

// The one holder of the app's long-lived services, keyed by type. Services are
// registered in a fixed order, each after the services it takes, and disposed in
// the reverse order.
class ServiceContainer
{
public:
    template<typename T>
    using Disposer = std::function<QCoro::Task<void>(T &)>;

    ServiceContainer() = default;
    ServiceContainer(const ServiceContainer &) = delete;
    ServiceContainer &operator=(const ServiceContainer &) = delete;

    template<typename T>
    T &add(std::shared_ptr<T> instance, Disposer<T> dispose = {})
    {
        if (!instance)
            throw ServiceContainerError("An empty service cannot be registered: " + std::string(typeid(T).name()));
        const std::type_index type(typeid(T));
        if (m_disposed)
            throw ServiceContainerError("The services are disposed");
        if (m_byType.count(type))
            throw ServiceContainerError("The service is registered twice: " + std::string(typeid(T).name()));
        Entry entry;
        entry.instance = instance;
        if (dispose)
            entry.dispose = [instance, dispose = std::move(dispose)]() { return dispose(*instance); };
        m_byType.emplace(type, m_entries.size());
        m_entries.push_back(std::move(entry));
        return *instance;
    }

    // The service, or null when nothing of that type is registered.
    template<typename T>
    T *find() const
    {
        const auto found = m_byType.find(std::type_index(typeid(T)));
        if (found == m_byType.end())
            return nullptr;
        return static_cast<T *>(m_entries[found->second].instance.get());
    }

    template<typename T>
    T &resolve() const
    {
        if (T *service = find<T>())
            return *service;
        throw ServiceContainerError("No service of this type is registered: " + std::string(typeid(T).name()));
    }

    std::size_t size() const { return m_entries.size(); }
    bool isDisposed() const { return m_disposed; }

    // Runs every dispose step, newest registration first, then drops every instance.
    // A failing step does not keep the others from running; the first failure is
    // thrown once all have run.
    QCoro::Task<void> disposeAll();

private:
    struct Entry
    {
        std::shared_ptr<void> instance;
        std::function<QCoro::Task<void>()> dispose;
    };

    std::vector<Entry> m_entries;
    std::unordered_map<std::type_index, std::size_t> m_byType;
    bool m_disposed = false;
};

using ServicesValue = ReactiveValue<std::shared_ptr<ServiceContainer>>;

// The container of this run, empty until the start-up (or a rebuild) published one.
ServicesValue &currentServices();

} // namespace quorvel
