/*
 * Builds the market lists of the three stores and answers lookups over them. The constant rows are
 * turned into records once; a second set, with the user's main languages applied, is derived from
 * those and published behind a shared pointer. Lookups by code read that second set, while country
 * lookups read the constant one. A change of choices builds a whole new set and swaps the pointer,
 * so readers see either the old tables or the new ones, never a mixture.
 */
#include "app/sources/markets/market_tables.h"

#include "app/core/util/operation_error.h"
#include "app/sources/markets/market_data.h"

#include <QMap>

#include <memory>
#include <mutex>
#include <stdexcept>

namespace quorvel {

namespace {

QString normalised(const std::optional<QString> &code)
{
    return code ? code->trimmed().toLower() : QString();
}

std::vector<MarketLanguage> languagesOf(const char *list, const QHash<QString, MarketLanguage> &entries)
{
    std::vector<MarketLanguage> languages;
    // The pieces are not trimmed, so the list must have no spaces around its commas. An empty list
    // still yields one empty piece, which is looked up like the others.
    for (const QString &locale : QString::fromUtf8(list).split(QLatin1Char(','))) {
        auto entry = entries.constFind(locale);
        // A locale missing from the language rows is a mistake in the data, so building stops
        // instead of dropping the language.
        if (entry == entries.cend())
            throw std::logic_error("Market table names an unknown language " + locale.toStdString());
        languages.push_back(*entry);
    }
    return languages;
}

template <size_t N>
QHash<QString, MarketLanguage> languageEntries(const std::array<marketdata::LanguageRow, N> &rows)
{
    QHash<QString, MarketLanguage> entries;
    for (const auto &row : rows)
        entries.insert(QString::fromUtf8(row.locale),
                       MarketLanguage{QString::fromUtf8(row.locale), QString::fromUtf8(row.name), row.storeLanguageId});
    return entries;
}

// The tables as the data gives them, before any choice of the user.
struct ConstantTables
{
    std::vector<Market> appStore;
    std::vector<Market> googlePlay;
    std::vector<Market> ruStore;
    // Gives Google Play rows their country names and serves lookups that must ignore the user's
    // choices.
    QHash<QString, Market> appStoreByCountry;
};

const QMap<QString, QString> &playOnlyCountries()
{
    static const QMap<QString, QString> names{{QStringLiteral("bd"), QStringLiteral("Bangladesh")},
                                              {QStringLiteral("so"), QStringLiteral("Somalia")}};
    return names;
}

// The App Store rows must be read first, because Google Play rows carry no name and borrow it from
// the App Store market of the same country. A country found neither there nor in playOnlyCountries
// stops the build.
ConstantTables buildConstantTables()
{
    ConstantTables tables;
    const auto appLanguages = languageEntries(marketdata::appStoreLanguages);
    for (const auto &row : marketdata::appStoreMarkets) {
        Market market;
        market.code = market.country = QString::fromUtf8(row.country);
        market.store = EStore::appStore;
        market.name = QString::fromUtf8(row.name);
        market.storefront = QString::fromUtf8(row.storefront);
        market.languages = languagesOf(row.languages, appLanguages);
        // The copy for the map has to be made before the next line moves the record away.
        tables.appStoreByCountry.insert(market.country, market);
        tables.appStore.push_back(std::move(market));
    }
    const auto playLanguages = languageEntries(marketdata::googlePlayLanguages);
    for (const auto &row : marketdata::googlePlayMarkets) {
        Market market;
        market.country = QString::fromUtf8(row.country);
        market.code = QStringLiteral("gp-") + market.country;
        market.store = EStore::googlePlay;
        auto sameCountry = tables.appStoreByCountry.constFind(market.country);
        if (sameCountry != tables.appStoreByCountry.cend())
            market.name = sameCountry->name;
        else if (playOnlyCountries().contains(market.country))
            market.name = playOnlyCountries().value(market.country);
        else
            throw std::logic_error(
                ("No name of the Google Play country \"" + market.country + "\": add it to kPlayOnlyCountries")
                    .toStdString());
        market.languages = languagesOf(row.languages, playLanguages);
        tables.googlePlay.push_back(std::move(market));
    }
    tables.ruStore.push_back(Market{QStringLiteral("rs-ru"),
                                    EStore::ruStore,
                                    QStringLiteral("ru"),
                                    QStringLiteral("Russia"),
                                    {},
                                    {MarketLanguage{QStringLiteral("ru"), QStringLiteral("Russian"), 0}},
                                    std::nullopt});
    return tables;
}

const ConstantTables &constantTables()
{
    // Built by the first caller; other threads wait for it. If building throws, nothing is stored
    // and the next call tries again.
    static const ConstantTables tables = buildConstantTables();
    return tables;
}

// The current lists, replaced as a whole when the user's choices change, so
// callers holding the previous records keep them intact.
struct CurrentTables
{
    std::vector<Market> appStore;
    std::vector<Market> googlePlay;
    // Holds the markets of all three stores, as copies with the choices applied.
    QHash<QString, Market> byCode;
};

std::vector<Market> withChoices(const std::vector<Market> &markets, const QHash<QString, QString> &chosen)
{
    std::vector<Market> result;
    result.reserve(markets.size());
    for (const Market &market : markets) {
        Market copy = market;
        // The choice is looked up by the exact code of the record, so the keys of `chosen` must be
        // written as in the tables, such as "gp-us".
        auto choice = chosen.constFind(market.code);
        if (choice != chosen.cend()) {
            // Starts at 1 because the first language is already the default. With the languages
            // "en-CA,fr-CA", the choice "fr-CA" sets mainLanguage, while "en-CA" or a locale not
            // in the list leaves it empty.
            for (size_t i = 1; i < market.languages.size(); ++i) {
                if (market.languages[i].locale == *choice)
                    copy.mainLanguage = market.languages[i];
            }
        }
        result.push_back(std::move(copy));
    }
    return result;
}

std::shared_ptr<const CurrentTables> buildCurrent(const QHash<QString, QString> &chosen)
{
    const auto &constant = constantTables();
    auto current = std::make_shared<CurrentTables>();
    current->appStore = withChoices(constant.appStore, chosen);
    current->googlePlay = withChoices(constant.googlePlay, chosen);
    // RuStore comes straight from the constant tables, since its single language leaves nothing to
    // choose.
    const std::vector<Market> *lists[] = {&current->appStore, &current->googlePlay, &constant.ruStore};
    for (const std::vector<Market> *list : lists)
        for (const Market &market : *list)
            current->byCode.insert(market.code, market);
    return current;
}

// Guards the pointer only; the tables behind it are not changed once published.
std::mutex tablesMutex;
std::shared_ptr<const CurrentTables> currentTables;

// Returns a shared pointer of the caller's own, which keeps these tables alive even if
// applyMarketLanguages replaces them meanwhile. Before any choices arrive, the first call builds
// tables without them.
std::shared_ptr<const CurrentTables> tables()
{
    std::lock_guard lock(tablesMutex);
    if (!currentTables)
        currentTables = buildCurrent({});
    return currentTables;
}

} // namespace

// The reference points into the given market, so that market must outlive it; copy the language
// when the market is a temporary.
const MarketLanguage &mainLanguageOfMarket(const Market &market)
{
    if (market.mainLanguage)
        return *market.mainLanguage;
    if (market.languages.empty())
        throw std::out_of_range("No element");
    return market.languages.front();
}

// Judges by the prefix alone, whether or not such a market exists. A missing code, or one without
// a known prefix, counts as App Store.
EStore storeOfMarketCode(const std::optional<QString> &code)
{
    const QString text = normalised(code);
    if (text.startsWith(QLatin1String("gp-")))
        return EStore::googlePlay;
    if (text.startsWith(QLatin1String("rs-")))
        return EStore::ruStore;
    return EStore::appStore;
}

std::optional<Market> marketByCode(const std::optional<QString> &code)
{
    // Held in a local so that the iterator below stays valid until the record is copied out.
    const auto current = tables();
    auto found = current->byCode.constFind(normalised(code));
    if (found == current->byCode.cend())
        return std::nullopt;
    return *found;
}

Market marketOrFail(const QString &code)
{
    auto market = marketByCode(code);
    if (!market)
        throw OperationError(EActionFailure::invalid, QStringLiteral("Unsupported market: ") + code);
    return *market;
}

std::vector<Market> marketsOfStore(EStore store)
{
    switch (store) {
    case EStore::appStore:
        return tables()->appStore;
    case EStore::googlePlay:
        return tables()->googlePlay;
    case EStore::ruStore:
        break;
    }
    return constantTables().ruStore;
}

std::optional<Market> marketCodeFor(EStore store, const QString &country)
{
    return marketByCode(marketCodePrefix(store) + country.trimmed().toLower());
}

QStringList marketCodesFor(EStore store, const QStringList &codes)
{
    QStringList result;
    for (const QString &text : codes) {
        auto market = marketByCode(text);
        if (!market)
            continue;
        // Moves the market to the same country in the wanted store. For Google Play, "us" and
        // "gp-us" both become "gp-us", which is kept once; a country the store does not have is
        // dropped.
        auto inStore = marketCodeFor(store, market->country);
        if (inStore && !result.contains(inStore->code))
            result.append(inStore->code);
    }
    return result;
}

QStringList starterMarketsFor(const QString &foundCode, const QStringList &starters)
{
    const QStringList others = marketCodesFor(storeOfMarketCode(foundCode), starters);
    QStringList candidates{foundCode};
    for (const QString &code : others) {
        if (code != foundCode)
            candidates.append(code);
    }
    // The list is as long as the moved starters, and the found market takes one of those places.
    // With the starters "us", "gb" and "de", finding "fr" gives "fr", "us", "gb", and finding "gb"
    // gives "gb", "us", "de". The minimum of 1 keeps the found market when no starter fits.
    return candidates.mid(0, std::max<qsizetype>(others.size(), 1));
}

QString defaultMarketCode(const TrackedApp &app)
{
    if (!app.markets.isEmpty())
        return app.markets.front();
    switch (app.store) {
    case EStore::ruStore:
        return QStringLiteral("rs-ru");
    case EStore::googlePlay:
        return QStringLiteral("gp-us");
    case EStore::appStore:
        break;
    }
    return QStringLiteral("us");
}

QString googlePlayCountryName(const QString &country)
{
    const auto &byCountry = constantTables().appStoreByCountry;
    auto found = byCountry.constFind(country);
    if (found != byCountry.cend())
        return found->name;
    if (playOnlyCountries().contains(country))
        return playOnlyCountries().value(country);
    throw std::logic_error(
        ("No name of the Google Play country \"" + country + "\": add it to kPlayOnlyCountries").toStdString());
}

void applyMarketLanguages(const QHash<QString, QString> &chosen)
{
    // Built before the lock is taken, so readers are not held up, and an exception leaves the
    // previous tables in place. Each call starts from the constant tables, so a market absent from
    // `chosen` returns to its first language.
    auto rebuilt = buildCurrent(chosen);
    std::lock_guard lock(tablesMutex);
    currentTables = std::move(rebuilt);
}

std::optional<Market> appStoreMarketOfCountry(const QString &country)
{
    const auto &byCountry = constantTables().appStoreByCountry;
    auto found = byCountry.constFind(country.trimmed().toLower());
    if (found == byCountry.cend())
        return std::nullopt;
    return *found;
}

std::vector<Market> allMarkets()
{
    // One snapshot supplies both lists, so they reflect the same choices.
    const auto current = tables();
    std::vector<Market> all = current->appStore;
    all.insert(all.end(), current->googlePlay.begin(), current->googlePlay.end());
    all.insert(all.end(), constantTables().ruStore.begin(), constantTables().ruStore.end());
    return all;
}

QString marketLanguage(const QString &marketCode)
{
    const auto market = marketByCode(marketCode);
    // The check for languages must come before mainLanguageOfMarket, which throws when there are
    // none.
    if (!market || market->languages.empty())
        return QStringLiteral("en");
    const QString locale = mainLanguageOfMarket(*market).locale;
    return locale.section(QLatin1Char('-'), 0, 0).toLower();
}

} // namespace quorvel
