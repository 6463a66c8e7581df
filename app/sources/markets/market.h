#pragma once

#include "app/core/util/enums.h"

#include <QString>

#include <optional>
#include <vector>

namespace quorvel {

// One language a store offers in a market. The App Store numbers its
// languages; Google Play and RuStore entries carry 0.
struct MarketLanguage
{
    QString locale;
    QString name;
    int storeLanguageId = 0;

    bool operator==(const MarketLanguage &) const = default;
};

// A store in one country, keyed by its market code ("us", "gp-us", "rs-ru").
struct Market
{
    QString code;
    EStore store = EStore::appStore;
    QString country;
    QString name;
    QString storefront;
    std::vector<MarketLanguage> languages;
    // Set only when the user chose a language other than the first.
    std::optional<MarketLanguage> mainLanguage;

    bool operator==(const Market &) const = default;
};

// The chosen main language, else the first of the market's languages.
// Throws std::out_of_range ("No element") for a market without languages.
const MarketLanguage &mainLanguageOfMarket(const Market &market);

} // namespace quorvel
