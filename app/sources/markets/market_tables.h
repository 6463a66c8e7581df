#pragma once

#include "app/core/records/domain_records.h"
#include "app/sources/markets/market.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quorvel {

// The market tables of the three stores and the lookups over them. Every
// lookup trims and lower-cases the code first; an unknown code gives none.

EStore storeOfMarketCode(const std::optional<QString> &code);
std::optional<Market> marketByCode(const std::optional<QString> &code);
// Throws OperationError (invalid) "Unsupported market: " + code as given.
Market marketOrFail(const QString &code);
std::vector<Market> marketsOfStore(EStore store);
std::optional<Market> marketCodeFor(EStore store, const QString &country);
// Codes of the store's markets in the countries of the given market codes,
// in input order without repeats; unknown texts are skipped.
QStringList marketCodesFor(EStore store, const QStringList &codes);
// The markets a newly found app starts with: the found market first, then as
// many of the starter markets (moved to its store) as fit.
QStringList starterMarketsFor(const QString &foundCode, const QStringList &starters);
QString defaultMarketCode(const TrackedApp &app);
// The language of a market's main language, lower-cased and without its region
// ("pt-BR" -> "pt"); "en" for an unknown code or a market without languages.
QString marketLanguage(const QString &marketCode);
// Throws std::logic_error for a Google Play country that has no name.
QString googlePlayCountryName(const QString &country);
// Rebuilds the market lists with the user's main-language choices
// (market code to locale). A choice of the first language stores nothing.
void applyMarketLanguages(const QHash<QString, QString> &chosen);

// The constant App Store entry of a country, without the user's choices.
std::optional<Market> appStoreMarketOfCountry(const QString &country);
// Every market, App Store first, then Google Play, then RuStore.
std::vector<Market> allMarkets();

} // namespace quorvel
