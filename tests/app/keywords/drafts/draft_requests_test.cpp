// The drafts page's requests: what each queues, what it remembers, and the stop.
#include "app/core/db/apps_repository.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/tasks/task_queue.h"
#include "app/keywords/drafts/draft_requests.h"
#include "app/keywords/drafts/draft_store.h"
#include "app/keywords/listings/listing_markets.h"

#include "tests/app/keywords/drafts/drafts_page_world.h"
#include "tests/support/await_task.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

// Runs whose question to the AI waits until the task is stopped: the tasks stay active.
DraftRunServices waitingRuns(ServiceContainer &c)
{
    // Only the AI question is held back; the stores are the container's own, so a run reads and
    // writes the same data as the test.
    DraftRunServices services;
    services.apps = &c.resolve<AppsRepository>();
    services.listings = &c.resolve<ListingsStore>();
    services.drafts = &c.resolve<DraftStore>();
    services.rules = [] { return VerdictRules{}; };
    services.renameMargin = [] { return 10; };
    services.buildTable = [](QString, QStringList, QStringList) -> QCoro::Task<KeywordTable> {
        co_return KeywordTable{};
    };
    // The token comes in by value, so the suspended coroutine holds its own share of it while it
    // waits. After the stop it throws instead of returning, which gives the run no answer to go on
    // with.
    services.ai.ask = [](AiJsonRequest, std::shared_ptr<CancelToken> stop) -> QCoro::Task<nlohmann::ordered_json> {
        co_await whenCancelled(stop);
        throw std::runtime_error("stopped");
    };
    return services;
}

// Each test gets its own world and three request services that share one queue. A queued draft
// task can't finish by itself, so a test can look at it for as long as it needs and must stop it
// to go on.
class DraftRequests : public ::testing::Test
{
protected:
    DraftRequests()
    {
        TaskQueue *queue = &world.container->resolve<TaskQueue>();
        const DraftRunServices runs = waitingRuns(*world.container);
        services = {{queue, runs}, {queue, runs}, {queue, runs}};
    }
    ~DraftRequests() override
    {
        // The tasks wait on their stop tokens and use the world's stores, so they are stopped and
        // run out here, while the members are still alive. The member destructors run only after
        // this body.
        TaskQueue &queue = world.container->resolve<TaskQueue>();
        queue.stopAllTasks();
        spinUntil([&] { return queue.runningCount() == 0; });
    }

    QList<TaskRecord> activeTasks()
    {
        QList<TaskRecord> active;
        for (const TaskRecord &task : world.container->resolve<TaskQueue>().currentTaskList())
            if (task.isActive())
                active << task;
        return active;
    }

    // Declared before services, whose pointers lead into this world's container, and so destroyed
    // after it.
    DraftsPageWorld world;
    DraftRequestServices services;
};

TEST_F(DraftRequests, QueueRememberAndStop)
{
    // The app has two markets but a draft only for us, so the expected market list of one shows
    // that the request follows the page and not the app.
    const TrackedApp app = world.addApp(QStringLiteral("app-r"), {QStringLiteral("us"), QStringLiteral("gb")});
    world.save(pageDraft(app.id, QStringLiteral("us")));
    auto workspace = world.openWorkspace(app);
    auto page = world.openPage(workspace);
    ASSERT_TRUE(page->draft.value().has_value());

    // The rows run in order and build on each other: the second is refused because the task of the
    // first is still active, and its remembered text is still the one the first left.
    struct Row
    {
        const char *name;
        std::function<QCoro::Task<bool>()> request;
        bool queued;
        std::optional<ETaskKind> kind;
        QStringList markets;
        QString remembered;
    };
    const QPointer<DraftsPageController> shown = page.get();
    const std::vector<Row> rows{
        {"a draft for the page's market, the text kept as typed",
         [&] { return requestListingDraft(shown, services, std::nullopt, QStringLiteral(" calm \"tone\" ")); },
         true,
         ETaskKind::draftListing,
         {"us"},
         " calm \"tone\" "},
        {"another while that task is active: nothing",
         [&] { return requestListingDraft(shown, services, std::nullopt, QStringLiteral("again")); },
         false,
         std::nullopt,
         {},
         " calm \"tone\" "},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const int before = activeTasks().size();
        EXPECT_EQ(awaitTask(row.request()), row.queued);
        // The page may learn of the task later than the queue does. Without this wait the second
        // row could be sent while the page still shows no task.
        ASSERT_TRUE(spinUntil([&] { return page->activeDraftTask.value().has_value(); }));
        EXPECT_EQ(activeTasks().size(), before + (row.queued ? 1 : 0));
        if (row.kind) {
            EXPECT_EQ(activeTasks().last().kind, *row.kind);
            EXPECT_EQ(activeTasks().last().markets, row.markets);
        }
        EXPECT_EQ(lastDraftInstructions(app.id), row.remembered);
    }

    // The stop ends the page's task; then one more variant queues for the draft's market.
    stopDraftTask(*page);
    // The page's value and the queue's list are separate states, so both must be clear before the
    // next request and the count of 1 after it.
    ASSERT_TRUE(spinUntil([&] { return !page->activeDraftTask.value().has_value() && activeTasks().isEmpty(); }));
    EXPECT_TRUE(awaitTask(requestDraftVariants(shown, services, EDraftGoal::free, QStringLiteral("shorter"))));
    ASSERT_EQ(activeTasks().size(), 1);
    EXPECT_EQ(activeTasks().first().kind, ETaskKind::draftVariant);
    EXPECT_EQ(activeTasks().first().markets, QStringList{"us"});
    EXPECT_EQ(lastDraftInstructions(app.id), "shorter");
    ASSERT_TRUE(spinUntil([&] { return page->activeDraftTask.value().has_value(); }));
    EXPECT_FALSE(awaitTask(startDescription(shown, services, QStringLiteral("v1"), QStringLiteral("x"))));
    stopDraftTask(*page);
    ASSERT_TRUE(spinUntil([&] { return activeTasks().isEmpty(); }));

    // A description: the instructions trimmed and kept.
    ASSERT_TRUE(spinUntil([&] { return !page->activeDraftTask.value().has_value(); }));
    // Outer spaces go here, while the listing draft above kept its own.
    EXPECT_TRUE(awaitTask(startDescription(shown, services, QStringLiteral("v1"), QStringLiteral("  warm  "))));
    EXPECT_EQ(activeTasks().first().kind, ETaskKind::draftDescription);
    EXPECT_EQ(lastDraftInstructions(app.id), "warm");
}

TEST_F(DraftRequests, LanguagesAndDialogData)
{
    const TrackedApp app = world.addApp(QStringLiteral("app-l"), {QStringLiteral("us"), QStringLiteral("gb")});
    world.save(pageDraft(app.id, QStringLiteral("us")));
    auto workspace = world.openWorkspace(app);
    auto page = world.openPage(workspace);
    const QPointer<DraftsPageController> shown = page.get();

    // A known text to compare with: the empty market list below must return false without
    // replacing it.
    rememberDraftInstructions(app.id, QStringLiteral("before"));
    EXPECT_FALSE(awaitTask(queueDraftsForLanguages(shown, services, {}, std::nullopt, QStringLiteral("ignored"))));
    EXPECT_EQ(lastDraftInstructions(app.id), "before");
    EXPECT_TRUE(activeTasks().isEmpty());

    const std::optional<DraftRequestDialogData> data = awaitTask(draftRequestDialogData(shown));
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->app.id, app.id);
    EXPECT_EQ(data->lastRequest, "before");
    ASSERT_EQ(data->drafts.size(), 1u);
    // The map goes by listing key, not by market code, so the key has to be derived from us.
    EXPECT_EQ(data->drafts.begin()->first, listingKeyOfMarket(QStringLiteral("us")));

    // The anchor comes from us and the request names only gb: the task's markets must be gb alone.
    const ChosenVariant anchor{"us", EDraftGoal::top, "Habit Tracker", "Daily", "garden"};
    EXPECT_TRUE(awaitTask(
        queueDraftsForLanguages(shown, services, {QStringLiteral("gb")}, anchor, QStringLiteral("carry it"))));
    ASSERT_EQ(activeTasks().size(), 1);
    EXPECT_EQ(activeTasks().first().markets, QStringList{"gb"});
    EXPECT_EQ(lastDraftInstructions(app.id), "carry it");
}

TEST_F(DraftRequests, AFullQueueIsALongPlainNotice)
{
    const TrackedApp app = world.addApp(QStringLiteral("app-f"), {QStringLiteral("us")});
    auto workspace = world.openWorkspace(app);
    auto page = world.openPage(workspace);
    TaskQueue &queue = world.container->resolve<TaskQueue>();
    const TaskWork waitForStop = [](TaskHandle handle) -> QCoro::Task<TaskOutcome> {
        co_await handle.stopped();
        co_return TaskOutcome{};
    };
    for (int i = 0; i < TaskQueue::limit; ++i) {
        TaskParams params;
        params.markets = {QStringLiteral("m%1").arg(i)};
        queue.enqueueTask(ETaskKind::charts, app, waitForStop, params);
    }
    world.notices.clear();
    // Unlike a request refused for an active task, one refused for a full queue still leaves its
    // text remembered.
    EXPECT_FALSE(awaitTask(requestListingDraft(page.get(), services, std::nullopt, QStringLiteral("kept anyway"))));
    ASSERT_EQ(world.notices.size(), 1u);
    EXPECT_EQ(world.notices[0].kind, NoticeKind::plain);
    EXPECT_EQ(world.notices[0].length, NoticeLength::longTime);
    EXPECT_EQ(lastDraftInstructions(app.id), "kept anyway");
    for (const TaskRecord &task : activeTasks())
        EXPECT_EQ(task.kind, ETaskKind::charts);
}

} // namespace
} // namespace quorvel::test
