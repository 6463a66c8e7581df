/*
 * Keeps one list, shared by the whole program, of values awaiting recomputation. A change puts the
 * dependents on it, and runPendingRecomputations works from the front until it is empty, including
 * values added meanwhile.
 */
#include "app/core/util/reactive_value.h"

#include <QSet>

namespace quorvel {

namespace {

bool &flushSwitch()
{
    static bool on = false;
    return on;
}

// The values due for recomputation, in the order they became due. Shared values live
// on the event loop's thread, and so does this list.
QList<QPointer<SharedValueBase>> &dueValues()
{
    // Never deleted, so it still exists if a shared value is used while statics are destroyed at
    // exit.
    static auto *list = new QList<QPointer<SharedValueBase>>();
    return *list;
}

} // namespace

void setFlushBeforeWrite(bool on)
{
    flushSwitch() = on;
}

bool flushBeforeWrite()
{
    return flushSwitch();
}

void runPendingRecomputations()
{
    auto &due = dueValues();
    while (!due.isEmpty()) {
        // The value takes itself off the list as it recomputes.
        const QPointer<SharedValueBase> next = due.first();
        if (next)
            next->recomputeIfDue();
        // Takes off an entry that did not remove itself, such as a destroyed value, whose pointer
        // is null; otherwise the loop would not end.
        if (!due.isEmpty() && due.first() == next)
            due.removeFirst();
    }
}

void SharedValueBase::addDependent(SharedValueBase *dependent)
{
    m_dependents.append(dependent);
}

void SharedValueBase::markDependentsDue()
{
    auto &due = dueValues();
    for (const QPointer<SharedValueBase> &dependent : std::as_const(m_dependents)) {
        // A value already due keeps its place and is not listed twice.
        if (dependent && !due.contains(dependent))
            due.append(dependent);
    }
}

bool SharedValueBase::takeDue()
{
    return dueValues().removeAll(this) > 0;
}

SharedValueMerge::SharedValueMerge(const QList<SharedValueBase *> &sources, QObject *parent) : SharedValueBase(parent)
{
    // Signal joined to signal: a source's change is passed straight on, without the due list.
    for (auto *source : sources)
        m_subscriptions.append(
            Subscription(QObject::connect(source, &SharedValueBase::changed, this, &SharedValueBase::changed)));
}

SharedValueMerge::~SharedValueMerge()
{
    dispose();
}

void SharedValueMerge::dispose()
{
    for (auto &subscription : m_subscriptions)
        subscription.cancel();
    m_subscriptions.clear();
    disconnect(this, &SharedValueBase::changed, nullptr, nullptr);
}

Subscription watchMerge(SharedValueBase &merge, std::function<void()> onChange)
{
    // The merge is also the receiver, so destroying it ends the watch.
    return Subscription(QObject::connect(&merge, &SharedValueBase::changed, &merge,
                                         [onChange = std::move(onChange)]() { onChange(); }));
}

} // namespace quorvel
