#pragma once

#include "app/core/util/enums.h"

namespace quorvel {

// The longest texts a store takes in each field of a listing, in characters;
// a keyword field of 0 means the store has no such field.
struct StoreFieldLimits
{
    int name = 0;
    int subtitle = 0;
    int keywords = 0;
    int description = 0;
};

StoreFieldLimits fieldLimitsOfStore(EStore store);

} // namespace quorvel
