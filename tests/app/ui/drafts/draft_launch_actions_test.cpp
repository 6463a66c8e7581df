// The drafts page's launch actions over the real services: what each dialog's answer
// queues or stores, and what a cancel, an unreadable draft or a draft written anew leave.
#include "app/core/db/apps_repository.h"
#include "app/core/db/local_database.h"
#include "app/core/tasks/task_queue.h"
#include "app/core/util/clock.h"
#include "app/keywords/drafts/draft_changes.h"
#include "app/keywords/drafts/draft_store.h"
#include "app/keywords/listings/listing_markets.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/drafts/draft_instructions_field.h"
#include "app/ui/drafts/draft_languages_dialog.h"
#include "app/ui/drafts/draft_launch_actions.h"
#include "app/ui/drafts/draft_launch_dialog.h"
#include "app/ui/store_widgets/market_chip.h"

#include "tests/app/keywords/drafts/drafts_page_world.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/support/await_task.h"

#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

// Runs whose question to the AI waits until the task is stopped: the tasks stay active.
DraftRunServices waitingRuns(ServiceContainer &c)
{
    // The stores are borrowed as raw pointers from the container, so the container has to outlive
    // every task started with these services.
    DraftRunServices services;
    services.apps = &c.resolve<AppsRepository>();
    services.listings = &c.resolve<ListingsStore>();
    services.drafts = &c.resolve<DraftStore>();
    services.rules = [] { return VerdictRules{}; };
    services.renameMargin = [] { return 10; };
    // An empty table comes back at once, so this step never holds a run up; the wait is left to
    // the question below.
    services.buildTable = [](QString, QStringList, QStringList) -> QCoro::Task<KeywordTable> {
        co_return KeywordTable{};
    };
    // The token is taken by value, so the coroutine frame keeps it alive while suspended. The
    // coroutine ends only by throwing after a stop, so no answer ever reaches a run.
    services.ai.ask = [](AiJsonRequest, std::shared_ptr<CancelToken> stop) -> QCoro::Task<nlohmann::ordered_json> {
        co_await whenCancelled(stop);
        throw std::runtime_error("stopped");
    };
    return services;
}

class LaunchActions : public ::testing::Test
{
protected:
    // The body can already use the world: it is declared before the window and so is fully built
    // by then.
    LaunchActions() : window(false, false)
    {
        TaskQueue *queue = &world.container->resolve<TaskQueue>();
        const DraftRunServices runs = waitingRuns(*world.container);
        // Each of the three entries gets the same queue and its own copy of the services, so every
        // kind of launch lands in the one list that activeTasks reads.
        requests = {{queue, runs}, {queue, runs}, {queue, runs}};
        host = new QWidget;
        auto *layout = new QVBoxLayout(window.widget());
        layout->setContentsMargins(0, 0, 0, 0);
        // The layout is installed on the window's widget, so adding the host reparents it there;
        // the window then owns it and the fixture never deletes it.
        layout->addWidget(host);
        window.show(QSize(1000, 800));
    }
    ~LaunchActions() override
    {
        // The waiting runs end only when stopped, and they hold pointers into the container. They
        // are stopped and waited for here, in the destructor body, because the members are
        // destroyed right after it.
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
    DialogLayer *openedDialog()
    {
        DialogLayer *layer = nullptr;
        // The layer is assigned inside the polled condition, so the last value seen is what gets
        // returned. It is null if no dialog opened in time, which callers check before using it.
        spinUntil([&] { return (layer = DialogLayer::openIn(window.widget())) != nullptr; });
        return layer;
    }
    // The button is looked up inside the given layer only, so two open dialogs do not get mixed
    // up. A failed ASSERT leaves just this helper; the test itself goes on.
    static void press(DialogLayer *layer, const char *name)
    {
        auto *button = layer->findChild<PillButton *>(name);
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    // Starts the action without waiting for it, since the test has to answer the dialog that the
    // action is waiting on. The returned flag turns true once the action has finished, and stays
    // false if it throws.
    std::shared_ptr<bool> run(QCoro::Task<void> action)
    {
        auto done = std::make_shared<bool>(false);
        // The task and the flag are passed as parameters, not captured: parameters live in the
        // coroutine frame, while captures would go with the temporary lambda at the end of the
        // statement.
        [](QCoro::Task<void> running, std::shared_ptr<bool> into) -> QCoro::Task<void> {
            co_await std::move(running);
            *into = true;
        }(std::move(action), done);
        return done;
    }

    // Declared first so that it is destroyed last, after the window and the widgets in it.
    DraftsPageWorld world;
    DraftRequestServices requests;
    ThemedWindow window;
    QWidget *host = nullptr;
    // A fixed time, so the text of a draft's age does not depend on the day the test runs.
    ManualClock clock{QDateTime(QDate(2026, 3, 7), QTime(15, 0))};
};

// The write dialog's market pill of another market of the language: the workspace moves to
// it first and the task drafts it with the instructions as typed, trimmed.
TEST_F(LaunchActions, WritingDraftsTheMarketTheDialogGave)
{
    const QStringList markets = twoMarketsOfOneLanguage();
    const TrackedApp app = world.addApp(QStringLiteral("app-w"), markets);
    auto workspace = world.openWorkspace(app);
    auto page = world.openPage(workspace);
    // Starting on the first market is what makes the later check for the second one prove a move.
    ASSERT_EQ(workspace->marketCode.value(), markets[0]);

    const auto done = run(launchDraftWriting(page.get(), host, false, requests, {}));
    DialogLayer *layer = openedDialog();
    ASSERT_NE(layer, nullptr);
    auto *dialog = layer->findChild<DraftLaunchDialog *>();
    ASSERT_EQ(dialog->marketPills().size(), 2);
    MarketChip *second = dialog->marketPills()[1];
    QTest::mouseClick(second, Qt::LeftButton, {}, second->rect().center());
    QTest::keyClicks(dialog->instructions()->editor(), QStringLiteral("  warm  "));
    press(layer, "startButton");
    // The flag is set only after the whole launch has returned, so the queue and the workspace are
    // read in their final state.
    ASSERT_TRUE(spinUntil([&] { return *done; }));
    ASSERT_EQ(activeTasks().size(), 1);
    EXPECT_EQ(activeTasks()[0].kind, ETaskKind::draftListing);
    EXPECT_EQ(activeTasks()[0].markets, QStringList{markets[1]});
    EXPECT_EQ(workspace->marketCode.value(), markets[1]);
    EXPECT_EQ(lastDraftInstructions(app.id), QStringLiteral("warm"));
}

// An app without an about or a listing: the hint shows; its button opens the about editor,
// Save stores the trimmed text and the hint goes once the open app has it.
TEST_F(LaunchActions, TheAboutHintOpensTheEditorThatSavesTheAbout)
{
    const TrackedApp app = world.addApp(QStringLiteral("app-h"), {QStringLiteral("us")});
    auto workspace = world.openWorkspace(app);
    auto page = world.openPage(workspace);
    AppsRepository *apps = &world.container->resolve<AppsRepository>();
    DraftLaunchWiring wiring;
    // The guarded pointer turns null if the workspace goes first, and the callback then answers
    // with no app instead of reading a dead object.
    QPointer<WorkspaceController> guarded(workspace.get());
    wiring.aboutEditing.openApp = [guarded]() -> std::optional<TrackedApp> {
        return guarded ? guarded->openApp.value() : std::nullopt;
    };
    wiring.aboutEditing.updateApp = [apps](TrackedApp changed) { return apps->updateApp(std::move(changed)); };
    wiring.aboutEditing.notices = &world.container->resolve<NoticeService>();

    const auto done = run(launchDraftWriting(page.get(), host, false, requests, wiring));
    DialogLayer *launch = openedDialog();
    ASSERT_NE(launch, nullptr);
    auto *dialog = launch->findChild<DraftLaunchDialog *>();
    ASSERT_TRUE(dialog->aboutHint()->isVisible());
    press(launch, "editAboutButton");
    DialogLayer *editor = nullptr;
    // The launch dialog stays open under the editor, so two layers exist at once. The editor is
    // told apart by skipping the launch layer and looking for the about field.
    ASSERT_TRUE(spinUntil([&] {
        for (DialogLayer *layer : window.widget()->findChildren<DialogLayer *>())
            if (layer != launch && layer->findChild<QPlainTextEdit *>(QStringLiteral("aboutField")))
                editor = layer;
        return editor != nullptr;
    }));
    auto *field = editor->findChild<QPlainTextEdit *>(QStringLiteral("aboutField"));
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("  A planner for busy days  "));
    press(editor, "saveButton");
    // The open app is an optional that is checked before it is read. The expected text has lost
    // the two spaces typed at each end.
    ASSERT_TRUE(spinUntil([&] {
        return workspace->openApp.value() &&
            workspace->openApp.value()->about == QStringLiteral("A planner for busy days");
    }));
    // Reads the row from the database file itself, so the check does not rest on what the
    // workspace holds in memory.
    EXPECT_EQ(sqliteShell(world.home.filePath(QStringLiteral("quorvel_app_db.sqlite")),
                          QStringLiteral("SELECT about FROM d_b_app_items WHERE id = 'app-h';")),
              QStringLiteral("A planner for busy days"));
    ASSERT_TRUE(spinUntil([&] { return !dialog->aboutHint()->isVisible(); }));
    // Cancelling after the save shows that editing the about text queues nothing by itself.
    press(launch, "cancelButton");
    ASSERT_TRUE(spinUntil([&] { return *done; }));
    EXPECT_TRUE(activeTasks().isEmpty());
}

// One more variant: Cancel queues nothing and keeps the last instructions; a goal picked
// queues a variant task for the draft's market.
TEST_F(LaunchActions, OneMoreVariantOnlyWithAGoal)
{
    const TrackedApp app = world.addApp(QStringLiteral("app-m"), {QStringLiteral("us")});
    world.save(pageDraft(app.id, QStringLiteral("us")));
    auto workspace = world.openWorkspace(app);
    auto page = world.openPage(workspace);
    ASSERT_TRUE(page->draft.value().has_value());
    // Gives the cancelled dialog something to overwrite: had " lost" been kept, both the check
    // after Cancel and the text of the second dialog would differ from "before".
    rememberDraftInstructions(app.id, QStringLiteral("before"));

    auto cancelled = run(launchMoreVariant(page.get(), host, requests, {}));
    DialogLayer *layer = openedDialog();
    ASSERT_NE(layer, nullptr);
    QTest::keyClicks(layer->findChild<DraftLaunchDialog *>()->instructions()->editor(), QStringLiteral(" lost"));
    press(layer, "cancelButton");
    // Also waits for the layer to go, otherwise openedDialog below could return the dialog that is
    // still closing.
    ASSERT_TRUE(spinUntil([&] { return *cancelled && !DialogLayer::openIn(window.widget()); }));
    EXPECT_TRUE(activeTasks().isEmpty());
    EXPECT_EQ(lastDraftInstructions(app.id), QStringLiteral("before"));

    auto started = run(launchMoreVariant(page.get(), host, requests, {}));
    layer = openedDialog();
    ASSERT_NE(layer, nullptr);
    auto *dialog = layer->findChild<DraftLaunchDialog *>();
    EXPECT_EQ(dialog->instructions()->editor()->toPlainText(), QStringLiteral("before"));
    auto *free = dialog->findChild<QRadioButton *>(QStringLiteral("goal_free"));
    ASSERT_NE(free, nullptr);
    // Clicks near the left edge, on the radio mark. Only the mark and its label react, so the
    // centre of a wide button could miss them.
    QTest::mouseClick(free, Qt::LeftButton, {}, QPoint(6, free->height() / 2));
    press(layer, "startButton");
    ASSERT_TRUE(spinUntil([&] { return *started; }));
    ASSERT_EQ(activeTasks().size(), 1);
    EXPECT_EQ(activeTasks()[0].kind, ETaskKind::draftVariant);
    EXPECT_EQ(activeTasks()[0].markets, QStringList{"us"});
}

// Every language ticked: one draft task for the first market of each; a stored draft that
// does not read: the error notice and no dialog.
TEST_F(LaunchActions, AllLanguagesQueueOrReportTheUnreadableDraft)
{
    const TrackedApp app = world.addApp(QStringLiteral("app-a"), {QStringLiteral("us"), QStringLiteral("gb")});
    world.save(pageDraft(app.id, QStringLiteral("us")));
    auto workspace = world.openWorkspace(app);
    auto page = world.openPage(workspace);

    auto done = run(launchAllLanguages(page.get(), host, requests, {}, clock));
    DialogLayer *layer = openedDialog();
    ASSERT_NE(layer, nullptr);
    auto *dialog = layer->findChild<DraftLanguagesDialog *>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->rows().size(), 2);
    // Both sides take the date from the same clock. Row 0 is the market that has the saved draft,
    // so it is the one with a time to show.
    EXPECT_TRUE(dialog->rowSubtitle(0).contains(draftTimeText(page->draft.value()->createdAt, clock.now().date())));
    press(layer, "startButton");
    ASSERT_TRUE(spinUntil([&] { return *done; }));
    ASSERT_EQ(activeTasks().size(), 1);
    // One task carries both markets. The extra parentheses keep the macro from splitting the
    // braced list at its comma.
    EXPECT_EQ(activeTasks()[0].markets, (QStringList{"us", "gb"}));
    // The first launch's task is cleared away so that the empty list at the end speaks for the
    // second launch alone.
    world.container->resolve<TaskQueue>().stopAllTasks();
    ASSERT_TRUE(spinUntil([&] { return activeTasks().isEmpty(); }));

    // The payload lacks its closing brace, so it does not parse as JSON. It is written past the
    // draft store, and the wait makes sure it is in place before the next launch reads it.
    world.container->resolve<LocalDatabase>()
        .run([](SqliteSession &s) {
            s.execute(QStringLiteral("UPDATE d_b_proposal_items SET payload = '{\"appId\": 7'"));
        })
        .waitForFinished();
    world.notices.clear();
    done = run(launchAllLanguages(page.get(), host, requests, {}, clock));
    // Nobody answers a dialog this time, so the action has to end on its own.
    ASSERT_TRUE(spinUntil([&] { return *done; }));
    DraftsPageWorld::deliverAnnouncements();
    EXPECT_EQ(DialogLayer::openIn(window.widget()), nullptr) << "no dialog over a draft that does not read";
    ASSERT_EQ(world.notices.size(), 1u);
    EXPECT_EQ(world.notices[0].kind, NoticeKind::error);
    EXPECT_TRUE(activeTasks().isEmpty());
}

// An own variant is stored last and opened for editing; over a draft written anew meanwhile
// it is a long notice and the page shows the new draft.
TEST_F(LaunchActions, OwnVariantIsAppendedAndOpened)
{
    const TrackedApp app = world.addApp(QStringLiteral("app-o"), {QStringLiteral("us")});
    world.save(pageDraft(app.id, QStringLiteral("us")));
    auto workspace = world.openWorkspace(app);
    auto page = world.openPage(workspace);
    ASSERT_TRUE(page->draft.value().has_value());
    // Kept as a number because the page's draft changes with the append.
    const size_t before = page->draft.value()->variants.size();

    EXPECT_TRUE(awaitTask(addOwnVariant(page.get())));
    ASSERT_EQ(page->draft.value()->variants.size(), before + 1);
    const DraftVariant &added = page->draft.value()->variants.back();
    EXPECT_EQ(added.goal, EDraftGoal::own);
    ASSERT_TRUE(page->editedVariant.value().has_value());
    EXPECT_EQ(page->editedVariant.value()->id, added.id);

    // A run writes the draft anew behind the page's back.
    ListingDraft anew = pageDraft(app.id, QStringLiteral("us"), QStringLiteral("newer"));
    anew.createdAt = page->draft.value()->createdAt.addSecs(60);
    // Copied before the save and set again after it, so the page holds the old draft while the
    // store already has the new one, whatever the save announced to the page.
    const ListingDraft shown = *page->draft.value();
    world.save(anew);
    page->draft.set(shown);
    world.notices.clear();
    EXPECT_FALSE(awaitTask(addOwnVariant(page.get())));
    DraftsPageWorld::deliverAnnouncements();
    ASSERT_FALSE(world.notices.empty());
    EXPECT_EQ(world.notices[0].kind, NoticeKind::plain);
    EXPECT_EQ(world.notices[0].length, NoticeLength::longTime);
    // Only the rewritten draft has this critique, so it tells the two apart.
    ASSERT_TRUE(
        spinUntil([&] { return page->draft.value() && page->draft.value()->critique == QStringLiteral("newer"); }));
    // With n variants from pageDraft, the page went to n + 1 after the first append. Being back at
    // n shows that the new draft replaced the old one and the refused variant was not added to it.
    EXPECT_EQ(page->draft.value()->variants.size(), anew.variants.size());
}

} // namespace
} // namespace quorvel::test
