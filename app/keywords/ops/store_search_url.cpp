/*
 * Builds the web address of a store's search page by taking the store from the known market, or
 * else from the code itself, and joining a fixed start with encoded parts.
 */
#include "app/keywords/ops/store_search_url.h"

#include "app/sources/markets/market_tables.h"

#include <QUrl>

#include <stdexcept>

namespace quorvel {

namespace {

// UTF-8, every byte outside the unreserved set percent-encoded.
QString encoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// A query value: as `encoded`, a space written "+".
QString queryValue(const QString &text)
{
    // A plus sign in the text is already "%2B" by now, so it cannot be mistaken for a space: "a+b
    // c" becomes "a%2Bb+c".
    return encoded(text).replace(QStringLiteral("%20"), QStringLiteral("+"));
}

// The country code a store writes in its addresses ("us", "de").
QString storefrontCode(const Market &market)
{
    return market.country.toLower();
}

// Both an unknown market and a market without a main language, reported as std::out_of_range, end
// in the fallback, so a gap in the tables does not stop the address from being built.
QString mainLocaleOr(const std::optional<Market> &market, const QString &fallback)
{
    if (!market)
        return fallback;
    try {
        return mainLanguageOfMarket(*market).locale;
    } catch (const std::out_of_range &) {
        return fallback;
    }
}

} // namespace

QString storeSearchUrl(const QString &marketCode, const QString &phrase)
{
    const std::optional<Market> market = marketByCode(marketCode);
    const EStore store = market ? market->store : storeOfMarketCode(marketCode);
    switch (store) {
    case EStore::ruStore:
        return QStringLiteral("https://www.rustore.ru/catalog/search?query=") + queryValue(phrase);
    case EStore::googlePlay:
        return QStringLiteral("https://play.google.com/store/search?q=") + queryValue(phrase) +
            QStringLiteral("&c=apps&gl=") + queryValue(market ? storefrontCode(*market) : QStringLiteral("us")) +
            QStringLiteral("&hl=") + queryValue(mainLocaleOr(market, QStringLiteral("en")));
    case EStore::appStore:
        break;
    }
    // The storefront is part of the path, where "+" would be a literal plus, so it goes through
    // `encoded` and not queryValue.
    return QStringLiteral("https://apps.apple.com/") + encoded(market ? storefrontCode(*market) : marketCode) +
        QStringLiteral("/search?term=") + queryValue(phrase);
}

} // namespace quorvel
