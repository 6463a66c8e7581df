#pragma once

#include "app/ai/actions/run_action.h"
#include "app/sources/calls/answer_readers.h"

#include <map>
#include <memory>

namespace quorvel {

// The search snapshot of the phrase in the market taken today, else one searched now,
// kept and announced like any scan's.
QCoro::Task<SearchSnapshot> todaySnapshotOrSearch(const ActionRegistry &registry, QString phrase, QString marketCode);

// One chart of a category: all its store ids, and the cards of its first `limit` places
// (from the chart's answer, else read through the cards source).
struct ChartWithCards
{
    QStringList ids;
    std::map<QString, AppCard> cards;
};
QCoro::Task<ChartWithCards> readChartWithCards(const ActionRegistry &registry, QString category, QString marketCode,
                                               EChartKind kind, int limit, std::shared_ptr<CancelToken> stop);

// store_results and store_chart.
QCoro::Task<ActionAnswer> storeResultsAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);
QCoro::Task<ActionAnswer> storeChartAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);

} // namespace quorvel
