#pragma once
// How hard a phrase the app can still reach in each market, as the keyword map draws it:
// the difficulty up to which the app's own audience there still counts as near the
// leaders, never below the hard bar of the settings.
#include "app/keywords/numbers/verdict_rules.h"
#include "app/keywords/table/keyword_table.h"

#include <QString>

namespace quorvel {

// The hard bar where the app's audience in the market is not known (an idea, a market it
// was not found in) or the rules carry no calibration.
int marketDifficultyBar(const KeywordTable &table, const QString &marketCode, const VerdictRules &rules);

} // namespace quorvel
