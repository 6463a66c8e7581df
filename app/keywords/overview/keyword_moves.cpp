/*
 * Names the change between two search places by a chain of tests in which the first match wins.
 */
#include "app/keywords/overview/keyword_moves.h"

namespace quorvel {

namespace {

bool inTopTen(std::optional<int> rank)
{
    return rank && *rank <= 10;
}

} // namespace

std::optional<EChartMove> keywordMoveOf(std::optional<int> before, std::optional<int> now)
{
    if (before == now)
        return std::nullopt;
    // Going from none to 8 is enteredTop, not appeared.
    if (inTopTen(now) && !inTopTen(before))
        return EChartMove::enteredTop;
    if (inTopTen(before) && !inTopTen(now))
        return EChartMove::leftTop;
    if (!before)
        return EChartMove::appeared;
    if (!now)
        return EChartMove::vanished;
    // Smaller is better: 25 to 14 is up.
    return *now < *before ? EChartMove::up : EChartMove::down;
}

} // namespace quorvel
