#pragma once

#include "app/core/records/domain_records.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// None for an idea whatever is given; the stored listing when there is one; else an
// empty listing of a store app carrying its id, the market and its name.
std::optional<StoreListing> listingOrEmpty(const TrackedApp &app, const std::optional<StoreListing> &stored,
                                           const QString &marketCode);
// The same listing under another market.
StoreListing copyListingToMarket(const StoreListing &listing, const QString &marketCode);
// The market of the listing page: the chosen one when it shares the workspace market's
// listing language among the app's markets, else the first of those, else the workspace's.
QString selectedListingMarket(const QStringList &appMarkets, const QString &workspaceMarket,
                              const std::optional<QString> &chosen = std::nullopt);

// The app's markets whose listing key is the market's, in the app's order; the market
// alone when none is.
QStringList marketsOfListingKey(const QStringList &appMarkets, const QString &marketCode);

// The instructions last given for drafting an app's listing, kept for the life of the
// process; empty when none were given.
QString lastDraftInstructions(const QString &appId);
void rememberDraftInstructions(const QString &appId, const QString &instructions);

} // namespace quorvel
