/*
 * Judges a keyword by a chain of early returns, where each test counts on those before it having
 * failed. Demand below the low bar is settled first, then a leading rank, and reach and difficulty
 * decide only what remains.
 */
#include "app/keywords/numbers/verdict_rules.h"

namespace quorvel {

VerdictRules verdictRulesOf(const VerdictBars &bars, const FormulaCalibration &calibration)
{
    VerdictRules rules;
    rules.calibration = calibration;
    rules.noDemand = bars.noDemand;
    rules.lowDemand = bars.lowDemand;
    rules.solidDemand = bars.solidDemand;
    rules.holdRank = bars.holdRank;
    rules.topRank = bars.topRank;
    rules.hardDifficulty = bars.hardDifficulty;
    return rules;
}

EStance stanceByRules(const StanceInputs &inputs, const VerdictRules &rules)
{
    if (!inputs.demand)
        return EStance::unclear;
    const int demand = *inputs.demand;
    const bool inTop = inputs.rank && *inputs.rank <= rules.topRank;
    // The top rank is tested before the noDemand bar, so a listed keyword that ranks well is kept
    // however low its demand is.
    if (demand < rules.lowDemand) {
        if (inputs.inListing && inTop)
            return EStance::keep;
        if (demand < rules.noDemand)
            return EStance::dead;
        return inputs.inListing ? EStance::swap : EStance::review;
    }
    // The hold bar comes before the wider top bar: with bars of 3 and 10, rank 2 gives hold and
    // rank 7 gives push.
    if (inputs.rank && *inputs.rank <= rules.holdRank)
        return EStance::hold;
    if (inTop)
        return EStance::push;
    if (demand < rules.solidDemand)
        return EStance::maybe;
    if (inputs.reach == EReach::near)
        return EStance::target;
    // A difficulty equal to the bar still gives target. An absent one gives hard under a bar of 40
    // and target under a bar of 60.
    return inputs.difficulty.value_or(50) > rules.hardDifficulty ? EStance::hard : EStance::target;
}

} // namespace quorvel
