/*
 * Maps a store to its field limits; a value outside the three cases gets the App Store's numbers.
 */
#include "app/keywords/listings/listing_limits.h"

namespace quorvel {

StoreFieldLimits fieldLimitsOfStore(EStore store)
{
    switch (store) {
    case EStore::appStore:
        return {30, 30, 100, 4000};
    case EStore::googlePlay:
        return {30, 80, 0, 4000};
    case EStore::ruStore:
        return {50, 80, 0, 4000};
    }
    return {30, 30, 100, 4000};
}

} // namespace quorvel
