/*
 * Turns the app's own audience in a market into a difficulty: the size is scaled up by the reach
 * rule, put on the same difficulty scale as a phrase's leaders, and kept from falling below the
 * hard bar.
 */
#include "app/keywords/views/map_difficulty_bars.h"

#include "app/keywords/numbers/builtin_numbers.h"
#include "app/sources/markets/market_tables.h"

#include <algorithm>

namespace quorvel {

int marketDifficultyBar(const KeywordTable &table, const QString &marketCode, const VerdictRules &rules)
{
    const auto own = table.ownSizes.find(marketCode);
    const double near = rules.calibration.reachNear;
    // The near value is a divisor below, so zero, negative and NaN values must leave here.
    if (own == table.ownSizes.end() || !(near > 0))
        return rules.hardDifficulty;
    const auto scale = table.marketScales.find(marketCode);
    // The leaders' median audience at which the app's own still counts as near them.
    const double size = std::max((own->second + 1) / near - 1, 0.0);
    // An own size of 99 and a near value of 0.5 give (99 + 1) / 0.5 - 1 = 199. A market without a
    // scale counts as 1.
    const int reach = difficultyOfAudience(storeOfMarketCode(marketCode), size,
                                           scale == table.marketScales.end() ? 1.0 : scale->second, rules.calibration);
    return std::max(rules.hardDifficulty, reach);
}

} // namespace quorvel
