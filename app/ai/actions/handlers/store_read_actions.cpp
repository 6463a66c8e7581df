/*
 * Reads a store live for tool calls: apps by name, link or id, cards in bulk, one app's page and
 * search suggestions. Each action turns its arguments into a market and plain store ids, resolves
 * the source routed for that market and kind of data, waits for its answer and writes it as JSON
 * together with that source. Cards of apps and of search results share one JSON form, which also
 * marks the apps already tracked. Long readings of cards go in batches and can be stopped between
 * them.
 */
#include "app/ai/actions/handlers/store_read_actions.h"

#include "app/ai/actions/handlers/store_app_lookup.h"
#include "app/ai/actions/module_lookups.h"
#include "app/core/db/app_cards_repository.h"
#include "app/core/db/apps_repository.h"
#include "app/core/settings/settings_store.h"
#include "app/keywords/ideas/store_categories.h"
#include "app/sources/markets/market_names.h"
#include "app/sources/markets/market_tables.h"
#include "app/sources/markets/store_links.h"
#include "app/sources/routing/operation_calls.h"
#include "app/sources/routing/source_use_cases.h"
#include "app/sources/routing/store_search_services.h"
#include "app/sources/runtime/module_manager.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <algorithm>

namespace quorvel {

namespace {

// Bounds both the limit of a search and the number of ids in one reading of cards; the hint in
// storeCardsAction names the same number and must change with it.
constexpr int mostCards = 50;

const texts::AgentTexts &agentTexts()
{
    return texts::currentTranslations().agent();
}

ResolvedSource sourceOf(ServiceContainer &services, const QString &marketCode, DataKind kind)
{
    // The result is a variant: callers that need the module itself, for its batch size or id, must
    // test for it with get_if, since it may hold something else.
    return SourceForMarket(services.resolve<SettingsStore>(), services.resolve<ModuleManager>())
        .resolve(marketCode, kind);
}

// The category's name in the current language; an id the store's table lacks as given.
QString categoryName(EStore store, const QString &id)
{
    for (const CategoryChoice &pair : storeCategories(store, texts::currentTranslations()))
        if (pair.id == id)
            return pair.name;
    return id;
}

ActionAnswer textList(const QStringList &texts)
{
    ActionAnswer list = ActionAnswer::array();
    for (const QString &text : texts)
        list.push_back(text.toStdString());
    return list;
}

} // namespace

ActionAnswer sourceJson(const ActionRegistry &registry, const QString &marketCode, DataKind kind,
                        const std::optional<QString> &sourceId)
{
    const ModuleManager &modules = registry.services().resolve<ModuleManager>();
    const AppSettings settings = registry.currentSettings();
    const std::optional<StoreSourceRef> routed = routedStoreSource(modules, settings, marketCode, kind);
    // Null stands for "no source": no id was given and nothing is routed for this kind of data.
    if (!sourceId && !routed)
        return nullptr;
    ActionAnswer json = ActionAnswer::object();
    // A given id wins over the routed one. If "a" is given while "b" is routed, the JSON shows "a"
    // with its display name and no "since", because that moment belongs to the route of "b".
    const QString id = sourceId.value_or(routed ? routed->id : QString());
    json["id"] = id.toStdString();
    json["name"] = (routed && routed->id == id ? routed->name : sourceDisplayName(modules, settings, id)).toStdString();
    if (routed && routed->id == id)
        json["since"] = routed->since.toStdString();
    return json;
}

ActionAnswer storeCardJson(const AppCard &card, const TrackedAppKinds &tracked)
{
    ActionAnswer json = ActionAnswer::object();
    json["storeId"] = card.id.toStdString();
    json["name"] = card.name.toStdString();
    if (!card.subtitle.isEmpty())
        json["subtitle"] = card.subtitle.toStdString();
    if (!card.developer.isEmpty())
        json["developer"] = card.developer.toStdString();
    // Unlike rivalCardJson, this shows a count of zero too, so "ratings" is in each card.
    json["ratings"] = card.ratings;
    if (card.stars)
        json["stars"] = *card.stars;
    if (card.installs)
        json["installs"] = *card.installs;
    if (card.installsBelow)
        json["installsBelow"] = *card.installsBelow;
    if (const auto kind = tracked.constFind(card.id); kind != tracked.constEnd())
        json["tracked"] = enumName(*kind).toStdString();
    return json;
}

QCoro::Task<TrackedAppKinds> trackedAppsByStoreId(const ActionRegistry &registry, EStore store)
{
    const std::vector<TrackedApp> apps = co_await registry.trackedApps();
    TrackedAppKinds kinds;
    // Ids are compared within one store only, and an app without a store id can't be matched to a
    // card, so both other cases are left out.
    for (const TrackedApp &app : apps)
        if (app.store == store && app.storeId && !app.storeId->isEmpty())
            kinds.insert(*app.storeId, app.kind);
    co_return kinds;
}

// Gives the id in a link, or else the trimmed text itself. Nothing is refused here: a name comes
// back as it is, and it is up to the store to know no such app.
QString storeIdFromText(EStore store, const QString &text)
{
    const QString plain = text.trimmed();
    std::optional<QString> id;
    switch (store) {
    case EStore::appStore:
        // A bare App Store id is recognised before the text is tried as a link; for the other
        // stores a bare id simply falls through to the last line.
        id = isAppStoreId(plain) ? std::optional<QString>(plain) : appStoreIdFromLink(plain);
        break;
    case EStore::googlePlay:
        id = googlePlayIdFromLink(plain);
        break;
    case EStore::ruStore:
        id = ruStoreIdFromLink(plain);
        break;
    }
    return id.value_or(plain);
}

QString storeProgressLabel(EStore store, const QString &marketCode)
{
    return storeDisplayName(store) + QStringLiteral(" · ") + countryDisplayName(countryOfMarketCode(marketCode));
}

// Reads the cards one batch after another and returns them by store id; apps the source gave no
// card for are absent. The ids, market, token and callback are taken by value and so live in the
// coroutine across its waits, while the registry is a reference and must outlive it.
QCoro::Task<std::map<QString, CardDetails>> readCardsInBatches(const ActionRegistry &registry, QStringList ids,
                                                               QString marketCode, std::shared_ptr<CancelToken> stop,
                                                               CardProgress progress)
{
    const std::shared_ptr<ServiceContainer> services = registry.servicesHandle();
    ResolvedSource source = sourceOf(*services, marketCode, DataKind::cards);
    int batch = 1;
    // The module says how many cards fit in one request. The lower bound of 1 matters because the
    // loop moves on by this number: with 0 it would never end.
    if (const auto *module = std::get_if<std::shared_ptr<ModuleSource>>(&source))
        batch = std::max(1, (*module)->manifest().cardsPerRequest);
    std::map<QString, CardDetails> cards;
    const int total = int(ids.size());
    // With 50 ids and a batch of 20 the positions are 0, 20 and 40, and the last request has 10
    // ids. A stop is seen before each batch and returns what was read so far without an error, so
    // the caller has to look at the token itself.
    for (int position = 0; position < total && !(stop && stop->isCancelled()); position += batch) {
        // Reported before the request, so the numbers count ids already asked for: 0, 20, 40 in
        // that case, and never the total.
        if (progress)
            progress(position, total);
        auto asking = cardsFromSource(source, ids.mid(position, batch), marketCode);
        const CardsAnswer answer = co_await asking;
        for (const auto &[id, details] : answer.cards)
            cards[id] = details;
    }
    co_return cards;
}

QCoro::Task<ActionAnswer> storeFindAppsAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context)
{
    const std::shared_ptr<ServiceContainer> services = registry.servicesHandle();
    const AppSettings settings = registry.currentSettings();
    const EStore store = storeArg(args);
    const QString query = toolArgText(args, QStringLiteral("query"));
    const QString market = storeMarketArg(args, settings).second;
    // Refused before the search, so a link of another store costs no request.
    if (const auto linkStore = storeOfLink(query); linkStore && *linkStore != store)
        throw OperationError(EActionFailure::invalid,
                             agentTexts().linkOfOtherStore({.store = storeDisplayName(*linkStore)}),
                             QStringLiteral("Give the store the link is of."));
    const int limit = int(toolArgInt(args, QStringLiteral("limit"), 1, mostCards).value_or(10));

    const StoreSearchServices search =
        storeSearchServices(services->resolve<SettingsStore>(), services->resolve<ModuleManager>());
    std::vector<AppCard> found;
    try {
        auto finding = findStoreApps(search, query, market, limit, context.token);
        found = co_await finding;
    } catch (const UnsearchableText &refused) {
        throw OperationError(EActionFailure::invalid, QString::fromUtf8(refused.what()),
                             QStringLiteral("Give a link to an app's page in the store, its store id or a name."));
    }
    // The answer keeps to the limit even if the source returned more cards.
    if (found.size() > std::size_t(limit))
        found.resize(std::size_t(limit));
    // A card read by its store id is kept like any card read from the store.
    const bool byId = storeIdFromText(store, query) != query || isAppStoreId(query) || isPackageId(query);
    if (byId && !found.empty()) {
        const ResolvedSource cardsSource = sourceOf(*services, market, DataKind::cards);
        // A saved answer carries the id of the module that reads cards for this market. Without
        // such a module there is nothing to save it under, and the cards are only shown.
        if (const auto *source = std::get_if<std::shared_ptr<ModuleSource>>(&cardsSource)) {
            FetchedCards cards;
            for (const AppCard &card : found)
                cards.cards.insert(card.id, card);
            auto saving = services->resolve<AppCardsRepository>().saveCardAnswer(cards, market, (*source)->id());
            // The answer waits for the write, so the cards are stored by the time the caller sees
            // them.
            co_await saving;
        }
    }

    const TrackedAppKinds tracked = co_await trackedAppsByStoreId(registry, store);
    ActionAnswer answer = ActionAnswer::object();
    answer["store"] = enumName(store).toStdString();
    answer["market"] = market.toStdString();
    answer["source"] = sourceJson(registry, market, DataKind::findApps);
    answer["apps"] = ActionAnswer::array();
    for (const AppCard &card : found)
        answer["apps"].push_back(storeCardJson(card, tracked));
    if (found.empty())
        answer["hint"] = "Nothing found: try another name, a link to the app or its store id; or another market.";
    co_return answer;
}

QCoro::Task<ActionAnswer> storeCardsAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context)
{
    const QString market = marketArg(args);
    const EStore store = storeOfMarketCode(market);
    const QString idsName = QStringLiteral("ids");
    QStringList ids;
    // Repeats are dropped after the conversion, so a link and the bare id of the same app count
    // once. The order of the call is kept.
    for (const QString &text : toolArgStringList(args, idsName).value_or(QStringList())) {
        const QString id = storeIdFromText(store, text);
        if (!ids.contains(id))
            ids.append(id);
    }
    if (ids.isEmpty())
        throw OperationError(EActionFailure::invalid, agentTexts().missing({.argument = idsName}));
    // Counted without repeats: 60 entries that name 50 apps still pass.
    if (ids.size() > mostCards)
        throw OperationError(EActionFailure::invalid, agentTexts().wrong({.argument = idsName}),
                             QStringLiteral("50 ids at most."));

    const QString label = storeProgressLabel(store, market);
    // The context is captured by reference, which holds because this coroutine keeps it in its
    // frame while it awaits the reading.
    const auto report = [&context, label](int asked, int total) { context.progress(asked, total, label); };
    const std::map<QString, CardDetails> cards =
        co_await readCardsInBatches(registry, ids, market, context.token, report);
    // A stopped reading returns only part of the cards. Without this test the ids not yet asked
    // for would be listed as not found.
    if (context.token && context.token->isCancelled())
        throw OperationError(EActionFailure::stopped, agentTexts().stopped());

    const TrackedAppKinds tracked = co_await trackedAppsByStoreId(registry, store);
    ActionAnswer answer = ActionAnswer::object();
    answer["market"] = market.toStdString();
    answer["source"] = sourceJson(registry, market, DataKind::cards);
    answer["apps"] = ActionAnswer::array();
    QStringList notFound;
    // Going through the ids and not the map gives the apps in the order asked for, as the map is
    // sorted by id, and shows which ids have no card.
    for (const QString &id : ids) {
        const auto found = cards.find(id);
        if (found == cards.end()) {
            notFound.append(id);
            continue;
        }
        const CardDetails &details = found->second;
        ActionAnswer app = storeCardJson(details.card, tracked);
        if (details.categories && !details.categories->isEmpty()) {
            app["categories"] = textList(*details.categories);
            QStringList names;
            // One name is added per id, so "categoryNames" has the same length and order as
            // "categories" and can be read side by side with it.
            for (const QString &category : *details.categories)
                names.append(categoryName(store, category));
            app["categoryNames"] = textList(names);
        }
        // The ISO form yyyy-MM-ddTHH:mm:ss is cut to its first ten characters, which leaves the
        // day alone.
        if (details.released)
            app["released"] = details.released->toString(Qt::ISODate).left(10).toStdString();
        if (details.price)
            app["price"] = *details.price;
        answer["apps"].push_back(std::move(app));
    }
    if (!notFound.isEmpty()) {
        answer["notFound"] = textList(notFound);
        answer["hint"] = "The store has no such apps in this market: store_find_apps finds them by name.";
    }
    co_return answer;
}

QCoro::Task<ActionAnswer> storeListingAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext)
{
    const std::shared_ptr<ServiceContainer> services = registry.servicesHandle();
    const QString market = marketArg(args);
    const QString storeId = storeIdFromText(storeOfMarketCode(market), toolArgText(args, QStringLiteral("id")));
    auto reading = listingFromSource(sourceOf(*services, market, DataKind::listing), storeId, market);
    const std::optional<ListingAnswer> listing = co_await reading;
    // No listing is an error here, while storeCardsAction lists unknown ids beside the found ones:
    // this call is about a single app, so there is nothing else to answer.
    if (!listing)
        throw OperationError(
            EActionFailure::notFound,
            agentTexts().noStorePage({.name = storeId, .country = countryDisplayName(countryOfMarketCode(market))}),
            QStringLiteral("store_find_apps finds the store id of an app; the app may have no page in this market."));
    ActionAnswer answer = ActionAnswer::object();
    answer["market"] = market.toStdString();
    answer["storeId"] = storeId.toStdString();
    answer["source"] = sourceJson(registry, market, DataKind::listing);
    // A field the source didn't give is left out, while one it gave as empty text is shown as
    // empty, so the two stay distinct.
    const auto put = [&answer](const char *key, const std::optional<QString> &value) {
        if (value)
            answer[key] = value->toStdString();
    };
    put("name", listing->name);
    put("subtitle", listing->subtitle);
    put("description", listing->description);
    put("keywords", listing->keywords);
    co_return answer;
}

QCoro::Task<ActionAnswer> storeHintsAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext)
{
    const std::shared_ptr<ServiceContainer> services = registry.servicesHandle();
    const QString market = marketArg(args);
    const QString term = toolArgText(args, QStringLiteral("term"));
    auto asking = hintsFromSource(sourceOf(*services, market, DataKind::hints), term, market);
    const QStringList suggestions = co_await asking;
    ActionAnswer answer = ActionAnswer::object();
    answer["market"] = market.toStdString();
    answer["term"] = term.toStdString();
    answer["source"] = sourceJson(registry, market, DataKind::hints);
    answer["suggestions"] = textList(suggestions);
    // An empty list is a valid answer and not an error; the hint tells how to read it.
    if (suggestions.isEmpty())
        answer["hint"] = "The store suggests nothing: nobody searches for anything that starts like that.";
    co_return answer;
}

} // namespace quorvel
