#pragma once

#include "app/ai/actions/run_action.h"
#include "app/sources/calls/answer_readers.h"

#include <QHash>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace quorvel {

// The kind of each tracked app (ideas too) of the store that has a store id, by that id;
// of two apps with one id, the one read later.
using TrackedAppKinds = QHash<QString, EAppKind>;

// {"id", "name", "since"?}: who answers the data kind in the market; the given id, else
// the routed one. Null when neither is.
ActionAnswer sourceJson(const ActionRegistry &registry, const QString &marketCode, DataKind kind,
                        const std::optional<QString> &sourceId = std::nullopt);
// {"storeId", "name", "subtitle"?, "developer"?, "ratings", "stars"?, "installs"?,
// "installsBelow"?, "tracked"?}
ActionAnswer storeCardJson(const AppCard &card, const TrackedAppKinds &tracked);
QCoro::Task<TrackedAppKinds> trackedAppsByStoreId(const ActionRegistry &registry, EStore store);
// The store id a link or an id of the store names, else the text itself, trimmed.
QString storeIdFromText(EStore store, const QString &text);
// "Google Play · United States".
QString storeProgressLabel(EStore store, const QString &marketCode);

// The cards of the ids through the market's cards source, one batch of its cards per
// request after the other; `progress` hears (asked so far, all) before each batch. A
// stop between batches ends with what was read; ids the store did not answer are absent.
using CardProgress = std::function<void(int asked, int total)>;
QCoro::Task<std::map<QString, CardDetails>> readCardsInBatches(const ActionRegistry &registry, QStringList ids,
                                                               QString marketCode, std::shared_ptr<CancelToken> stop,
                                                               CardProgress progress = CardProgress());

// store_find_apps, store_cards, store_listing and store_hints.
QCoro::Task<ActionAnswer> storeFindAppsAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);
QCoro::Task<ActionAnswer> storeCardsAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);
QCoro::Task<ActionAnswer> storeListingAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);
QCoro::Task<ActionAnswer> storeHintsAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);

} // namespace quorvel
