#pragma once

#include "app/core/util/enums.h"
#include "app/keywords/numbers/verdict_rules.h"

#include <QtGlobal>

#include <optional>

namespace quorvel {

// Whether an app of ownSize can get among the leading results of a phrase: by
// the ratio of the sizes when both are known, else by the difficulty alone.
EReach phraseReach(std::optional<int> difficulty, std::optional<double> ownSize, std::optional<qint64> topMedian,
                   const VerdictRules &rules);

} // namespace quorvel
