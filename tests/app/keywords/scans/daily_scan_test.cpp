#include "app/keywords/scans/daily_scan.h"

#include "tests/app/keywords/scans/scan_world.h"
#include "tests/support/await_task.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

const QDate day(2024, 5, 1);

// A world whose clock starts at a local time of the first day, with its daily scan.
struct DailyWorld
{
    explicit DailyWorld(QTime localStart)
        : world(QDateTime(day, localStart, Qt::LocalTime))
        , preferences(std::make_shared<PreferenceStore>(
              PreferenceStore::load(world.home.filePath(QStringLiteral("preferences.json")))))
    {}

    void startDaily() { daily = std::make_unique<DailyScan>(*world.engine, world.apps, world.keywords, preferences); }

    QList<TaskRecord> scansOf(const QString &appId) const
    {
        QList<TaskRecord> scans;
        for (const TaskRecord &task : world.queue.currentTaskList())
            if (task.kind == ETaskKind::scan && task.appId == appId)
                scans << task;
        return scans;
    }

    // Moves the clock to each wait until the local time is reached.
    void runTo(QTime local)
    {
        const qint64 until = QDateTime(day, local, Qt::LocalTime).toMSecsSinceEpoch() * 1000;
        ASSERT_TRUE(world.runUntil([&] {
            const auto next = world.clock.waits().nextMoment();
            const auto tasks = world.queue.currentTaskList();
            const bool idle =
                std::none_of(tasks.begin(), tasks.end(), [](const TaskRecord &t) { return t.isActive(); });
            return idle && !daily->isTicking() && world.engine->search().callsInFlight() == 0 && next && *next > until;
        }));
    }

    ScanWorld world;
    PreferencesAccess preferences;
    std::unique_ptr<DailyScan> daily;
};

} // namespace

TEST(DailyScan, OffTheTicksQueueNothingAndTheDayIsComplete)
{
    DailyWorld w(QTime(9, 30));
    w.world.settings.autoScan = false;
    w.world.addApp("a1", {"us"}, {"budget"});
    w.startDaily();
    w.runTo(QTime(11, 0));
    EXPECT_TRUE(w.world.queue.currentTaskList().isEmpty());
    EXPECT_TRUE(awaitTask(w.daily->isDailyScanComplete()));
    EXPECT_FALSE(awaitTask(w.daily->isDailyScanNeeded()));
}

TEST(DailyScan, FromTheHourEveryEligibleAppIsScannedOnceAndAFailureAgain)
{
    DailyWorld w(QTime(8, 58, 30));
    w.world.settings.autoScanHour = 9;
    w.world.addApp("a1", {"us"}, {"budget", "chess"});
    TrackedApp idea = w.world.addApp("idea", {"us"}, {"sudoku"});
    idea.kind = EAppKind::idea;
    awaitTask(w.world.apps.addApp(idea));
    TrackedApp play = w.world.addApp("play", {"gp-us"}, {"chess"});
    play.store = EStore::googlePlay;
    awaitTask(w.world.apps.addApp(play));
    // An App Store app whose only market no source serves: its scans fail.
    w.world.addApp("lost", {"gp-gb"}, {"word"});
    w.startDaily();

    EXPECT_FALSE(awaitTask(w.daily->isDailyScanNeeded())); // before the hour
    // The 40 s tick comes at 08:59:10: nothing yet.
    w.runTo(QTime(8, 59, 59));
    EXPECT_TRUE(w.world.queue.currentTaskList().isEmpty());
    // Before the hour there is nothing to do.
    EXPECT_TRUE(awaitTask(w.daily->isDailyScanComplete()));

    // The next tick is after 09:00: every eligible app, never the idea or the unrouted store.
    w.world.clock.moveTo(QDateTime(day, QTime(9, 0), Qt::LocalTime));
    EXPECT_TRUE(awaitTask(w.daily->isDailyScanNeeded()));
    w.runTo(QTime(9, 9));
    EXPECT_EQ(w.scansOf("a1").size(), 1);
    EXPECT_TRUE(w.scansOf("a1")[0].automatic);
    EXPECT_EQ(w.scansOf("a1")[0].state, ETaskState::done);
    EXPECT_EQ(w.scansOf("lost").size(), 1);
    EXPECT_EQ(w.scansOf("lost")[0].state, ETaskState::failed);
    EXPECT_TRUE(w.scansOf("idea").isEmpty());
    EXPECT_TRUE(w.scansOf("play").isEmpty());

    auto record = readDailyScanRecord(w.preferences);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->day, "2024-05-01");
    EXPECT_EQ(record->searched, 2);
    ASSERT_TRUE(record->unfinished.contains("lost"));
    EXPECT_EQ(record->unfinished.size(), 1u);
    // The failed app is not started for today any more, so the day is not complete.
    EXPECT_FALSE(awaitTask(w.daily->isDailyScanComplete()));

    // A manual scan leaves the record alone.
    const TaskRecord manual =
        w.world.engine->scanApp(*awaitTask(w.world.apps.findAppById("a1")), std::nullopt, false, true);
    w.world.runTask(manual);
    EXPECT_EQ(readDailyScanRecord(w.preferences), record);

    // The next tick queues the failed app again, and only it.
    w.runTo(QTime(9, 19));
    EXPECT_EQ(w.scansOf("lost").size(), 2);
    EXPECT_EQ(w.scansOf("a1").size(), 2);
    EXPECT_FALSE(awaitTask(w.world.engine->searchedTodayKeys(std::nullopt)).isEmpty());

    // The stored text reads with python: six keys in order, a time to the microsecond.
    QProcess python;
    python.start("python3",
                 {"-c",
                  "import json, sys, datetime\n"
                  "prefs = json.load(open(sys.argv[1]))\n"
                  "record = json.loads(prefs['dailyScan']['value'])\n"
                  "print(' '.join(record.keys()))\n"
                  "print(datetime.datetime.fromisoformat(record['endedAt']).year)\n",
                  w.world.home.filePath("preferences.json")});
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()), "day endedAt searched failed issue unfinished\n2024\n")
        << python.readAllStandardError().toStdString();
}
