#pragma once

#include "app/core/db/apps_repository.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/db/rivals_store.h"
#include "app/core/records/domain_records.h"

#include <QCoroTask>
#include <QStringList>

#include <vector>

namespace quorvel {

// Where an idea's rows are kept.
struct IdeaStores
{
    AppsRepository &apps;
    KeywordsStore &keywords;
    RivalsStore &rivals;
};

// What the user or an agent said the idea is.
struct IdeaDraft
{
    QString name;
    QString about;
    EStore store = EStore::appStore;
    // None: the store's markets among the starter markets.
    QStringList markets;
    // A chart category id of the store, or empty.
    QString category;
    QStringList phrases;
    // Keywords of another app; each is copied into its own market when the idea has it.
    std::vector<TrackedKeyword> keywordsToCopy;
    std::vector<AppCard> rivalCards;
};

// Stores the idea with its phrases, copied keywords and rivals in one transaction:
// a failed write leaves none of them, caches nothing and announces nothing (the error
// reaches the caller). After the commit the app is cached and each store announces
// what it got. Gives the idea as stored.
QCoro::Task<TrackedApp> createIdea(IdeaStores stores, IdeaDraft draft, QStringList starterMarkets);

// A rival row of the app made from a store card.
DBRivalItem rivalRowOfCard(const QString &forAppId, const AppCard &card, const QDateTime &since);

} // namespace quorvel
