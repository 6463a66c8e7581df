/*
 * Finds the one app of a store that a text stands for, or refuses with an error that says what to
 * do next. The market decides the store; the store must have a module and a link must be of that
 * store before any search is made. The results are then narrowed from the surest sign to the
 * weakest, and what stays open goes back as choices whose store ids can be the next query.
 */
#include "app/ai/actions/handlers/store_app_lookup.h"

#include "app/core/settings/settings_store.h"
#include "app/sources/markets/market_names.h"
#include "app/sources/markets/market_tables.h"
#include "app/sources/markets/store_links.h"
#include "app/sources/routing/source_routing.h"
#include "app/sources/routing/store_search_services.h"
#include "app/sources/runtime/module_manager.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

namespace quorvel {

namespace {

const auto lookupHint = QStringLiteral("Try another name, a link to the app or its store id; or another market.");

// The store id a query gives for the store: its id in a link, or the query itself.
QString storeIdOfQuery(const StoreSearchServices &services, EStore store, const QString &query)
{
    const std::optional<QString> id =
        store == EStore::appStore ? services.appStoreId(query) : services.packageId(store, query);
    // A name has no id in it and comes back unchanged, so for a name the later comparison with
    // card ids normally finds nothing and the next rules decide.
    return id.value_or(query);
}

} // namespace

ActionAnswer rivalCardJson(const AppCard &card)
{
    ActionAnswer json = ActionAnswer::object();
    json["storeId"] = card.id.toStdString();
    json["name"] = card.name.toStdString();
    if (!card.developer.isEmpty())
        json["developer"] = card.developer.toStdString();
    // A count of zero is left out like an unknown one, so a reader can't take a missing "ratings"
    // for either.
    if (card.ratings > 0)
        json["ratings"] = card.ratings;
    if (card.installs)
        json["installs"] = *card.installs;
    if (card.installsBelow)
        json["installsBelow"] = *card.installsBelow;
    return json;
}

void requireStoreModule(const AppSettings &settings, EStore store)
{
    if (isStoreConnected(settings.sourceRoles, store))
        return;
    throw OperationError(
        EActionFailure::unusable,
        texts::currentTranslations().agent().storeNotConnected({.store = storeDisplayName(store)}),
        QStringLiteral("No module of the store is chosen: the user connects one in Settings → Data sources. "
                       "source_info lists the modules and what each store is read by."));
}

QCoro::Task<AppCard> lookupStoreApp(const ActionRegistry &registry, QString query, QString marketCode)
{
    const auto services = registry.servicesHandle();
    const EStore store = storeOfMarketCode(marketCode);
    requireStoreModule(registry.currentSettings(), store);
    const auto &agent = texts::currentTranslations().agent();
    const std::optional<EStore> linkStore = storeOfLink(query);
    // A plain name belongs to no store and passes; only a link that clearly names another store is
    // refused.
    if (linkStore && *linkStore != store)
        throw OperationError(EActionFailure::invalid, agent.linkOfOtherStore({.store = storeDisplayName(*linkStore)}),
                             QStringLiteral("Give the store the link is of."));

    const StoreSearchServices search =
        storeSearchServices(services->resolve<SettingsStore>(), services->resolve<ModuleManager>());
    std::vector<AppCard> results;
    try {
        auto finding = findStoreApps(search, query, marketCode, 10);
        results = co_await finding;
    } catch (const UnsearchableText &refused) {
        // A link that names no store or no app: nothing was asked of the store.
        throw OperationError(EActionFailure::invalid, QString::fromUtf8(refused.what()), lookupHint);
    }
    const QString country = countryDisplayName(countryOfMarketCode(marketCode));
    if (results.empty())
        throw OperationError(EActionFailure::notFound, agent.storeAppNotFound({.query = query, .country = country}),
                             lookupHint);

    const QString id = storeIdOfQuery(search, store, query);
    // An id match comes first, because it holds even when the search brings other apps along with
    // the one meant.
    for (const AppCard &card : results)
        if (card.id == id)
            co_return card;
    // A single result is taken whatever its name is, so a loose query can still give an app whose
    // name differs from it.
    if (results.size() == 1)
        co_return results.front();
    std::vector<const AppCard *> named;
    // The whole name must fit, apart from case: "notes" fits "Notes" but not "Notes Pro". The
    // pointers lead into results, which must stay unchanged until the card is returned.
    for (const AppCard &card : results)
        if (card.name.size() == query.size() && card.name.compare(query, Qt::CaseInsensitive) == 0)
            named.push_back(&card);
    // Two apps of the same name are no answer either; they fall through to the choices.
    if (named.size() == 1)
        co_return *named.front();
    std::vector<nlohmann::ordered_json> choices;
    // The bound of ten holds even if the search returns more cards than it was asked for.
    for (std::size_t i = 0; i < results.size() && i < 10; ++i)
        choices.push_back(rivalCardJson(results[i]));
    throw OperationError(EActionFailure::ambiguous, agent.storeAppAmbiguous({.query = query}),
                         QStringLiteral("Call again with the storeId of one of the choices as the query."),
                         std::nullopt, std::move(choices));
}

} // namespace quorvel
