/*
 * Checks how number tasks enter the queue: which earlier task a new request replaces, how a
 * refusal reaches the open app, and which tasks start by themselves when phrases are added. A test
 * builds a world with a task queue and calls NumbersTaskQueue directly, through
 * runNumbersForOpenApp, or through NewPhraseNumbersStarter fed by a PhrasesAddedFeed. Results are
 * read from the world's task list and from the notices that were caught. The first two tests use
 * modules that do not answer, so a task stays active until it is stopped.
 */
#include "app/core/settings/notice_service.h"
#include "app/keywords/numbers/new_phrase_numbers_starter.h"
#include "app/keywords/numbers/phrases_added_feed.h"

#include "tests/app/keywords/numbers/numbers_task_world.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using json = nlohmann::ordered_json;

namespace {

// A module whose every request stays unanswered until the task stops.
json slowScript()
{
    json steps = json::array();
    for (int i = 0; i < 10; ++i)
        steps.push_back(json{{"slow", true}});
    return steps;
}

struct QueueWorld : NumbersTaskWorld
{
    // tasks is already built from services() when this body runs, so the modules and the keyword
    // are added to a world the queue is connected to.
    QueueWorld()
    {
        install({{QStringLiteral("nums"), {manifestOf(QStringLiteral("nums")), slowScript()}},
                 {QStringLiteral("other"), {manifestOf(QStringLiteral("other")), slowScript()}}});
        addKeywords({keyword(QStringLiteral("a"), QStringLiteral("us"))});
        QObject::connect(&notices, &NoticeService::noticeRequested,
                         [this](const Notice &notice) { shown << notice.text; });
    }

    // Runs the loop until the module has the task's request.
    void untilAsked(const QString &moduleId)
    {
        // The request goes out while events are processed, so the loop has to turn. There is no
        // time limit: if the module is never asked, the test stays here.
        while (requestsStarted(moduleId) == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    // The id must belong to a task of the queue, since an empty result makes value() throw.
    ETaskState stateOf(const QString &id) const { return queue.findTaskById(id).value().state; }

    NumbersTaskQueue tasks{queue, services()};
    NoticeService notices;
    QStringList shown;
};

NumbersTaskRequest formulaAnew()
{
    NumbersTaskRequest request;
    request.formulaAnew = true;
    return request;
}

TEST(NumbersTaskQueue, AskingAnewStopsTheSameAppsAndSourcesTaskOnly)
{
    QueueWorld world;
    const TaskRecord running = world.tasks.queueNumbersTask(world.app, QStringLiteral("nums"));
    EXPECT_EQ(running.sourceName, QStringLiteral("Numbers nums"));
    // The first task must have reached its module, so that the stop below hits a task at work and
    // not one still waiting.
    world.untilAsked(QStringLiteral("nums"));
    const TaskRecord otherSource = world.tasks.queueNumbersTask(world.app, QStringLiteral("other"));

    // Plain asking gives back the active task and queues nothing.
    const TaskRecord again = world.tasks.queueNumbersTask(world.app, QStringLiteral("nums"));
    EXPECT_EQ(again.id, running.id);
    // Taken after the plain request, so the check below counts the anew task alone. The list grows
    // by one because the task that gets stopped stays in it.
    const qsizetype listed = world.queue.currentTaskList().size();

    const TaskRecord anew = world.tasks.queueNumbersTask(world.app, QStringLiteral("nums"), formulaAnew());
    EXPECT_NE(anew.id, running.id);
    EXPECT_EQ(world.queue.currentTaskList().size(), listed + 1);
    // The stopped task is driven to its end before its state is read.
    const auto stopped = world.drive(running.id);
    EXPECT_EQ(stopped.task.state, ETaskState::stopped);
    // The other source's task may be running or still queued; both show that it was not stopped.
    EXPECT_TRUE(world.stateOf(otherSource.id) == ETaskState::running ||
                world.stateOf(otherSource.id) == ETaskState::queued);
    EXPECT_TRUE(world.queue.findTaskById(anew.id)->isActive());

    // A stopped task of the same app and source is left as it was.
    world.queue.stopTask(anew.id);
    // After this no task of nums is active, so the next request finds two stopped ones and must
    // change neither.
    world.drive(anew.id);
    world.tasks.queueNumbersTask(world.app, QStringLiteral("nums"), formulaAnew());
    EXPECT_EQ(world.stateOf(running.id), ETaskState::stopped);
    EXPECT_EQ(world.stateOf(anew.id), ETaskState::stopped);
}

TEST(NumbersTaskQueue, TheOpenAppsAskShowsARefusalAsAnErrorNotice)
{
    QueueWorld world;
    // No open app: nothing is queued.
    EXPECT_FALSE(runNumbersForOpenApp(world.tasks, &world.notices, std::nullopt, QStringLiteral("nums"), false));
    EXPECT_TRUE(world.queue.currentTaskList().isEmpty());

    // The market given narrows the task to de, and a task asked for this way is not automatic.
    const auto one = runNumbersForOpenApp(world.tasks, &world.notices, world.app, QStringLiteral("nums"), false,
                                          QStringLiteral("de"), true);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->markets, QStringList{QStringLiteral("de")});
    EXPECT_EQ(one->kind, ETaskKind::numbers);
    EXPECT_FALSE(one->automatic);

    // Fill the queue to its limit with scans of other apps that run until stopped.
    for (int i = 1; world.queue.canQueueMoreTasks(); ++i) {
        // Each filler gets an app id of its own, and its coroutine waits for a stop, so it keeps
        // its place in the queue. The loop ends when canQueueMoreTasks turns false.
        TrackedApp other = world.app;
        other.id = QStringLiteral("other-%1").arg(i);
        world.queue.enqueueTask(ETaskKind::scan, other, [](TaskHandle handle) -> QCoro::Task<TaskOutcome> {
            co_await handle.stopped();
            co_return TaskOutcome();
        });
    }
    // The refusal reaches the caller as an empty result and not as an exception, and the user as a
    // single notice.
    EXPECT_FALSE(runNumbersForOpenApp(world.tasks, &world.notices, world.app, QStringLiteral("other"), false));
    ASSERT_EQ(world.shown.size(), 1);
    EXPECT_FALSE(world.shown.front().isEmpty());
    // An unlimited task still gets in.
    NumbersTaskRequest unlimited;
    unlimited.unlimited = true;
    // An unlimited task is marked automatic and gets past the limit that has just refused the same
    // app and source.
    EXPECT_TRUE(world.tasks.queueNumbersTask(world.app, QStringLiteral("other"), unlimited).automatic);
}

std::shared_ptr<const ModuleManifest> numberModule(const QString &id, std::set<EStore> numbers,
                                                   std::set<EStore> formula = {})
{
    auto manifest = std::make_shared<ModuleManifest>();
    manifest->id = id;
    manifest->name = id;
    // An empty set leaves the section out, so a module can offer numbers, a formula, both or
    // neither.
    if (!numbers.empty())
        manifest->numbers = NumbersSection{StoreScope{numbers, std::nullopt}};
    if (!formula.empty())
        manifest->formula = StoreScope{formula, std::nullopt};
    return manifest;
}

// The defaults let a case name just the fields it needs; designated initializers must follow the
// order of the members.
struct StarterCase
{
    const char *name = "";
    std::vector<std::shared_ptr<const ModuleManifest>> modules = {};
    bool changeListWhileQueueing = false;
    QStringList sourcesQueued = {};
};

TEST(NewPhraseNumbersStarter, QueuesOneQuietTaskPerModuleServingTheStore)
{
    const std::vector<StarterCase> cases{
        {.name = "two modules, one serving Google Play",
         .modules = {numberModule("gp", {EStore::googlePlay}), numberModule("as", {EStore::appStore})},
         .sourcesQueued = {"gp"}},
        {.name = "a formula module serving Google Play counts too",
         .modules = {numberModule("f", {}, {EStore::googlePlay}), numberModule("as", {EStore::appStore})},
         .sourcesQueued = {"f"}},
        {.name = "no number module: nothing", .modules = {}, .sourcesQueued = {}},
        {.name = "the module list changes while the tasks are queued",
         .modules = {numberModule("gp1", {EStore::googlePlay}), numberModule("gp2", {EStore::googlePlay}),
                     numberModule("gp3", {EStore::googlePlay})},
         .changeListWhileQueueing = true,
         .sourcesQueued = {"gp1", "gp2", "gp3"}},
    };
    for (const StarterCase &c : cases) {
        SCOPED_TRACE(c.name);
        NumbersTaskWorld world;
        // The app's store decides which modules count: the one called as serves the App Store and
        // must get no task.
        world.app.store = EStore::googlePlay;
        world.app.markets = {QStringLiteral("gp-us")};
        NumbersTaskQueue tasks(world.queue, world.services());
        NoticeService notices;
        QStringList shown;
        QObject::connect(&notices, &NoticeService::noticeRequested,
                         [&shown](const Notice &notice) { shown << notice.text; });
        // A copy that the queueing callback can shorten while the starter is still going through
        // the modules.
        auto live = c.modules;
        auto feed = std::make_shared<PhrasesAddedFeed>();
        NewPhraseNumbersStarter starter(
            feed, [&live] { return live; },
            [&](const TrackedApp &app, const QString &sourceId, NumbersTaskRequest request) {
                // While gp1 is being queued the live list shrinks to gp2 and gp3. A starter that
                // read the list again by position would go on with gp3 and miss gp2, so it has to
                // work from the list it took at the start.
                if (c.changeListWhileQueueing && !live.empty())
                    live.erase(live.begin());
                return tasks.queueNumbersTask(app, sourceId, std::move(request));
            },
            &notices);
        const QStringList ids{"k1", "k2", "k3"};
        feed->report(world.app, {"run", "walk", "swim"}, ids);

        // The list is read straight after the report, with no turn of the event loop between them,
        // so the tasks must be queued within report().
        QStringList queued;
        for (const TaskRecord &task : world.queue.currentTaskList()) {
            queued << task.sourceId.value_or(QString());
            EXPECT_EQ(task.kind, ETaskKind::numbers);
            EXPECT_EQ(task.appId, world.app.id);
            EXPECT_EQ(task.keywordIds, ids);
            // Outside the queue's limit and quiet: no notice when it ends.
            EXPECT_TRUE(task.automatic);
        }
        EXPECT_EQ(queued, c.sourcesQueued);
        EXPECT_EQ(shown, QStringList());
        starter.dispose();
    }
}

} // namespace
