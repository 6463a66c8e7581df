/*
 * Answers two kinds of question about a store: which apps a search phrase finds, and which apps
 * hold the places of a category chart. An action reads its arguments, has a helper fetch an
 * ordered list of store ids with the cards known for them, asks which of the apps are tracked, and
 * turns the places into JSON. The order of ids is the ranking itself, so a place is the index plus
 * one, and an id without a card still keeps its place. Search results come from a stored snapshot
 * of today where there is one, while a chart is asked from its source on every call.
 */
#include "app/ai/actions/handlers/store_search_actions.h"

#include "app/ai/actions/handlers/store_read_actions.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/settings/settings_store.h"
#include "app/core/util/text_utils.h"
#include "app/keywords/charts/chart_groups.h"
#include "app/keywords/ideas/store_categories.h"
#include "app/keywords/scans/scan_engine.h"
#include "app/sources/markets/market_tables.h"
#include "app/sources/routing/operation_calls.h"
#include "app/sources/routing/source_use_cases.h"
#include "app/sources/runtime/module_manager.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <QHash>

namespace quorvel {

namespace {

// The upper bound of `limit` in both actions; the defaults are 20 results and 50 chart places.
constexpr int mostPlaces = 200;
constexpr int shownCategories = 60;

// {"place", the card's keys} or, without a card, {"place", "storeId", "tracked"?}.
ActionAnswer placeJson(int place, const QString &id, const AppCard *card, const TrackedAppKinds &tracked)
{
    ActionAnswer json = ActionAnswer::object();
    json["place"] = place;
    if (card) {
        // Kept in a named variable because items() only refers to the object it is called on,
        // which has to live as long as the loop.
        const ActionAnswer cardJson = storeCardJson(*card, tracked);
        for (const auto &[key, value] : cardJson.items())
            json[key] = value;
        return json;
    }
    json["storeId"] = id.toStdString();
    // storeCardJson receives the tracked apps itself, so this lookup serves only ids without a
    // card. An app that is not tracked gets no key at all.
    if (const auto kind = tracked.constFind(id); kind != tracked.constEnd())
        json["tracked"] = enumName(*kind).toStdString();
    return json;
}

QString utcText(const QDateTime &time)
{
    // The conversion comes before the formatting, so 14:05:00.250 at UTC+2 is written as
    // 12:05:00.250Z and times from different zones stay comparable.
    return time.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

QCoro::Task<SearchSnapshot> todaySnapshotOrSearch(const ActionRegistry &registry, QString phrase, QString marketCode)
{
    // Holding the handle in the coroutine keeps the container alive across the suspensions below,
    // where references to its services are still in use.
    const std::shared_ptr<ServiceContainer> services = registry.servicesHandle();
    QStringList phrases(phrase);
    QStringList markets(marketCode);
    auto reading = services->resolve<SnapshotsStore>().latestSnapshotRows(std::move(phrases), std::move(markets));
    const LatestSnapshotRows stored = co_await reading;
    // Today is the service's day key under the current settings, in the same form as the rows'
    // day. The latest row may be from yesterday; it then fails the comparison and a new search
    // runs.
    const QString today = serviceTodayKey(services->resolve<SettingsStore>());
    for (const DBSnapshotItem &row : stored.latest)
        if (row.phrase == phrase && row.marketCode == marketCode && row.day == today)
            co_return snapshotFromRow(row);

    PhraseSearch &search = services->resolve<ScanEngine>().search();
    ScanPair pair{marketCode, phrase};
    auto searching = search.searchPhrase(std::move(pair), nullptr);
    SearchSnapshot snapshot = co_await searching;
    // Saved before it is returned, so that a later call on the same day can find it above. If
    // saving throws, the caller gets the failure and not the snapshot.
    auto saving = search.saveSnapshot(snapshot);
    co_await saving;
    co_return snapshot;
}

QCoro::Task<ChartWithCards> readChartWithCards(const ActionRegistry &registry, QString category, QString marketCode,
                                               EChartKind kind, int limit, std::shared_ptr<CancelToken> stop)
{
    const std::shared_ptr<ServiceContainer> services = registry.servicesHandle();
    ResolvedSource source = SourceForMarket(services->resolve<SettingsStore>(), services->resolve<ModuleManager>())
                                .resolve(marketCode, DataKind::chart);
    QList<EChartKind> kinds{kind};
    auto asking = chartFromSource(std::move(source), category, marketCode, std::move(kinds));
    const ChartAnswer answer = co_await asking;

    ChartWithCards chart;
    // Without a ranking of the asked kind the ids stay empty, which storeChartAction answers with
    // a hint and not with a failure.
    for (const auto &[answered, ids] : answer.rankings)
        if (answered == kind)
            chart.ids = ids;
    // The pointers lead into `answer`, which stays unchanged in this coroutine until the cards
    // have been copied out.
    QHash<QString, const AppCard *> described;
    for (const auto &[id, details] : answer.cards)
        described.insert(id, &details.card);
    QStringList missing;
    // Only the first `limit` places are worth a card request; the ids after them still count in
    // the total. With 120 ids and a limit of 50, cards are sought for places 1 to 50 and the total
    // stays 120. A card without a name counts as missing, and an id that occurs twice is asked for
    // once.
    for (const QString &id : chart.ids.mid(0, limit)) {
        const AppCard *card = described.value(id);
        if (card && !card->name.isEmpty())
            chart.cards[id] = *card;
        else if (!missing.contains(id))
            missing.append(id);
    }
    if (!missing.isEmpty()) {
        const std::map<QString, CardDetails> read =
            co_await readCardsInBatches(registry, missing, marketCode, std::move(stop));
        // Ids the store did not answer get no entry here, and placeJson then shows the bare id. A
        // stop also ends the read early without throwing, so the caller has to check its token.
        for (const auto &[id, details] : read)
            chart.cards[id] = details.card;
    }
    co_return chart;
}

QCoro::Task<ActionAnswer> storeResultsAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext)
{
    const QString market = marketArg(args);
    const int limit = int(toolArgInt(args, QStringLiteral("limit"), 1, mostPlaces).value_or(20));
    // todaySnapshotOrSearch compares phrases exactly, so stray spaces would miss today's stored
    // row and start another search.
    const QString phrase = collapseSpaces(toolArgText(args, QStringLiteral("phrase"))).trimmed();

    const SearchSnapshot snapshot = co_await todaySnapshotOrSearch(registry, phrase, market);
    const TrackedAppKinds tracked = co_await trackedAppsByStoreId(registry, storeOfMarketCode(market));
    // Pointers into `snapshot`, which outlives them. The check keeps the first card of a repeated
    // id, where a plain insert would replace it with the last.
    QHash<QString, const AppCard *> leaders;
    for (const AppCard &card : snapshot.leaders)
        if (!leaders.contains(card.id))
            leaders.insert(card.id, &card);

    ActionAnswer answer = ActionAnswer::object();
    answer["phrase"] = snapshot.phrase.toStdString();
    answer["market"] = market.toStdString();
    answer["day"] = snapshot.day.toStdString();
    answer["searchedAt"] = utcText(snapshot.takenAt).toStdString();
    // A stored snapshot may come from another source than the one routed now, so its own source id
    // is passed along.
    answer["source"] = sourceJson(registry, market, DataKind::results, snapshot.source);
    // The whole ranking is counted here, while the loop below stops at `limit`.
    answer["total"] = snapshot.ranking.size();
    answer["results"] = ActionAnswer::array();
    for (int i = 0; i < snapshot.ranking.size() && i < limit; ++i) {
        const QString &id = snapshot.ranking[i];
        answer["results"].push_back(placeJson(i + 1, id, leaders.value(id), tracked));
    }
    if (snapshot.ranking.isEmpty())
        answer["hint"] = "The store finds no apps for this phrase.";
    co_return answer;
}

QCoro::Task<ActionAnswer> storeChartAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context)
{
    const QString market = marketArg(args);
    const EStore store = storeOfMarketCode(market);
    const QString category = toolArgText(args, QStringLiteral("category"));
    const std::vector<CategoryChoice> categories = storeCategories(store, texts::currentTranslations());
    // The category is checked before anything is asked from a source. `known` points into
    // `categories`, which must therefore stay unchanged until the name is read for the answer.
    const auto known = std::find_if(categories.begin(), categories.end(),
                                    [&category](const CategoryChoice &pair) { return pair.id == category; });
    if (known == categories.end()) {
        // Hints are English in every language, so the ids follow the English names.
        const std::vector<CategoryChoice> english =
            storeCategories(store, texts::TranslationSettings::instance().englishTable());
        QStringList ids;
        for (std::size_t i = 0; i < english.size() && i < std::size_t(shownCategories); ++i)
            ids.append(english[i].id);
        throw OperationError(EActionFailure::invalid,
                             texts::currentTranslations().agent().unknownCategory(
                                 {.store = storeDisplayName(store), .category = category}),
                             QStringLiteral("store_cards gives the categories of an app. Or one of: ") +
                                 ids.join(QStringLiteral(", ")) + QLatin1Char('.'));
    }
    const QList<EChartKind> kindsOfStore = chartKindsOfStore(store);
    // The choices are the chart kinds this store has; without the argument it is the free chart.
    const EChartKind kind =
        toolArgChoice(std::vector<EChartKind>(kindsOfStore.begin(), kindsOfStore.end()), QStringLiteral("chart"), args)
            .value_or(EChartKind::free);
    const int limit = int(toolArgInt(args, QStringLiteral("limit"), 1, mostPlaces).value_or(50));

    const ChartWithCards chart = co_await readChartWithCards(registry, category, market, kind, limit, context.token);
    // A stopped read returns a chart with some cards left out, which would otherwise be answered
    // as if it were complete. A null token means there is nothing to check.
    if (context.token && context.token->isCancelled())
        throw OperationError(EActionFailure::stopped, texts::currentTranslations().agent().stopped());

    const TrackedAppKinds tracked = co_await trackedAppsByStoreId(registry, store);
    ActionAnswer answer = ActionAnswer::object();
    answer["market"] = market.toStdString();
    answer["category"] = category.toStdString();
    answer["categoryName"] = known->name.toStdString();
    answer["chart"] = enumName(kind).toStdString();
    answer["source"] = sourceJson(registry, market, DataKind::chart);
    answer["total"] = chart.ids.size();
    answer["apps"] = ActionAnswer::array();
    for (int i = 0; i < chart.ids.size() && i < limit; ++i) {
        const QString &id = chart.ids[i];
        const auto card = chart.cards.find(id);
        answer["apps"].push_back(placeJson(i + 1, id, card == chart.cards.end() ? nullptr : &card->second, tracked));
    }
    if (chart.ids.isEmpty())
        answer["hint"] = "The store has no such chart in this market now.";
    co_return answer;
}

} // namespace quorvel
