/*
 * Hands the settings' main-language choices to the market tables, and installs the listing-locale
 * lookup when constructed.
 */
#include "app/sources/markets/market_language_target.h"

#include "app/sources/markets/listing_locales.h"
#include "app/sources/markets/market_tables.h"

namespace quorvel {

MarketTablesTarget::MarketTablesTarget()
{
    installMarketLanguageLookup();
}

void MarketTablesTarget::applyMarketLanguages(const std::map<QString, QString> &languages)
{
    QHash<QString, QString> chosen;
    for (const auto &[code, locale] : languages)
        chosen.insert(code, locale);
    // Qualified, because the bare name would find this method.
    quorvel::applyMarketLanguages(chosen);
}

} // namespace quorvel
