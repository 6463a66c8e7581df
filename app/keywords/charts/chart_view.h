#pragma once

#include "app/core/records/chart_records.h"

#include <optional>
#include <vector>

namespace quorvel {

// One app of a chart as its readings tell it.
struct ChartEntry
{
    QString storeId;
    std::optional<int> place; // none for an app that fell out
    std::optional<int> placeBefore;
    bool entered = false;
    int daysIn = 0;
    std::optional<int> grossingPlace;

    bool operator==(const ChartEntry &) const = default;
};

// One chart over its readings: the latest reading's apps in place order, and the apps of
// the reading compared with that the latest lacks.
struct ChartView
{
    ChartRef ref;
    QString day;
    std::optional<QString> dayBefore;
    int daysRead = 0;
    std::vector<ChartEntry> entries;
    std::vector<ChartEntry> fellOut;

    bool operator==(const ChartView &) const = default;
};

// None without readings. The reading compared is the one before the latest, or with
// `daysBack` above 0 the latest of those at least that many days older than it (the
// oldest when none is).
std::optional<ChartView> chartViewOf(std::vector<ChartSnapshot> readings,
                                     const std::optional<ChartSnapshot> &grossing = std::nullopt, int daysBack = 0);

// The reading `daysBack` compares the latest with: its index, the oldest when none is that
// old; none with fewer than two readings.
std::optional<size_t> comparedReadingIndex(const std::vector<QString> &daysInOrder, int daysBack);

} // namespace quorvel
