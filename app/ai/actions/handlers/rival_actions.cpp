/*
 * Keeps an app's competitors and tells how they stand. rivalSetAction turns follow, ignore or
 * forget into writes on RivalsStore, while rivalsListAction joins the kept marks with the app's
 * keyword rows and adds the apps topRivalsFromResults picks. Standings are worked out from the
 * rankings already held in those rows; the store is searched just when a new rival's card isn't
 * among them. Following also tries to queue a reading of the app's charts, but the mark is saved
 * first and doesn't depend on it.
 */
#include "app/ai/actions/handlers/rival_actions.h"

#include "app/ai/actions/chart_reading_job.h"
#include "app/ai/actions/handlers/store_app_lookup.h"
#include "app/core/db/apps_repository.h"
#include "app/core/db/rivals_store.h"
#include "app/core/settings/settings_store.h"
#include "app/core/util/clock.h"
#include "app/keywords/directions/top_rivals.h"
#include "app/keywords/ideas/idea_making.h"
#include "app/keywords/table/keyword_table_services.h"
#include "app/sources/markets/market_names.h"
#include "app/sources/markets/market_tables.h"
#include "app/sources/routing/source_routing.h"
#include "app/sources/routing/store_search_services.h"
#include "app/sources/runtime/module_manager.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

const texts::AgentTexts &agentTexts()
{
    return texts::currentTranslations().agent();
}

// The row's shown volume: the chosen source's number, else the built-in one.
std::optional<int> shownVolume(const KeywordRow &row)
{
    if (row.numberResults && row.numberResults->volume.value)
        return row.numberResults->volume.value;
    return row.builtIn.volume;
}

double medianOf(std::vector<int> places)
{
    // Zero can't be mistaken for a place, as places start at 1: it means the app was found in no
    // ranking.
    if (places.empty())
        return 0;
    std::sort(places.begin(), places.end());
    // With an odd count this is the median's index, with an even one the upper of the two middle
    // places. So 3, 7 and 10 give 7, while 3 and 8 give 5.5, the division by 2.0 keeping the half.
    const std::size_t middle = places.size() / 2;
    if (places.size() % 2 == 1)
        return places[middle];
    return (places[middle - 1] + places[middle]) / 2.0;
}

QCoro::Task<std::vector<KeywordRow>> keywordRowsOf(const ActionRegistry &registry, QString appId,
                                                   std::optional<QStringList> markets)
{
    const std::shared_ptr<ServiceContainer> services = registry.servicesHandle();
    const std::shared_ptr<KeywordTableUseCase> tables = services->make<KeywordTableUseCase>();
    auto building = tables->buildKeywordTable(std::move(appId), std::move(markets));
    KeywordTable table = co_await building;
    // The table is local to this coroutine, so its rows can be moved out instead of copied.
    co_return std::move(table.rows);
}

} // namespace

// Places are gathered from the rows whose ranking holds the app, but `aboveYou` and `score` grow
// only where it beats the tracked app. An app found in no ranking comes back with a typical rank
// of 0.
Standing rankStanding(const AppCard &card, const std::vector<KeywordRow> &rows)
{
    Standing standing;
    standing.card = card;
    std::vector<int> places;
    for (const KeywordRow &row : rows) {
        // A row without a day has no results to rank by, so it is passed over and counts neither
        // for nor against the app.
        if (!row.day())
            continue;
        // indexOf counts from 0 and gives -1 for an app that isn't there, hence the skip and the +
        // 1 below.
        const qsizetype position = row.ranking().indexOf(card.id);
        if (position < 0)
            continue;
        const int place = int(position) + 1;
        places.push_back(place);
        // A keyword where the tracked app has no rank counts as one the rival wins. With the
        // tracked app at 5, the rival at 2 and a volume of 40, `aboveYou` grows by 1 and `score`
        // by 40 / 2 = 20; a rival at 8 would change neither.
        if (!row.rank() || place < *row.rank()) {
            ++standing.aboveYou;
            // An unknown volume and a volume of 0 both weigh 1, so a won keyword always adds
            // something to the score.
            standing.score += std::max(1, shownVolume(row).value_or(1)) / double(place);
        }
    }
    // Has to be read before the next line moves `places` away.
    standing.keywordsHeld = int(places.size());
    standing.typicalRank = medianOf(std::move(places));
    return standing;
}

// The typical rank goes out in tenths: 7.25 becomes 72.5, is rounded to 73 and ends as 7.3. The
// score stays internal and isn't put in the answer.
ActionAnswer standingJson(const Standing &standing)
{
    ActionAnswer json = rivalCardJson(standing.card);
    json["keywordsHeld"] = standing.keywordsHeld;
    json["aboveYou"] = standing.aboveYou;
    // std::round takes halves away from zero.
    json["typicalRank"] = std::round(standing.typicalRank * 10) / 10;
    return json;
}

QCoro::Task<std::vector<RivalRecord>> rivalsOfApp(const ActionRegistry &registry, QString appId)
{
    const std::shared_ptr<ServiceContainer> services = registry.servicesHandle();
    auto reading = services->resolve<RivalsStore>().rivalsOfApp(std::move(appId));
    const std::vector<DBRivalItem> rows = co_await reading;
    std::vector<RivalRecord> rivals;
    rivals.reserve(rows.size());
    for (const DBRivalItem &row : rows)
        rivals.push_back(rivalFromRow(row));
    co_return rivals;
}

// Categories are written only when the record has them; otherwise the row keeps what
// rivalRowOfCard put there.
DBRivalItem rivalRowOf(const RivalRecord &record)
{
    DBRivalItem row = rivalRowOfCard(record.forAppId, record.card, record.since);
    row.ignored = record.ignored;
    if (record.categories)
        row.categories = stringListToJson(*record.categories);
    return row;
}

QCoro::Task<void> saveRival(const ActionRegistry &registry, RivalRecord record)
{
    const std::shared_ptr<ServiceContainer> services = registry.servicesHandle();
    auto writing = services->resolve<RivalsStore>().saveRival(rivalRowOf(record));
    co_await writing;
}

// Saves the mark first and sees to the charts second, so neither the early returns below nor a
// full queue costs the caller the rival.
QCoro::Task<void> addRival(const ActionRegistry &registry, QString appId, AppCard card, EActionOrigin origin,
                           std::optional<QStringList> categories)
{
    RivalRecord record;
    record.forAppId = appId;
    record.card = std::move(card);
    record.categories = std::move(categories);
    // The record takes the present moment even for a rival kept before: rivalSetAction hands on
    // the earlier card and categories, but not the earlier `since`.
    record.since = appClock().now();
    co_await saveRival(registry, record);

    // The competitor's chart places come with a reading of the app's charts.
    const std::shared_ptr<ServiceContainer> services = registry.servicesHandle();
    auto finding = services->resolve<AppsRepository>().findAppById(appId);
    const std::optional<TrackedApp> app = co_await finding;
    // The app is looked up again because only its id is passed in. One that isn't found, or an
    // idea, has no charts to read.
    if (!app || app->kind == EAppKind::idea)
        co_return;
    const ModuleManager &modules = services->resolve<ModuleManager>();
    // Without a source that serves charts for this store, a queued reading would have nothing to
    // ask.
    if (!servesDataKind(modules, registry.currentSettings().sourceRoles, app->store, DataKind::chart))
        co_return;
    // Just the full queue is swallowed here. Another exception would reach the caller, with the
    // rival saved by then.
    try {
        queueChartsTaskOf(services, *app, origin);
    } catch (const TaskQueueFullError &) {
        // The rival is kept; its places come with the next reading of the charts.
    }
}

// Writes the same record as addRival with `ignored` set, but queues no chart reading, so it needs
// no origin.
QCoro::Task<void> ignoreRival(const ActionRegistry &registry, QString appId, AppCard card,
                              std::optional<QStringList> categories)
{
    RivalRecord record;
    record.forAppId = appId;
    record.card = std::move(card);
    record.categories = std::move(categories);
    record.ignored = true;
    record.since = appClock().now();
    co_await saveRival(registry, record);
}

// Looks in two places, the cheaper first: the leaders in the app's keyword rows, then a search of
// the store in the app's default market. A match in the rows returns before any search is made.
QCoro::Task<AppCard> findRivalCard(const ActionRegistry &registry, TrackedApp app, QString storeId)
{
    const std::vector<KeywordRow> rows = co_await keywordRowsOf(registry, app.id, std::nullopt);
    for (const KeywordRow &row : rows)
        for (const AppCard &leader : row.leaders())
            if (leader.id == storeId)
                co_return leader;

    const std::shared_ptr<ServiceContainer> services = registry.servicesHandle();
    const QString market = defaultMarketCode(app);
    const StoreSearchServices search =
        storeSearchServices(services->resolve<SettingsStore>(), services->resolve<ModuleManager>());
    // Declared outside the try, so that after an unsearchable text it is simply empty and the code
    // goes on to the not-found error.
    std::vector<AppCard> found;
    try {
        auto finding = findStoreApps(search, storeId, market, 10);
        found = co_await finding;
    } catch (const UnsearchableText &) {
        // A text that is no store id of the store names no app there.
    }
    // A search by text can bring up other apps too, so a result is taken only when its id is
    // exactly the one asked for.
    for (const AppCard &card : found)
        if (card.id == storeId)
            co_return card;
    throw OperationError(
        EActionFailure::notFound,
        agentTexts().storeAppNotFound({.query = storeId, .country = countryDisplayName(countryOfMarketCode(market))}),
        QStringLiteral("Give the store id as keywords and rivals_list give it."));
}

QCoro::Task<ActionAnswer> rivalSetAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context)
{
    const TrackedApp app = co_await registry.toolAppArg(args);
    const QString rival = toolArgText(args, QStringLiteral("rival"));
    const QString state = toolArgOptionalText(args, QStringLiteral("state")).value_or(QString());
    // An app without a store id can't be named by one, so the comparison is made only when it has
    // one.
    if (app.storeId && *app.storeId == rival)
        throw OperationError(EActionFailure::invalid, agentTexts().rivalItself());

    std::vector<RivalRecord> kept = co_await rivalsOfApp(registry, app.id);
    // Leaves just the marks on this rival. Whether any remain decides below if the store module is
    // required and where the card comes from.
    std::erase_if(kept, [&rival](const RivalRecord &record) { return record.card.id != rival; });

    const std::shared_ptr<ServiceContainer> services = registry.servicesHandle();
    // Forgetting a rival that has no mark removes nothing and still answers `none`. Here `rival`
    // is the bare store id, whereas the answer at the end gives the card.
    if (state == QLatin1String("forget")) {
        for (const RivalRecord &record : kept) {
            auto removing = services->resolve<RivalsStore>().removeRival(app.id, record.card.id);
            co_await removing;
        }
        ActionAnswer answer = ActionAnswer::object();
        answer["rival"] = rival.toStdString();
        answer["state"] = "none";
        co_return answer;
    }
    const bool follow = state == QLatin1String("follow");
    // A call without a state has become empty text above and is refused here as well, before
    // anything is written.
    if (!follow && state != QLatin1String("ignore"))
        throw OperationError(EActionFailure::invalid, agentTexts().wrong({.argument = QStringLiteral("state")}),
                             QStringLiteral("One of: follow, ignore, forget."));
    // Needed for a new follow alone: ignoring, or changing a mark already kept, goes on without
    // the module. Checking before findRivalCard avoids a lookup whose result couldn't be used.
    if (follow && kept.empty())
        requireStoreModule(registry.currentSettings(), app.store);

    // A mark set before keeps the card of its moment and the categories learnt since.
    AppCard card;
    std::optional<QStringList> categories;
    if (kept.empty()) {
        card = co_await findRivalCard(registry, app, rival);
    } else {
        card = kept.front().card;
        categories = kept.front().categories;
    }
    // The origin goes along with a follow because that may queue a task.
    if (follow)
        co_await addRival(registry, app.id, card, context.origin, categories);
    else
        co_await ignoreRival(registry, app.id, card, categories);

    ActionAnswer answer = ActionAnswer::object();
    answer["rival"] = rivalCardJson(card);
    answer["state"] = state.toStdString();
    co_return answer;
}

QCoro::Task<ActionAnswer> rivalsListAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext)
{
    const TrackedApp app = co_await registry.toolAppArg(args);
    const std::optional<QString> market = optionalAppMarketArg(app, args);
    const std::vector<RivalRecord> rivals = co_await rivalsOfApp(registry, app.id);
    // Stays unset when no market is named, which is different from an empty list of markets.
    std::optional<QStringList> markets;
    if (market)
        markets = QStringList(*market);
    std::vector<KeywordRow> rows = co_await keywordRowsOf(registry, app.id, std::move(markets));
    // Muted keywords go before anything is counted, so they affect neither the followed rivals'
    // standings nor the apps above most often.
    std::erase_if(rows, [](const KeywordRow &row) { return row.keyword.muted; });

    ActionAnswer answer = ActionAnswer::object();
    answer["app"] = appSummaryJson(app);
    if (market)
        answer["market"] = market->toStdString();
    // Created up front, so that both keys hold arrays even when no rival is kept.
    answer["followed"] = ActionAnswer::array();
    answer["notCompetitors"] = ActionAnswer::array();
    // Collects followed and ignored rivals alike, so that topRivalsFromResults is told of every
    // app already marked.
    QSet<QString> rivalIds;
    for (const RivalRecord &rival : rivals) {
        rivalIds.insert(rival.card.id);
        if (rival.ignored)
            answer["notCompetitors"].push_back(rivalCardJson(rival.card));
        else
            answer["followed"].push_back(standingJson(rankStanding(rival.card, rows)));
    }
    answer["aboveMostOften"] = ActionAnswer::array();
    const int count = app.kind == EAppKind::idea ? 12 : 8;
    for (const TopRival &top : topRivalsFromResults(count, rows, rivalIds, app.developer)) {
        // The figures come ready from the TopRival; putting them in a Standing lets standingJson
        // give these entries the same form as the followed ones.
        Standing standing;
        standing.card = top.card;
        standing.keywordsHeld = top.keywordsHeld;
        standing.aboveYou = top.aboveYou;
        standing.typicalRank = top.medianPlace;
        standing.score = top.score;
        answer["aboveMostOften"].push_back(standingJson(standing));
    }
    co_return answer;
}

} // namespace quorvel
