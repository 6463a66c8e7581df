#pragma once

#include "app/keywords/numbers/keyword_row.h"

#include <nlohmann/json.hpp>

namespace quorvel {

// What a formula module is asked with for one phrase: the formula inputs of its
// row without the other sources' numbers, the market and the store, and the
// first ten apps of its search.
nlohmann::ordered_json formulaRequestArguments(const KeywordRow &row, double marketScale);

} // namespace quorvel
