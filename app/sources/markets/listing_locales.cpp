/*
 * Maps a market to the locale of its store listing, so that markets showing the same listing can
 * be grouped. A code is resolved to a market by the market tables, its main language is taken, and
 * the locale is read from the table of the market's store; RuStore has one fixed answer. The
 * locale maps are built on first use and then stay constant, while the main language follows the
 * user's current choice.
 */
#include "app/sources/markets/listing_locales.h"

#include "app/core/records/domain_records.h"
#include "app/sources/markets/market_tables.h"

#include <QHash>

namespace quorvel {

namespace {

QHash<QString, QString> pairs(const char *text)
{
    QHash<QString, QString> map;
    for (const QString &pair : QString::fromLatin1(text).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Each entry must be two words with one space between them: "zh-HK zh-Hant" gives the key
        // "zh-HK" and the value "zh-Hant". An entry without a space would make parts[1] read past
        // the end of the list.
        const QStringList parts = pair.trimmed().split(QLatin1Char(' '));
        map.insert(parts[0], parts[1]);
    }
    return map;
}

// Main language of an App Store market to the listing locale of its page.
const QHash<QString, QString> &appStoreLocales()
{
    static const auto map =
        pairs("en-US en-US; en-GB en-GB; en-AU en-AU; en-CA en-CA; fr fr-FR; fr-CA fr-CA; de de-DE; de-CH de-DE;"
              "it it; es-ES es-ES; es-MX es-MX; ja ja; ko ko; nl nl-NL; da da; fi fi; no-NO no; sv sv; pt-BR pt-BR;"
              "pt-PT pt-PT; ru ru; zh-CN zh-Hans; zh-TW zh-Hant; zh-HK zh-Hant; pl pl; hu hu; cs cs; el el; tr tr;"
              "uk uk; ar ar-SA; th th; iw he; id id; ms ms; ro ro; sk sk; hr hr; ca ca; vi vi; hi hi; sl sl-SI;"
              "ta ta-IN; te te-IN; ur ur-PK; bn bn-BD; pa pa-IN; mr mr-IN; gu gu-IN; kn kn-IN; or or-IN; ml ml-IN");
    return map;
}

// Google Play English listings by country.
const QHash<QString, QString> &playEnglishLocales()
{
    static const auto map = pairs("us en-US; gb en-GB; au en-AU; ca en-CA; in en-IN; sg en-SG; za en-ZA");
    return map;
}

const QHash<QString, QString> &playLocales()
{
    static const auto map =
        pairs("ar ar; az az-AZ; be be; bg bg; bn bn-BD; ca ca; cs cs-CZ; da da-DK; de de-DE; el el-GR; es es-ES;"
              "es-419 es-419; et et; fa fa; fi fi-FI; fil fil; gu gu; hi hi-IN; hr hr; hu hu-HU; hy hy-AM; id id;"
              "is is-IS; it it-IT; iw iw-IL; ja ja-JP; ka ka-GE; kk kk; km km-KH; kn kn-IN; ko ko-KR; lo lo-LA;"
              "lt lt; lv lv; mk mk-MK; ml ml-IN; mr mr-IN; my my-MM; nl nl-NL; no no-NO; pa pa; pl pl-PL;"
              "pt-BR pt-BR; pt-PT pt-PT; ro ro; ru ru-RU; si si-LK; sk sk; sl sl; sq sq; sr sr; sv sv-SE; sw sw;"
              "ta ta-IN; te te-IN; th th; tr tr-TR; uk uk; vi vi; zh-CN zh-CN; zh-HK zh-HK; zh-TW zh-TW");
    return map;
}

QString listingKeyOf(const QString &code)
{
    if (auto locale = marketLanguageOf(code))
        return *locale;
    // The prefix keeps a code without a locale apart from real locales, so it matches only the
    // same text.
    return QStringLiteral("market:") + code;
}

std::optional<QString> valueOf(const QHash<QString, QString> &map, const QString &key)
{
    auto found = map.constFind(key);
    if (found == map.cend())
        return std::nullopt;
    return *found;
}

} // namespace

std::optional<QString> googlePlayListingLocale(const QString &language, const QString &country)
{
    // English, French and Malay depend on the country and have no row in playLocales, so they must
    // be handled before the lookup at the end. English in a country without its own row falls back
    // to "en-US".
    if (language == QLatin1String("en"))
        return valueOf(playEnglishLocales(), country).value_or(QStringLiteral("en-US"));
    if (language == QLatin1String("fr"))
        return country == QLatin1String("ca") ? QStringLiteral("fr-CA") : QStringLiteral("fr-FR");
    // Here "my" is a country; as a language it is a key of playLocales and gives "my-MM".
    if (language == QLatin1String("ms"))
        return country == QLatin1String("my") ? QStringLiteral("ms-MY") : QStringLiteral("ms");
    return valueOf(playLocales(), language);
}

std::optional<QString> listingLocaleOf(const Market &market)
{
    switch (market.store) {
    case EStore::ruStore:
        // Answered without reading the market's languages.
        return QStringLiteral("ru");
    case EStore::googlePlay:
        return googlePlayListingLocale(mainLanguageOfMarket(market).locale, market.country);
    case EStore::appStore:
        break;
    }
    return valueOf(appStoreLocales(), mainLanguageOfMarket(market).locale);
}

std::optional<QString> marketLanguageOf(const QString &marketCode)
{
    auto market = marketByCode(marketCode);
    if (!market)
        return std::nullopt;
    return listingLocaleOf(*market);
}

QStringList marketsOfSameListingLanguage(const QStringList &codes, const QString &code)
{
    const QString key = listingKeyOf(code);
    QStringList kept;
    for (const QString &item : codes) {
        // The key does not hold the store, so codes of two stores match when both resolve to, say,
        // "en-US". Input order and repeats are kept.
        if (listingKeyOf(item) == key)
            kept.append(item);
    }
    if (kept.isEmpty())
        kept.append(code);
    return kept;
}

void installMarketLanguageLookup()
{
    // The lookup reads the market tables at each call, so a later change of main languages needs
    // no new installation.
    setMarketLanguageLookup([](const QString &code) { return marketLanguageOf(code); });
}

int appStoreListingLocaleCount()
{
    return int(appStoreLocales().size());
}

int googlePlayEnglishLocaleCount()
{
    return int(playEnglishLocales().size());
}

int googlePlayListingLocaleCount()
{
    return int(playLocales().size());
}

} // namespace quorvel
