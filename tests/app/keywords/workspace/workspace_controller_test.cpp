// The controller of an open app over the real services and a real database file: what it
// opens on, which changes reload what, how reloads gather, and what a hidden page leaves
// for later.

#include "app/core/db/apps_repository.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/db/local_database.h"
#include "app/core/services/core_holders.h"
#include "app/core/settings/notice_service.h"
#include "app/core/db/rivals_store.h"
#include "app/core/tasks/task_queue.h"
#include "app/keywords/history/keyword_history_services.h"
#include "app/keywords/workspace/rivals_memory.h"
#include "app/keywords/workspace/workspace_use_cases.h"

#include "tests/app/keywords/workspace/workspace_world.h"
#include "tests/support/await_task.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QPromise>
#include <QSemaphore>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

namespace {

// Once armed, the database worker's next read of a table waits until it is let go. The
// observer holds the state, so a statement run after this object is gone finds it still.
class HeldRead
{
public:
    HeldRead(LocalDatabase &database, QString table) : m_database(database)
    {
        m_database.setStatementObserver([state = m_state, table = std::move(table)](const QString &sql) {
            if (sql.startsWith(QStringLiteral("SELECT")) && sql.contains(table) && state->armed.exchange(false)) {
                state->held = true;
                state->goOn.acquire();
            }
        });
    }
    ~HeldRead()
    {
        letGo();
        m_database.setStatementObserver({});
    }
    void arm() { m_state->armed = true; }
    bool isHeld() const { return m_state->held; }
    void letGo()
    {
        if (!m_state->letGo.exchange(true))
            m_state->goOn.release();
    }

private:
    struct State
    {
        std::atomic<bool> armed = false;
        std::atomic<bool> held = false;
        std::atomic<bool> letGo = false;
        QSemaphore goOn;
    };
    LocalDatabase &m_database;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

const QString pageLoads = QStringLiteral(" keywords: read ");
const QString historyLoads = QStringLiteral("history of ");

TEST(WorkspaceController, OpensOnTheFirstMarketWithAllMarketsOnlyForSeveral)
{
    struct Case
    {
        const char *name;
        QStringList markets;
        QString market;
        bool allMarkets;
    };
    const Case cases[] = {
        {"one market", {"de"}, "de", false},
        {"two markets", {"fr", "us"}, "fr", true},
        {"five markets", {"us", "de", "fr", "ru", "jp"}, "us", true},
    };
    WorkspaceWorld w;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TrackedApp app = w.addApp(QString::fromLatin1(c.name).replace(' ', '-'), c.markets);
        w.track(app.id, c.markets.front(), {"chess"});
        auto controller = w.open(app);
        EXPECT_EQ(controller->marketCode.value(), c.market);
        EXPECT_EQ(controller->allMarkets.value(), c.allMarkets);
        EXPECT_EQ(controller->keywords().market(), c.allMarkets ? std::nullopt : std::optional<QString>(c.market));
        EXPECT_EQ(controller->marketsInScope(), c.allMarkets ? c.markets : QStringList{c.market});
        EXPECT_EQ(controller->openApp.value(), app);
        controller->dispose();
    }
}

TEST(WorkspaceController, AnAppWithoutKeywordsOpensOnKeywordsAndOneWithKeywordsStays)
{
    WorkspaceWorld w;
    const TrackedApp empty = w.addApp("empty", {"us"});
    const TrackedApp tracked = w.addApp("tracked", {"us"});
    w.track("tracked", "us", {"chess"});
    EXPECT_EQ(w.open(empty)->tab.value(), EWorkspaceTab::keywords);
    EXPECT_EQ(w.open(tracked)->tab.value(), EWorkspaceTab::overview);
    // An idea has no overview: it opens on keywords even with keywords.
    const TrackedApp idea = w.addApp("idea", {"us"}, EAppKind::idea);
    w.track("idea", "us", {"chess"});
    auto ideaPage = w.open(idea);
    EXPECT_EQ(ideaPage->tab.value(), EWorkspaceTab::keywords);
    EXPECT_FALSE(ideaPage->hasChartsTab()); // no chart source and no standings kept
    EXPECT_EQ(ideaPage->chartsState.value(), EChartsState::none);
}

// The user picks a tab while the first read of an app without keywords still runs (the
// overview shows meanwhile): the read's end leaves them on it.
TEST(WorkspaceController, ATabPickedWhileTheFirstReadRunsStaysWhenItEnds)
{
    WorkspaceWorld w;
    TrackedApp empty = w.addApp("empty", {"us"});
    HeldRead read(w.container->resolve<LocalDatabase>(), QStringLiteral("\"d_b_keyword_items\""));
    read.arm();
    auto controller = w.container->makeWith<WorkspaceController>(empty);
    ASSERT_TRUE(spinUntil([&] { return read.isHeld(); }));
    w.clock->advance(std::chrono::milliseconds(WorkspaceController::openingTabWaitMs));
    ASSERT_TRUE(spinUntil([&] { return controller->openingTabSettled.value(); }));
    EXPECT_EQ(controller->tab.value(), EWorkspaceTab::overview);
    controller->selectTab(EWorkspaceTab::listing);
    read.letGo();
    ASSERT_TRUE(spinUntil([&] { return !controller->keywordsLoading.value() && !controller->keywordsLoadRunning(); }));
    EXPECT_EQ(controller->tab.value(), EWorkspaceTab::listing);
    controller->dispose();
}

// A reading reloads the page only for a phrase the page holds in one of the app's markets
// ("us" counts for every App Store app); one that does not sets no wait at all.
TEST(WorkspaceController, ReadingsReloadOnlyForThePagesPhrasesAndMarkets)
{
    struct Case
    {
        const char *name;
        QString phrase;
        QString market;
        bool reloads;
    };
    const Case cases[] = {
        {"a phrase of the page", "schach", "de", true},
        {"us for an App Store app", "schach", "us", true},
        {"a market the app lacks", "schach", "fr", false},
        {"a phrase never loaded", "dame", "de", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WorkspaceWorld w;
        const TrackedApp app = w.addApp("app", {"de", "at"});
        w.track("app", "de", {"schach", "uhr"});
        auto controller = w.open(app);
        const int loadsBefore = w.log.count(pageLoads);
        const int historyBefore = w.log.count(historyLoads);
        // Waits of other services (module calls) may be set already.
        const std::size_t otherWaits = w.clock->pendingWaits();
        w.storeReading(c.phrase, c.market);
        EXPECT_EQ(w.clock->pendingWaits(), otherWaits + (c.reloads ? 2u : 0u));
        w.clock->advance(3000ms);
        EXPECT_TRUE(spinUntil([&] { return !controller->keywordsLoadRunning() && !controller->historyLoadRunning(); }));
        EXPECT_EQ(w.log.count(pageLoads), loadsBefore + (c.reloads ? 1 : 0));
        EXPECT_EQ(w.log.count(historyLoads), historyBefore + (c.reloads ? 1 : 0));
    }
}

TEST(WorkspaceController, TenReadingsWithin450MsGiveOnePageAndOneHistoryReload)
{
    WorkspaceWorld w;
    const TrackedApp app = w.addApp("app", {"us"});
    w.track("app", "us", {"chess", "clock"});
    auto controller = w.open(app);
    const int loadsBefore = w.log.count(pageLoads);
    const int historyBefore = w.log.count(historyLoads);
    const std::size_t otherWaits = w.clock->pendingWaits();
    for (int i = 0; i < 10; ++i) {
        w.storeReading(i % 2 ? "chess" : "clock", "us");
        w.clock->advance(40ms);
    }
    // The page waits 450 ms after the last reading, the history 3 s after the first.
    w.clock->advance(449ms - 40ms);
    EXPECT_FALSE(controller->keywordsLoadRunning());
    EXPECT_EQ(w.log.count(pageLoads), loadsBefore);
    w.clock->advance(1ms);
    EXPECT_TRUE(controller->keywordsLoadRunning());
    ASSERT_TRUE(spinUntil([&] { return w.log.count(pageLoads) == loadsBefore + 1; }));
    EXPECT_EQ(w.log.count(historyLoads), historyBefore);
    w.clock->advance(3000ms);
    ASSERT_TRUE(spinUntil([&] { return w.log.count(historyLoads) == historyBefore + 1; }));
    EXPECT_TRUE(spinUntil([&] { return !controller->keywordsLoadRunning() && !controller->historyLoadRunning(); }));
    EXPECT_EQ(w.clock->pendingWaits(), otherWaits);
    EXPECT_EQ(w.log.count(pageLoads), loadsBefore + 1);
    EXPECT_EQ(w.log.count(historyLoads), historyBefore + 1);
}

TEST(WorkspaceController, ReloadsAskedDuringALoadGiveOneMore)
{
    WorkspaceWorld w;
    const TrackedApp app = w.addApp("app", {"us"});
    w.track("app", "us", {"chess"});
    auto controller = w.open(app);
    const int before = w.log.count(pageLoads);
    controller->reloadAppPage();
    ASSERT_TRUE(controller->keywordsLoadRunning());
    for (int i = 0; i < 3; ++i)
        controller->reloadAppPage();
    ASSERT_TRUE(spinUntil([&] { return !controller->keywordsLoadRunning(); }));
    EXPECT_EQ(w.log.count(pageLoads), before + 2);

    // A records refresh asked for meanwhile runs once, after the loads: the star shows.
    controller->reloadAppPage();
    awaitTask(w.container->resolve<KeywordsStore>().setKeywordsFavorite("app", {"app:chess:us"}, true));
    controller->refreshKeywordRecords();
    ASSERT_TRUE(spinUntil([&] { return controller->loadedKeywords.value()->rows.front().keyword.favorite; }));
    EXPECT_EQ(w.log.count(pageLoads), before + 3);
}

// A records refresh takes marks into the rows; a phrase that changed reloads the page.
TEST(WorkspaceController, ARecordsRefreshKeepsTheRowsOrReloadsForAChangedPhrase)
{
    WorkspaceWorld w;
    const TrackedApp app = w.addApp("app", {"us"});
    w.track("app", "us", {"chess", "clock"});
    auto controller = w.open(app);
    const int before = w.log.count(pageLoads);
    auto &keywords = w.container->resolve<KeywordsStore>();

    awaitTask(keywords.setKeywordsMuted("app", {"app:clock:us"}, true, QStringLiteral("later")));
    ASSERT_TRUE(spinUntil([&] {
        const auto &rows = controller->loadedKeywords.value()->rows;
        return std::any_of(rows.begin(), rows.end(), [](const KeywordRow &r) { return r.keyword.muted; });
    }));
    EXPECT_EQ(w.log.count(pageLoads), before);
    EXPECT_EQ(controller->visibleKeywordRows().size(), 1u);
    EXPECT_EQ(controller->keywordRowsInScope().size(), 2u);

    awaitTask(keywords.rephraseKeyword("app:chess:us", QStringLiteral("chess board")));
    ASSERT_TRUE(spinUntil([&] { return w.log.count(pageLoads) == before + 1; }));
}

TEST(WorkspaceController, AnOrderChangeReplacesTheAppWithoutReloadingAndARenameReloads)
{
    WorkspaceWorld w;
    const TrackedApp app = w.addApp("app", {"us"});
    w.track("app", "us", {"chess"});
    auto controller = w.open(app);
    auto &apps = w.container->resolve<AppsRepository>();
    const int before = w.log.count(pageLoads);

    std::vector<TrackedApp> reordered{app.withOrder(7)};
    awaitTask(apps.saveAppOrder(std::move(reordered)));
    ASSERT_TRUE(spinUntil([&] { return controller->openApp.value()->order == 7; }));
    EXPECT_FALSE(controller->keywordsLoadRunning());
    EXPECT_FALSE(controller->historyLoadRunning());

    // The keywords read that follows the rename waits until the test lets it go on, so
    // the reload is seen running however fast it would end.
    HeldRead read(w.container->resolve<LocalDatabase>(), QStringLiteral("\"d_b_keyword_items\""));
    QObject arming; // dies before the read: a later change arms nothing
    QObject::connect(&controller->openApp, &SharedValueBase::changed, &arming, [&] {
        if (controller->openApp.value()->name == "Chess Club")
            read.arm();
    });
    awaitTask(apps.updateApp(app.withOrder(7).withName("Chess Club")));
    ASSERT_TRUE(spinUntil([&] { return read.isHeld(); }));
    EXPECT_TRUE(controller->keywordsLoadRunning());
    read.letGo();
    ASSERT_TRUE(spinUntil([&] { return !controller->keywordsLoadRunning(); }));
    EXPECT_EQ(w.log.count(pageLoads), before + 1);
}

// While hidden the page keeps what it was asked to do, each operation once.
TEST(WorkspaceController, ThreeTaskChangesWhileHiddenRefreshOnceWhenShown)
{
    WorkspaceWorld w;
    const TrackedApp app = w.addApp("app", {"us", "de", "fr"});
    w.track("app", "us", {"chess"});
    auto controller = w.open(app);
    auto &queue = w.container->resolve<TaskQueue>();
    auto gate = std::make_shared<QPromise<void>>();
    gate->start();
    const TaskWork held = [future = gate->future()](TaskHandle) -> QCoro::Task<TaskOutcome> {
        auto waiting = future;
        co_await waiting;
        co_return TaskOutcome{};
    };

    controller->setWorkspaceActive(false);
    QSignalSpy keywordTaskChanges(&controller->keywordTasks, &SharedValueBase::changed);
    for (const char *market : {"us", "de", "fr"}) {
        TaskParams params;
        params.markets = {QString::fromLatin1(market)};
        queue.enqueueTask(ETaskKind::findKeywords, app, held, std::move(params));
    }
    WorkspaceWorld::deliverAnnouncements();
    ASSERT_TRUE(spinUntil([&] { return queue.runningCount() == 1; }));
    EXPECT_EQ(keywordTaskChanges.count(), 0);
    EXPECT_TRUE(controller->keywordTasks.value().isEmpty());

    controller->setWorkspaceActive(true);
    ASSERT_TRUE(spinUntil([&] { return controller->keywordTasks.value().size() == 3; }));
    EXPECT_EQ(keywordTaskChanges.count(), 1);
    // The running task first.
    EXPECT_EQ(controller->firstKeywordTask.value()->state, ETaskState::running);
    EXPECT_EQ(controller->keywordTasks.value().front().state, ETaskState::running);

    gate->finish();
    ASSERT_TRUE(spinUntil([&] { return controller->keywordTasks.value().isEmpty(); }));
    EXPECT_FALSE(controller->firstKeywordTask.value());
}

TEST(WorkspaceController, ReopeningFromTheLoadersMemoryShowsTheRowsAtOnce)
{
    WorkspaceWorld w;
    const TrackedApp app = w.addApp("app", {"us", "de"});
    w.track("app", "us", {"chess", "clock"});
    w.track("app", "de", {"schach"});
    DBRivalItem rival;
    rival.forAppId = "app";
    rival.appId = "id111";
    rival.name = "Chess Pro";
    awaitTask(w.container->make<AddRivalUseCase>()->store->saveRival(rival));
    WorkspaceWorld::deliverAnnouncements();
    auto first = w.open(app);
    ASSERT_TRUE(spinUntil([&] { return first->rivals.value().size() == 1; }));
    first->dispose();

    TrackedApp again = app;
    auto reopened = w.container->makeWith<WorkspaceController>(again);
    // Before the event loop turns: rows, the market's rows and the history are there.
    ASSERT_TRUE(reopened->loadedKeywords.value());
    EXPECT_FALSE(reopened->keywordsLoading.value());
    EXPECT_EQ(reopened->loadedKeywords.value()->rows.size(), 3u);
    EXPECT_EQ(reopened->marketRows.value()->size(), 2u);
    EXPECT_EQ(reopened->keywordHistory.value(), first->keywordHistory.value());
    EXPECT_EQ(reopened->keywords().shownRows().size(), 3u);
    ASSERT_EQ(reopened->rivals.value().size(), 1u);
    EXPECT_EQ(reopened->rivals.value().front().name, "Chess Pro");
    EXPECT_EQ(w.log.count(QStringLiteral("3 keywords from memory: shown ")), 1);
    ASSERT_TRUE(spinUntil([&] { return !reopened->keywordsLoadRunning() && !reopened->historyLoadRunning(); }));

    // One never opened has nothing yet.
    const TrackedApp other = w.addApp("other", {"us"});
    TrackedApp otherCopy = other;
    auto fresh = w.container->makeWith<WorkspaceController>(otherCopy);
    EXPECT_FALSE(fresh->loadedKeywords.value());
    EXPECT_TRUE(fresh->keywordsLoading.value());
    ASSERT_TRUE(spinUntil([&] { return !fresh->keywordsLoading.value(); }));
}

TEST(WorkspaceController, AFailedFirstLoadShowsTheErrorAndRetryLoads)
{
    WorkspaceWorld w;
    const TrackedApp app = w.addApp("app", {"us"});
    w.track("app", "us", {"chess", "clock"});
    const QString file = w.databaseFile();
    sqliteShell(file, "UPDATE d_b_keyword_items SET origin = 'guess' WHERE phrase = 'clock';");
    std::vector<Notice> notices;
    QObject::connect(&w.container->resolve<NoticeService>(), &NoticeService::noticeRequested,
                     [&notices](const Notice &notice) { notices.push_back(notice); });

    TrackedApp opened = app;
    auto controller = w.container->makeWith<WorkspaceController>(opened);
    ASSERT_TRUE(spinUntil([&] { return controller->firstLoadError.value().has_value(); }));
    EXPECT_TRUE(controller->firstLoadError.value()->contains("d_b_keyword_items (uid = app:clock:us)"))
        << controller->firstLoadError.value()->toStdString();
    EXPECT_FALSE(controller->keywordsLoading.value());
    EXPECT_FALSE(controller->loadedKeywords.value());
    EXPECT_EQ(notices.size(), 1u);

    sqliteShell(file, "UPDATE d_b_keyword_items SET origin = 'typed' WHERE phrase = 'clock';");
    controller->retryFirstLoad();
    EXPECT_FALSE(controller->firstLoadError.value());
    EXPECT_TRUE(controller->keywordsLoading.value());
    ASSERT_TRUE(spinUntil([&] { return controller->loadedKeywords.value() != nullptr; }));
    EXPECT_EQ(controller->loadedKeywords.value()->rows.size(), 2u);
    EXPECT_FALSE(controller->firstLoadError.value());

    // A row that stops reading later keeps the rows shown, with the load's error notice.
    const auto shown = controller->loadedKeywords.value();
    sqliteShell(file, "UPDATE d_b_keyword_items SET origin = 'guess' WHERE phrase = 'chess';");
    awaitTask(controller->reloadAppPage());
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_TRUE(notices.back().text.contains("d_b_keyword_items (uid = app:chess:us)"));
    EXPECT_EQ(controller->loadedKeywords.value(), shown);
    EXPECT_EQ(controller->marketRows.value()->size(), 2u);
    EXPECT_FALSE(controller->firstLoadError.value());
}

// The history of the whole page fails to read (its readings' table went from the file
// behind the page's back): one error notice with the reason however often it is read
// again, and the rows stay as read.
TEST(WorkspaceController, AFailedHistoryReadIsToldOnceAndKeepsTheRows)
{
    WorkspaceWorld w;
    const TrackedApp app = w.addApp("app", {"us"});
    w.track("app", "us", {"chess", "clock"});
    std::vector<Notice> notices;
    QObject::connect(&w.container->resolve<NoticeService>(), &NoticeService::noticeRequested,
                     [&notices](const Notice &notice) { notices.push_back(notice); });
    TrackedApp opened = app;
    auto controller = w.container->makeWith<WorkspaceController>(opened);
    ASSERT_TRUE(spinUntil([&] {
        return controller->loadedKeywords.value() && !controller->keywordsLoadRunning() &&
            !controller->historyLoadRunning();
    }));
    const auto shown = controller->loadedKeywords.value();
    ASSERT_TRUE(notices.empty());

    sqliteShell(w.databaseFile(), "ALTER TABLE d_b_snapshot_items RENAME TO d_b_snapshot_items_gone;");
    for (int read = 0; read < 2; ++read) {
        controller->loadKeywordHistoryTimed();
        ASSERT_TRUE(spinUntil([&] { return !controller->historyLoadRunning(); }));
    }
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices.front().kind, NoticeKind::error);
    EXPECT_TRUE(notices.front().text.contains("d_b_snapshot_items")) << notices.front().text.toStdString();
    EXPECT_EQ(controller->loadedKeywords.value(), shown);
    EXPECT_EQ(controller->loadedKeywords.value()->rows.size(), 2u);
}

// Thirty days of readings whose newest ranking of one phrase does not read: that row
// shows the day before with its rank, the other row its newest day, and one error notice
// names the phrase and the day, however often the page is read again.
TEST(WorkspaceController, AnUnreadableNewestReadingGivesWayToTheOneBeforeIt)
{
    WorkspaceWorld w;
    const TrackedApp app = w.addApp("app", {"us"});
    w.track("app", "us", {"chess", "clock"});
    SnapshotsStore &snapshots = w.container->resolve<SnapshotsStore>();
    const QDate first(2026, 12, 1);
    for (int day = 0; day < 30; ++day)
        for (const char *phrase : {"chess", "clock"}) {
            DBSnapshotItem row;
            row.phrase = QLatin1String(phrase);
            row.marketCode = "us";
            row.day = first.addDays(day).toString(Qt::ISODate);
            row.source = "store";
            row.ranking = stringListToJson({"other", *app.storeId, "third"});
            row.leaders = "[]";
            row.takenAt = QDateTime(first.addDays(day), QTime(6, 0), Qt::UTC);
            awaitTask(snapshots.storeSnapshotRow(row));
        }
    sqliteShell(w.databaseFile(),
                "UPDATE d_b_snapshot_items SET ranking = 'not json' WHERE phrase = 'chess' AND day = '2026-12-30';");
    std::vector<Notice> notices;
    QObject::connect(&w.container->resolve<NoticeService>(), &NoticeService::noticeRequested,
                     [&notices](const Notice &notice) { notices.push_back(notice); });

    auto controller = w.open(app);
    ASSERT_TRUE(controller->loadedKeywords.value());
    auto rowOf = [&](const QString &phrase) -> const KeywordRow * {
        for (const KeywordRow &row : controller->loadedKeywords.value()->rows)
            if (row.keyword.phrase == phrase)
                return &row;
        return nullptr;
    };
    for (int read = 0; read < 2; ++read) {
        SCOPED_TRACE(read);
        ASSERT_NE(rowOf("chess"), nullptr);
        EXPECT_EQ(rowOf("chess")->day().value_or("never"), "2026-12-29");
        EXPECT_EQ(rowOf("chess")->rank(), 2);
        EXPECT_EQ(rowOf("clock")->day().value_or("never"), "2026-12-30");
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices.front().kind, NoticeKind::error);
        EXPECT_EQ(notices.front().text, "The search of “chess” on 2026-12-30 does not read and is left out.");
        awaitTask(controller->reloadAppPage());
    }
}

// Thirty days of readings of two phrases, one reading of "chess" spoiled: whichever field
// of whichever day it is, the row shows the newest reading that decodes, and one error
// notice names the phrase and the spoiled day.
TEST(WorkspaceController, AnyUnreadableReadingGivesWayToTheNewestThatReads)
{
    struct Case
    {
        const char *name;
        const char *sql;
        const char *shownDay;
        const char *notice;
    };
    const Case cases[] = {
        {"an older day's ranking",
         "UPDATE d_b_snapshot_items SET ranking = 'not json' WHERE phrase = 'chess' AND day = '2026-12-29';",
         "2026-12-30", "The search of “chess” on 2026-12-29 does not read and is left out."},
        {"the newest day's leaders",
         "UPDATE d_b_snapshot_items SET leaders = 'not json' WHERE phrase = 'chess' AND day = '2026-12-30';",
         "2026-12-29", "The search of “chess” on 2026-12-30 does not read and is left out."},
        {"an older day's leaders only",
         "UPDATE d_b_snapshot_items SET leaders = 'not json' WHERE phrase = 'chess' AND day = '2026-12-29';",
         "2026-12-30", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WorkspaceWorld w;
        const TrackedApp app = w.addApp("app", {"us"});
        w.track("app", "us", {"chess", "clock"});
        SnapshotsStore &snapshots = w.container->resolve<SnapshotsStore>();
        const QDate first(2026, 12, 1);
        for (int day = 0; day < 30; ++day)
            for (const char *phrase : {"chess", "clock"}) {
                DBSnapshotItem row;
                row.phrase = QLatin1String(phrase);
                row.marketCode = "us";
                row.day = first.addDays(day).toString(Qt::ISODate);
                row.source = "store";
                row.ranking = stringListToJson({"other", *app.storeId, "third"});
                row.leaders = "[]";
                row.takenAt = QDateTime(first.addDays(day), QTime(6, 0), Qt::UTC);
                awaitTask(snapshots.storeSnapshotRow(row));
            }
        sqliteShell(w.databaseFile(), c.sql);
        std::vector<Notice> notices;
        QObject::connect(&w.container->resolve<NoticeService>(), &NoticeService::noticeRequested,
                         [&notices](const Notice &notice) { notices.push_back(notice); });

        auto controller = w.open(app);
        ASSERT_TRUE(controller->loadedKeywords.value());
        const KeywordRow *chess = nullptr;
        for (const KeywordRow &row : controller->loadedKeywords.value()->rows)
            if (row.keyword.phrase == "chess")
                chess = &row;
        ASSERT_NE(chess, nullptr);
        EXPECT_EQ(chess->day().value_or("never"), c.shownDay);
        EXPECT_EQ(chess->rank(), 2);
        // A leader list is read only for the newest reading: an older one's is never used.
        ASSERT_EQ(notices.size(), c.notice ? 1u : 0u);
        if (c.notice) {
            EXPECT_EQ(notices.front().kind, NoticeKind::error);
            EXPECT_EQ(notices.front().text, c.notice);
        }
    }
}

TEST(WorkspaceController, ADisposedControllerDropsWhatArrivesLate)
{
    WorkspaceWorld w;
    const TrackedApp app = w.addApp("app", {"us"});
    w.track("app", "us", {"chess"});
    TrackedApp opened = app;
    auto controller = w.container->makeWith<WorkspaceController>(opened);
    QSignalSpy loaded(&controller->loadedKeywords, &SharedValueBase::changed);
    ASSERT_TRUE(spinUntil([&] { return controller->keywordsLoadRunning(); }));
    controller->dispose();
    controller->dispose();
    const int before = w.log.count(pageLoads);
    ASSERT_TRUE(spinUntil([&] { return !controller->keywordsLoadRunning(); }));
    EXPECT_EQ(loaded.count(), 0);
    EXPECT_EQ(w.log.count(pageLoads), before);
    // Nothing it listened to reaches it any more.
    const std::size_t otherWaits = w.clock->pendingWaits();
    w.storeReading("chess", "us");
    EXPECT_EQ(w.clock->pendingWaits(), otherWaits);

    // A controller that goes while it reads: its reads end without it (the history's use
    // case, which it alone held, lived on with the read).
    TrackedApp second = w.addApp("second", {"us"});
    w.track("second", "us", {"chess"});
    auto history = w.container->make<KeywordHistoryUseCase>();
    auto gone = w.container->makeWith<WorkspaceController>(second);
    ASSERT_FALSE(history->cached("second"));
    gone->loadKeywordHistoryTimed(); // waits for the database
    gone.reset();
    ASSERT_TRUE(spinUntil([&] { return history->cached("second").has_value(); }));
}

TEST(RivalsMemory, KeepsTheFiveAppsReadLast)
{
    RivalsMemory memory;
    DBRivalItem rival;
    for (int i = 1; i <= 6; ++i) {
        rival.forAppId = QStringLiteral("app%1").arg(i);
        memory.remember(rival.forAppId, {rival});
    }
    EXPECT_FALSE(memory.recall("app1"));
    ASSERT_TRUE(memory.recall("app2"));
    memory.remember("app2", {}); // read again: the newest, now without rivals
    memory.remember("app7", {rival});
    EXPECT_TRUE(memory.recall("app2")->empty());
    EXPECT_FALSE(memory.recall("app3"));
}

} // namespace
