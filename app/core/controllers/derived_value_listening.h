#pragma once
// Listening to a derived value, and a derived value over a derived one.
#include "app/core/controllers/derived_value.h"

#include <memory>
#include <utility>

namespace quorvel {

// Calls back with each new result of the derived value: a change of its source that maps
// to an equal result calls nothing. Cancelling the subscription ends the calls for good.
template <typename U, typename F>
Subscription listenDerivedValue(DerivedValue<U> &derived, F callback)
{
    auto remembered = std::make_shared<U>(derived.value());
    DerivedValue<U> *watched = &derived;
    return Subscription(QObject::connect(watched, &SharedValueBase::changed, watched,
                                         [watched, remembered, callback = std::move(callback)]() {
                                             U now = watched->lastValue();
                                             if (now == *remembered)
                                                 return;
                                             *remembered = now;
                                             callback(*remembered);
                                         }));
}

// A derived value over the same source whose result is the mapping of the given one's.
template <typename U, typename F>
auto mapDerivedValue(DerivedValue<U> &derived, F mapping, QObject *parent = nullptr)
{
    return mapSharedValue(derived, std::move(mapping), parent);
}

} // namespace quorvel
