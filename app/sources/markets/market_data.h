#pragma once

#include <array>

namespace quorvel::marketdata {

// The constant rows the market tables are built from. Language lists are
// comma-separated locales, the first being the market's default main language.

struct LanguageRow
{
    const char *locale;
    const char *name;
    int storeLanguageId;
};

struct AppStoreRow
{
    const char *country;
    const char *name;
    const char *storefront;
    const char *languages;
};

struct GooglePlayRow
{
    const char *country;
    const char *languages;
};

extern const std::array<LanguageRow, 52> appStoreLanguages;
extern const std::array<AppStoreRow, 175> appStoreMarkets;
extern const std::array<LanguageRow, 65> googlePlayLanguages;
extern const std::array<GooglePlayRow, 133> googlePlayMarkets;

} // namespace quorvel::marketdata
