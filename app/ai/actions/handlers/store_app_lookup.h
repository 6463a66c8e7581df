#pragma once

#include "app/ai/actions/run_action.h"
#include "app/core/db/find_app_form.h"

namespace quorvel {

// {"storeId", "name", "developer"?, "ratings"?, "installs"?, "installsBelow"?}
ActionAnswer rivalCardJson(const AppCard &card);

// Refuses, as "unusable", a store the settings route no data kind of to a module.
void requireStoreModule(const AppSettings &settings, EStore store);

// The card of the one app of the market's store that the query (a name, a store link
// or a store id) names: the app with the query's store id, else the only one found,
// else the only one named like the query in any case. A link of another store is
// "invalid" before anything is asked; nothing found is "notFound"; several fits are
// "ambiguous" with the first ten as choices.
QCoro::Task<AppCard> lookupStoreApp(const ActionRegistry &registry, QString query, QString marketCode);

} // namespace quorvel
