/*
 * Answers the tool calls about store charts: one queues a charts task, the two others turn stored
 * readings into JSON. Each action first settles the app from the arguments, then takes a handle on
 * the services and keeps it in the coroutine while it awaits. Standings and views are worked out
 * by chartStandingsOf and chartViewOf; the helpers here shape their results. In the JSON a place
 * that may be missing is mostly written as null, while a fact that does not apply has no key at
 * all, so whoever changes a field must keep null and absent apart.
 */
#include "app/ai/actions/handlers/chart_actions.h"

#include "app/ai/actions/chart_queries.h"
#include "app/ai/actions/chart_reading_job.h"
#include "app/ai/actions/handlers/task_actions.h"
#include "app/core/settings/settings_store.h"
#include "app/keywords/charts/chart_groups.h"
#include "app/keywords/charts/chart_labels.h"
#include "app/keywords/charts/chart_standings.h"
#include "app/keywords/charts/chart_view.h"
#include "app/sources/markets/market_names.h"
#include "app/sources/routing/source_routing.h"
#include "app/sources/runtime/module_manager.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <QSet>

namespace quorvel {

namespace {

// Passed by chartsReadAction alone, and just for an idea; the other two actions throw the same
// error without a hint.
const QString ideaCategoryHint =
    QStringLiteral("An idea watches the charts of the category it is given in the window.");
// Goes with the error of chart_read, whereas nothingReadHint is put into a successful answer of
// charts_read.
const QString chartsRunHint = QStringLiteral("charts_run reads the charts of the categories of the app.");
const QString nothingReadHint = QStringLiteral("No chart read yet: charts_run reads them.");

// Builds the error and leaves the throw to the caller. Without a hint it carries just the
// translated text with the app's name.
OperationError noCategoryError(const TrackedApp &app, std::optional<QString> hint = std::nullopt)
{
    return OperationError(EActionFailure::notFound,
                          texts::currentTranslations().agent().noCategories({.name = app.name}), hint);
}

// Tells whether a source with a chart role serves the store. The module manager is looked up with
// find, which may give null; that counts as "not served", and the test has to stand before the
// pointer is dereferenced.
bool servesCharts(ServiceContainer &services, EStore store)
{
    const ModuleManager *modules = services.find<ModuleManager>();
    return modules &&
        servesDataKind(*modules, services.resolve<SettingsStore>().current().sourceRoles, store, DataKind::chart);
}

// A default-built ordered_json is null, so a place of 12 is written as 12 and a missing one as
// null, with the key kept.
nlohmann::ordered_json placeJson(const std::optional<int> &place)
{
    return place ? nlohmann::ordered_json(*place) : nlohmann::ordered_json();
}

// An earlier reading without a place for the app gives dayBefore with a null placeBefore; with no
// earlier reading both keys are left out. That is why the two are written under one condition.
ActionAnswer standingJson(const TrackedApp &app, const ChartStanding &standing)
{
    ActionAnswer json = ActionAnswer::object();
    json["market"] = standing.ref.marketCode.toStdString();
    json["category"] = standing.ref.category.toStdString();
    json["categoryName"] =
        chartCategoryLabel(app.store, standing.ref.category, texts::currentTranslations()).toStdString();
    json["chart"] = enumName(standing.ref.kind).toStdString();
    json["day"] = standing.day.toStdString();
    json["place"] = placeJson(standing.place);
    if (standing.dayBefore) {
        json["dayBefore"] = standing.dayBefore->toStdString();
        json["placeBefore"] = placeJson(standing.placeBefore);
    }
    json["best"] = placeJson(standing.best);
    json["daysIn"] = standing.daysIn;
    json["daysRead"] = standing.daysRead;
    return json;
}

// Shapes the entries of both lists, the ranked apps and those that fell out, hence the optional
// place. The flags entered, yours and followed are written when true, so a missing flag means
// false. An app with no stored card still gets its entry, with its store id but no name,
// developer, ratings or stars.
ActionAnswer entryJson(const ChartEntry &entry, bool freeChart, const std::map<QString, StoredAppCard> &cards,
                       const TrackedApp &app, const QSet<QString> &followed)
{
    ActionAnswer json = ActionAnswer::object();
    if (entry.place)
        json["place"] = *entry.place;
    json["placeBefore"] = placeJson(entry.placeBefore);
    if (entry.entered)
        json["entered"] = true;
    json["daysIn"] = entry.daysIn;
    // A grossing place is told beside a free chart, the one kind for which chartReadAction loads a
    // grossing snapshot.
    if (freeChart && entry.grossingPlace)
        json["grossingPlace"] = *entry.grossingPlace;
    json["storeId"] = entry.storeId.toStdString();
    if (const auto found = cards.find(entry.storeId); found != cards.end()) {
        const AppCard &card = found->second.card;
        json["name"] = card.name.toStdString();
        if (!card.developer.isEmpty())
            json["developer"] = card.developer.toStdString();
        json["ratings"] = card.ratings;
        if (card.stars)
            json["stars"] = *card.stars;
    }
    // The store id is optional and must be tested before it is read; an app without one matches no
    // entry.
    if (app.storeId && *app.storeId == entry.storeId)
        json["yours"] = true;
    if (followed.contains(entry.storeId))
        json["followed"] = true;
    return json;
}

} // namespace

// Returns the empty list before any store is resolved when the app has no store id, so callers
// need no check of their own for an idea.
QCoro::Task<std::vector<AppCard>> followedRivalCards(const ActionRegistry &registry, TrackedApp app)
{
    std::vector<AppCard> cards;
    if (!app.storeId)
        co_return cards;
    const auto services = registry.servicesHandle();
    auto reading = followedRivalsOf(services->resolve<RivalsStore>(), app.id);
    for (const RivalRecord &rival : co_await std::move(reading))
        cards.push_back(rival.card);
    co_return cards;
}

QCoro::Task<ActionAnswer> chartsRunAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context)
{
    const TrackedApp app = co_await registry.toolAppArg(args);
    const auto services = registry.servicesHandle();
    // Missing categories are an error here just when charts are served for the store. Otherwise
    // the call goes on to queueChartsTaskOf even for an app without categories, and what comes of
    // it is decided there.
    if (app.categories.isEmpty() && servesCharts(*services, app.store))
        throw noCategoryError(app);
    // The origin is read here, before the context is moved into answerWithTasks below; after that
    // move it could no longer be relied on.
    const TaskRecord task = queueChartsTaskOf(services, app, context.origin);
    QList<TaskRecord> tasks{task};
    auto answering = answerWithTasks(registry, std::move(tasks), std::move(context));
    co_return co_await std::move(answering);
}

QCoro::Task<ActionAnswer> chartsReadAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext)
{
    const TrackedApp app = co_await registry.toolAppArg(args);
    // An app without categories fails before anything is read. This differs from an app whose
    // charts were not read yet, which gets a normal answer with an empty list and a hint.
    if (app.categories.isEmpty())
        throw noCategoryError(app,
                              app.kind == EAppKind::idea ? std::optional<QString>(ideaCategoryHint) : std::nullopt);
    const auto services = registry.servicesHandle();
    const ChartQueries queries = chartQueriesOf(*services);
    auto reading = queries.chartPlacementsOfApp(app);
    const std::vector<ChartPlacement> placements = co_await std::move(reading);
    ActionAnswer answer = ActionAnswer::object();
    answer["app"] = appSummaryJson(app);
    answer["charts"] = ActionAnswer::array();
    for (const ChartStanding &standing : chartStandingsOf(placements))
        answer["charts"].push_back(standingJson(app, standing));
    if (answer["charts"].empty())
        answer["hint"] = nothingReadHint.toStdString();
    co_return answer;
}

// Settles market, category, chart kind and limit first, then builds a view from the stored
// snapshots, and at the end looks up cards for the apps it will tell of. Defaults are the app's
// first category, the free chart and 50 apps.
QCoro::Task<ActionAnswer> chartReadAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext)
{
    const TrackedApp app = co_await registry.toolAppArg(args);
    const QString market = appMarketArg(app, toolArgText(args, QStringLiteral("market")));
    // An empty category counts as one left out. The app's own categories matter just for the
    // default, so an app with none can still name one.
    QString category = toolArgOptionalText(args, QStringLiteral("category")).value_or(QString());
    if (category.isEmpty()) {
        if (app.categories.isEmpty())
            throw noCategoryError(app);
        category = app.categories.front();
    }
    // The choice is offered from the kinds of this store, so a kind the store lacks is not among
    // the values accepted.
    const QList<EChartKind> kinds = chartKindsOfStore(app.store);
    const EChartKind kind =
        toolArgChoice(std::vector<EChartKind>(kinds.begin(), kinds.end()), QStringLiteral("chart"), args)
            .value_or(EChartKind::free);
    const qint64 limit = toolArgInt(args, QStringLiteral("limit"), 1, 200).value_or(50);

    const auto services = registry.servicesHandle();
    const ChartQueries queries = chartQueriesOf(*services);
    const ChartRef ref{market, category, kind};
    // Today is one of the days, hence the minus one: a span of 30 days starts 29 days before
    // today.
    const QString firstDay = ChartQueries::daysBefore(queries.todayKey(), ChartQueries::placesDays - 1);
    auto reading = queries.charts().chartHistorySince(ref, firstDay);
    std::vector<ChartSnapshot> readings;
    // Snapshots with an empty ranking are dropped, so the view and the day comparison below rest
    // on readings that hold apps. The order is kept, as readings.back() is taken for the newest.
    for (ChartSnapshot &snapshot : co_await std::move(reading))
        if (!snapshot.ranking.isEmpty())
            readings.push_back(std::move(snapshot));
    std::optional<ChartSnapshot> grossing;
    // The grossing chart is used when it was read on the same day as the newest free one. With the
    // free chart read on Tuesday and the grossing chart last on Monday, it is dropped, so places
    // of different days are never set side by side.
    if (kind == EChartKind::free && !readings.empty()) {
        auto readingGrossing = queries.charts().latestChartSnapshot({market, category, EChartKind::grossing});
        grossing = co_await std::move(readingGrossing);
        if (grossing && grossing->day != readings.back().day)
            grossing.reset();
    }
    const std::optional<ChartView> view = chartViewOf(readings, grossing);
    const auto &texts = texts::currentTranslations();
    const QString categoryName = chartCategoryLabel(app.store, category, texts);
    // No view means there was nothing to show for this chart. The test must come before the first
    // use of view, and the category name is made ahead of it because the error text needs it.
    if (!view)
        throw OperationError(EActionFailure::notFound,
                             texts.agent().chartNotRead(
                                 {.chart = categoryName + QStringLiteral(" \u00b7 ") + chartKindLabel(kind, texts),
                                  .country = countryDisplayName(market)}),
                             chartsRunHint);

    // The smaller of limit and size keeps the end iterator inside the list: a limit of 50 on 12
    // entries copies 12.
    const std::vector<ChartEntry> shown(view->entries.begin(),
                                        view->entries.begin() + std::min<qint64>(limit, qint64(view->entries.size())));
    QStringList ids;
    for (const auto &entry : shown)
        ids.append(entry.storeId);
    // Apps that fell out join the same list of ids, since entryJson looks up their cards too and
    // one query then covers both lists.
    for (const auto &entry : view->fellOut)
        ids.append(entry.storeId);
    auto readingCards = queries.bestChartAppCards(market, ids);
    const std::map<QString, StoredAppCard> cards = co_await std::move(readingCards);
    QSet<QString> followed;
    for (const AppCard &card : co_await followedRivalCards(registry, app))
        followed.insert(card.id);

    const bool freeChart = kind == EChartKind::free;
    ActionAnswer answer = ActionAnswer::object();
    answer["app"] = appSummaryJson(app);
    answer["market"] = market.toStdString();
    answer["category"] = category.toStdString();
    answer["categoryName"] = categoryName.toStdString();
    answer["chart"] = enumName(kind).toStdString();
    answer["day"] = view->day.toStdString();
    if (view->dayBefore)
        answer["dayBefore"] = view->dayBefore->toStdString();
    answer["daysRead"] = view->daysRead;
    // Counts the whole chart, not the part shown: 200 entries under a limit of 50 give a total of
    // 200 and 50 apps.
    answer["total"] = view->entries.size();
    answer["apps"] = ActionAnswer::array();
    for (const auto &entry : shown)
        answer["apps"].push_back(entryJson(entry, freeChart, cards, app, followed));
    // The limit does not shorten this list, and the key is missing when no app fell out.
    if (!view->fellOut.empty()) {
        answer["fellOut"] = ActionAnswer::array();
        for (const auto &entry : view->fellOut)
            answer["fellOut"].push_back(entryJson(entry, freeChart, cards, app, followed));
    }
    co_return answer;
}

} // namespace quorvel
