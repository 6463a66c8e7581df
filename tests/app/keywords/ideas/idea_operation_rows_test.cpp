// The idea operations resolved from the real container over a real database file: made,
// linked, merged and shaped as the window and the agents reach them.

#include "app/ai/clients/ai_gateway.h"
#include "app/ai/registration/ai_service_rows.h"
#include "app/keywords/apps/tracked_app_rows.h"
#include "app/keywords/ideas/idea_operations_rows.h"
#include "app/keywords/scans/scan_services.h"
#include "app/sources/routing/source_service_rows.h"
#include "tests/app/ai/clients/standin_program.h"
#include "tests/app/core/tasks/task_test_kit.h"
#include "tests/app/keywords/ops/ops_fixture.h"
#include "tests/support/await_task.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Collects the rows of every service the idea operations draw on, then registers them in one go.
// The AI call is handed in as a factory that gets the container, so the gateway is looked up there
// and not built here.
std::shared_ptr<ServiceContainer> ideaServices()
{
    ServiceSeeds seeds;
    addSourceSeeds(seeds);
    addScanRows(seeds);
    addAiRows(seeds);
    addTrackedAppRows(seeds);
    addIdeaOperationRows(seeds, [](ServiceContainer &c) -> AskAiJson {
        // std::ref binds the container's own gateway instead of a copy, so the returned function
        // must not be used after that gateway is gone.
        return std::bind_front(&askAiJson, std::ref(c.resolve<AiGateway>()));
    });
    return awaitTask(registerServices(seeds));
}

// Edits a copy of the current settings and hands the result back to the store. The change is taken
// by value because the coroutine may suspend before it is applied; the store is a reference and
// must outlive the task.
QCoro::Task<void> changeSettings(SettingsStore &store, std::function<void(AppSettings &)> change)
{
    const auto changed = [change](const AppSettings &current) {
        AppSettings next = current;
        change(next);
        return next;
    };
    co_await store.applySettingsChange(changed);
}

} // namespace

TEST(IdeaOperationRows, MakeLinkMergeAndShapeThroughTheContainer)
{
    // The home and the clock are declared before the container, so they are destroyed after it.
    ScopedHome home;
    ClockScope clock;
    auto container = ideaServices();
    ASSERT_NE(container, nullptr);
    SettingsStore &settings = container->resolve<SettingsStore>();
    // "zz" is set as a starter market that the idea must not get: the expected markets are "de"
    // and "us", in the order of the settings.
    awaitTask(changeSettings(settings, [](AppSettings &s) { s.starterMarkets = {"de", "us", "zz"}; }));

    // Made with the settings' starter markets of its store.
    IdeaDraft draft;
    // The draft names no markets, which is what makes the starter markets apply.
    draft.name = QStringLiteral("Rota");
    draft.about = QStringLiteral("Plans the shifts of nurses");
    draft.phrases = {QStringLiteral("nurse rota")};
    const TrackedApp idea = awaitTask((*container->make<CreateIdeaUseCase>())(draft));
    EXPECT_EQ(idea.markets, QStringList({"de", "us"}));
    EXPECT_EQ(idea.kind, EAppKind::idea);

    // Linked: no cards source is routed in a fresh home, so the card found is kept as it is.
    AppCard card;
    card.id = QStringLiteral("1444383602");
    card.name = QStringLiteral("Shift Days");
    card.developer = QStringLiteral("Rota Works");
    const auto link = container->make<LinkIdeaToStoreAppUseCase>();
    const auto linked = awaitTask((*link)(idea, card, QStringLiteral("de"), EAppKind::competitor));
    ASSERT_TRUE(linked);
    // Linking keeps the idea's id and adds the store's id beside it, so keywords stored under the
    // idea's id still belong to the linked app.
    EXPECT_EQ(linked->app.id, idea.id);
    EXPECT_EQ(linked->app.storeId, card.id);
    EXPECT_EQ(linked->app.kind, EAppKind::competitor);
    EXPECT_EQ(linked->note, std::nullopt);

    // A second idea of the same card: none, the merge is offered; merging it stops its
    // tasks, copies its keywords into the markets the app tracks and deletes it.
    IdeaDraft second = draft;
    second.name = QStringLiteral("Rota 2");
    // One market the linked app tracks and one it does not, so that the merge below has something
    // to copy and something to leave.
    second.markets = {QStringLiteral("us"), QStringLiteral("jp")};
    second.phrases = {QStringLiteral("shift swap")};
    const TrackedApp other = awaitTask((*container->make<CreateIdeaUseCase>())(second));
    EXPECT_EQ(awaitTask((*link)(other, card, QStringLiteral("us"), EAppKind::mine)), std::nullopt);
    TaskQueue &queue = container->resolve<TaskQueue>();
    // The closed gate holds the scan open, so the merge meets a task of the idea that has not
    // ended.
    auto gate = std::make_shared<Gate>();
    const TaskRecord running = queue.enqueueTask(ETaskKind::scan, other, gatedWork(gate));
    const auto merged = awaitTask((*container->make<MergeIdeaIntoAppUseCase>())(other, linked->app));
    // "shift swap" is copied in "us", while in "jp" it is left behind because the linked app does
    // not track that market.
    EXPECT_EQ(merged, (IdeaMerge{1, 1}));
    // The held work may not have ended yet when the merge returns, so a handle that is already
    // cancelled counts as much as a record in the stopped state.
    EXPECT_TRUE(queue.findTaskById(running.id)->state == ETaskState::stopped ||
                queue.taskHandle(running.id)->isCancelled());
    gate->open();

    const auto keywords = awaitTask(container->resolve<KeywordsStore>().loadAppKeywords(idea.id));
    QStringList phrases;
    for (const auto &keyword : keywords)
        phrases << keyword.marketCode + " " + keyword.phrase;
    // Sorting keeps the comparison free of the order in which the store loads keywords. Two
    // entries come from the starter markets, the third from the merge.
    phrases.sort();
    EXPECT_EQ(phrases, QStringList({"de nurse rota", "us nurse rota", "us shift swap"}));
    EXPECT_EQ(awaitTask(container->resolve<AppsRepository>().findAppById(other.id)), std::nullopt);

    // Shaping: none while the caller finds the AI off; queued and run once the smart role
    // is ready, with the AI the composition gave.
    const auto shape = container->make<StartShapeIdeaTaskUseCase>();
    // Made from the first draft again, so its name is "Rota" until the shaping task replaces it.
    TrackedApp third = awaitTask((*container->make<CreateIdeaUseCase>())(draft));
    // One category to choose from, and a title asked for as well.
    const IdeaShapeRequest request{{{QStringLiteral("6013"), QStringLiteral("Health & Fitness")}}, true};
    EXPECT_EQ((*shape)(third, request, false), std::nullopt);
    StandInProgram standIn(
        {{"service", "openai"}, {"text", R"({"title":"  «Nurse  Shift Planner!»","category":"6013"})"}});
    ASSERT_TRUE(standIn.isRunning());
    awaitTask(changeSettings(settings, [&](AppSettings &s) {
        s.aiMode = EAiMode::ai;
        AiConnection connection;
        connection.id = QStringLiteral("standin");
        connection.service = EAiService::otherService;
        connection.name = QStringLiteral("Stand-in");
        connection.address = standIn.address("/v1");
        s.aiConnections = {connection};
        s.aiSmart = AiRoleChoice{QStringLiteral("standin"), QStringLiteral("m-1"), EAiEffort::auto_};
    }));
    const auto task = (*shape)(third, request, true);
    ASSERT_TRUE(task);
    ASSERT_TRUE(spinUntil([&] { return queue.findTaskById(task->id)->isFinished(); }));
    const auto ended = *queue.findTaskById(task->id);
    // The answer's quotation marks, doubled spaces and exclamation mark are cleaned away. The
    // task's error is printed if the name is not as expected.
    EXPECT_EQ(ended.ideaName, QStringLiteral("Nurse Shift Planner")) << ended.error.value_or("").toStdString();
    EXPECT_EQ(ended.ideaCategory, QStringLiteral("Health & Fitness"));
    const auto stored = awaitTask(container->resolve<AppsRepository>().findAppById(third.id));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, QStringLiteral("Nurse Shift Planner"));
    // The task reports the category by its name, the app row stores its id.
    EXPECT_EQ(stored->categories, QStringList{"6013"});
    // The queue is emptied before the container is disposed of, so that no task is still using its
    // services.
    awaitTask(queue.drainTaskQueue());
    awaitTask(container->disposeAll());
}
