#include "app/core/util/operation_error.h"
#include "app/sources/markets/market_tables.h"

#include <gtest/gtest.h>

#include <set>

using namespace quorvel;

namespace {

class MarketTables : public ::testing::Test
{
protected:
    void TearDown() override { applyMarketLanguages({}); }
};

TEST_F(MarketTables, StoresHoldTheirMarketsWithUniqueCodesAndLanguages)
{
    struct Case
    {
        EStore store;
        size_t count;
        QString prefix;
    };
    for (const Case &c :
         {Case{EStore::appStore, 175, ""}, Case{EStore::googlePlay, 133, "gp-"}, Case{EStore::ruStore, 1, "rs-"}}) {
        const auto markets = marketsOfStore(c.store);
        EXPECT_EQ(markets.size(), c.count) << enumName(c.store).toStdString();
        std::set<QString> codes;
        for (const Market &market : markets) {
            EXPECT_EQ(market.store, c.store);
            EXPECT_EQ(market.code, c.prefix + market.country);
            EXPECT_FALSE(market.languages.empty()) << market.code.toStdString();
            EXPECT_FALSE(market.name.isEmpty()) << market.code.toStdString();
            EXPECT_EQ(market.storefront.isEmpty(), c.store != EStore::appStore) << market.code.toStdString();
            codes.insert(market.code);
            for (const MarketLanguage &language : market.languages)
                EXPECT_EQ(language.storeLanguageId == 0, c.store != EStore::appStore) << market.code.toStdString();
        }
        EXPECT_EQ(codes.size(), c.count);
    }
    EXPECT_EQ(allMarkets().size(), 175u + 133u + 1u);
    EXPECT_EQ(allMarkets().front().code, "ae");
    EXPECT_EQ(allMarkets().back().code, "rs-ru");
}

TEST_F(MarketTables, GooglePlayListsDifferFromTheAppStoreByKnownCountries)
{
    std::set<QString> apple, play;
    for (const Market &m : marketsOfStore(EStore::appStore))
        apple.insert(m.country);
    for (const Market &m : marketsOfStore(EStore::googlePlay))
        play.insert(m.country);
    std::set<QString> onlyApple, onlyPlay;
    std::set_difference(apple.begin(), apple.end(), play.begin(), play.end(),
                        std::inserter(onlyApple, onlyApple.end()));
    std::set_difference(play.begin(), play.end(), apple.begin(), apple.end(), std::inserter(onlyPlay, onlyPlay.end()));
    EXPECT_EQ(onlyPlay, (std::set<QString>{"bd", "so"}));
    const QStringList missing = QString("ag ai bb bf bj bm bn bs bt bz cg cv dm fj fm gm gw gy jm kn ky lc lr md mg mn "
                                        "mr ms mu na ne pg pw sc sl sr st sz tc tj tm tt vc vg")
                                    .split(' ');
    EXPECT_EQ(onlyApple, std::set<QString>(missing.begin(), missing.end()));
}

TEST_F(MarketTables, LookupsNormaliseCodes)
{
    struct Case
    {
        std::optional<QString> code;
        EStore store;
        std::optional<QString> known;
    };
    const Case cases[] = {
        {" GP-DE ", EStore::googlePlay, "gp-de"}, {"xx", EStore::appStore, std::nullopt},
        {"", EStore::appStore, std::nullopt},     {std::nullopt, EStore::appStore, std::nullopt},
        {"rs-xx", EStore::ruStore, std::nullopt}, {" US ", EStore::appStore, "us"},
        {"gp-bd", EStore::googlePlay, "gp-bd"},   {"bd", EStore::appStore, std::nullopt},
        {"RS-RU", EStore::ruStore, "rs-ru"},
    };
    for (const Case &c : cases) {
        const std::string label = c.code.value_or("<none>").toStdString();
        EXPECT_EQ(storeOfMarketCode(c.code), c.store) << label;
        auto market = marketByCode(c.code);
        EXPECT_EQ(market ? std::optional(market->code) : std::nullopt, c.known) << label;
    }
    EXPECT_EQ(marketByCode("us")->name, "United States");
    EXPECT_EQ(marketByCode("us")->storefront, "143441");
    EXPECT_EQ(marketByCode("gp-bd")->name, "Bangladesh");
    EXPECT_EQ(marketByCode("gp-de")->name, "Germany");
    EXPECT_EQ(marketByCode("rs-ru")->name, "Russia");
    EXPECT_EQ(googlePlayCountryName("so"), "Somalia");
    EXPECT_THROW(googlePlayCountryName("zz"), std::logic_error);
}

TEST_F(MarketTables, MarketOrFailNamesTheCodeAsGiven)
{
    try {
        marketOrFail(" ZZ");
        FAIL() << "no failure";
    } catch (const OperationError &error) {
        EXPECT_EQ(error.kind(), EActionFailure::invalid);
        EXPECT_EQ(error.message(), "Unsupported market:  ZZ");
    }
    EXPECT_EQ(marketOrFail("De").code, "de");
}

TEST_F(MarketTables, MarketsMoveBetweenStoresByCountry)
{
    EXPECT_FALSE(marketCodeFor(EStore::ruStore, "us"));
    EXPECT_EQ(marketCodeFor(EStore::ruStore, "RU")->code, "rs-ru");
    EXPECT_EQ(marketCodeFor(EStore::googlePlay, " de")->code, "gp-de");
    EXPECT_EQ(marketCodesFor(EStore::googlePlay, {"us", "gp-us", "de", "xx"}), (QStringList{"gp-us", "gp-de"}));
    EXPECT_EQ(marketCodesFor(EStore::appStore, {"gp-bd", "bd", "rs-ru"}), (QStringList{"ru"}));
}

TEST_F(MarketTables, StarterMarketsPutTheFoundMarketFirst)
{
    struct Case
    {
        QString found;
        QStringList starters;
        QStringList expected;
    };
    const QStringList starters{"ru", "us", "kz", "by"};
    const Case cases[] = {
        {"de", starters, {"de", "ru", "us", "kz"}},
        {"us", starters, {"us", "ru", "kz", "by"}},
        {"de", {}, {"de"}},
        {"gp-de", starters, {"gp-de", "gp-ru", "gp-us", "gp-kz"}},
        {"rs-ru", starters, {"rs-ru"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(starterMarketsFor(c.found, c.starters), c.expected) << c.found.toStdString();
}

TEST_F(MarketTables, DefaultMarketFollowsTheStore)
{
    TrackedApp app;
    for (auto [store, code] : {std::pair{EStore::appStore, "us"}, std::pair{EStore::googlePlay, "gp-us"},
                               std::pair{EStore::ruStore, "rs-ru"}}) {
        app.store = store;
        EXPECT_EQ(defaultMarketCode(app), code);
    }
    EXPECT_EQ(defaultMarketCode(app.withMarkets({"gp-de", "gp-at"})), "gp-de");
}

TEST_F(MarketTables, MainLanguageChoiceKeepsOnlyOtherThanFirstLanguages)
{
    const Market before = *marketByCode("us");
    EXPECT_EQ(mainLanguageOfMarket(before), (MarketLanguage{"en-US", "English", 1}));
    applyMarketLanguages({{"us", "ar"}, {"gp-be", "fr"}, {"de", "xx"}});
    const Market us = *marketByCode("us");
    EXPECT_EQ(us.mainLanguage, (MarketLanguage{"ar", "Arabic", 34}));
    EXPECT_EQ(mainLanguageOfMarket(*marketByCode("gp-be")).locale, "fr");
    EXPECT_FALSE(marketByCode("de")->mainLanguage);
    // The record handed out before keeps its language.
    EXPECT_FALSE(before.mainLanguage);
    // The constant entry by country never carries a choice.
    EXPECT_FALSE(appStoreMarketOfCountry("us")->mainLanguage);
    applyMarketLanguages({{"us", "en-US"}});
    EXPECT_FALSE(marketByCode("us")->mainLanguage);
    EXPECT_EQ(marketsOfStore(EStore::appStore).size(), 175u);
}

TEST_F(MarketTables, MarketWithoutLanguagesHasNoMainLanguage)
{
    EXPECT_THROW(mainLanguageOfMarket(Market{}), std::out_of_range);
}

} // namespace

TEST_F(MarketTables, TheLanguageOfAMarket)
{
    struct Case
    {
        const char *code;
        const char *language;
    };
    for (const auto &c : {Case{"us", "en"}, Case{"br", "pt"}, Case{" GP-BR ", "pt"}, Case{"rs-ru", "ru"},
                          Case{"xx", "en"}, Case{"", "en"}})
        EXPECT_EQ(marketLanguage(c.code), QString::fromLatin1(c.language)) << c.code;
    // The user's main language of the market counts.
    applyMarketLanguages({{"us", "ar"}});
    EXPECT_EQ(marketLanguage("us"), "ar");
}
