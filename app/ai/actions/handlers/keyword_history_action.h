#pragma once

#include "app/ai/actions/run_action.h"
#include "app/core/db/local_database.h"
#include "app/keywords/export/keyword_export_json.h"
#include "app/keywords/numbers/day_numbers.h"
#include "app/keywords/numbers/verdict_rules.h"

#include <QHash>

#include <functional>
#include <map>
#include <optional>

namespace quorvel {

// What a read of past points is told and tells: a stop asked for, and keywords done of all.
struct PastPointsControl
{
    std::function<bool()> stopped;
    std::function<void(int done, int total)> progress;
};

// By keyword uid, the points of its phrase's stored searches, oldest day first (from the
// first day on, when one is given): the app's place and the built-in numbers. Phrases go
// 40 to a group (the stop is looked at before each), read in statements of 400 and worked
// out on the worker "past" over a copy of what was read.
QCoro::Task<QHash<QString, std::vector<ChosenNumbers>>>
pastPointsOf(LocalDatabase &database, std::optional<QString> firstDay, std::vector<TrackedKeyword> keywords,
             std::map<QString, double> scales, std::optional<QString> storeId, VerdictRules rules,
             PastPointsControl control = {});

// The points worked out again with the chosen sources' numbers (every source, every day),
// so each point's volume and difficulty are the leading ones; unchanged while the
// built-in numbers lead both.
std::vector<KeywordHistoryDay> keywordHistoryPoints(const std::vector<ChosenNumbers> &points,
                                                    const NumberLead &volumeSource, const NumberLead &difficultySource,
                                                    const std::vector<PhraseNumber> &numbers, bool withRank);

// keyword_history.
QCoro::Task<ActionAnswer> keywordHistoryAction(const ActionRegistry &registry, ToolArgs args,
                                               ActionCallContext context);

} // namespace quorvel
