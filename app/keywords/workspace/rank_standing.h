#pragma once

#include "app/core/records/row_records.h"
#include "app/keywords/numbers/keyword_row.h"

#include <optional>
#include <vector>

namespace quorvel {

// How strongly an app competes on keyword rows: on how many phrases it is ranked, on how
// many above the open app's own place (or where the open app is not ranked), its median
// place, and a score that weighs each place by the phrase's volume.
struct KeywordStanding
{
    DBRivalItem rival;
    int ranked = 0;
    int above = 0;
    std::optional<double> medianRank;
    double score = 0; // the sum of max(volume, 1) / place
    bool operator==(const KeywordStanding &) const = default;
};

KeywordStanding rankStanding(const DBRivalItem &rival, const std::vector<KeywordRow> &rows);

} // namespace quorvel
