// The charts task over a real SQLite file, with sources whose module answers are
// scripted in the test: which charts are read and how often, the cards kept, the
// categories learnt, the rate-limit waits on the manual clocks, and the failures that end
// a run or only count.
#include "app/ai/actions/chart_reading_job.h"
#include "app/core/util/clock.h"
#include "app/keywords/charts/charts_task_queue.h"
#include "app/sources/calls/wait_clock.h"
#include "app/sources/runtime/module_source.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QCoroFuture>
#include <QCoreApplication>
#include <QSignalSpy>

using namespace quorvel;
using namespace quorvel::test;
using json = nlohmann::ordered_json;

namespace {

// The app clock starts here and no test moves it, so charts are stored under the day 2026-03-02
// and retry times can be measured from this moment.
const QDateTime startOfTest(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC);

// A module whose answers the test writes; it records every request.
class ScriptedModule : public ModuleInstance
{
public:
    // Must be set before the first call, because an empty std::function throws when invoked.
    // JobFixture fills in a default, and a test may replace it between runs.
    std::function<json(EModuleCall, const json &)> answer;
    // Requests in the order they arrived. A test that runs the task twice clears this list when it
    // wants the counts of the second run alone.
    std::vector<std::pair<EModuleCall, json>> calls;

    // Takes the request by value, so the coroutine frame owns it. It never suspends and ignores
    // the stop signal, so a scripted answer can't be interrupted halfway.
    QCoro::Task<json> call(EModuleCall operation, json request, StopSignalPtr) override
    {
        // Recorded before the answer is made, so an answer that looks at count() already sees the
        // current request included: the second chart request sees 2.
        calls.emplace_back(operation, request);
        co_return answer(operation, request);
    }
    int count(EModuleCall operation) const
    {
        return int(std::count_if(calls.begin(), calls.end(), [&](const auto &c) { return c.first == operation; }));
    }
};

// What a test varies about a source. The defaults describe one that reads the kinds of a category
// in one request, sends cards along with its charts and takes ten ids per card request. Designated
// initialisers must follow this field order.
struct SourceShape
{
    bool together = true;
    CardsMode chartCards = CardsMode::all;
    int perRequest = 10;
};

// Builds a real ModuleSource around the scripted module, so only the module's answers are faked.
// The module is shared: two sources made over the same one record into the same call list,
// whatever their ids.
std::shared_ptr<ModuleSource> sourceOver(const QString &id, std::shared_ptr<ScriptedModule> module, SourceShape shape)
{
    auto manifest = std::make_shared<ModuleManifest>();
    manifest->id = id;
    manifest->name = QStringLiteral("Scripted ") + id;
    manifest->chartTogether = shape.together;
    manifest->chartCards = shape.chartCards;
    manifest->cardsPerRequest = shape.perRequest;
    // Both stores are listed so that the same helper serves the App Store tests and the Google
    // Play tests.
    manifest->readsStores = {EStore::appStore, EStore::googlePlay};
    ModuleMode mode;
    mode.operations = {DataKind::chart, DataKind::cards};
    manifest->modes = {mode};
    // The settings reader yields an empty set of values, as the scripted module looks at none.
    return std::make_shared<ModuleSource>(
        id, manifest->name, manifest, mode, module, []() -> QCoro::Task<ModuleValues> { co_return ModuleValues{}; },
        ModuleSettingsMap{});
}

// Every kind asked gets the same ranking, but newFree is left out of the answer.
json chartAnswer(const json &request, const json &ids)
{
    json rankings = json::object();
    json apps = json::object();
    for (const auto &kind : request.at("kinds"))
        if (kind != "newFree")
            rankings[kind.get<std::string>()] = ids;
    // Each ranked id is also described here, with a name starting "App ". Cards from cardsAnswer
    // start with "Card ", so a stored name shows which answer it came from.
    for (const auto &id : ids)
        apps[id.get<std::string>()] = {{"name", "App " + id.get<std::string>()}, {"developer", "Dev"}};
    return {{"rankings", rankings}, {"apps", apps}, {"more", false}};
}

// Answers each id asked for. An id missing from the map gets a card with no categories field at
// all, which is how a test plays a store page that tells none.
json cardsAnswer(const json &request, const std::map<std::string, json> &categories = {})
{
    json cards = json::object();
    for (const auto &id : request.at("ids")) {
        json card = {{"name", "Card " + id.get<std::string>()}, {"developer", "Dev"}, {"ratings", 3}};
        if (const auto found = categories.find(id.get<std::string>()); found != categories.end())
            card["categories"] = found->second;
        cards[id.get<std::string>()] = card;
    }
    return {{"cards", cards}, {"subtitles", true}};
}

// An error answer as a module gives it. The kind decides what the run does: "limited" is waited
// out and retried, "badKey" ends the run.
json failure(const char *kind, const char *message)
{
    return {{"error", {{"kind", kind}, {"message", message}}}};
}

// Everything a run needs, wired together over a database file in a temporary home. Members are
// built from top to bottom and destroyed in reverse, so the home exists before the database opens
// and outlives it, and the manual clocks are installed before the stores and the queue are made.
struct JobFixture
{
    ScopedHome home;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(startOfTest);
    // Installs the manual clock and keeps the one it replaced, which the destructor puts back.
    std::shared_ptr<Clock> previousClock = setAppClock(clock);
    std::shared_ptr<ManualWaitClock> waits = std::make_shared<ManualWaitClock>(0);
    std::shared_ptr<WaitClock> previousWaits = setWaitClock(waits);
    LocalDatabase db{home.filePath(QStringLiteral("charts.sqlite"))};
    AppsRepository apps{db};
    RivalsStore rivals{db};
    ChartsStore charts{db};
    TaskQueue queue;
    std::shared_ptr<ScriptedModule> module = std::make_shared<ScriptedModule>();
    // The chart and cards source of each market; none: no source is routed there.
    std::map<QString, std::shared_ptr<ModuleSource>> chartSource;
    // Kept apart from chartSource because routing is asked per kind of data; route() fills both
    // maps with the same source.
    std::map<QString, std::shared_ptr<ModuleSource>> cardsSource;

    JobFixture()
    {
        // Default script: me is ranked second behind x1, and cards carry no categories. A test
        // whose app should learn or confirm categories needs its own script.
        module->answer = [](EModuleCall operation, const json &request) -> json {
            if (operation == EModuleCall::chart)
                return chartAnswer(request, json::array({"x1", "me"}));
            return cardsAnswer(request);
        };
    }
    ~JobFixture()
    {
        // The order matters. Queued task bodies hold a pointer to this fixture and use its stores,
        // so they must end before the database closes, and the clocks they may read are restored
        // last.
        awaitTask(queue.drainTaskQueue());
        // The database is passed as a parameter so that the reference lives in the coroutine's own
        // frame; a captured one would live in the temporary lambda object.
        awaitTask([](LocalDatabase &db) -> QCoro::Task<void> { co_await db.closeDatabase(); }(db));
        // When two fixtures are alive in one test, the later one is destroyed first and hands the
        // clocks back to the earlier one, which then restores the original ones.
        setWaitClock(previousWaits);
        setAppClock(previousClock);
    }

    // Calling it again for the same market replaces the source for later lookups. The id ends up
    // in the source column of the stored charts.
    void route(const QString &market, SourceShape shape = {}, const QString &id = QStringLiteral("src"))
    {
        chartSource[market] = sourceOver(id, module, shape);
        cardsSource[market] = chartSource[market];
    }

    // The lambdas look into the fixture's maps at the moment they are called, so a new route()
    // takes effect without rebuilding anything. They hold a pointer to the fixture and must not
    // outlive it.
    ScanRouting routing()
    {
        ScanRouting routing;
        routing.settings = [] { return AppSettings(); };
        routing.resolve = [this](const QString &market, DataKind kind) -> ResolvedSource {
            auto &sources = kind == DataKind::chart ? chartSource : cardsSource;
            if (const auto found = sources.find(market); found != sources.end())
                return found->second;
            return NoSourceRoute{kind, market};
        };
        // Reads the same maps as resolve, so the id reported for a market always belongs to the
        // source that would be used there.
        routing.routedSourceId = [this](const QString &market, DataKind kind) -> std::optional<QString> {
            auto &sources = kind == DataKind::chart ? chartSource : cardsSource;
            if (const auto found = sources.find(market); found != sources.end())
                return found->second->id();
            return std::nullopt;
        };
        return routing;
    }

    ChartJobServices services() { return {apps, rivals, ChartQueries(charts, rivals, routing())}; }

    // Stores the app under the fixed id a1, which addRival refers to, so a fixture holds one app.
    // Passing no store id makes it an idea; the default me is the id the scripted charts and cards
    // use for the app itself.
    TrackedApp addApp(EStore store, QStringList markets, QStringList categories,
                      std::optional<QString> storeId = QStringLiteral("me"))
    {
        TrackedApp app;
        app.id = QStringLiteral("a1");
        app.name = QStringLiteral("Notes");
        app.store = store;
        app.storeId = std::move(storeId);
        app.kind = app.storeId ? EAppKind::mine : EAppKind::idea;
        app.markets = std::move(markets);
        app.categories = std::move(categories);
        app.since = startOfTest;
        awaitTask(apps.addApp(app));
        return app;
    }

    // The categories are given as the stored JSON text, for example ["6000"]. Without a value the
    // column stays null, which differs from an empty list.
    void addRival(const QString &id, std::optional<QString> categories)
    {
        DBRivalItem rival;
        rival.forAppId = QStringLiteral("a1");
        rival.appId = id;
        rival.name = id;
        rival.categories = std::move(categories);
        rival.since = startOfTest;
        awaitTask(rivals.saveRival(rival));
    }

    // Queues the run and returns at once with its record, for tests that must act while the task
    // is waiting. The body calls services() when the queue starts it, not here.
    TaskRecord queueRun(const TrackedApp &app)
    {
        ChartsTaskBody body = [this](QString appId, TaskHandle handle) {
            return runChartsTask(services(), std::move(appId), std::move(handle));
        };
        return queueChartsTask(queue, app, QStringLiteral("src"), std::move(body));
    }

    std::optional<TaskRecord> record(const QString &id) const { return queue.findTaskById(id); }

    // Runs the app's charts task to its end; the wait clock does not move.
    TaskRecord run(const TrackedApp &app)
    {
        // A script that answers "limited" would leave the task waiting here, since nobody advances
        // the wait clock; such a test uses queueRun and drives the waits itself.
        const TaskRecord queued = queueRun(app);
        EXPECT_TRUE(spinUntil([&] { return !record(queued.id)->isActive(); })) << "the task did not end";
        return *record(queued.id);
    }

    // Runs a query and turns each cell into text, so that expectations can be plain strings.
    // Integers become decimal text, and anything that is neither text nor integer, including NULL,
    // reads "null".
    std::vector<std::vector<QString>> rows(const QString &sql)
    {
        return awaitTask([](LocalDatabase &db, QString sql) -> QCoro::Task<std::vector<std::vector<QString>>> {
            auto reading = db.run([sql](SqliteSession &s) {
                std::vector<std::vector<QString>> rows;
                s.forEachRow(sql, {}, [&](const StatementRow &cells) {
                    std::vector<QString> row;
                    for (int i = 0; i < cells.columnCount(); ++i) {
                        const SqlValue cell = cells.cell(i);
                        if (const auto *text = std::get_if<QString>(&cell))
                            row.push_back(*text);
                        else if (const auto *number = std::get_if<qint64>(&cell))
                            row.push_back(QString::number(*number));
                        else
                            row.push_back(QStringLiteral("null"));
                    }
                    rows.push_back(row);
                });
                return rows;
            });
            co_return co_await reading;
        }(db, sql));
    }
    // For queries with one value. With no row, at() throws and the test fails instead of reading
    // past the end.
    QString one(const QString &sql) { return rows(sql).at(0).at(0); }
};

} // namespace

// A Google Play app in one market with two categories: a source that reads the kinds
// together is asked twice, one that does not ten times; the left-out kind is stored
// empty and counts. A second run the same day reads nothing until the charts are routed
// to another source.
TEST(ChartReadingJob, ChartsAreReadOncePerDayAndSource)
{
    JobFixture f;
    f.route("gp-us");
    const TrackedApp app = f.addApp(EStore::googlePlay, {"gp-us"}, {"c1", "c2"});
    f.module->answer = [](EModuleCall operation, const json &request) -> json {
        if (operation == EModuleCall::chart)
            return chartAnswer(request, json::array({"x1", "me"}));
        // The card repeats the categories the app already has, so the plan stays at c1 and c2.
        return cardsAnswer(request, {{"me", json::array({"c1", "c2"})}});
    };
    TaskRecord done = f.run(app);
    EXPECT_EQ(done.state, ETaskState::done) << done.error.value_or("").toStdString();
    // One market times two categories times five kinds. Steps are counted per chart, not per
    // request, which is why two requests give ten.
    EXPECT_EQ(done.count, 10);
    EXPECT_EQ(done.issues, 0);
    EXPECT_EQ(f.module->count(EModuleCall::chart), 2);
    EXPECT_EQ(f.module->count(EModuleCall::cards), 1); // the app's own card, once
    EXPECT_EQ(f.one("SELECT count(*) FROM d_b_chart_items WHERE day = '2026-03-02' AND source = 'src'"), "10");
    EXPECT_EQ(f.rows("SELECT ranking FROM d_b_chart_items WHERE kind = 'newFree' ORDER BY category"),
              (std::vector<std::vector<QString>>{{"[]"}, {"[]"}}));
    // The ranking is stored as a JSON array in rank order.
    EXPECT_EQ(f.one("SELECT ranking FROM d_b_chart_items WHERE kind = 'free' AND category = 'c1'"), "[\"x1\",\"me\"]");
    // The app's own card was read as "Card me", yet its row ends with the name the chart answer
    // gave.
    EXPECT_EQ(f.rows("SELECT app_id, name FROM d_b_chart_app_items ORDER BY app_id"),
              (std::vector<std::vector<QString>>{{"me", "App me"}, {"x1", "App x1"}}));

    // Cleared so that the next run's requests stand alone. An empty list afterwards proves that
    // even the app's own card is not asked for again.
    f.module->calls.clear();
    done = f.run(app);
    EXPECT_EQ(done.state, ETaskState::done);
    EXPECT_EQ(done.count, 0);
    EXPECT_TRUE(f.module->calls.empty());

    // The day is unchanged, so the new source id alone makes the charts due again. The call list
    // is still empty here, and the ten chart requests counted below all belong to this run.
    f.route("gp-us", {.together = false}, QStringLiteral("src2"));
    done = f.run(app);
    EXPECT_EQ(done.count, 10);
    EXPECT_EQ(f.module->count(EModuleCall::chart), 10);
    EXPECT_EQ(f.one("SELECT count(*) FROM d_b_chart_items WHERE source = 'src2'"), "10");
}

// A rate-limited answer without a retry time is tried again after 60 s, 180 s, 360 s …
// on the wait clock; the answer after the eleventh wait ends the run refused.
TEST(ChartReadingJob, RateLimitsAreWaitedOutElevenTimes)
{
    JobFixture f;
    f.route("us");
    const TrackedApp app = f.addApp(EStore::appStore, {"us"}, {"6000"});
    f.module->answer = [](EModuleCall operation, const json &request) -> json {
        if (operation == EModuleCall::chart)
            return failure("limited", "");
        return cardsAnswer(request, {{"me", json::array({"6000"})}});
    };
    const TaskRecord queued = f.queueRun(app);
    std::vector<qint64> waited;
    // The bound only keeps a run that never gives up from looping forever; eleven waits are
    // expected.
    while (waited.size() < 20) {
        ASSERT_TRUE(spinUntil([&] {
            // Both conditions are needed: retryAfter tells how long to wait, and a pending wait
            // shows that the task is already sleeping on the clock and will be woken by the
            // advance.
            const auto now = f.record(queued.id);
            return !now->isActive() || (now->retryAfter && f.waits->pendingWaits() > 0);
        }));
        const TaskRecord now = *f.record(queued.id);
        if (!now.isActive())
            break;
        // Only the wait clock moves, never the app clock, so each retry time is counted from the
        // same start. The second wait therefore reads 180 and not 60 + 180 = 240.
        const qint64 seconds = startOfTest.secsTo(*now.retryAfter);
        waited.push_back(seconds);
        const int asked = f.module->count(EModuleCall::chart);
        f.waits->advance(std::chrono::seconds(seconds));
        // Waits until the retry has really been asked. Otherwise the next turn could still see the
        // old retryAfter and note the same wait twice.
        ASSERT_TRUE(spinUntil([&] { return f.module->count(EModuleCall::chart) > asked; }));
    }
    // The gaps grow by 120, 180, 240 and then 300 seconds a time until the wait reaches 2400,
    // where it stays.
    EXPECT_EQ(waited, (std::vector<qint64>{60, 180, 360, 600, 900, 1200, 1500, 1800, 2100, 2400, 2400}));
    // The first request and one retry after each of the eleven waits.
    EXPECT_EQ(f.module->count(EModuleCall::chart), 12);
    const TaskRecord ended = *f.record(queued.id);
    EXPECT_EQ(ended.state, ETaskState::failed);
    EXPECT_TRUE(ended.refused);
    EXPECT_TRUE(ended.error && !ended.error->isEmpty());
    EXPECT_EQ(ended.count, 0);
}

// A bad key at the second of five steps ends the run with the source's message; the
// first step's chart stays stored.
TEST(ChartReadingJob, ABadKeyEndsTheRunAndKeepsWhatWasStored)
{
    JobFixture f;
    // With the kinds read one at a time, the five kinds of c1 become five requests, so a failure
    // can fall between two of them.
    f.route("gp-us", {.together = false});
    const TrackedApp app = f.addApp(EStore::googlePlay, {"gp-us"}, {"c1"});
    f.module->answer = [&f](EModuleCall operation, const json &request) -> json {
        // The current request is already in the call list, so 2 means this is the second chart
        // request.
        if (operation == EModuleCall::chart)
            return f.module->count(EModuleCall::chart) == 2 ? failure("badKey", "the key was refused")
                                                            : chartAnswer(request, json::array({"x1"}));
        return cardsAnswer(request, {{"me", json::array({"c1"})}});
    };
    const TaskRecord ended = f.run(app);
    EXPECT_EQ(ended.state, ETaskState::failed);
    ASSERT_TRUE(ended.error);
    EXPECT_NE(ended.error->indexOf(QStringLiteral("the key was refused")), -1) << ended.error->toStdString();
    // Only a source that keeps limiting the run marks it refused; a bad key is an ordinary failure
    // with a message.
    EXPECT_FALSE(ended.refused);
    EXPECT_EQ(ended.count, 1);
    EXPECT_EQ(f.module->count(EModuleCall::chart), 2);
    // The free chart is the first one asked for, and it was written before the second request
    // failed.
    EXPECT_EQ(f.rows("SELECT kind FROM d_b_chart_items"), (std::vector<std::vector<QString>>{{"free"}}));
}

// An idea has no store id and so no card to learn categories from. It depends on the categories
// stored with it, and without one the run fails before sending any request.
TEST(ChartReadingJob, AnIdeaReadsTheChartsOfItsCategoryOnly)
{
    {
        JobFixture f;
        f.route("us");
        const TrackedApp idea = f.addApp(EStore::appStore, {"us"}, {"6000"}, std::nullopt);
        const TaskRecord done = f.run(idea);
        EXPECT_EQ(done.state, ETaskState::done);
        // An App Store category has three charts, against five on Google Play.
        EXPECT_EQ(done.count, 3);
        EXPECT_EQ(f.module->count(EModuleCall::cards), 0);
    }
    {
        JobFixture f;
        f.route("us");
        const TrackedApp idea = f.addApp(EStore::appStore, {"us"}, {}, std::nullopt);
        const TaskRecord failed = f.run(idea);
        EXPECT_EQ(failed.state, ETaskState::failed);
        // The text is the one for ideas, not the noChartCategory text that a store app gets when
        // its card tells nothing.
        EXPECT_EQ(failed.error, texts::currentTranslations().errors().ideas().noCategory());
        EXPECT_EQ(failed.count, 0);
        EXPECT_TRUE(f.module->calls.empty());
    }
}

// The app learns its categories from its card and reads their charts in the same run;
// a card that tells none ends the run with its own text.
TEST(ChartReadingJob, CategoriesComeFromTheAppsCard)
{
    JobFixture f;
    f.route("us");
    TrackedApp app = f.addApp(EStore::appStore, {"us"}, {});
    f.module->answer = [](EModuleCall operation, const json &request) -> json {
        if (operation == EModuleCall::chart)
            return chartAnswer(request, json::array({"me"}));
        return cardsAnswer(request, {{"me", json::array({"6014"})}});
    };
    TaskRecord done = f.run(app);
    EXPECT_EQ(done.state, ETaskState::done);
    EXPECT_EQ(done.count, 3);
    // The learnt category is written back to the app's own record, not just used for this run.
    EXPECT_EQ(awaitTask(f.apps.findAppById("a1"))->categories, QStringList{"6014"});
    EXPECT_EQ(f.one("SELECT DISTINCT category FROM d_b_chart_items"), "6014");

    // The second fixture keeps the default script, whose cards carry no categories field. It lives
    // alongside the first one, whose run has already ended.
    JobFixture g;
    g.route("us");
    app = g.addApp(EStore::appStore, {"us"}, {});
    const TaskRecord failed = g.run(app);
    EXPECT_EQ(failed.state, ETaskState::failed);
    EXPECT_EQ(failed.error, texts::currentTranslations().errors().noChartCategory());
}

// A chart answer that describes no card: the missing cards are read in slices of the
// source's size. With one id a call, an id whose card does not read gets a bare card;
// with two a call the same answer ends the card reading quietly.
TEST(ChartReadingJob, MissingCardsAreReadAndUnreadableOnesSkipped)
{
    for (const int perRequest : {1, 2}) {
        SCOPED_TRACE(perRequest);
        JobFixture f;
        // With CardsMode::ids the chart answer is expected to hold ids only, which leaves the
        // cards of ranked apps to be read separately.
        f.route("us", {.together = true, .chartCards = CardsMode::ids, .perRequest = perRequest});
        const TrackedApp app = f.addApp(EStore::appStore, {"us"}, {"6000"});
        f.module->answer = [](EModuleCall operation, const json &request) -> json {
            // Only the free chart is answered. The two other kinds are stored empty and still
            // count, which gives the three steps below.
            if (operation == EModuleCall::chart)
                return {{"rankings", {{"free", {"a", "b"}}}}, {"more", false}};
            // With one id a call, a reads and b does not. With two, a and b are asked together and
            // the whole answer is unreadable. The app's own card is asked for alone, so it reads
            // in both rounds.
            if (request.at("ids").size() == 2 || request.at("ids").at(0) == "b")
                return {{"cards", 5}}; // does not read
            return cardsAnswer(request, {{"me", json::array({"6000"})}});
        };
        const TaskRecord done = f.run(app);
        EXPECT_EQ(done.state, ETaskState::done) << done.error.value_or("").toStdString();
        EXPECT_EQ(done.count, 3);
        // An unreadable card answer is not counted as an issue in either round.
        EXPECT_EQ(done.issues, 0);
        // The bare card for b is a row with an empty name. In the other round neither a nor b gets
        // a row, although a alone would have been readable.
        if (perRequest == 1)
            EXPECT_EQ(f.rows("SELECT app_id, name FROM d_b_chart_app_items ORDER BY app_id"),
                      (std::vector<std::vector<QString>>{{"a", "Card a"}, {"b", ""}, {"me", "Card me"}}));
        else
            EXPECT_EQ(f.rows("SELECT app_id, name FROM d_b_chart_app_items ORDER BY app_id"),
                      (std::vector<std::vector<QString>>{{"me", "Card me"}}));
    }
}

// A rival whose stored categories equal its card's is not written; one without stored
// categories is written even when its card tells none.
TEST(ChartReadingJob, RivalsCategoriesAreWrittenOnlyWhenTheyChange)
{
    JobFixture f;
    f.route("us");
    const TrackedApp app = f.addApp(EStore::appStore, {"us"}, {"6000"});
    f.addRival("same", QStringLiteral("[\"6000\"]"));
    f.addRival("unknown", std::nullopt);
    f.module->answer = [](EModuleCall operation, const json &request) -> json {
        if (operation == EModuleCall::chart)
            return chartAnswer(request, json::array({"x1"}));
        return cardsAnswer(request, {{"me", json::array({"6000"})}, {"same", json::array({"6000"})}});
    };
    // Created after the rivals are added, so the writes of the setup are not counted.
    QSignalSpy changed(&f.rivals, &RivalsStore::rivalsChanged);
    const TaskRecord done = f.run(app);
    EXPECT_EQ(done.state, ETaskState::done);
    EXPECT_EQ(changed.count(), 1);
    // The card of unknown told no categories, and its null becomes an empty list: read, but
    // nothing told.
    EXPECT_EQ(f.rows("SELECT app_id, categories FROM d_b_rival_items ORDER BY app_id"),
              (std::vector<std::vector<QString>>{{"same", "[\"6000\"]"}, {"unknown", "[]"}}));
    // Neither rival is ranked in a chart; their rows come from the cards read for them.
    EXPECT_EQ(f.rows("SELECT app_id FROM d_b_chart_app_items ORDER BY app_id"),
              (std::vector<std::vector<QString>>{{"me"}, {"same"}, {"unknown"}, {"x1"}}));
}

// A chart write that the file refuses counts as the step's issue: none of that group's
// charts is stored, the run goes on, and the file stays sound.
TEST(ChartReadingJob, ARefusedChartWriteCountsAndWritesNothingOfItsGroup)
{
    JobFixture f;
    f.route("us");
    const TrackedApp app = f.addApp(EStore::appStore, {"us"}, {"6000", "6001"});
    f.module->answer = [](EModuleCall operation, const json &request) -> json {
        if (operation == EModuleCall::chart)
            return chartAnswer(request, json::array({"x1"}));
        return cardsAnswer(request, {{"me", json::array({"6000", "6001"})}});
    };
    awaitTask([](LocalDatabase &db) -> QCoro::Task<void> {
        // Refuses a single row, the paid chart of 6000, so that the other charts of that category
        // would be writable on their own.
        auto adding = db.run([](SqliteSession &s) {
            s.execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON d_b_chart_items WHEN NEW.category = "
                                     "'6000' AND NEW.kind = 'paid' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        });
        co_await adding;
    }(f.db));
    const TaskRecord done = f.run(app);
    EXPECT_EQ(done.state, ETaskState::done);
    // Two categories of three charts make six steps, but only the three of 6001 count. The failed
    // group adds one issue, not three.
    EXPECT_EQ(done.count, 3);
    EXPECT_EQ(done.issues, 1);
    ASSERT_TRUE(done.issue);
    EXPECT_NE(done.issue->indexOf(QStringLiteral("refused")), -1) << done.issue->toStdString();
    // RAISE(ABORT) undoes only the statement that hit it. That no chart of 6000 is left shows that
    // the group is written as one transaction and rolled back whole.
    EXPECT_EQ(f.rows("SELECT DISTINCT category FROM d_b_chart_items"), (std::vector<std::vector<QString>>{{"6001"}}));
    EXPECT_EQ(f.one("PRAGMA integrity_check"), "ok");
}
