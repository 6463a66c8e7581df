#pragma once

#include "app/core/util/reactive_value.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <cxxabi.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace quorvel {

// A lookup that the container cannot answer, or a second registration of one type.
class ServiceContainerError : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

// How a registration gives its instance.
enum class ServiceKind {
    factory, // a new instance at every resolution, owned by the resolver
    parameterFactory, // the same, made with the caller's parameter
    singleton, // made at registration, one instance
    lazySingleton, // made at the first resolution, one instance
    asyncSingleton, // made at registration by an awaited factory, one instance
};

// The one holder of the app's services, keyed by type (and, for the factories with a
// parameter, the instance name "parametrized_di"). Services are registered in a fixed
// order, each singleton after every service it takes. The container owns every
// singleton it made and disposes them, newest registration first, once.
class ServiceContainer
{
public:
    static constexpr const char *parameterInstanceName = "parametrized_di";

    template <typename T>
    using Disposer = std::function<QCoro::Task<void>(T &)>;
    template <typename T>
    using Factory = std::function<std::shared_ptr<T>(ServiceContainer &)>;
    template <typename T, typename P>
    using ParameterFactory = std::function<std::shared_ptr<T>(ServiceContainer &, P &)>;
    template <typename T>
    using AsyncFactory = std::function<QCoro::Task<std::shared_ptr<T>>(ServiceContainer &)>;

    ServiceContainer() = default;
    ServiceContainer(const ServiceContainer &) = delete;
    ServiceContainer &operator=(const ServiceContainer &) = delete;

    // A singleton made outside (a provider's instance).
    template <typename T>
    T &add(std::shared_ptr<T> instance, Disposer<T> dispose = {})
    {
        if (!instance)
            throw ServiceContainerError("An empty service cannot be registered: " + typeName<T>());
        Entry &entry = newEntry<T>(ServiceKind::singleton, {});
        entry.instance = std::move(instance);
        entry.dispose = eraseDisposer(std::move(dispose));
        m_madeInOrder.push_back(entry.typeName);
        return *static_cast<T *>(entry.instance.get());
    }

    // Runs the factory now; a failure passes on and nothing is registered.
    template <typename T>
    T &registerSingleton(Factory<T> factory, Disposer<T> dispose = {})
    {
        checkOpen<T>({});
        std::shared_ptr<T> made = factory(*this);
        return add<T>(std::move(made), std::move(dispose));
    }

    template <typename T>
    void registerLazySingleton(Factory<T> factory, Disposer<T> dispose = {})
    {
        Entry &entry = newEntry<T>(ServiceKind::lazySingleton, {});
        entry.create = [factory = std::move(factory)](ServiceContainer &c) -> std::shared_ptr<void> {
            return factory(c);
        };
        entry.dispose = eraseDisposer(std::move(dispose));
    }

    template <typename T>
    void registerFactory(Factory<T> factory)
    {
        Entry &entry = newEntry<T>(ServiceKind::factory, {});
        entry.create = [factory = std::move(factory)](ServiceContainer &c) -> std::shared_ptr<void> {
            return factory(c);
        };
    }

    template <typename T, typename P>
    void registerParameterFactory(ParameterFactory<T, P> factory)
    {
        Entry &entry = newEntry<T>(ServiceKind::parameterFactory, parameterInstanceName);
        entry.parameterType = std::type_index(typeid(P));
        entry.createWith = [factory = std::move(factory)](ServiceContainer &c, void *p) -> std::shared_ptr<void> {
            return factory(c, *static_cast<P *>(p));
        };
    }

    // Waits for the factory before it registers; a failure passes on and nothing is
    // registered.
    template <typename T>
    QCoro::Task<void> registerAsyncSingleton(AsyncFactory<T> factory, Disposer<T> dispose = {})
    {
        checkOpen<T>({});
        QCoro::Task<std::shared_ptr<T>> making = factory(*this);
        std::shared_ptr<T> made = co_await std::move(making);
        Entry &entry = newEntry<T>(ServiceKind::asyncSingleton, {});
        if (!made)
            throw ServiceContainerError("An empty service cannot be registered: " + typeName<T>());
        entry.instance = std::move(made);
        entry.dispose = eraseDisposer(std::move(dispose));
        m_madeInOrder.push_back(entry.typeName);
    }

    // The singleton (a lazy one is made now), or null when the type is not registered
    // as a singleton.
    template <typename T>
    T *find()
    {
        Entry *entry = lookup<T>({});
        if (!entry || !isSingletonKind(entry->kind))
            return nullptr;
        return static_cast<T *>(instanceOf(*entry).get());
    }

    // The singleton of the type; throws when it is not registered as one.
    template <typename T>
    T &resolve()
    {
        if (T *service = find<T>())
            return *service;
        if (lookup<T>({}))
            throw ServiceContainerError("The service is made anew at each request; use make(): " + typeName<T>());
        throw ServiceContainerError("No service of this type is registered: " + typeName<T>());
    }

    // Whatever the kind gives: a new instance of a factory, the one instance of a
    // singleton. A factory's failure passes on to the caller.
    template <typename T>
    std::shared_ptr<T> make()
    {
        Entry *entry = lookup<T>({});
        if (!entry)
            throw ServiceContainerError("No service of this type is registered: " + typeName<T>());
        if (entry->kind == ServiceKind::factory)
            return std::static_pointer_cast<T>(entry->create(*this));
        return std::static_pointer_cast<T>(instanceOf(*entry));
    }

    template <typename T, typename P>
    std::shared_ptr<T> makeWith(P &parameter)
    {
        Entry *entry = lookup<T>(parameterInstanceName);
        if (!entry)
            throw ServiceContainerError("No service of this type is registered with a parameter: " + typeName<T>());
        if (entry->parameterType != std::type_index(typeid(P)))
            throw ServiceContainerError("The service takes another parameter: " + typeName<T>());
        return std::static_pointer_cast<T>(entry->createWith(*this, &parameter));
    }

    template <typename T>
    std::optional<ServiceKind> kindOf(const char *instanceName = nullptr) const
    {
        const auto found = m_byKey.find(Key{std::type_index(typeid(T)), instanceName ? instanceName : ""});
        if (found == m_byKey.end())
            return std::nullopt;
        return m_entries[found->second].kind;
    }

    // Whether a singleton of the type has been made (a lazy one only after its first use).
    template <typename T>
    bool isCreated() const
    {
        const auto found = m_byKey.find(Key{std::type_index(typeid(T)), ""});
        return found != m_byKey.end() && m_entries[found->second].instance != nullptr;
    }

    std::size_t size() const { return m_entries.size(); }
    // The type names of the singletons in the order they were made (a lazy one at its
    // first use): services that listen from the start begin to listen in this order.
    const std::vector<std::string> &creationOrder() const { return m_madeInOrder; }
    bool isDisposed() const { return m_disposed; }
    // True from the start of disposeAll on, and it outlives the container: work that
    // resumes after a wait holds it and asks it before it touches a service again.
    std::shared_ptr<const bool> disposedFlag() const { return m_disposedFlag; }

    // Runs the dispose step of every instance made, newest registration first, then
    // drops every instance. A failing step does not keep the others from running; the
    // first failure is thrown once all have run. A second call does nothing.
    QCoro::Task<void> disposeAll();

    template <typename T>
    static std::string typeName()
    {
        int status = 0;
        char *demangled = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
        std::string name = status == 0 && demangled ? demangled : typeid(T).name();
        std::free(demangled);
        return name;
    }

private:
    struct Key
    {
        std::type_index type;
        std::string name;
        bool operator<(const Key &other) const
        {
            return type < other.type || (type == other.type && name < other.name);
        }
    };

    struct Entry
    {
        ServiceKind kind = ServiceKind::singleton;
        std::string typeName;
        std::shared_ptr<void> instance;
        std::function<std::shared_ptr<void>(ServiceContainer &)> create;
        std::function<std::shared_ptr<void>(ServiceContainer &, void *)> createWith;
        std::optional<std::type_index> parameterType;
        std::function<QCoro::Task<void>(std::shared_ptr<void>)> dispose;
        bool creating = false;
    };

    static bool isSingletonKind(ServiceKind kind)
    {
        return kind == ServiceKind::singleton || kind == ServiceKind::lazySingleton ||
            kind == ServiceKind::asyncSingleton;
    }

    template <typename T>
    void checkOpen(const std::string &name)
    {
        if (m_disposed)
            throw ServiceContainerError("The services are disposed");
        if (m_byKey.count(Key{std::type_index(typeid(T)), name}))
            throw ServiceContainerError("The service is registered twice: " + typeName<T>());
    }

    template <typename T>
    Entry &newEntry(ServiceKind kind, const std::string &name)
    {
        checkOpen<T>(name);
        Entry entry;
        entry.kind = kind;
        entry.typeName = typeName<T>();
        m_byKey.emplace(Key{std::type_index(typeid(T)), name}, m_entries.size());
        m_entries.push_back(std::move(entry));
        return m_entries.back();
    }

    template <typename T>
    Entry *lookup(const std::string &name)
    {
        const auto found = m_byKey.find(Key{std::type_index(typeid(T)), name});
        return found == m_byKey.end() ? nullptr : &m_entries[found->second];
    }

    template <typename T>
    static std::function<QCoro::Task<void>(std::shared_ptr<void>)> eraseDisposer(Disposer<T> dispose)
    {
        if (!dispose)
            return {};
        return [dispose = std::move(dispose)](std::shared_ptr<void> instance) {
            return dispose(*static_cast<T *>(instance.get()));
        };
    }

    std::shared_ptr<void> instanceOf(Entry &entry);

    // Entries are only appended; a deque keeps references valid while a lazy
    // singleton's factory registers or resolves others.
    std::deque<Entry> m_entries;
    std::map<Key, std::size_t> m_byKey;
    std::vector<std::string> m_madeInOrder;
    bool m_disposed = false;
    std::shared_ptr<bool> m_disposedFlag = std::make_shared<bool>(false);
};

using ServicesValue = ReactiveValue<std::shared_ptr<ServiceContainer>>;

// The container of this run, empty until the start-up (or a rebuild) published one.
ServicesValue &currentServices();

} // namespace quorvel
