#pragma once

#include "app/core/util/enum_names.h"

#include <optional>

namespace quorvel {

// How a keyword's place moved between two readings, in the order the tests run.
QUORVEL_ENUM(EChartMove, enteredTop, leftTop, appeared, vanished, up, down)

// The move from the place before to the place now (none: not listed); none when the
// place did not change. Entering or leaving the top ten counts before showing up or
// going from search.
std::optional<EChartMove> keywordMoveOf(std::optional<int> before, std::optional<int> now);

} // namespace quorvel
