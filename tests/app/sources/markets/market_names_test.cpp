#include "app/sources/markets/market_names.h"
#include "app/sources/markets/market_tables.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace quorvel;

namespace {

TEST(MarketNames, CountriesReadTheCountrySectionThenTheMarketTables)
{
    struct Case
    {
        QString code;
        QString name;
    };
    const Case cases[] = {
        {"gp-us", "United States"}, {"us", "United States"}, {"bd", "Bangladesh"},
        {"rs-ru", "Russia"},        {"gp-bd", "Bangladesh"}, {"xx", "XX"},
        {"gp-xx", "GP-XX"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(countryDisplayName(c.code), c.name) << c.code.toStdString();
    EXPECT_EQ(countryNameFallback("gp-de"), "Germany");
    EXPECT_EQ(countryNameFallback("zz"), "ZZ");
}

TEST(MarketNames, EveryCountryOfEveryMarketHasANameInTheTable)
{
    // 175 App Store countries plus the two only Google Play has: 177 names.
    QSet<QString> countries;
    for (const Market &market : allMarkets())
        countries.insert(market.country);
    EXPECT_EQ(countries.size(), 177);
    const auto &table = texts::currentTranslations();
    for (const QString &country : countries) {
        auto entry = table.translationByKey(QStringLiteral("countries.") + country);
        ASSERT_TRUE(entry.isText()) << country.toStdString();
        // The table may word a name in its own way; the App Store names are the English ones.
        if (auto market = appStoreMarketOfCountry(country)) {
            EXPECT_EQ(entry.text(), market->name) << country.toStdString();
        }
    }
}

TEST(MarketNames, MarketLanguagesHaveDisplayNamesOrFallBackToTheirOwn)
{
    // Two App Store locales have no name of their own and show the market's.
    QSet<QString> unnamed;
    for (const Market &market : allMarkets())
        for (const MarketLanguage &language : market.languages)
            if (languageDisplayName(language.locale, "?") == "?")
                unnamed.insert(language.locale);
    EXPECT_EQ(unnamed, (QSet<QString>{"no-NO", "de-CH"}));
    EXPECT_EQ(languageDisplayName("iw", "?"), "Hebrew");
    EXPECT_EQ(languageDisplayName("he", "?"), "Hebrew");
    EXPECT_EQ(languageDisplayName("xx-YY", "fallback"), "fallback");
}

} // namespace
