#pragma once

#include "app/ai/actions/run_action.h"
#include "app/keywords/finding/rival_record.h"
#include "app/keywords/numbers/keyword_row.h"

#include <vector>

namespace quorvel {

// How an app of a store stands in a tracked app's keywords: the rows where it has a
// place, those where it is above the tracked app (or the tracked app has none), the
// median of its places (0 without any) and the score of the rows above, each weighing
// its shown volume (at least 1) over the place.
struct Standing
{
    AppCard card;
    int keywordsHeld = 0;
    int aboveYou = 0;
    double typicalRank = 0;
    double score = 0;
};

Standing rankStanding(const AppCard &card, const std::vector<KeywordRow> &rows);
// rivalCardJson of the card, then "keywordsHeld", "aboveYou" and "typicalRank" to one
// decimal.
ActionAnswer standingJson(const Standing &standing);

// The app's rivals, oldest mark first.
QCoro::Task<std::vector<RivalRecord>> rivalsOfApp(const ActionRegistry &registry, QString appId);
// Writes the record's row over any earlier one of the pair; the store announces the app.
QCoro::Task<void> saveRival(const ActionRegistry &registry, RivalRecord record);
DBRivalItem rivalRowOf(const RivalRecord &record);
// Follows the card as the app's competitor from now (with the categories learnt of it), then queues a reading of the app's
// charts when it is no idea and its store's charts are read by a module.
QCoro::Task<void> addRival(const ActionRegistry &registry, QString appId, AppCard card, EActionOrigin origin,
                           std::optional<QStringList> categories = std::nullopt);
// Marks the card as not a competitor of the app, from now.
QCoro::Task<void> ignoreRival(const ActionRegistry &registry, QString appId, AppCard card,
                              std::optional<QStringList> categories = std::nullopt);
// The card of an app by its store id: among the leaders of the app's keywords, else
// found in the store in the app's first market; else "notFound".
QCoro::Task<AppCard> findRivalCard(const ActionRegistry &registry, TrackedApp app, QString storeId);

// rival_set and rivals_list.
QCoro::Task<ActionAnswer> rivalSetAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);
QCoro::Task<ActionAnswer> rivalsListAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);

} // namespace quorvel
