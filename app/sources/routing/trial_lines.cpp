/*
 * Chooses the market and phrase a module trial asks with, and turns each answer into one
 * translated line. The market choosers try the store's default market first and then search for
 * another that the module serves, returning nothing if there is none. The line writers only count
 * and format what the answer holds, and pass named values to moduleText, with the elapsed time
 * among them. Nothing here calls a module or keeps state.
 */
#include "app/sources/routing/trial_lines.h"

#include "app/core/util/enum_names.h"
#include "app/sources/calls/module_texts.h"
#include "app/sources/markets/market_names.h"
#include "app/sources/markets/market_tables.h"
#include "app/sources/routing/listing_field_labels.h"
#include "app/texts/app_locale.h"
#include "app/texts/translation_settings.h"

#include <QLocale>

namespace quorvel {

namespace {

const char *defaultMarketOf(EStore store)
{
    switch (store) {
    case EStore::appStore:
        return "us";
    case EStore::googlePlay:
        return "gp-us";
    case EStore::ruStore:
        return "rs-ru";
    }
    // Reached only by a value outside the enum; the cases above cover the stores by name.
    return "us";
}

// The store a code names by its prefix, as a manifest's market list is read.
EStore storeOfListedCode(const QString &code)
{
    // Trimming and lower-casing come first, so " GP-DE " counts as Google Play. Any code without
    // one of the two prefixes, an empty one included, counts as App Store.
    const QString plain = code.trimmed().toLower();
    if (plain.startsWith(QLatin1String("gp-")))
        return EStore::googlePlay;
    if (plain.startsWith(QLatin1String("rs-")))
        return EStore::ruStore;
    return EStore::appStore;
}

// Without a market list the scope covers its stores whole; a list that is present but empty serves
// no market. The code is compared exactly, so a listed "GP-US" does not match "gp-us".
bool scopeServes(const StoreScope &scope, EStore store, const QString &code)
{
    return scope.stores.contains(store) && (!scope.markets || scope.markets->contains(code));
}

QString numberOrDash(std::optional<int> value)
{
    // Tests for presence, not for zero: a value of 0 prints as "0", and only a missing one becomes
    // the dash.
    return value ? QString::number(*value) : QStringLiteral("\u2013");
}

} // namespace

std::optional<QString> trialMarketForReads(const ModuleManifest &manifest, EStore store)
{
    const QString preferred = QString::fromLatin1(defaultMarketOf(store));
    const StoreScope reads{manifest.readsStores, manifest.readsMarkets};
    if (scopeServes(reads, store, preferred))
        return preferred;
    // Only an explicit list needs a search: without one, the test above has already accepted any
    // store the module reads. The list's own order decides, so "gp-de, gp-fr" gives "gp-de" for
    // Google Play. A default listed as "GP-US" fails the exact test above but can still be found
    // here, and is returned as "gp-us".
    if (manifest.readsMarkets && manifest.readsStores.contains(store)) {
        for (const QString &code : *manifest.readsMarkets) {
            if (storeOfListedCode(code) == store)
                return code.trimmed().toLower();
        }
    }
    return std::nullopt;
}

std::optional<QString> trialMarketForScope(const StoreScope &scope, EStore store)
{
    const QString preferred = QString::fromLatin1(defaultMarketOf(store));
    if (scopeServes(scope, store, preferred))
        return preferred;
    // Walks the store's table and not the scope's list, so the table's order decides and a listed
    // code that the table does not have is never returned.
    for (const Market &market : marketsOfStore(store)) {
        if (scopeServes(scope, store, market.code))
            return market.code;
    }
    return std::nullopt;
}

QString trialSamplePhrase(const QString &marketCode)
{
    const std::optional<Market> market = marketByCode(marketCode);
    // Only the part before the first hyphen counts, so "ru-RU" becomes "ru". An unknown market
    // falls back to "en" and so to the English phrase.
    const QString language =
        market ? mainLanguageOfMarket(*market).locale.section(QLatin1Char('-'), 0, 0).toLower() : QStringLiteral("en");
    return language == QLatin1String("ru") ? QStringLiteral("\u0448\u0430\u0433\u043e\u043c\u0435\u0440")
                                           : QStringLiteral("step counter");
}

QString trialSeconds(std::chrono::milliseconds took)
{
    // Divides as double, since whole-number division would lose the tenths: 1440 ms gives 1.44 and
    // prints "1.4", while 40 ms prints "0.0".
    return QString::number(double(took.count()) / 1000.0, 'f', 1);
}

QString trialResultsLine(const QString &phrase, const QString &marketCode, const ResultsAnswer &answer,
                         std::chrono::milliseconds took)
{
    // The two counts can differ: "count" is the length of the ranking, "detailed" the number of
    // apps that came with details.
    return moduleText("settings.sources.trial.results",
                      {{"count", int(answer.ranking.size())},
                       {"phrase", phrase},
                       {"country", countryDisplayName(marketCode)},
                       {"detailed", int(answer.apps.size())},
                       {"seconds", trialSeconds(took)}});
}

QString trialCardsLine(const CardsAnswer &answer, int asked, std::chrono::milliseconds took)
{
    int withCategories = 0;
    for (const auto &[id, details] : answer.cards) {
        // A missing category list and an empty one both count as none. With three cards, one of
        // them without the list and one with an empty list, the count is 1.
        if (details.categories && !details.categories->isEmpty())
            ++withCategories;
    }
    return moduleText("settings.sources.trial.cards",
                      {{"read", int(answer.cards.size())},
                       {"asked", asked},
                       {"withCategories", withCategories},
                       {"seconds", trialSeconds(took)}});
}

QString trialListingLine(const QString &appName, const std::optional<ListingAnswer> &listing, EStore store,
                         std::chrono::milliseconds took)
{
    // No listing at all gets its own text, so the code below can read the fields without testing
    // again.
    if (!listing)
        return moduleText("settings.sources.trial.noPage", {{"name", appName}, {"seconds", trialSeconds(took)}});
    QStringList labels;
    // The array's order is the order of the labels in the line. A field counts as soon as it is
    // set, even if its text is empty.
    const std::pair<EListingField, bool> fields[] = {{EListingField::name, listing->name.has_value()},
                                                     {EListingField::subtitle, listing->subtitle.has_value()},
                                                     {EListingField::description, listing->description.has_value()},
                                                     {EListingField::keywords, listing->keywords.has_value()}};
    for (const auto &[field, present] : fields) {
        if (present)
            labels.append(listingFieldLabel(field, store));
    }
    return moduleText(
        "settings.sources.trial.listing",
        {{"name", appName}, {"detail", labels.join(QStringLiteral(", "))}, {"seconds", trialSeconds(took)}});
}

QString trialChartLine(const QString &categoryName, EChartKind kind, const ChartAnswer &answer,
                       std::chrono::milliseconds took)
{
    // Stays 0 when the answer has no ranking of the asked kind, so the line then reports zero
    // places.
    int places = 0;
    for (const auto &[ranked, ids] : answer.rankings) {
        if (ranked == kind)
            places = int(ids.size());
    }
    // The text key is made from the enum's name, so a new chart kind needs a text under
    // "charts.kinds." too. The bytes are kept in a variable because constData points into them
    // during the call.
    const QByteArray kindKey = "charts.kinds." + enumName(kind).toUtf8();
    return moduleText("settings.sources.trial.chart",
                      {{"count", places},
                       {"category", categoryName},
                       {"chartKind", moduleText(kindKey.constData())},
                       {"seconds", trialSeconds(took)}});
}

QString trialHintsLine(const QString &term, const QStringList &hints, std::chrono::milliseconds took)
{
    // An empty list has no text of its own here; it is reported as a count of 0.
    return moduleText("settings.sources.trial.hints",
                      {{"count", int(hints.size())}, {"phrase", term}, {"seconds", trialSeconds(took)}});
}

QString trialFindAppsLine(const QString &phrase, qsizetype found, std::chrono::milliseconds took)
{
    return moduleText("settings.sources.trial.findApps",
                      {{"count", int(found)}, {"phrase", phrase}, {"seconds", trialSeconds(took)}});
}

QString trialNumbersLine(const QString &phrase, const QString &marketCode,
                         const std::optional<ScaledPhraseNumbers> &numbers, std::chrono::milliseconds took)
{
    const QString country = countryDisplayName(marketCode);
    // Having no numbers at all gives a separate text. When just one is missing the normal line is
    // used, so a volume of 40 without a difficulty shows 40 and a dash.
    if (!numbers)
        return moduleText("settings.sources.trial.numbersNone",
                          {{"phrase", phrase}, {"country", country}, {"seconds", trialSeconds(took)}});
    return moduleText("settings.sources.trial.numbers",
                      {{"phrase", phrase},
                       {"country", country},
                       {"volume", numberOrDash(numbers->volume)},
                       {"difficulty", numberOrDash(numbers->difficulty)},
                       {"seconds", trialSeconds(took)}});
}

QString trialIdeasLine(const QString &phrase, const QStringList &ideas, std::chrono::milliseconds took)
{
    if (ideas.isEmpty())
        return moduleText("settings.sources.trial.ideasNone", {{"phrase", phrase}, {"seconds", trialSeconds(took)}});
    // The count covers all ideas while at most three are named: twelve ideas give 12 and the first
    // three, two ideas give 2 and both.
    return moduleText("settings.sources.trial.ideas",
                      {{"count", int(ideas.size())},
                       {"ideas", ideas.mid(0, 3).join(QStringLiteral(", "))},
                       {"seconds", trialSeconds(took)}});
}

QString trialFormulaLine(const QString &phrase, const QString &marketCode, const QDate &searched,
                         const ModuleFormulaAnswer &answer, std::chrono::milliseconds took)
{
    // Day and month in the words of the app's language.
    const QLocale locale(texts::languageCode(texts::currentAppLanguage()));
    // The answer is not optional here, so there is one text only, and a missing volume or
    // difficulty shows as a dash.
    return moduleText("settings.sources.trial.formula",
                      {{"phrase", phrase},
                       {"country", countryDisplayName(marketCode)},
                       {"date", locale.toString(searched, QStringLiteral("d MMMM"))},
                       {"volume", numberOrDash(answer.volume)},
                       {"difficulty", numberOrDash(answer.difficulty)},
                       {"seconds", trialSeconds(took)}});
}

} // namespace quorvel
