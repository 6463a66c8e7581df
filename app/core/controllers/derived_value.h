#pragma once

// A shared value computed from another one. Each read maps the source's current value
// again, so a read never sees a stale value; a source change notifies the derived
// value's listeners when the mapped value changed.

#include "app/core/controllers/disposables_registry.h"
#include "app/core/util/reactive_value.h"

#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

namespace quorvel {

// Where a failing selector is reported once an earlier value stands in for it. The
// diagnostics line by default; tests take the reports.
using DerivedValueErrorReporter = std::function<void(const QString &context, const QString &error)>;
void setDerivedValueErrorReporter(DerivedValueErrorReporter reporter);
void reportDerivedValueError(const QString &context, const QString &error);
QString failureText(std::exception_ptr failure);

template <typename U>
class DerivedValue : public SharedValueBase
{
public:
    DerivedValue(std::function<U()> compute, SharedValueBase &source, QObject *parent = nullptr)
        : SharedValueBase(parent)
        , m_compute(std::move(compute))
    {
        recomputeDerivedValue(); // a first failure passes on to the maker
        source.addDependent(this);
        QObject::connect(&source, &SharedValueBase::changed, this, [this]() { recomputeIfDue(); });
    }

    // Runs once per change of the source: when the source announces it, or earlier
    // when a write to a shared value flushes what is due.
    void recomputeIfDue() override
    {
        if (takeDue())
            sourceChanged();
    }

    // The current mapped value (recomputed). A change still due is announced first,
    // so reading never swallows a notification.
    U value()
    {
        recomputeIfDue();
        return recomputeDerivedValue();
    }
    // The last value computed, without recomputing.
    const U &lastValue() const { return *m_last; }

    // Maps the source's current value and keeps it. A failing selector with no
    // earlier value fails; with one, the failure is reported and the earlier value
    // is given again.
    U recomputeDerivedValue()
    {
        try {
            U next = m_compute();
            m_last = next;
            return next;
        } catch (...) {
            if (!m_last)
                throw;
            reportDerivedValueError(QStringLiteral("while dispatching notifications for ") +
                                        QString::fromStdString(readableTypeName<DerivedValue<U>>()),
                                    failureText(std::current_exception()));
            return *m_last;
        }
    }

private:
    void sourceChanged()
    {
        // Runs from the event loop: nothing may escape from here.
        try {
            const U before = *m_last;
            const U now = recomputeDerivedValue();
            if (!(now == before)) {
                markDependentsDue();
                emit changed();
            }
        } catch (...) {
            reportDerivedValueError(QStringLiteral("while dispatching notifications for ") +
                                        QString::fromStdString(readableTypeName<DerivedValue<U>>()),
                                    failureText(std::current_exception()));
        }
    }

    std::function<U()> m_compute;
    std::optional<U> m_last;
};

template <typename T>
struct SourceValueOf;
template <typename T>
struct SourceValueOf<ReactiveValue<T>>
{
    using type = T;
};
template <typename T>
struct SourceValueOf<DerivedValue<T>>
{
    using type = T;
};

// A derived value over a shared value or over another derived value. A selector that
// fails on its very first run makes the derivation fail.
template <typename Source, typename F>
auto deriveValue(Source &source, F selector, QObject *parent = nullptr)
{
    using S = typename SourceValueOf<Source>::type;
    using U = std::decay_t<std::invoke_result_t<F, const S &>>;
    Source *from = &source;
    std::function<U()> compute = [from, selector]() -> U { return selector(from->value()); };
    return std::make_unique<DerivedValue<U>>(std::move(compute), source, parent);
}

// The one mapped shared value: over a shared value or a derived one, mapped again on
// each read, keeping the earlier value when the mapping fails.
template <typename Source, typename F>
auto mapSharedValue(Source &source, F mapping, QObject *parent = nullptr)
{
    return deriveValue(source, std::move(mapping), parent);
}

} // namespace quorvel
