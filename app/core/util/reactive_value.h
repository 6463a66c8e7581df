#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <utility>

namespace quorvel {

// The flush-before-write switch, off until the start-up turns it on: from then on a
// write to a shared value first runs the recomputations that earlier changes made due
// and that have not run yet, so listeners of the write see derived values that agree
// with what was written before.
void setFlushBeforeWrite(bool on);
bool flushBeforeWrite();
// Runs every recomputation that is due, in the order the changes made them due.
void runPendingRecomputations();

// The change signal of every shared value and merge.
class SharedValueBase : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // A value computed from this one; it is due for recomputation on each change.
    void addDependent(SharedValueBase *dependent);
    // Runs this value's recomputation when it is due; the base has none.
    virtual void recomputeIfDue() {}

signals:
    void changed();

protected:
    // Marks the dependents due; called before the change is announced.
    void markDependentsDue();
    // Whether this value was due, and is no longer.
    bool takeDue();

private:
    QList<QPointer<SharedValueBase>> m_dependents;
};

// Removes exactly the listener that a watch added. Cancelling twice is harmless.
class Subscription
{
public:
    Subscription() = default;
    explicit Subscription(QMetaObject::Connection connection) : m_connection(std::move(connection)) {}
    void cancel() { QObject::disconnect(m_connection); }
    bool isActive() const { return static_cast<bool>(m_connection); }

private:
    QMetaObject::Connection m_connection;
};

// An observable state cell owned by a controller. Setting a value equal to the
// current one (by the type's own ==) changes nothing and notifies no one;
// any other set replaces the value and notifies every listener before it returns.
template <typename T>
class ReactiveValue : public SharedValueBase
{
public:
    explicit ReactiveValue(T initial = T{}, QObject *parent = nullptr)
        : SharedValueBase(parent)
        , m_value(std::move(initial))
    {}

    const T &value() const { return m_value; }

    // Returns whether the value changed.
    bool set(T value)
    {
        if (m_value == value)
            return false;
        if (flushBeforeWrite())
            runPendingRecomputations();
        m_value = std::move(value);
        markDependentsDue();
        emit changed();
        return true;
    }

    // Changes the value in place, for a large value a change touches in a few places (the
    // list of every app): `change` edits it and returns whether it changed anything; only
    // then are the dependents due and the listeners told, as after a set.
    template <typename Change>
    bool modify(Change &&change)
    {
        if (flushBeforeWrite())
            runPendingRecomputations();
        if (!change(m_value))
            return false;
        markDependentsDue();
        emit changed();
        return true;
    }

private:
    T m_value;
};

template <typename T>
const T &readSharedValue(const ReactiveValue<T> &value)
{
    return value.value();
}

template <typename T>
bool setSharedValue(ReactiveValue<T> &value, T newValue)
{
    return value.set(std::move(newValue));
}

// Calls `onChange` with the current value on every change.
template <typename T, typename F>
Subscription watchSharedValue(ReactiveValue<T> &value, F onChange)
{
    auto *source = &value;
    return Subscription(QObject::connect(source, &SharedValueBase::changed, source,
                                         [source, onChange]() { onChange(source->value()); }));
}

// The same, ended when the receiver is destroyed: for a widget that may go before the
// value it reads (a dropped subscription alone does not end a watch).
template <typename T, typename F>
Subscription watchSharedValue(ReactiveValue<T> &value, QObject *receiver, F onChange)
{
    auto *source = &value;
    return Subscription(QObject::connect(source, &SharedValueBase::changed, receiver,
                                         [source, onChange]() { onChange(source->value()); }));
}

// Notifies whenever any of its sources does; it has no value of its own.
class SharedValueMerge : public SharedValueBase
{
    Q_OBJECT
public:
    explicit SharedValueMerge(const QList<SharedValueBase *> &sources, QObject *parent = nullptr);
    ~SharedValueMerge() override;
    // Cancels the watches of the sources and drops its own listeners.
    void dispose();

private:
    QList<Subscription> m_subscriptions;
};

Subscription watchMerge(SharedValueBase &merge, std::function<void()> onChange);

} // namespace quorvel
