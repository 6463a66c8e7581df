#include "app/core/util/reactive_value.h"

namespace quorvel {

SharedValueMerge::SharedValueMerge(const QList<SharedValueBase *> &sources, QObject *parent) : SharedValueBase(parent)
{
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
    return Subscription(QObject::connect(&merge, &SharedValueBase::changed, &merge,
                                         [onChange = std::move(onChange)]() { onChange(); }));
}

} // namespace quorvel
