#pragma once

#include "app/core/util/enum_names.h"

namespace quorvel {

QUORVEL_ENUM(ChangeKind, added, deleted, updated, updatedOrder)

// One change of a stored value: what happened and the value after it (the
// removed value for `deleted`).
template <typename T>
struct ChangeEvent
{
    ChangeKind kind = ChangeKind::updated;
    T value;

    bool operator==(const ChangeEvent &) const = default;
};

} // namespace quorvel
