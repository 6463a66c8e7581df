#pragma once

#include "app/sources/markets/market.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// A store keeps one listing per listing language; these map markets onto it.

std::optional<QString> listingLocaleOf(const Market &market);
std::optional<QString> marketLanguageOf(const QString &marketCode);
std::optional<QString> googlePlayListingLocale(const QString &languageLocale, const QString &country);
// The codes of the list that share the listing of the given code; that code
// alone when none does.
QStringList marketsOfSameListingLanguage(const QStringList &codes, const QString &code);
// Makes listingKeyOfMarket read the listing locale of these tables.
void installMarketLanguageLookup();

// The constant maps, exposed for their table checks.
int appStoreListingLocaleCount();
int googlePlayEnglishLocaleCount();
int googlePlayListingLocaleCount();

} // namespace quorvel
