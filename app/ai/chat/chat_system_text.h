#pragma once

#include "app/core/db/chat_store.h"
#include "app/core/records/domain_records.h"
#include "app/sources/markets/market.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace quorvel {

// App Store markets that speak the same languages (code and weight, in order), with
// the languages of the first of them.
struct StorefrontGroup
{
    std::vector<Market> markets;
    std::vector<MarketLanguage> languages;
};

// The distinct stores of the apps, in the order App Store, Google Play, RuStore.
std::vector<EStore> storesOfTrackedApps(const std::vector<TrackedApp> &apps);
// The App Store markets of the apps that speak two languages or more, grouped by
// their language lists; unknown codes are left out.
std::vector<StorefrontGroup> multiLanguageStorefronts(const std::vector<TrackedApp> &apps);
// "Mexico (mx)", with ", Quorvel reads it in <locale>" when the owner reads it in a
// language other than its first.
QString storefrontLabel(const Market &market);
// "Spanish es-MX".
QString languageLabel(const MarketLanguage &language);
// The two lines on listings per language, then the groups, one line each.
QStringList listingLanguageRules(const std::vector<StorefrontGroup> &groups);
// A store's search and field rules as the chat gives them.
QStringList chatStoreRules(EStore store);

// The instructions of every round of an answer, for the tracked apps and the mode.
QString chatSystemText(const std::vector<TrackedApp> &apps, const ChatMode &mode);

} // namespace quorvel
