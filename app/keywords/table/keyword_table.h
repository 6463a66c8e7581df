#pragma once

#include "app/core/records/domain_records.h"
#include "app/core/records/unread_reading.h"
#include "app/keywords/numbers/keyword_row.h"

#include <map>
#include <vector>

namespace quorvel {

// The computed keyword view of one app: a row per keyword and market, and what
// the pass worked out per market for the numbers to be judged again later.
struct KeywordTable
{
    TrackedApp app;
    std::vector<KeywordRow> rows;
    std::map<QString, double> marketScales; // 1 for "us" and for markets without enough data
    std::map<QString, double> ownSizes; // the app's audience size; no entry where it is not found
    // Newest readings that do not read: their rows show the reading before them.
    std::vector<UnreadReading> unreadable;
    // Tells the app's current tables apart (0 for the others). A table brought up to date
    // after a write names the serial of the one it came from, and for each row the row of
    // that table it was taken over from, -1 where the row was made again.
    qint64 serial = 0;
    qint64 updatedFrom = 0;
    std::vector<int> earlierRows;
};

} // namespace quorvel
