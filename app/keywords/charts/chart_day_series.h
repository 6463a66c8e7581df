#pragma once

#include "app/core/records/chart_records.h"
#include "app/core/records/domain_records.h"
#include "app/core/records/row_records.h"
#include "app/keywords/charts/chart_standings.h"

#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace quorvel {

// The 30 days ending on the latest reading, oldest first, with the places of each key
// (a store id or a chart key) on each day.
struct ChartDayGrid
{
    QStringList days;
    std::vector<bool> read;
    std::map<QString, std::vector<std::optional<int>>> places;

    bool operator==(const ChartDayGrid &) const = default;
};

struct ChartDayLine
{
    QString label;
    int colourIndex = 0;
    std::vector<std::optional<int>> places;
    std::vector<bool> read;

    bool operator==(const ChartDayLine &) const = default;
};

// Someone the chart never listed over the 30 days: a market (with its code) or the app
// or a followed competitor.
struct NeverInChart
{
    QString label;
    std::optional<QString> marketCode;
    bool competitor = false;

    bool operator==(const NeverInChart &) const = default;
};

// What the place-by-day panel draws for the selected chart.
struct ChartDaySeries
{
    QStringList days;
    std::vector<ChartDayLine> lines;
    std::vector<NeverInChart> never;

    bool operator==(const ChartDaySeries &) const = default;
};

// The most lines drawn for followed competitors; later ones are left out.
inline constexpr int dayLineRivalLimit = 7;

// Keyed by store id; of two readings of one day the later in the list counts.
ChartDayGrid dayGridFromSnapshots(const std::vector<ChartSnapshot> &snapshots, const QStringList &storeIds);
// One grid per chart key, all over the 30 days ending on the latest placement.
std::map<QString, ChartDayGrid> dayGridsByChart(const std::vector<ChartPlacement> &placements);

struct ChartDayInputs
{
    bool severalMarkets = false;
    // The app's placements in every chart: the several-markets lines come from them.
    std::vector<ChartPlacement> placements;
    // The followed competitors, oldest first.
    std::vector<DBRivalItem> rivals;
};

// A line per market with several markets shown, else for the app and the first seven
// followed competitors with places; the snapshots are the chart's non-empty readings.
ChartDaySeries buildChartDaySeries(const TrackedApp &app, const ChartRef &chart,
                                   const std::vector<ChartSnapshot> &snapshots, const ChartDayInputs &inputs);

// Where the app stands in a chart other than the selected one's category and kind.
struct OtherChartStanding
{
    ChartRef chart;
    bool inTopNow = false;
    int place = 0;

    bool operator==(const OtherChartStanding &) const = default;
};

// A chart it is in now beats one it was in; then the smaller place, the earlier row on a tie.
std::optional<OtherChartStanding> bestOtherChartStanding(const std::vector<ChartStanding> &rows,
                                                         const std::optional<ChartRef> &selected);

} // namespace quorvel
