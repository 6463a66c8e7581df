/*
 * Works out which competitor columns fit a table's width and which apps count as widely used but
 * poorly rated.
 */
#include "app/keywords/rivals/rival_columns.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

RivalColumnWindow rivalColumnWindow(int offset, int count, double width)
{
    if (count <= 0)
        return {};
    if (std::floor(width / rivalColumnWidth) >= count)
        return {count, 0, false};
    // The pager takes its width first. At width 300, 4 columns fit unpaged; with 5, (300 - 64) /
    // 62 leaves 3, and an offset of 4 is pulled back to 2.
    const int shown = std::max(1, int(std::floor((width - rivalPagerWidth) / rivalColumnWidth)));
    const int first = std::clamp(offset, 0, std::max(count - shown, 0));
    return {std::min(shown, count), first, true};
}

bool isLowRatedLeader(EStore store, const AppCard &card)
{
    if (!card.stars || *card.stars <= 0 || *card.stars >= 4)
        return false;
    switch (store) {
    case EStore::appStore:
        return card.ratings >= 5000;
    case EStore::googlePlay:
        // Unknown installs leave the decision to the ratings alone.
        return card.ratings >= 5000 || (card.installs && *card.installs >= 100000);
    case EStore::ruStore:
        return card.ratings >= 1000;
    }
    return false;
}

} // namespace quorvel
