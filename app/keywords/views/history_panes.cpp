/*
 * Turns a height and a progress into whole-pixel pane heights: first the chart's height at rest,
 * then the shown height between that and either end, then the gap and the table.
 */
#include "app/keywords/views/history_panes.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {
constexpr double leastChart = 150;
constexpr double mostChart = 320;
constexpr double axisRoom = 32;
constexpr double leastTable = 100;
constexpr double paneGap = 10;
} // namespace

HistoryPaneHeights historyPaneHeights(int height, double progress)
{
    const double h = std::max(0, height);
    const double t = std::clamp(progress, -1.0, 1.0);
    double rest = std::clamp(0.55 * h, leastChart, mostChart) + axisRoom;
    // In a low window the table's least height wins over the chart's: at 200 the chart would want
    // 182 but gets 200 - 10 - 100 = 90.
    rest = std::max(0.0, std::min(rest, h - paneGap - leastTable));
    const double chart = t >= 0 ? rest + (h - rest) * t : rest * (1 + t);
    // The gap shrinks to nothing as either pane nears zero height.
    const double gap = std::min({chart, h - chart, paneGap});
    HistoryPaneHeights heights;
    heights.restingChart = int(std::lround(rest));
    heights.chart = int(std::lround(chart));
    heights.gap = int(std::lround(std::max(0.0, gap)));
    // The table takes what the rounded chart and gap leave, rather than being rounded itself.
    heights.table = std::max(0, int(h) - heights.chart - heights.gap);
    return heights;
}

} // namespace quorvel
