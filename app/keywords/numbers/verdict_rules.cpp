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

} // namespace quorvel
