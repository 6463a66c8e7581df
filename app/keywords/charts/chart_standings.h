#pragma once

#include "app/core/records/chart_records.h"

#include <optional>
#include <vector>

namespace quorvel {

// Where one app stands in one chart over the days read.
struct ChartStanding
{
    ChartRef ref;
    QString day;
    std::optional<int> place;
    std::optional<QString> dayBefore;
    std::optional<int> placeBefore;
    std::optional<int> best;
    int daysIn = 0;
    int daysRead = 0;
    // The places of the 30 days ending with `day`, oldest first.
    std::vector<std::optional<int>> trail;

    bool operator==(const ChartStanding &) const = default;
};

// One standing per chart, in the order the charts first come among the placements. The
// day compared is the one read before the last, or with `daysBack` above 0 the latest
// read at least that many days before it.
std::vector<ChartStanding> chartStandingsOf(const std::vector<ChartPlacement> &placements, int daysBack = 0);

} // namespace quorvel
