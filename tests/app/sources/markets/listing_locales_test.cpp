#include "app/core/records/domain_records.h"
#include "app/sources/markets/listing_locales.h"
#include "app/sources/markets/market_language_target.h"
#include "app/sources/markets/market_data.h"
#include "app/sources/markets/market_tables.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

class ListingLocales : public ::testing::Test
{
protected:
    void TearDown() override { applyMarketLanguages({}); }
};

TEST_F(ListingLocales, MarketsMapOntoTheirStoresListingLanguage)
{
    struct Case
    {
        QString code;
        std::optional<QString> locale;
    };
    const Case cases[] = {
        {"gb", "en-GB"},    {"ie", "en-GB"},    {"af", "en-GB"},      {"us", "en-US"},         {"ch", "de-DE"},
        {"de", "de-DE"},    {"at", "de-DE"},    {"il", "he"},         {"cn", "zh-Hans"},       {"hk", "zh-Hant"},
        {"gp-us", "en-US"}, {"gp-ie", "en-US"}, {"gp-ca", "en-CA"},   {"gp-be", "nl-NL"},      {"gp-my", "ms-MY"},
        {"gp-in", "en-IN"}, {"rs-ru", "ru"},    {"zz", std::nullopt}, {"gp-zz", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(marketLanguageOf(c.code), c.locale) << c.code.toStdString();
    EXPECT_EQ(googlePlayListingLocale("fr", "ca"), "fr-CA");
    EXPECT_EQ(googlePlayListingLocale("fr", "be"), "fr-FR");
    EXPECT_EQ(googlePlayListingLocale("ms", "sg"), "ms");
    EXPECT_EQ(googlePlayListingLocale("xx", "us"), std::nullopt);
}

TEST_F(ListingLocales, EveryLanguageOfEveryMarketHasAListingLocale)
{
    EXPECT_EQ(appStoreListingLocaleCount(), 52);
    EXPECT_EQ(googlePlayEnglishLocaleCount(), 7);
    EXPECT_EQ(googlePlayListingLocaleCount(), 62);
    for (const Market &market : allMarkets()) {
        for (const MarketLanguage &language : market.languages) {
            Market chosen = market;
            chosen.mainLanguage = language;
            EXPECT_TRUE(listingLocaleOf(chosen)) << market.code.toStdString() << " " << language.locale.toStdString();
        }
    }
}

TEST_F(ListingLocales, ChoosingAMainLanguageMovesTheListing)
{
    applyMarketLanguages({{"us", "ar"}});
    EXPECT_EQ(marketLanguageOf("us"), "ar-SA");
}

TEST_F(ListingLocales, MarketsSharingAListing)
{
    EXPECT_EQ(marketsOfSameListingLanguage({"us", "gb", "au"}, "gb"), (QStringList{"gb"}));
    EXPECT_EQ(marketsOfSameListingLanguage({"us", "gb", "ie", "af"}, "ie"), (QStringList{"gb", "ie", "af"}));
    EXPECT_EQ(marketsOfSameListingLanguage({"us", "gb"}, "jp"), (QStringList{"jp"}));
    EXPECT_EQ(marketsOfSameListingLanguage({"zz", "us"}, "zz"), (QStringList{"zz"}));
}

TEST_F(ListingLocales, InstalledLookupGivesTheListingKey)
{
    installMarketLanguageLookup();
    EXPECT_EQ(listingKeyOfMarket("ch"), "de-DE");
    EXPECT_EQ(listingKeyOfMarket("gp-ca"), "en-CA");
    EXPECT_EQ(listingKeyOfMarket("zz"), "market:zz");
}

TEST_F(ListingLocales, SettingsChoicesReachTheTablesAndListingKeys)
{
    MarketTablesTarget target;
    target.applyMarketLanguages({{"us", "ar"}, {"gp-ca", "fr"}});
    EXPECT_EQ(mainLanguageOfMarket(*marketByCode("us")).locale, "ar");
    EXPECT_EQ(listingKeyOfMarket("us"), "ar-SA");
    EXPECT_EQ(listingKeyOfMarket("gp-ca"), "fr-CA");
    target.applyMarketLanguages({});
    EXPECT_EQ(listingKeyOfMarket("us"), "en-US");
}

} // namespace
