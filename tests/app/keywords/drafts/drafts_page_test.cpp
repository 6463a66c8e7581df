// The drafts page's controller over the real container, without widgets: what it loads,
// when it loads again, the draft task it shows and how it reports a change that fails.

#include "app/core/db/apps_repository.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/db/local_database.h"
#include "app/core/db/sqlite_session.h"
#include "app/core/tasks/task_queue.h"
#include "app/core/util/failures.h"
#include "app/core/util/operation_error.h"
#include "app/keywords/drafts/draft_changes.h"
#include "app/keywords/drafts/draft_rows.h"
#include "app/keywords/drafts/draft_store.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include "tests/app/keywords/drafts/drafts_page_world.h"
#include "tests/support/await_task.h"

#include <QSignalSpy>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using test::awaitTask;
using test::spinUntil;

// Stores the row as it stands, without announcing it, as another writer would.
void putRowQuietly(test::DraftsPageWorld &w, const ListingDraft &draft)
{
    // Goes past DraftStore, so no draftSaved signal tells the page about the row. The job is
    // queued and not waited for: callers rely on the database running its jobs in order, which
    // lets any read asked for afterwards see the row.
    w.container->resolve<LocalDatabase>().run([row = draftRowOf(draft)](SqliteSession &s) { s.upsertRow(row); });
}

// Moving createdAt is what makes this a draft written anew for the changes; a new critique alone
// would leave it the same draft to them.
ListingDraft rewritten(ListingDraft draft, const QString &critique, int minutesLater)
{
    draft.critique = critique;
    draft.createdAt = draft.createdAt.addSecs(60 * minutesLater);
    return draft;
}

// Each test calls open() itself, and page and workspace are null until then.
struct DraftsPage : ::testing::Test
{
    void open(QStringList appMarkets = {})
    {
        // By default the app has two markets that share a listing language and one of another
        // language, which is enough to tell a change of market from a change of language.
        if (appMarkets.isEmpty())
            appMarkets = {markets[0], markets[1], other};
        app = w.addApp(QStringLiteral("app"), appMarkets);
        // Saved before the page is opened, so the first load finds a draft. The language of other
        // gets none, and later tests count on that.
        w.save(test::pageDraft(app.id, markets[0]));
        workspace = w.openWorkspace(app);
        workspace->selectMarket(markets[0]);
        page = w.openPage(workspace);
        // A fatal assertion in a helper ends the helper only: the test that called open() would
        // still go on.
        ASSERT_TRUE(page->draft.value());
    }
    void TearDown() override
    {
        // The page goes first because it follows the workspace. Either may be null, when a test
        // has reset the page or open() was not reached. A test may also have disposed the page
        // already, so dispose() has to bear a second call.
        if (page)
            page->dispose();
        if (workspace)
            workspace->dispose();
    }

    // Declared first and so destroyed last: the page and the workspace use the services of its
    // container.
    test::DraftsPageWorld w;
    QStringList markets = test::twoMarketsOfOneLanguage();
    // Built from markets[0], so it has to stay declared below markets; members are initialised in
    // the order of their declaration.
    QString other = test::marketOfAnotherLanguage(markets[0]);
    TrackedApp app;
    std::shared_ptr<WorkspaceController> workspace;
    std::shared_ptr<DraftsPageController> page;
};

TEST_F(DraftsPage, LoadsTheDraftTheListingAndTheEvaluationOfTheLanguage)
{
    open();
    EXPECT_EQ(*page->draft.value(), test::pageDraft(app.id, markets[0]));
    EXPECT_EQ(page->listingKey, listingKeyOfMarket(markets[0]));
    EXPECT_FALSE(page->savedListing.value());
    ASSERT_TRUE(page->evaluation.value());
    EXPECT_EQ(page->evaluation.value()->variants.size(), 3u);
    EXPECT_FALSE(page->directions.value());
    // The app has three markets, but the one of another language is left out of the list.
    EXPECT_EQ(listingMarketsOfApp(*page), (QStringList{markets[0], markets[1]}));

    // A listing saved under the other market of the language shows under the workspace's.
    StoreListing listing;
    listing.appId = app.id;
    listing.marketCode = markets[1];
    listing.name = QStringLiteral("Habit Garden");
    listing.subtitle = QStringLiteral("Habit tracker");
    awaitTask(w.container->resolve<ListingsStore>().saveListing(listing));
    // The page hears of the save through an announcement, so each try delivers the waiting ones
    // before it looks at the value.
    ASSERT_TRUE(spinUntil([&] {
        test::DraftsPageWorld::deliverAnnouncements();
        return page->savedListing.value().has_value();
    }));
    // Saved for markets[1] but shown with markets[0]: the page puts the workspace's market in
    // place of the stored one.
    EXPECT_EQ(page->savedListing.value()->marketCode, markets[0]);
    EXPECT_EQ(page->savedListing.value()->subtitle, QStringLiteral("Habit tracker"));
    // The evaluation with the new listing is a run of its own that ends after the listing is
    // shown, so it is waited for before the coverage is checked.
    awaitTask(settledDraftEvaluation(page.get()));
    EXPECT_TRUE(page->evaluation.value()->listingCoverage);
}

TEST_F(DraftsPage, OfTwoOverlappingReloadsOnlyTheLaterPublishes)
{
    open();
    const ListingDraft base = *page->draft.value();
    // Both spies are set up after open(), which keeps the first load out of their counts.
    QSignalSpy loaded(page.get(), &DraftsPageController::pageLoaded);
    QSignalSpy draftChanges(&page->draft, &SharedValueBase::changed);
    // The database runs its jobs in order: the first reload reads "earlier", the second "later".
    putRowQuietly(w, rewritten(base, QStringLiteral("earlier"), 1));
    // Started but not awaited, so its read is queued between the two writes and finds "earlier".
    auto first = reloadDraftsPage(page.get());
    putRowQuietly(w, rewritten(base, QStringLiteral("later"), 2));
    auto second = reloadDraftsPage(page.get());
    // The reloads are awaited in reverse order. Whichever ends last, the older one must not put
    // "earlier" over "later".
    awaitTask(std::move(second));
    awaitTask(std::move(first));
    EXPECT_EQ(page->draft.value()->critique, QStringLiteral("later"));
    // Two reloads, one publication: the overtaken one neither sets the draft nor reports a load.
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_EQ(draftChanges.count(), 1);
}

TEST_F(DraftsPage, AMarketOfTheSameLanguageKeepsThePageAnotherLanguageReloadsIt)
{
    open();
    // An edit under way and picked directions are what a reload throws away, so they show whether
    // one took place.
    page->editedVariant.set(page->draft.value()->variants[0]);
    page->directionsPicked = true;
    const int generation = page->reloadGeneration;

    workspace->selectMarket(markets[1]);
    test::DraftsPageWorld::deliverAnnouncements();
    // The generation rises with each reload, so an equal number means that the switch within the
    // language started none.
    EXPECT_EQ(page->reloadGeneration, generation);
    EXPECT_TRUE(page->editedVariant.value());
    EXPECT_TRUE(page->directionsPicked);

    QSignalSpy loaded(page.get(), &DraftsPageController::pageLoaded);
    workspace->selectMarket(other);
    // Checked straight after the switch, with no events delivered in between: the generation, the
    // edit and the listing key change at once, while the load itself ends later.
    EXPECT_EQ(page->reloadGeneration, generation + 1);
    EXPECT_FALSE(page->editedVariant.value());
    EXPECT_FALSE(page->directionsPicked);
    EXPECT_EQ(page->listingKey, listingKeyOfMarket(other));
    ASSERT_TRUE(spinUntil([&] { return loaded.count() == 1; }));
    EXPECT_FALSE(page->draft.value()); // no draft of that language
}

TEST_F(DraftsPage, TheActiveDraftTaskIsTheFirstQueuedOneOfTheAppAndLanguage)
{
    open();
    auto &queue = w.container->resolve<TaskQueue>();
    TrackedApp another = w.addApp(QStringLiteral("another"), {markets[0]});
    // Ends only when it is told to stop, so a queued task keeps its place for as long as the test
    // needs it.
    const TaskWork untilStopped = [](TaskHandle handle) -> QCoro::Task<TaskOutcome> {
        co_await handle.stopped();
        co_return TaskOutcome{};
    };
    const auto queueTask = [&](ETaskKind kind, const TrackedApp &of, const QString &market) {
        TaskParams params;
        params.markets = {market};
        return queue.enqueueTask(kind, of, untilStopped, params);
    };
    const auto settled = [&](const std::optional<QString> &id) {
        return spinUntil([&] {
            test::DraftsPageWorld::deliverAnnouncements();
            // Compares optional ids, so that having no active task is a state that can be waited
            // for like any other.
            return (page->activeDraftTask.value() ? std::optional(page->activeDraftTask.value()->id) : std::nullopt) ==
                id;
        });
    };

    // Another language, another app, another kind: none of them is the page's.
    queueTask(ETaskKind::draftVariant, app, other);
    queueTask(ETaskKind::draftVariant, another, markets[0]);
    queueTask(ETaskKind::scan, app, markets[0]);
    EXPECT_TRUE(settled(std::nullopt));
    // A draftVariant task's markets are market codes: the other market of the language counts.
    const TaskRecord first = queueTask(ETaskKind::draftVariant, app, markets[1]);
    // Queued later but for the very market the page shows, and of the other draft kind. The
    // earlier task still wins, so the order in the queue decides, not the kind or the closer
    // market.
    const TaskRecord second = queueTask(ETaskKind::draftDescription, app, markets[0]);
    EXPECT_TRUE(settled(first.id));
    queue.stopTask(first.id);
    // Stopping the first task passes the role on to the next matching one, with no reload asked
    // for.
    EXPECT_TRUE(settled(second.id));
    queue.stopTask(second.id);
    EXPECT_TRUE(settled(std::nullopt));
}

TEST_F(DraftsPage, WhileTheWorkspaceIsHiddenEventsWaitAndTakeEffectOnce)
{
    open();
    workspace->setWorkspaceActive(false);
    QSignalSpy draftChanges(&page->draft, &SharedValueBase::changed);
    // The page still shows the draft from open() at both saves, so the two rewrites are one and
    // two minutes later than that same draft.
    w.save(rewritten(*page->draft.value(), QStringLiteral("first"), 1));
    w.save(rewritten(*page->draft.value(), QStringLiteral("second"), 2));
    test::DraftsPageWorld::deliverAnnouncements();
    // The draft from open() has an empty critique, so an empty one here means that neither save
    // has reached the page.
    EXPECT_EQ(page->draft.value()->critique, QString());
    workspace->setWorkspaceActive(true);
    ASSERT_TRUE(spinUntil([&] { return page->draft.value()->critique == QStringLiteral("second"); }));
    // Two saves while hidden give one change of the shown draft: the page catches up with what is
    // stored, not with each event in turn.
    EXPECT_EQ(draftChanges.count(), 1);
    // A draft of another language is not the page's.
    w.save(test::pageDraft(app.id, other, QStringLiteral("elsewhere")));
    test::DraftsPageWorld::deliverAnnouncements();
    EXPECT_EQ(page->draft.value()->critique, QStringLiteral("second"));

    // Disposed with its page: saved drafts reach it no more.
    page->dispose();
    // The fixture still holds the disposed controller, so its last values can be read and used
    // here.
    w.save(rewritten(*page->draft.value(), QStringLiteral("after the page"), 3));
    test::DraftsPageWorld::deliverAnnouncements();
    EXPECT_EQ(page->draft.value()->critique, QStringLiteral("second"));
}

TEST_F(DraftsPage, AChangeThatFailsIsReportedAndTheDraftShownStays)
{
    open();
    const ListingDraft shown = *page->draft.value();
    const auto choose = w.container->make<ChooseVariantUseCase>();
    const auto chooseChange = [choose](QString id) -> DraftPageChange {
        // The page passes in the draft it shows. That copy is checked against the stored row,
        // which is how a draft written anew in the meantime is noticed.
        return [choose, id](ListingDraft seen) { return (*choose)(std::move(seen), id); };
    };

    // A change that goes through shows the stored result.
    EXPECT_TRUE(awaitTask(runDraftChange(page.get(), chooseChange(QStringLiteral("v2")))));
    EXPECT_EQ(page->draft.value()->chosen, QStringLiteral("v2"));
    EXPECT_TRUE(w.notices.empty());

    // Any other failure: an error notice with its text, no reload, the draft as it was.
    const ListingDraft chosen = *page->draft.value();
    // Taken after the successful change, so the checks below measure only what the failures do.
    int generation = page->reloadGeneration;
    const DraftPageChange failing = [](ListingDraft) -> QCoro::Task<ListingDraft> {
        throw std::runtime_error("disk on fire");
        // Never reached, but it makes the lambda a coroutine. The exception is then kept in the
        // task and comes out when the task is awaited; without this line it would be thrown by the
        // call itself.
        co_return ListingDraft{};
    };
    EXPECT_FALSE(awaitTask(runDraftChange(page.get(), failing)));
    ASSERT_EQ(w.notices.size(), 1u);
    EXPECT_EQ(w.notices[0].kind, NoticeKind::error);
    EXPECT_EQ(w.notices[0].text, QStringLiteral("disk on fire"));
    EXPECT_EQ(*page->draft.value(), chosen);
    EXPECT_EQ(page->reloadGeneration, generation);

    // A state error: the long plain notice, then the page shows the draft stored now.
    const ListingDraft anew = rewritten(shown, QStringLiteral("anew"), 5);
    // Stored without an announcement, so the page goes on showing the draft with the old createdAt
    // and its next change is refused.
    putRowQuietly(w, anew);
    EXPECT_FALSE(awaitTask(runDraftChange(page.get(), chooseChange(QStringLiteral("v3")))));
    ASSERT_EQ(w.notices.size(), 2u);
    EXPECT_EQ(w.notices[1].kind, NoticeKind::plain);
    EXPECT_EQ(w.notices[1].length, NoticeLength::longTime);
    EXPECT_EQ(w.notices[1].text, texts::currentTranslations().errors().drafts().changed());
    // One reload more than before, unlike the failure above, which left the number as it was. The
    // reload is what brings the new draft onto the page.
    EXPECT_EQ(page->reloadGeneration, generation + 1);
    EXPECT_EQ(*page->draft.value(), anew);

    // Without a draft nothing runs.
    page->draft.set(std::nullopt);
    bool ran = false;
    const DraftPageChange noted = [&ran](ListingDraft seen) -> QCoro::Task<ListingDraft> {
        ran = true;
        co_return seen;
    };
    EXPECT_FALSE(awaitTask(runDraftChange(page.get(), noted)));
    // The result alone would not tell a change that ran and failed from one that was never called;
    // the flag does.
    EXPECT_FALSE(ran);
}

TEST_F(DraftsPage, ARemovedAppAnUnknownMarketAndAReadOnlyHomeAreReported)
{
    open();
    const auto choose = w.container->make<ChooseVariantUseCase>();
    const DraftPageChange chooseFirst = [choose](ListingDraft seen) {
        return (*choose)(std::move(seen), QStringLiteral("v1"));
    };
    const ListingDraft stored = *page->draft.value();

    // A read-only home: an error notice, the row and the draft shown as they were.
    w.refuseWrites();
    EXPECT_FALSE(awaitTask(runDraftChange(page.get(), chooseFirst)));
    ASSERT_EQ(w.notices.size(), 1u);
    EXPECT_EQ(w.notices[0].kind, NoticeKind::error);
    EXPECT_FALSE(w.notices[0].text.isEmpty());
    EXPECT_EQ(*page->draft.value(), stored);
    // Lets the database write again for the steps below, one of which deletes the app. Waited for,
    // so the setting holds before they begin.
    w.container->resolve<LocalDatabase>()
        .run([](SqliteSession &s) { s.execute(QStringLiteral("PRAGMA query_only = OFF")); })
        .waitForFinished();
    EXPECT_EQ(awaitTask(w.container->resolve<DraftStore>().readSavedDraft(app.id, markets[0])), stored);

    // An unknown market: the reload says so.
    workspace->marketCode.set(QStringLiteral("zz"));
    // The reload was set off by the new market value and has no caller to fail to, so its error
    // can show only as a notice.
    ASSERT_TRUE(spinUntil([&] { return w.notices.size() == 2; }));
    EXPECT_EQ(w.notices[1].kind, NoticeKind::error);
    EXPECT_EQ(w.notices[1].text, QStringLiteral("Unsupported market: zz"));
    QSignalSpy loaded(page.get(), &DraftsPageController::pageLoaded);
    workspace->marketCode.set(markets[0]);
    // The change below needs a draft on the page, so the load of the known market has to be over
    // before the app is deleted.
    ASSERT_TRUE(spinUntil([&] { return loaded.count() == 1; }));

    // A removed app: its draft went with it, so the change finds it written anew.
    awaitTask(w.container->resolve<AppsRepository>().deleteApp(app));
    EXPECT_FALSE(awaitTask(runDraftChange(page.get(), chooseFirst)));
    ASSERT_EQ(w.notices.size(), 3u);
    EXPECT_EQ(w.notices[2].length, NoticeLength::longTime);
    EXPECT_EQ(w.notices[2].text, texts::currentTranslations().errors().drafts().changed());
    // After the refusal the page loads again, finds no row and ends with no draft.
    EXPECT_FALSE(page->draft.value());
}

TEST_F(DraftsPage, TheFixTheEditAndTheRemovalOfThePageReachTheStore)
{
    open();
    DraftStore &store = w.container->resolve<DraftStore>();
    // Asks the store at each call, so the checks compare the row itself and not the page's copy of
    // it.
    const auto storedNow = [&] { return *awaitTask(store.readSavedDraft(app.id, markets[0])); };

    // A fix applies to the stored draft and undoes again; the page shows the result.
    EXPECT_TRUE(awaitTask(applyFixFromPage(page.get(), QStringLiteral("v2"), 0, true)));
    // The first fix of v2 turns the subtitle "Daily" into "Daily planner". The last argument
    // chooses between applying it and undoing it, and the undo below has to bring "Daily" back.
    EXPECT_EQ(storedNow().variants[1].subtitle, QStringLiteral("Daily planner"));
    EXPECT_EQ(*page->draft.value(), storedNow());
    EXPECT_TRUE(awaitTask(applyFixFromPage(page.get(), QStringLiteral("v2"), 0, false)));
    EXPECT_EQ(storedNow().variants[1].subtitle, QStringLiteral("Daily"));

    // Nothing edited: nothing to save. An edit saved is stored and is no longer an edit.
    EXPECT_FALSE(awaitTask(saveEditFromPage(page.get())));
    DraftVariant edited = page->draft.value()->variants[0];
    edited.name = QStringLiteral("Habit Garden: Streaks");
    page->editedVariant.set(edited);
    // Started by hand after the edit is set and then waited for, so that whileEditing is the
    // evaluation of the edited text and not of the stored one.
    refreshDraftEvaluation(*page);
    awaitTask(settledDraftEvaluation(page.get()));
    const std::optional<DraftEvaluation> whileEditing = page->evaluation.value();
    EXPECT_TRUE(awaitTask(saveEditFromPage(page.get())));
    EXPECT_FALSE(page->editedVariant.value());
    EXPECT_EQ(storedNow().variants[0].name, QStringLiteral("Habit Garden: Streaks"));
    awaitTask(settledDraftEvaluation(page.get()));
    // Saving moves the text from the edit into the draft without changing its meaning, so the
    // evaluation has to be the same before and after.
    EXPECT_EQ(page->evaluation.value(), whileEditing);

    // Removing the own variant being edited drops the edit with it.
    DraftVariant own = page->draft.value()->variants[2];
    own.id = QStringLiteral("mine");
    own.goal = EDraftGoal::own;
    // The variant is appended through the store and not through the page, so the result is put on
    // the page by hand before the removal is asked for.
    page->draft.set(awaitTask(appendVariant(store, *page->draft.value(), own)));
    page->editedVariant.set(own);
    EXPECT_TRUE(awaitTask(removeVariantFromPage(page.get(), QStringLiteral("mine"))));
    EXPECT_FALSE(page->editedVariant.value());
    // Three variants, one appended and one removed, leaves three.
    EXPECT_EQ(storedNow().variants.size(), 3u);
    EXPECT_TRUE(w.notices.empty());

    // An AI variant is not the user's to remove: the long notice, the draft stays whole.
    EXPECT_FALSE(awaitTask(removeVariantFromPage(page.get(), QStringLiteral("v1"))));
    ASSERT_EQ(w.notices.size(), 1u);
    EXPECT_EQ(w.notices[0].text, texts::currentTranslations().errors().drafts().notOwn());
    EXPECT_EQ(storedNow().variants.size(), 3u);

    // Without an open app no fix runs.
    workspace->openApp.set(std::nullopt);
    EXPECT_FALSE(awaitTask(applyFixFromPage(page.get(), QStringLiteral("v2"), 0, true)));
    // Still "Daily", so the fix was turned down before it reached the stored draft.
    EXPECT_EQ(storedNow().variants[1].subtitle, QStringLiteral("Daily"));
}

// Notes every evaluation the page publishes.
struct PublishedEvaluations
{
    explicit PublishedEvaluations(DraftsPageController &page)
    {
        // guard is the context of the connection and goes away with this struct, which ends the
        // connection. A page that outlives the block therefore never calls a lambda whose this is
        // gone.
        QObject::connect(&page.evaluation, &SharedValueBase::changed, &guard,
                         [this, &page] { values.push_back(page.evaluation.value()); });
    }
    // A QObject cannot be copied, so this member also keeps the struct from being copied, which
    // the captured this depends on.
    QObject guard;
    std::vector<std::optional<DraftEvaluation>> values;
};

TEST_F(DraftsPage, TheEvaluationIsWeighedOffTheGuiThreadAndFollowsOnlyTheNewestInputs)
{
    open();
    // Called directly by the test, this evaluator gives the expected values without going through
    // the page.
    const DraftEvaluator evaluate = *w.container->make<DraftEvaluator>();
    const ListingDraft stored = *page->draft.value();
    const auto editedNamed = [&](const QString &name) {
        DraftVariant edited = stored.variants[0];
        edited.name = name;
        return edited;
    };
    const auto expectedFor = [&](const DraftVariant &edited) {
        // The edited variant replaces the stored one with its id, and no listing is passed because
        // this test saves none. These must match the page's own inputs for the results to be
        // equal.
        return evaluate(draftWithVariants(stored, variantsWithReplaced(stored.variants, edited)),
                        *workspace->openApp.value(), std::nullopt);
    };
    // Each name gives its own evaluation: the last, over the limit of 30, breaks a rule.
    const QStringList typed = {QStringLiteral("Habit Garden: S"), QStringLiteral("Habit Garden: Streaks"),
                               QStringLiteral("Habit Garden: Streaks and Goals")};
    const DraftEvaluation last = expectedFor(editedNamed(typed.back()));
    // Were the evaluations equal, an outdated result could land on the page without the checks
    // below noticing.
    ASSERT_NE(expectedFor(editedNamed(typed.front())), last);
    // The last name has 31 characters: 14 up to and including the blank after the colon, and 17 in
    // "Streaks and Goals".
    ASSERT_TRUE(hasViolation(last.variants.at(QStringLiteral("v1")).findings));

    {
        SCOPED_TRACE("a burst of edits ends with the evaluation of the last text, nothing older lands");
        PublishedEvaluations published(*page);
        for (const QString &name : typed) {
            page->editedVariant.set(editedNamed(name));
            refreshDraftEvaluation(*page);
            EXPECT_TRUE(page->isEvaluating());
        }
        // No events have been handled since the first refresh, so no run can have handed over its
        // result yet, however quickly it was weighed.
        EXPECT_TRUE(published.values.empty());
        awaitTask(settledDraftEvaluation(page.get()));
        EXPECT_FALSE(page->isEvaluating());
        // Three runs were started, but the first two were overtaken and must end without
        // publishing.
        ASSERT_EQ(published.values.size(), 1u);
        EXPECT_EQ(published.values[0], last);
    }
    {
        SCOPED_TRACE("a run overtaken by a draft gone never lands over what came after");
        PublishedEvaluations published(*page);
        page->editedVariant.set(std::nullopt);
        refreshDraftEvaluation(*page);
        page->draft.set(std::nullopt);
        refreshDraftEvaluation(*page);
        // With no draft there is nothing to weigh, so the page settles at once instead of waiting
        // for the run it has just left behind.
        EXPECT_FALSE(page->isEvaluating());
        page->draft.set(stored);
        page->editedVariant.set(editedNamed(typed.front()));
        refreshDraftEvaluation(*page);
        awaitTask(settledDraftEvaluation(page.get()));
        // One value for the draft that went and one for the edit set afterwards. The run started
        // before the draft went would have shown up as a third.
        ASSERT_EQ(published.values.size(), 2u);
        EXPECT_EQ(published.values[0], std::nullopt);
        EXPECT_EQ(published.values[1], expectedFor(editedNamed(typed.front())));
    }
    {
        SCOPED_TRACE("disposal while a run is under way ends the wait and publishes nothing");
        PublishedEvaluations published(*page);
        page->editedVariant.set(editedNamed(typed.back()));
        refreshDraftEvaluation(*page);
        ASSERT_TRUE(page->isEvaluating());
        // Begins to wait before the page is disposed. Disposal has to wake it although the run
        // never publishes, or the await below would not return.
        QCoro::Task<void> waiting = settledDraftEvaluation(page.get());
        page->dispose();
        awaitTask(std::move(waiting));
        EXPECT_FALSE(page->isEvaluating());
        // The page gone before the run's end: that end reaches nothing.
        page.reset();
        // The run may still be going on a pool thread. Waiting for the pool and then handling the
        // queued events gives its end the chance to arrive after the page is gone, which is the
        // moment under test.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        EXPECT_TRUE(published.values.empty());
    }
}

TEST_F(DraftsPage, QueueingReportsAFullQueueAsALongPlainNotice)
{
    open();
    auto &queue = w.container->resolve<TaskQueue>();
    const TaskWork untilStopped = [](TaskHandle handle) -> QCoro::Task<TaskOutcome> {
        co_await handle.stopped();
        co_return TaskOutcome{};
    };
    const auto queueFor = [&](int n) {
        return [&queue, &untilStopped, n, this]() -> QCoro::Task<void> {
            TaskParams params;
            params.markets = {markets[0]};
            // Each task carries its own number as keyword id, so no two of them are alike.
            params.keywordIds = {QString::number(n)};
            queue.enqueueTask(ETaskKind::scan, app, untilStopped, params);
            co_return;
        };
    };
    // The numbers 0 to limit - 1 fill the queue, and since no task ends by itself, the next one,
    // numbered limit, is the first to be refused.
    for (int n = 0; n < TaskQueue::limit; ++n)
        EXPECT_TRUE(awaitTask(runReportingErrors(page.get(), queueFor(n))));
    EXPECT_TRUE(w.notices.empty());
    EXPECT_FALSE(awaitTask(runReportingErrors(page.get(), queueFor(TaskQueue::limit))));
    ASSERT_EQ(w.notices.size(), 1u);
    // A full queue is told as a plain message that stays for long, whereas the invalid operation
    // below is shown as an error with its own text.
    EXPECT_EQ(w.notices[0].kind, NoticeKind::plain);
    EXPECT_EQ(w.notices[0].length, NoticeLength::longTime);
    EXPECT_FALSE(w.notices[0].text.isEmpty());

    const auto refused = []() -> QCoro::Task<void> {
        throw OperationError(EActionFailure::invalid, QStringLiteral("no such market"));
        co_return;
    };
    EXPECT_FALSE(awaitTask(runReportingErrors(page.get(), refused)));
    ASSERT_EQ(w.notices.size(), 2u);
    EXPECT_EQ(w.notices[1].kind, NoticeKind::error);
    EXPECT_EQ(w.notices[1].text, QStringLiteral("no such market"));
    // The queued tasks would wait for their stop without end.
    queue.stopAllTasks();
}

TEST_F(DraftsPage, TheExportPlanOfThePageOrItsErrorNotice)
{
    open();
    const auto choose = w.container->make<ChooseVariantUseCase>();
    awaitTask(runDraftChange(page.get(),
                             [choose](ListingDraft seen) { return (*choose)(std::move(seen), QStringLiteral("v3")); }));
    const std::optional<ChosenExportPlan> plan = awaitTask(planExportForPage(page.get()));
    ASSERT_TRUE(plan);
    // v3 is chosen for the page's language, so both of its markets are covered. The language of
    // other has no draft and so no choice, which leaves that market in the list.
    EXPECT_EQ(plan->unchosen, QStringList{other});
    ASSERT_FALSE(plan->groups.empty());
    EXPECT_EQ(plan->groups[0].options.at(0).variant.id, QStringLiteral("v3"));
    EXPECT_TRUE(w.notices.empty());

    // A row that does not read fails the plan: its error shows and no plan comes.
    w.container->resolve<LocalDatabase>()
        .run([id = app.id, key = listingKeyOfMarket(other), market = other](SqliteSession &s) {
            // The unreadable row belongs to the language of other, not to the one the page shows.
            // The plan reads the app's other languages too, so that row is enough to fail it.
            s.upsertRow(DBProposalItem{id, key, market, QStringLiteral("not json"),
                                       QDateTime(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC)});
        })
        .waitForFinished();
    EXPECT_FALSE(awaitTask(planExportForPage(page.get())));
    ASSERT_EQ(w.notices.size(), 1u);
    EXPECT_EQ(w.notices[0].kind, NoticeKind::error);
}

} // namespace
} // namespace quorvel
