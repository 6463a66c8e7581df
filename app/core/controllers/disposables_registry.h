#pragma once

#include "app/core/util/reactive_value.h"

#include <QMetaObject>
#include <QString>

#include <cxxabi.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace quorvel {

// Something a controller owns that is not a subscription or a shared value.
class Disposable
{
public:
    virtual ~Disposable() = default;
    virtual void dispose() = 0;
};

// The run-time name of a type, readable ("QString", "int").
template <typename T>
std::string readableTypeName()
{
    int status = 0;
    char *demangled = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : typeid(T).name();
    std::free(demangled);
    return name;
}

// Everything one controller must release when it is disposed: its change-stream
// subscriptions, its own shared values, the watches it put on other values, and other
// disposable objects. The controller registers each right after making it, so its
// dispose step is one call.
class DisposablesRegistry
{
public:
    DisposablesRegistry() = default;
    DisposablesRegistry(const DisposablesRegistry &) = delete;
    DisposablesRegistry &operator=(const DisposablesRegistry &) = delete;
    ~DisposablesRegistry() { dispose(); }

    // A stream subscription: a connection to another object's signal.
    void add(QMetaObject::Connection subscription) { m_subscriptions.push_back(std::move(subscription)); }
    // One of the controller's own shared values.
    void add(SharedValueBase *value) { m_reactiveValues.push_back(value); }
    // A watch on another owner's value: disposing removes only that listener.
    void add(Subscription watcher) { m_watchers.push_back(std::move(watcher)); }
    void add(std::shared_ptr<Disposable> disposable) { m_disposables.push_back(std::move(disposable)); }

    // Anything else is a programming error, refused with its type and text.
    template <typename T>
    void add(const T &object)
    {
        if constexpr (std::is_pointer_v<T> && std::is_base_of_v<SharedValueBase, std::remove_pointer_t<T>>) {
            add(static_cast<SharedValueBase *>(object));
        } else if constexpr (isDisposablePointer<T>::value) {
            add(std::static_pointer_cast<Disposable>(object));
        } else {
            throw std::invalid_argument("Object with type " + readableTypeName<T>() + " with value " + textOf(object) +
                                        " is not supported for automatic register in RxSubsMixin. Please use "
                                        "DisposableAdapter() or close/dispose it manually in dispose method.");
        }
    }

    // The controller's complete list of its own shared values, in declaration order.
    void registerReactiveFields(std::initializer_list<SharedValueBase *> fields)
    {
        for (SharedValueBase *field : fields)
            add(field);
    }

    bool isDisposed() const { return m_disposed; }
    std::size_t subscriptionCount() const { return m_subscriptions.size(); }
    std::size_t reactiveValueCount() const { return m_reactiveValues.size(); }
    std::size_t watcherCount() const { return m_watchers.size(); }
    std::size_t disposableCount() const { return m_disposables.size(); }

    // Once: cancels the subscriptions, drops every listener of the own values, removes
    // the watches and disposes the rest, in that order. A second call does nothing.
    void dispose();

private:
    template <typename T>
    struct isDisposablePointer : std::false_type
    {};
    template <typename T>
    struct isDisposablePointer<std::shared_ptr<T>> : std::is_base_of<Disposable, T>
    {};

    template <typename T>
    static std::string textOf(const T &object)
    {
        if constexpr (std::is_same_v<T, QString>)
            return object.toStdString();
        else if constexpr (std::is_convertible_v<T, std::string>)
            return std::string(object);
        else if constexpr (std::is_arithmetic_v<T>)
            return std::to_string(object);
        else
            return "Instance of '" + readableTypeName<T>() + "'";
    }

    bool m_disposed = false;
    std::vector<QMetaObject::Connection> m_subscriptions;
    std::vector<SharedValueBase *> m_reactiveValues;
    std::vector<Subscription> m_watchers;
    std::vector<std::shared_ptr<Disposable>> m_disposables;
};

} // namespace quorvel
