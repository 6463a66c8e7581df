/*
 * Runs the rank change watcher over a real database, settings store and task queue, and records
 * what it sends. A test adds apps and tracked keywords, stores a ranking for yesterday and one for
 * today, then waits for the watcher's jobs to finish. It then looks at the batches already sent
 * and at those still held. Scans are tasks blocked on a gate, so a test decides exactly when a
 * store stops being busy and its batches may go.
 */
#include "app/keywords/notices/rank_change_watcher.h"
#include "tests/app/keywords/notices/notices_fixture.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The base is built first and destroyed last, so the stores, settings and queue handed to the
// watcher outlive it.
struct WatcherFixture : NoticesFixture
{
    RankChangeWatcher watcher{snapshots, apps, keywords, settings, tasks};
    std::vector<AppRankChanges> sent;
    QStringList failures;

    WatcherFixture()
    {
        QObject::connect(&watcher, &RankChangeWatcher::changes,
                         [this](const AppRankChanges &batch) { sent.push_back(batch); });
        QObject::connect(&watcher, &RankChangeWatcher::failed, [this](const QString &text) { failures << text; });
    }

    void idle() { awaitTask(watcher.whenIdle()); }

    // The gate ends the scan's work; the id finds its task again to see whether it is still
    // active.
    struct Scan
    {
        std::shared_ptr<Gate> gate;
        QString id;
    };

    Scan startScan(const TrackedApp &app)
    {
        auto gate = std::make_shared<Gate>();
        const QString id = tasks.enqueueTask(ETaskKind::scan, app, gatedWork(gate)).id;
        deliverNotices();
        return Scan{gate, id};
    }

    // The order matters: the gate lets the work finish, the task must turn inactive, and only then
    // can the watcher's reaction be waited for. The task is looked up by id after it ends, so it
    // must still be in the queue then.
    void endScan(const Scan &scan)
    {
        scan.gate->open(outcomeOf(1));
        spinUntil([&] { return !tasks.findTaskById(scan.id)->isActive(); });
        deliverNotices();
        idle();
    }
};

// Writes each change as "phrase|market before>after kind", with "-" for a missing place, so a move
// from outside to place 4 reads "->4". All texts go into one arg call, so a percent sign in a
// phrase is not taken for a marker.
QStringList changeLines(const AppRankChanges &batch)
{
    QStringList lines;
    for (const ScanRankChange &c : batch.changes)
        lines << QStringLiteral("%1|%2 %3>%4 %5")
                     .arg(c.phrase, c.market, c.before ? QString::number(*c.before) : "-",
                          c.after ? QString::number(*c.after) : "-", enumName(c.kind));
    return lines;
}

} // namespace

TEST(RankChangeWatcher, HoldsAStoresBatchesUntilItsScansEndAndSendsOneBatchPerApp)
{
    WatcherFixture f;
    const TrackedApp play = f.addApp("a1", EStore::googlePlay, QStringLiteral("g1"));
    const TrackedApp apple = f.addApp("a2", EStore::appStore, QStringLiteral("i1"));
    const TrackedApp secondPlay = f.addApp("a3", EStore::googlePlay, QStringLiteral("g3"));
    // The competitor and the idea track the same phrase as the user's own apps, yet neither may
    // appear in a batch, even though g9 climbs from 20 to 1 below.
    f.addApp("c1", EStore::googlePlay, QStringLiteral("g9"), EAppKind::competitor);
    f.addApp("idea", EStore::googlePlay, std::nullopt, EAppKind::idea);
    f.track("a1", "run & \"jump\"", "gp-us");
    f.track("a1", "walk", "gp-us");
    f.track("a1", "swim", "gp-us", true);
    f.track("a2", "run & \"jump\"", "us");
    f.track("a3", "run & \"jump\"", "gp-us");
    f.track("c1", "run & \"jump\"", "gp-us");
    f.track("idea", "run & \"jump\"", "gp-us");

    // A running scan of one Google Play app and a queued one of another.
    const auto first = f.startScan(play);
    const auto second = f.startScan(secondPlay);

    f.store("run & \"jump\"", "gp-us", yesterday, rankingWith({{"g1", 12}, {"g9", 20}}));
    f.idle();
    EXPECT_TRUE(f.watcher.pendingBatches().isEmpty()) << "an earlier day's reading says nothing";
    f.store("run & \"jump\"", "gp-us", today, rankingWith({{"g1", 2}, {"g3", 4}, {"g9", 1}}));
    f.move("walk", "gp-us", "g1", 5, 0);
    // A jump from 30 to 1 would be a top 3 entry, but this keyword is muted, so it must be missing
    // from the held batch.
    f.move("swim", "gp-us", "g1", 30, 1);
    f.move("run & \"jump\"", "us", "i1", 0, 1);
    f.idle();

    // The App Store batch goes at once; both Google Play apps wait for their store's scans.
    ASSERT_EQ(f.sent.size(), 1u);
    EXPECT_EQ(f.sent[0].app.id, "a2");
    EXPECT_EQ(changeLines(f.sent[0]), QStringList({"run & \"jump\"|us ->1 top3In"}));
    ASSERT_EQ(f.watcher.pendingBatches().size(), 2);
    EXPECT_EQ(f.watcher.pendingBatches()[0].app.id, "a1");
    EXPECT_EQ(changeLines(f.watcher.pendingBatches()[0]),
              QStringList({"run & \"jump\"|gp-us 12>2 top3In", "walk|gp-us 5>- top10Out"}));
    // Yesterday's ranking had no g3, so the change has no earlier place.
    EXPECT_EQ(changeLines(f.watcher.pendingBatches()[1]), QStringList({"run & \"jump\"|gp-us ->4 top10In"}));

    f.endScan(first);
    EXPECT_EQ(f.sent.size(), 1u) << "the queued scan of the same store still holds them";
    f.endScan(second);
    ASSERT_EQ(f.sent.size(), 3u);
    EXPECT_EQ(f.sent[1].app.id, "a1");
    EXPECT_EQ(f.sent[1].changes.size(), 2u);
    EXPECT_EQ(f.sent[2].app.id, "a3");
    EXPECT_TRUE(f.watcher.pendingBatches().isEmpty());
    EXPECT_TRUE(f.failures.isEmpty()) << f.failures.join('\n').toStdString();
}

// Each case gets a fresh fixture, so its settings and readings cannot affect the next one.
TEST(RankChangeWatcher, SettingsDecideWhatCounts)
{
    struct Case
    {
        const char *name;
        std::function<void(AppSettings &)> settings;
        int before;
        int after;
        QStringList lines;
    };
    // 12 to 2 enters the top 3 and the top 10 at once, so with the top 3 off it still counts as a
    // top 10 entry. 25 to 14 crosses neither limit, which leaves nothing once shifts are off.
    // Place 35 counts because the bound was raised to 40.
    const std::vector<Case> cases{
        {"defaults", [](AppSettings &) {}, 6, 2, {"p|gp-us 6>2 top3In"}},
        {"ranks off", [](AppSettings &s) { s.notifyRanks = false; }, 0, 1, {}},
        {"top 3 off", [](AppSettings &s) { s.notifyTop3 = false; }, 12, 2, {"p|gp-us 12>2 top10In"}},
        {"shift off", [](AppSettings &s) { s.notifyShift = std::nullopt; }, 25, 14, {}},
        {"a wider bound", [](AppSettings &s) { s.notifyShiftWithin = 40; }, 0, 35, {"p|gp-us ->35 up"}},
    };
    for (const Case &c : cases) {
        WatcherFixture f;
        f.applySettings(c.settings);
        f.addApp("a1", EStore::googlePlay, QStringLiteral("g1"));
        f.track("a1", "p", "gp-us");
        f.move("p", "gp-us", "g1", c.before, c.after);
        f.idle();
        QStringList lines;
        for (const auto &batch : f.sent)
            lines << changeLines(batch);
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

// Would fail if the watcher went on using the list of keywords it read for the first snapshot.
TEST(RankChangeWatcher, AKeywordAddedBetweenSnapshotsIsSeenByTheNext)
{
    WatcherFixture f;
    f.addApp("a1", EStore::googlePlay, QStringLiteral("g1"));
    f.track("a1", "first", "gp-us");
    f.move("first", "gp-us", "g1", 0, 1);
    f.idle();
    ASSERT_EQ(f.sent.size(), 1u);

    f.track("a1", "second", "gp-us");
    f.move("second", "gp-us", "g1", 0, 2);
    f.idle();
    ASSERT_EQ(f.sent.size(), 2u);
    EXPECT_EQ(changeLines(f.sent[1]), QStringList({"second|gp-us ->2 top3In"}));
}

TEST(RankChangeWatcher, AFailedJobIsReportedAndTheNextRuns)
{
    WatcherFixture f;
    f.addApp("a1", EStore::googlePlay, QStringLiteral("g1"));
    f.track("a1", "p", "gp-us");
    DBSnapshotItem broken{"p", "gp-us", today, "src", "not a list", "[]", QDateTime(), 0};
    // The signal is emitted by hand because the ranking here is not a JSON list: the job it starts
    // must fail without stopping the one for the valid move stored next.
    emit f.snapshots.rankMoved(broken, PreviousReading{yesterday, "gp-us", "p", {"g1"}});
    f.move("p", "gp-us", "g1", 0, 3);
    f.idle();
    EXPECT_EQ(f.failures.size(), 1);
    ASSERT_EQ(f.sent.size(), 1u);
    EXPECT_EQ(changeLines(f.sent[0]), QStringList({"p|gp-us ->3 top3In"}));
}

TEST(RankChangeWatcher, TakenBatchesAreNotSentAgainAndNothingGoesAfterDisposal)
{
    WatcherFixture f;
    const TrackedApp play = f.addApp("a1", EStore::googlePlay, QStringLiteral("g1"));
    f.track("a1", "p", "gp-us");
    f.track("a1", "q", "gp-us");
    const auto scan = f.startScan(play);
    f.move("p", "gp-us", "g1", 0, 1);
    f.idle();

    const QList<AppRankChanges> taken = f.watcher.takeAllPending();
    ASSERT_EQ(taken.size(), 1);
    EXPECT_TRUE(f.watcher.takeAllPending().isEmpty());

    f.move("q", "gp-us", "g1", 0, 2);
    f.idle();
    // Disposal comes while the scan still runs, so the scan's end, which would normally release
    // the batch, finds a disposed watcher.
    awaitTask(f.watcher.dispose());
    f.endScan(scan);
    EXPECT_TRUE(f.sent.empty());
    ASSERT_EQ(f.watcher.pendingBatches().size(), 1) << "a batch that cannot go out stays held";
    // Only q is left: p was handed out by the first take and does not come back.
    EXPECT_EQ(changeLines(f.watcher.pendingBatches()[0]), QStringList({"q|gp-us ->2 top3In"}));
}
