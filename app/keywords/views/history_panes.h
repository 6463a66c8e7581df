#pragma once
// The chart mode's split between the chart and its table. At rest the chart takes a bit over
// half the height (150 to 320 px, plus 32 for its axis), the table the rest; a pane enlarged
// takes the whole height. `progress` runs from -1 (the table enlarged) through 0 (at rest)
// to 1 (the chart enlarged), so a move between any two of them is one number animated.

namespace quorvel {

struct HistoryPaneHeights
{
    int restingChart = 0; // the chart's height at rest: the least it is laid out at
    int chart = 0; // the chart pane's shown height
    int gap = 0;
    int table = 0; // the table pane's shown height
};

HistoryPaneHeights historyPaneHeights(int height, double progress);

} // namespace quorvel
