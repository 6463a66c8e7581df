/*
 * Groups an app's markets by listing key, since markets with the same key share one listing, and
 * prepares the listing to show under a given market. The draft instructions are a separate matter:
 * they sit in one map for the whole process, keyed by app id alone, so all markets of an app share
 * them.
 */
#include "app/keywords/listings/listing_markets.h"

#include <QHash>

namespace quorvel {

std::optional<StoreListing> listingOrEmpty(const TrackedApp &app, const std::optional<StoreListing> &stored,
                                           const QString &marketCode)
{
    if (app.kind == EAppKind::idea)
        return std::nullopt;
    if (stored)
        return stored;
    StoreListing empty;
    empty.appId = app.id;
    empty.marketCode = marketCode;
    empty.name = app.name;
    return empty;
}

StoreListing copyListingToMarket(const StoreListing &listing, const QString &marketCode)
{
    StoreListing copy = listing;
    copy.marketCode = marketCode;
    return copy;
}

QString selectedListingMarket(const QStringList &appMarkets, const QString &workspaceMarket,
                              const std::optional<QString> &chosen)
{
    const QString key = listingKeyOfMarket(workspaceMarket);
    QStringList same;
    for (const QString &each : appMarkets) {
        if (listingKeyOfMarket(each) == key)
            same.append(each);
    }
    // With markets A and B on one key and C on another, workspace market B gives A when nothing is
    // chosen, B when B is chosen, and A again when C is chosen.
    if (chosen && same.contains(*chosen))
        return *chosen;
    return same.isEmpty() ? workspaceMarket : same.first();
}

QStringList marketsOfListingKey(const QStringList &appMarkets, const QString &marketCode)
{
    const QString key = listingKeyOfMarket(marketCode);
    QStringList same;
    for (const QString &each : appMarkets) {
        if (listingKeyOfMarket(each) == key)
            same.append(each);
    }
    // Never empty, so a size above 1 means that markets really share the listing.
    return same.isEmpty() ? QStringList{marketCode} : same;
}

namespace {

// Built on first use and handed out by reference, so the reader and the writer below work on the
// same map.
QHash<QString, QString> &instructionsByApp()
{
    static QHash<QString, QString> map;
    return map;
}

} // namespace

QString lastDraftInstructions(const QString &appId)
{
    return instructionsByApp().value(appId);
}

void rememberDraftInstructions(const QString &appId, const QString &instructions)
{
    instructionsByApp().insert(appId, instructions);
}

} // namespace quorvel
