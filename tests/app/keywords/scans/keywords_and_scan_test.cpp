// The request for new keywords and their scan, the first work of a new app and the
// finder's JSON entry, over the real services: a database file in a private home, the
// services' queue and scan engine, the manual clock. The finder is a double that runs
// until its task is stopped.

#include "app/core/services/service_registration.h"
#include "app/core/settings/module_setting.h"
#include "app/core/settings/notice_service.h"
#include "app/core/settings/settings_store.h"
#include "app/core/tasks/task_json.h"
#include "app/core/util/failures.h"
#include "app/core/util/json_reader.h"
#include "app/core/util/operation_error.h"
#include "app/keywords/scans/find_keywords_entry.h"
#include "app/keywords/scans/first_work.h"
#include "app/keywords/scans/keywords_and_scan.h"
#include "app/keywords/scans/scan_request_rows.h"
#include "app/keywords/scans/scan_services.h"
#include "app/sources/routing/source_routing.h"
#include "app/sources/runtime/module_manager.h"
#include "platform/desktop/launch/program_search.h"
#include "tests/app/core/tasks/task_test_kit.h"
#include "tests/app/sources/fake_store.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Runs until stopped, and records the markets and options of each find.
struct FinderDouble : KeywordFinder
{
    // The lambda captures nothing and hands the handle by value to a static coroutine, so the
    // running work depends on neither the lambda nor a finder. It suits tasks of any kind that
    // must hold their place in the queue until a test stops them.
    static TaskWork workUntilStopped()
    {
        return [](TaskHandle handle) { return untilStopped(std::move(handle)); };
    }
    // One entry for each find that has started, in starting order. A queued find shows up here
    // once the queue runs its work, so tests spin on the size before they read an entry.
    std::vector<std::pair<QStringList, FindKeywordsOptions>> calls;

    // The handle is taken by value so that it lives in the coroutine's own frame while the work is
    // suspended. The outcome is empty, so nothing in a test may depend on keywords found.
    static QCoro::Task<TaskOutcome> untilStopped(TaskHandle handle)
    {
        co_await handle.stopped();
        co_return TaskOutcome{};
    }
    QCoro::Task<TaskOutcome> findKeywords(TaskHandle handle, TrackedApp, QStringList markets,
                                          FindKeywordsOptions options) override
    {
        // Recorded in a plain function rather than in the coroutine, so the entry exists as soon
        // as the finder is called, well before the find ends.
        calls.emplace_back(markets, options);
        return untilStopped(std::move(handle));
    }
};

// The store id follows from the id: "app" gets "store-app". Two apps with different ids therefore
// differ in both, while name, store, markets and start time are the same.
TrackedApp storeApp(const QString &id)
{
    TrackedApp app;
    app.id = id;
    app.name = QStringLiteral("Budget & Co");
    app.store = EStore::appStore;
    app.storeId = QStringLiteral("store-") + id;
    app.markets = {QStringLiteral("us"), QStringLiteral("de")};
    app.since = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
    return app;
}

// The queue's tasks as the command line lists them, with what a scan waits for, its
// source and whether it is the app's own.
QByteArray tasksJson(const QList<TaskRecord> &tasks, const QSet<QString> &before)
{
    // The ordered variant keeps the keys in the order they are set.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const TaskRecord &task : tasks) {
        nlohmann::ordered_json json = taskToJson(task);
        // Both optional texts become JSON null when unset, so the key is there either way and the
        // jq filter can test it as a condition.
        json["waitsFor"] = task.waitsFor ? nlohmann::ordered_json(task.waitsFor->toStdString()) : nullptr;
        json["sourceId"] = task.sourceId ? nlohmann::ordered_json(task.sourceId->toStdString()) : nullptr;
        json["automatic"] = task.automatic;
        // The snapshot of ids taken before a request separates what the request queued from
        // fillers and earlier finds, which the filter then leaves out.
        json["new"] = !before.contains(task.id);
        list.push_back(json);
    }
    return QByteArray::fromStdString(list.dump());
}

// Gives jq's output on one line, as -c asks, without the final line break, so it compares directly
// with a literal such as ["shapeIdea","scan de,us"]. A failure comes back as text too, so the
// caller's comparison fails and prints jq's own message.
QString jq(const QString &filter, const QByteArray &input)
{
    QProcess process;
    process.start(QStringLiteral("jq"), {QStringLiteral("-c"), filter});
    process.write(input);
    // jq reads its input to the end; without closing the channel it would go on waiting and the
    // call below would time out.
    process.closeWriteChannel();
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("jq failed: ") + QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Each new task of the app in queue order, "kind markets", and the kind of the task a
// task waits for.
const QString newTasksOfApp = QStringLiteral(
    R"jq(. as $all | map(select(.new and .appId == "app")) | map(. as $t | $t.kind)jq"
    R"jq( + (if ($t.markets | length) > 0 then " " + ($t.markets | join(",")) else "" end))jq"
    R"jq( + (if $t.waitsFor then " waits for " + ([$all[] | select(.id == $t.waitsFor) | .kind] | first // "a task"))jq"
    R"jq( else "" end)))jq");

// A set, so comparing two of them tells whether tasks were added or removed whatever their order.
QSet<QString> idsOf(const QList<TaskRecord> &tasks)
{
    QSet<QString> ids;
    for (const TaskRecord &task : tasks)
        ids.insert(task.id);
    return ids;
}

// Each test gets a new container over its own home. SetUp registers the services and then adds the
// finder double, the tests work on the queue and the engine through borrowed pointers, and
// TearDown stops the tasks before it disposes the services they use.
class KeywordsAndScan : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ServiceSeeds seeds;
        addScanRows(seeds);
        addScanRequestRows(seeds);
        container = awaitTask(registerServices(seeds));
        ASSERT_NE(container, nullptr);
        // The finder comes with its own area; until then the requester cannot be made.
        EXPECT_THROW(container->make<KeywordsAndScanRequester>(), ServiceContainerError);
        // Shared with the fixture, so a test can read the recorded calls while the container hands
        // the same finder to the requester.
        container->add<KeywordFinder>(finder);
        // Both pointers are borrowed from the container and must not be used after TearDown has
        // disposed it.
        queue = &container->resolve<TaskQueue>();
        engine = &container->resolve<ScanEngine>();
        // The app has to be stored as well as held by the fixture, because the JSON entry is given
        // just its id and looks it up in the repository.
        awaitTask(container->resolve<AppsRepository>().addApp(app));
        QObject::connect(&container->resolve<NoticeService>(), &NoticeService::noticeRequested,
                         [this](const Notice &notice) { notices.push_back(notice); });
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after a fatal failure in SetUp. If the registration gave
        // no container, the queue pointer is still null as well.
        if (!container)
            return;
        // The order matters: the doubles end only when stopped, so the queue is drained first,
        // then the services go, and last the module manager they route to.
        awaitTask(queue->drainTaskQueue());
        awaitTask(container->disposeAll());
        if (modules)
            awaitTask(modules->disposeModules());
    }

    // Counted tasks of other apps that stay until stopped.
    void fillQueue(int count)
    {
        // Every filler has an app id of its own, "filler-0", "filler-1" and so on, so none is
        // taken for a task of the app under test, and none ends by itself and frees a place.
        for (int i = 0; i < count; ++i)
            queue->enqueueTask(ETaskKind::checkKeywords, trackedApp(QStringLiteral("filler-%1").arg(i)),
                               FinderDouble::workUntilStopped());
    }
    // Queues a shaping task as the idea's shaping request would, noting what the queue
    // held of the app then.
    std::function<void()> shapingThatNotes()
    {
        return [this] {
            // The kinds are noted before the shaping task is queued, so the note leaves that task
            // out. Joining an empty list gives an empty text, so each call adds exactly one entry
            // even when the app has nothing in flight.
            QStringList seen;
            for (const TaskRecord &task : queue->currentTaskList())
                if (task.appId == app.id && task.isActive())
                    seen << enumName(task.kind);
            shapedWhile << seen.join(',');
            queue->enqueueTask(ETaskKind::shapeIdea, app, FinderDouble::workUntilStopped());
        };
    }

    // Members are destroyed in reverse order, so the home, declared first, outlives the container
    // and whatever it keeps in files there.
    ScopedHome home;
    ClockScope clockScope;
    std::shared_ptr<ServiceContainer> container;
    std::shared_ptr<FinderDouble> finder = std::make_shared<FinderDouble>();
    TaskQueue *queue = nullptr;
    ScanEngine *engine = nullptr;
    TrackedApp app = storeApp(QStringLiteral("app"));
    std::vector<Notice> notices;
    // One text for each shaping call, with the kinds joined by commas. An empty list means the
    // shaping was not called at all.
    QStringList shapedWhile;
    // Declared before the manager so that the folder is still there when the manager is destroyed.
    QTemporaryDir moduleFolder;
    std::shared_ptr<ModuleManager> modules; // disposed after the services that route to it
};

} // namespace

// Each case fills the queue to a chosen level, sends one request and compares the tasks that are
// new since the snapshot. The limit is ten counted tasks.
TEST_F(KeywordsAndScan, TheStepsRunInOrderAndTheFindTakesTheLastPlace)
{
    struct Case
    {
        const char *name;
        int fillers; // counted tasks of other apps
        QStringList finding; // markets of the app with a find in flight before
        QStringList markets;
        bool full; // refused with the queue-full error
        // The request returns without an outcome and without an error, unlike a refusal, which
        // throws.
        bool givesNone;
        // Unset when the request should queue no find, which happens when every market is already
        // being found.
        std::optional<QStringList> findMarkets;
        // Whether one more counted task would still fit after the request.
        bool roomAfter;
        const char *newTasks; // jq's list of the app's new tasks
    };
    // The places add up as follows. Nine fillers and the new find make ten, so there is no room
    // left although a scan waits too. Eight fillers, the earlier find and an unwaiting scan also
    // make ten. With no fillers, the earlier find for us and the new one for de make two, so room
    // remains.
    const std::vector<Case> cases{
        // No markets: nothing is checked (the queue is full) and nothing queued.
        {"no markets", 10, {}, {}, false, true, std::nullopt, false, "[]"},
        {"ten counted tasks", 10, {}, {"us"}, true, false, std::nullopt, false, "[]"},
        // The shaping does not count, the find takes the tenth place, the scan waits unchecked.
        {"nine counted and an idea",
         9,
         {},
         {"us", "de"},
         false,
         false,
         QStringList{"us", "de"},
         false,
         R"(["shapeIdea","findKeywords us,de","scan us,de waits for findKeywords"])"},
        // No find: the scan waits for nothing, so it is checked and counts (the tenth).
        {"every market being found",
         8,
         {"us", "de"},
         {"de", "us"},
         false,
         false,
         std::nullopt,
         false,
         R"(["shapeIdea","scan de,us"])"},
        {"one market being found",
         0,
         {"us"},
         {"us", "de"},
         false,
         false,
         QStringList{"de"},
         true,
         R"(["shapeIdea","findKeywords de","scan us,de waits for findKeywords"])"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture. Draining ends the tasks of the case before and clearing
        // removes their records, so the count of places starts from zero again.
        awaitTask(queue->drainTaskQueue());
        queue->clearFinishedTasks();
        shapedWhile.clear();
        fillQueue(c.fillers);
        std::optional<TaskRecord> earlierFind;
        if (!c.finding.isEmpty())
            earlierFind = queueFindKeywords(*queue, finder, app, c.finding, {});
        // Taken after the earlier find is queued, so that find counts as old and stays out of the
        // list of new tasks.
        const QSet<QString> before = idsOf(queue->currentTaskList());

        KeywordsAndScanRequest request;
        request.app = app;
        request.markets = c.markets;
        request.shapeIdea = shapingThatNotes();
        request.find.seedText = QStringLiteral("budget planner");
        // The origin is set on the find's options alone, and the check below expects it on the
        // scan too.
        request.find.origin = EActionOrigin::chat;
        const auto requester = container->make<KeywordsAndScanRequester>();
        std::optional<ScanRequestOutcome> outcome;
        // Kept apart from the outcome because a refusal and a request for no markets both leave
        // the outcome unset.
        bool refused = false;
        try {
            outcome = (*requester)(request);
        } catch (const TaskQueueFullError &) {
            refused = true;
        }
        EXPECT_EQ(refused, c.full);
        EXPECT_EQ(!outcome, c.givesNone || c.full);
        EXPECT_EQ(jq(newTasksOfApp, tasksJson(queue->currentTaskList(), before)), QString::fromUtf8(c.newTasks));
        EXPECT_EQ(queue->canQueueMoreTasks(), c.roomAfter);
        // With nothing to do or no place left, the request ends before its first step: the shaping
        // was not called and the queue holds the same tasks as before.
        if (!outcome) {
            EXPECT_TRUE(shapedWhile.isEmpty());
            EXPECT_EQ(idsOf(queue->currentTaskList()), before);
            continue;
        }
        // The shaping came before the find: the queue held only the earlier find then.
        EXPECT_EQ(shapedWhile, QStringList{earlierFind ? QStringLiteral("findKeywords") : QString()});
        ASSERT_TRUE(outcome->scanTask);
        // The scan covers all markets asked for, in the order of the request, even where the find
        // was narrowed to those not yet being found. With us in flight, the find gets de and the
        // scan gets us and de.
        EXPECT_EQ(outcome->scanTask->markets, c.markets);
        EXPECT_EQ(outcome->scanTask->origin, EActionOrigin::chat);
        // No keyword ids means a scan of the whole app rather than of chosen keywords.
        EXPECT_TRUE(outcome->scanTask->keywordIds.isEmpty());
        EXPECT_FALSE(outcome->scanTask->automatic);
        EXPECT_EQ(outcome->findTask.has_value(), c.findMarkets.has_value());
        if (outcome->findTask) {
            EXPECT_EQ(outcome->findTask->markets, *c.findMarkets);
            EXPECT_EQ(outcome->scanTask->waitsFor, outcome->findTask->id);
        } else {
            EXPECT_EQ(outcome->scanTask->waitsFor, std::nullopt);
        }
    }
}

// The same scan is refused or accepted at ten counted tasks depending on the third argument alone,
// which also marks the record as automatic.
TEST_F(KeywordsAndScan, TheOutsideLimitScanStillQueuesAtTheLimit)
{
    fillQueue(10);
    EXPECT_THROW(engine->scanApp(app, QStringList{"us"}), TaskQueueFullError);
    const TaskRecord daily = engine->scanApp(app, QStringList{"us"}, true);
    EXPECT_TRUE(daily.automatic);
    EXPECT_EQ(queue->findTaskById(daily.id)->kind, ETaskKind::scan);
    EXPECT_FALSE(queue->canQueueMoreTasks());
}

// A fresh scan is asked for with the fourth argument. The scans around it differ in app, in kind
// and in place in the queue, so each check rules out one wrong choice of what to stop.
TEST_F(KeywordsAndScan, AFreshScanStopsOnlyTheAppsFirstWholeScanInFlight)
{
    // In queue order: another app's whole scan, a keyword scan of the app, two whole
    // scans of the app. They all wait for the find, so none ends on its own.
    const TaskRecord find = *queueFindKeywords(*queue, finder, app, {"us", "de", "fr"}, {});
    TrackedApp other = storeApp(QStringLiteral("other"));
    awaitTask(container->resolve<AppsRepository>().addApp(other));
    const TaskRecord otherScan = engine->scanApp(other, std::nullopt, false, false, find.id);
    TrackedKeyword keyword;
    keyword.uid = QStringLiteral("k1");
    keyword.appId = app.id;
    keyword.marketCode = QStringLiteral("us");
    keyword.phrase = QStringLiteral("budget");
    // A scan of chosen keywords is not a whole scan, so it has to survive although it belongs to
    // the same app and comes before the one that is stopped.
    const TaskRecord keywordScan = *engine->scanKeywords(app, {keyword});
    const TaskRecord firstWhole = engine->scanApp(app, QStringList{"us"}, false, false, find.id);
    const TaskRecord secondWhole = engine->scanApp(app, QStringList{"de"}, false, false, find.id);

    // It asks for fr while the scan it stops is for us, so the markets play no part in the choice;
    // being the app's first whole scan in flight does.
    const TaskRecord fresh = engine->scanApp(app, QStringList{"fr"}, false, true);
    // A stop request marks the handle at once, while the record's state follows later. A handle
    // that is gone counts as stopped, so a false result also proves that the task still has one.
    const auto stopped = [&](const TaskRecord &task) {
        const auto handle = queue->taskHandle(task.id);
        return !handle || handle->isCancelled();
    };
    EXPECT_TRUE(stopped(firstWhole));
    EXPECT_FALSE(stopped(otherScan));
    EXPECT_FALSE(stopped(keywordScan));
    EXPECT_FALSE(stopped(secondWhole));
    EXPECT_FALSE(stopped(fresh));
    // The state changes once the event loop has let the stopped task end, hence the wait here and
    // not in the checks above.
    ASSERT_TRUE(spinUntil([&] { return queue->findTaskById(firstWhole.id)->state == ETaskState::stopped; }));
    EXPECT_TRUE(queue->findTaskById(secondWhole.id)->isActive());

    // A fresh scan equal to the stopped one is a new task, not the stopped record.
    const TaskRecord again = engine->scanApp(app, QStringList{"us"}, false, true);
    EXPECT_NE(again.id, firstWhole.id);
    EXPECT_TRUE(stopped(secondWhole)); // now the first whole scan in flight
}

// The first request queues a find and a scan; the same request again must add nothing and hand
// back that scan.
TEST_F(KeywordsAndScan, ARepeatedRequestGivesTheScanInFlightBack)
{
    KeywordsAndScanRequest request;
    request.app = app;
    request.markets = {"us", "de"};
    request.find.brands.others = true;
    request.find.moduleSources = {QStringLiteral("ideas-module")};
    request.find.seedText = QStringLiteral("budget planner");
    request.find.useStoreHints = false;
    request.find.origin = EActionOrigin::agent;
    const auto requester = container->make<KeywordsAndScanRequester>();
    const auto first = (*requester)(request);
    ASSERT_TRUE(first && first->findTask && first->scanTask);
    // The find's options reach the finder as given.
    ASSERT_TRUE(spinUntil([&] { return finder->calls.size() == 1; }));
    EXPECT_EQ(finder->calls[0].first, request.markets);
    // The whole options are compared, so an option lost on the way through the queue fails here.
    EXPECT_EQ(finder->calls[0].second, request.find);
    // Counted once the find has started, so it holds both tasks of the first request.
    const int queued = int(queue->currentTaskList().size());

    // Both markets are already being found, so no find is queued, and a scan of the same markets
    // is in flight, so its record is returned still waiting for the first find. Without such a
    // scan a new one is queued, as the case "every market being found" shows.
    const auto second = (*requester)(request);
    ASSERT_TRUE(second && second->scanTask);
    EXPECT_FALSE(second->findTask);
    EXPECT_EQ(second->scanTask->id, first->scanTask->id);
    EXPECT_EQ(second->scanTask->waitsFor, first->findTask->id);
    EXPECT_EQ(queue->currentTaskList().size(), queued);
}

// One requester, made before any module is loaded, serves all three requests. The source must
// therefore be looked up at each request and not kept from when the requester was made.
TEST_F(KeywordsAndScan, TheScanTakesTheSourceRoutedForTheAppsStore)
{
    KeywordsAndScanRequest request;
    request.app = app;
    request.markets = {"us"};
    const auto requester = container->make<KeywordsAndScanRequester>();
    // No modules loaded: no source is routed.
    const auto unrouted = (*requester)(request);
    ASSERT_TRUE(unrouted && unrouted->scanTask);
    EXPECT_EQ(unrouted->scanTask->sourceId, std::nullopt);
    // Without this the next request would get the scan in flight back, with no source, as a
    // repeated request does.
    awaitTask(queue->drainTaskQueue());

    const QDir fixture(fixtureModule(QStringLiteral("python-store")));
    for (const QString &name : fixture.entryList(QDir::Files))
        QFile::copy(fixture.filePath(name), moduleFolder.filePath(name));
    modules =
        std::make_shared<ModuleManager>([](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
                                        launch::searchFolders(qEnvironmentVariable("PATH")));
    // The settings map is keyed by what moduleSettingKey makes of a setting, so a setting with
    // just its key filled in is built to obtain it.
    ModuleSetting storeUrl;
    storeUrl.key = QStringLiteral("storeUrl");
    std::vector<InstalledModule> installed{{QStringLiteral("python-store"), moduleFolder.path(), {}, std::nullopt}};
    // The test looks at queued records alone. Its scans wait for a find that ends only when
    // stopped, so no search results are needed from this store.
    ModuleSettingsMap settings{{moduleSettingKey(storeUrl), QStringLiteral("http://127.0.0.1:9")}};
    awaitTask(modules->applySettings(std::move(installed), std::move(settings)));
    container->add<ModuleManager>(modules);
    // The change is a function from the current settings to the next. Starting from a copy keeps
    // the other settings as they are.
    awaitTask(container->resolve<SettingsStore>().applySettingsChange([](const AppSettings &current) {
        AppSettings next = current;
        // The route is set for one store and one kind of data, which is why the app of the other
        // store below still gets no source.
        next.sourceRoles = replaceStoreRoutes(next.sourceRoles, EStore::appStore, DataKind::results,
                                              SourceRoute{QStringLiteral("python-store"), QStringLiteral("d")});
        return next;
    }));
    const auto routed = (*requester)(request);
    ASSERT_TRUE(routed && routed->scanTask);
    EXPECT_EQ(routed->scanTask->sourceId, QStringLiteral("python-store"));
    // Another store has no route: its app's scan has no source.
    TrackedApp play = storeApp(QStringLiteral("play"));
    play.store = EStore::googlePlay;
    awaitTask(container->resolve<AppsRepository>().addApp(play));
    request.app = play;
    const auto other = (*requester)(request);
    ASSERT_TRUE(other && other->scanTask);
    EXPECT_EQ(other->scanTask->sourceId, std::nullopt);
}

// queueFirstWork turns what the requester throws into a notice and returns no outcome. The notices
// are compared once at the end, so an extra one from any of the four requests would fail too.
TEST_F(KeywordsAndScan, TheFirstWorkTellsOfARefusalAsANotice)
{
    const auto requester = container->make<KeywordsAndScanRequester>();
    KeywordsAndScanRequest request;
    request.app = app;
    request.markets = {"us"};

    // The shaping fails before the find: an error notice with its text, nothing queued.
    request.shapeIdea = [] { throw OperationError(EActionFailure::unusable, QStringLiteral("No AI is set up.")); };
    EXPECT_FALSE(queueFirstWork(container->resolve<NoticeService>(), *requester, request));
    EXPECT_TRUE(queue->currentTaskList().isEmpty());
    // An empty function means no shaping. Left in place, the throwing one would also fail the last
    // request, which has to succeed.
    request.shapeIdea = nullptr;

    fillQueue(10);
    const int queued = int(queue->currentTaskList().size());
    EXPECT_FALSE(queueFirstWork(container->resolve<NoticeService>(), *requester, request));
    EXPECT_EQ(queue->currentTaskList().size(), queued);
    // A choice of no market asks nothing, so a full queue is no refusal: no notice.
    request.markets.clear();
    EXPECT_FALSE(queueFirstWork(container->resolve<NoticeService>(), *requester, request));
    EXPECT_EQ(queue->currentTaskList().size(), queued);
    request.markets = {"us"};

    // Frees the ten places, so the same request that was refused now queues its find and scan and
    // adds no notice.
    awaitTask(queue->drainTaskQueue());
    const auto outcome = queueFirstWork(container->resolve<NoticeService>(), *requester, request);
    ASSERT_TRUE(outcome && outcome->findTask && outcome->scanTask);

    // A failed step is an error shown for a short time; a full queue is a plain notice shown for
    // longer. The choice of no market and the successful request leave nothing here.
    const std::vector<Notice> expected{
        {NoticeKind::error, QStringLiteral("No AI is set up."), NoticeLength::shortTime},
        {NoticeKind::plain,
         QStringLiteral("The queue is full: at most 10 tasks at a time. Wait until one of them is over."),
         NoticeLength::longTime},
    };
    EXPECT_EQ(notices, expected);
}

// Wrong arguments must be reported before anything is queued, each with the path of the argument
// and what is wrong with it.
TEST_F(KeywordsAndScan, TheJsonEntryReadsItsArgumentsFirst)
{
    AppsRepository &apps = container->resolve<AppsRepository>();
    // An error thrown inside the awaited work comes out of this call, so the cases can catch it
    // directly.
    const auto call = [&](const char *text) {
        return awaitTask(queueFindKeywordsFromJson(apps, *queue, finder, nlohmann::ordered_json::parse(text)));
    };
    struct Case
    {
        const char *arguments;
        // A member of an object follows a dot and a list entry stands in brackets, counted from
        // zero: the 7 in ["us", 7] is "markets[1]".
        const char *path; // the argument named
        const char *problem;
    };
    // Each line breaks one argument. An absent one is "missing" where it is required, and a
    // present one of the wrong type is named by the type expected. An unknown origin text and a
    // number give the same problem.
    const std::vector<Case> wrong{
        {R"([])", "arguments", "not an object"},
        {R"({"markets": ["us"], "brands": {}})", "app", "missing"},
        {R"({"app": {"id": "app"}, "markets": ["us"], "brands": {}})", "app", "not a text"},
        {R"({"app": "app", "brands": {}})", "markets", "missing"},
        {R"({"app": "app", "markets": "us", "brands": {}})", "markets", "not a list"},
        {R"({"app": "app", "markets": ["us", 7], "brands": {}})", "markets[1]", "not a text"},
        {R"({"app": "app", "markets": ["us"]})", "brands", "missing"},
        {R"({"app": "app", "markets": ["us"], "brands": true})", "brands", "not an object"},
        {R"({"app": "app", "markets": ["us"], "brands": {"own": "yes"}})", "brands.own", "not a flag"},
        {R"({"app": "app", "markets": ["us"], "brands": {"others": 1}})", "brands.others", "not a flag"},
        {R"({"app": "app", "markets": ["us"], "brands": {}, "useHints": "true"})", "useHints", "not a flag"},
        {R"({"app": "app", "markets": ["us"], "brands": {}, "seedText": ["a"]})", "seedText", "not a text"},
        {R"({"app": "app", "markets": ["us"], "brands": {}, "origin": "window"})", "origin", "not an origin"},
        {R"({"app": "app", "markets": ["us"], "brands": {}, "origin": 3})", "origin", "not an origin"},
        {R"({"app": "app", "markets": ["us"], "brands": {}, "sources": [null]})", "sources[0]", "not a text"},
        {R"({"app": "app", "markets": ["us"], "brands": {}, "sources": {"a": 1}})", "sources", "not a list"},
    };
    for (const Case &c : wrong) {
        SCOPED_TRACE(c.arguments);
        try {
            call(c.arguments);
            // Reached only when the call did not throw; without it, arguments accepted by mistake
            // would pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const JsonReadError &error) {
            EXPECT_EQ(error.path(), QString::fromUtf8(c.path));
            EXPECT_EQ(error.problem(), QString::fromUtf8(c.problem));
        }
        EXPECT_TRUE(queue->currentTaskList().isEmpty());
    }
    // These arguments are well formed, so the reading succeeds and the lookup of the app fails,
    // with an error of another type.
    EXPECT_THROW(call(R"({"app": "nobody", "markets": ["us"], "brands": {}})"), OperationError);
    EXPECT_TRUE(queue->currentTaskList().isEmpty());

    const auto queued = call(R"({"app": "app", "markets": ["us", "de"], "brands": {"own": true},
        "useHints": false, "seedText": "budget <b>&</b>", "origin": "agent", "sources": ["ideas-module"]})");
    ASSERT_TRUE(queued);
    EXPECT_EQ(queued->kind, ETaskKind::findKeywords);
    EXPECT_EQ(queued->markets, QStringList({"us", "de"}));
    EXPECT_EQ(queued->origin, EActionOrigin::agent);
    ASSERT_TRUE(spinUntil([&] { return !finder->calls.empty(); }));
    // Starts from the defaults and changes just what the JSON gave, so the comparison also shows
    // that brands.others, which was left out, keeps its default. The names differ: useHints sets
    // useStoreHints and sources sets moduleSources.
    FindKeywordsOptions expected;
    expected.brands.own = true;
    expected.useStoreHints = false;
    expected.seedText = QStringLiteral("budget <b>&</b>");
    expected.origin = EActionOrigin::agent;
    expected.moduleSources = {QStringLiteral("ideas-module")};
    EXPECT_EQ(finder->calls.back().second, expected);
    // A find already covering both markets: none.
    EXPECT_FALSE(call(R"({"app": "app", "markets": ["de", "us"], "brands": {}})"));
    // The defaults (finds run one at a time: the first one makes way).
    queue->stopTask(queued->id);
    // A null origin counts as left out, unlike the number refused above, so the options must equal
    // default ones in full.
    const auto defaults = call(R"({"app": "app", "markets": ["fr"], "brands": {}, "origin": null})");
    ASSERT_TRUE(defaults);
    // Two calls in all: the find that was refused as already covered did not reach the finder.
    ASSERT_TRUE(spinUntil([&] { return finder->calls.size() == 2; }));
    EXPECT_EQ(finder->calls.back().second, FindKeywordsOptions{});
}
