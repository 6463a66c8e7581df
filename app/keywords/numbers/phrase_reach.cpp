/*
 * Rates a phrase as near, stretch or far by comparing sizes when both are known, else by
 * difficulty, with stretch when neither is available.
 */
#include "app/keywords/numbers/phrase_reach.h"

#include <cmath>

namespace quorvel {

EReach phraseReach(std::optional<int> difficulty, std::optional<double> ownSize, std::optional<qint64> topMedian,
                   const VerdictRules &rules)
{
    if (ownSize && topMedian) {
        // Adding 1 avoids dividing by a zero median: sizes 0 and 0 give 1.
        const double ratio = (*ownSize + 1) / (double(*topMedian) + 1);
        if (std::isnan(ratio))
            return EReach::stretch;
        if (ratio >= rules.calibration.reachNear)
            return EReach::near;
        return ratio >= rules.calibration.reachFar ? EReach::stretch : EReach::far;
    }
    if (!difficulty)
        return EReach::stretch;
    if (*difficulty <= rules.calibration.nearDifficulty)
        return EReach::near;
    return *difficulty > rules.hardDifficulty ? EReach::far : EReach::stretch;
}

} // namespace quorvel
