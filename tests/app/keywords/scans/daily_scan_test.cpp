#include "app/keywords/scans/daily_scan.h"
#include "app/keywords/scans/source_chart_reads.h"

#include "tests/app/keywords/scans/scan_world.h"
#include "tests/support/await_task.h"

#include <QJsonObject>
#include <QProcess>
#include <QUrl>
#include <QUrlQuery>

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

    void startDaily(std::shared_ptr<DailyChartReads> charts = nullptr)
    {
        daily = std::make_unique<DailyScan>(*world.engine, world.apps, world.keywords, preferences, charts);
    }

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

// Chart reads as the test sets them, with each read asked for.
class ChartReadsDouble : public DailyChartReads
{
public:
    bool servesCharts(const TrackedApp &) const override { return serves; }
    QCoro::Task<QStringList> chartReadsDue(TrackedApp, QString) override { co_return due; }
    void queueChartRead(const TrackedApp &app, const QString &today) override { queued << app.id + "|" + today; }

    bool serves = true;
    QStringList due;
    QStringList queued;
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

// The day's record and the ticks follow one rule of what did not finish.
TEST(DailyScan, AScanStoppedAfterSomeFailedPhrasesIsNeitherListedNorQueuedAgain)
{
    DailyWorld w(QTime(9, 30));
    w.world.settings.autoScanHour = 9;
    QStringList phrases;
    for (int i = 0; i < 10; ++i)
        phrases << QStringLiteral("phrase %1").arg(i);
    w.world.addApp("a1", {"us"}, phrases);
    // Two phrases fail, then the store asks to wait: the user stops the scan from the tray.
    w.world.store.plan(QJsonObject{{"status", 500}, {"count", 2}});
    w.world.store.plan(QJsonObject{{"status", 429}, {"count", 100}});
    w.startDaily();
    ASSERT_TRUE(w.world.runUntil([&] {
        const QList<TaskRecord> scans = w.scansOf("a1");
        return !scans.isEmpty() && scans[0].retryAfter.has_value();
    }));
    w.world.queue.stopAllTasks();
    w.runTo(QTime(9, 59)); // two more ticks

    const QList<TaskRecord> scans = w.scansOf("a1");
    ASSERT_EQ(scans.size(), 1);
    EXPECT_EQ(scans[0].state, ETaskState::stopped);
    EXPECT_EQ(scans[0].total, 10);
    EXPECT_EQ(scans[0].issues, 2);
    EXPECT_EQ(scans[0].count, 0);
    const auto record = readDailyScanRecord(w.preferences);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->failed, 2);
    EXPECT_TRUE(record->unfinished.empty()) << record->unfinished.begin()->second.toStdString();
    EXPECT_TRUE(awaitTask(w.daily->isDailyScanComplete()));
}

TEST(DailyScan, AScanWhosePhrasesAllFailedIsListedUntilALaterTickFinishesIt)
{
    DailyWorld w(QTime(9, 30));
    w.world.settings.autoScanHour = 9;
    w.world.addApp("a1", {"us"}, {"budget"});
    w.world.store.plan(QJsonObject{{"status", 500}, {"count", 1}});
    w.startDaily();
    w.runTo(QTime(9, 31)); // the first tick only

    QList<TaskRecord> scans = w.scansOf("a1");
    ASSERT_EQ(scans.size(), 1);
    EXPECT_EQ(scans[0].state, ETaskState::done);
    EXPECT_EQ(scans[0].issues, 1);
    auto record = readDailyScanRecord(w.preferences);
    ASSERT_TRUE(record);
    ASSERT_EQ(record->unfinished.size(), 1u);
    EXPECT_EQ(record->unfinished.begin()->first, "a1");
    EXPECT_FALSE(awaitTask(w.daily->isDailyScanComplete()));

    // The next tick queues it again; its scan finishes and takes it off the list.
    w.runTo(QTime(9, 41));
    scans = w.scansOf("a1");
    ASSERT_EQ(scans.size(), 2);
    EXPECT_EQ(scans[1].issues, 0);
    record = readDailyScanRecord(w.preferences);
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->unfinished.empty());
    EXPECT_EQ(record->searched, 1);
    EXPECT_EQ(record->failed, 1);
    EXPECT_TRUE(awaitTask(w.daily->isDailyScanComplete()));
    w.runTo(QTime(10, 5));
    EXPECT_EQ(w.scansOf("a1").size(), 2);
}

TEST(DailyScan, ChartsAreDueBySourceCategoriesAndStoreId)
{
    struct Case
    {
        const char *name;
        bool serves;
        QStringList categories;
        std::optional<QString> storeId;
        QStringList due;
        bool expected;
    };
    const Case cases[] = {
        {"no chart source", false, {"games"}, "id1", {"games|us"}, false},
        {"a category still to read", true, {"games"}, "id1", {"games|us"}, true},
        {"every category read today", true, {"games"}, "id1", {}, false},
        {"no categories, a store id to learn them", true, {}, "id1", {}, true},
        {"no categories and no store id", true, {}, std::nullopt, {}, false},
    };
    DailyWorld w(QTime(9, 30));
    w.world.settings.autoScanHour = 9;
    TrackedApp app = w.world.addApp("a1", {"us"}, {"budget"});
    auto charts = std::make_shared<ChartReadsDouble>();
    w.startDaily(charts);
    for (const Case &c : cases) {
        charts->serves = c.serves;
        charts->due = c.due;
        app.categories = c.categories;
        app.storeId = c.storeId;
        EXPECT_EQ(awaitTask(w.daily->chartReadDue(app)), c.expected) << c.name;
    }
}

TEST(DailyScan, TheTickQueuesOneChartReadBesideEachScanAndChartsDueKeepTheDayOpen)
{
    DailyWorld w(QTime(9, 30));
    w.world.settings.autoScanHour = 9;
    TrackedApp app = w.world.addApp("a1", {"us"}, {"budget"});
    app.categories = {"games"};
    awaitTask(w.world.apps.updateApp(app));
    auto charts = std::make_shared<ChartReadsDouble>();
    charts->due = {"games|us"};
    w.startDaily(charts);
    w.runTo(QTime(9, 55)); // the 40 s tick and two of the 600 s ones
    EXPECT_EQ(charts->queued, QStringList{"a1|2024-05-01"});
    EXPECT_EQ(w.scansOf("a1").size(), 1);
    // Every phrase searched, yet the charts are still due.
    EXPECT_TRUE(awaitTask(w.daily->isDailyScanNeeded()));
    charts->due.clear();
    EXPECT_FALSE(awaitTask(w.daily->isDailyScanNeeded()));

    // A store no chart source serves gets its scan and no chart read.
    DailyWorld other(QTime(9, 30));
    other.world.settings.autoScanHour = 9;
    other.world.addApp("a2", {"us"}, {"budget"});
    auto none = std::make_shared<ChartReadsDouble>();
    none->serves = false;
    other.startDaily(none);
    other.runTo(QTime(9, 35));
    EXPECT_TRUE(none->queued.isEmpty());
    EXPECT_EQ(other.scansOf("a2").size(), 1);
}

// The reads through the python module and the fake store: each category in each market
// once a day, the chart request's pages as the store logged them.
TEST(DailyScan, SourceChartReadsReadEachCategoryAndMarketOnceADay)
{
    DailyWorld w(QTime(9, 30));
    w.world.settings.autoScanHour = 9;
    TrackedApp app = w.world.addApp("a1", {"us", "gb"}, {"budget"});
    app.categories = {"games", "finance"};
    awaitTask(w.world.apps.updateApp(app));
    auto charts = std::make_shared<SourceChartReads>(
        moduleScanRouting(*w.world.modules, [&w] { return w.world.settings; }), w.world.queue);
    EXPECT_TRUE(charts->servesCharts(app));
    EXPECT_EQ(awaitTask(charts->chartReadsDue(app, "2024-05-01")).size(), 4);
    w.world.otherCallsInFlight = [&charts] { return charts->callsInFlight(); };
    w.startDaily(charts);
    w.runTo(QTime(9, 55));

    QList<TaskRecord> reads;
    for (const TaskRecord &task : w.world.queue.currentTaskList())
        if (task.kind == ETaskKind::charts)
            reads << task;
    ASSERT_EQ(reads.size(), 1);
    EXPECT_TRUE(reads[0].automatic);
    EXPECT_EQ(reads[0].state, ETaskState::done);
    EXPECT_EQ(reads[0].count, 4) << reads[0].issue.value_or("").toStdString();
    QStringList chartPages;
    for (const auto &request : w.world.store.requests())
        if (request.path.startsWith("/chart"))
            chartPages << QUrlQuery(QUrl(request.path).query()).queryItemValue("category") + " " +
                    QUrlQuery(QUrl(request.path).query()).queryItemValue("country") + " " +
                    QUrlQuery(QUrl(request.path).query()).queryItemValue("page");
    // games has six apps (two pages), finance five (two pages); nothing read twice.
    EXPECT_EQ(chartPages,
              (QStringList{"games us 1", "games us 2", "games gb 1", "games gb 2", "finance us 1", "finance us 2",
                           "finance gb 1", "finance gb 2"}));
    EXPECT_TRUE(awaitTask(charts->chartReadsDue(app, "2024-05-01")).isEmpty());
    EXPECT_FALSE(awaitTask(w.daily->isDailyScanNeeded()));
    EXPECT_EQ(awaitTask(charts->chartReadsDue(app, "2024-05-02")).size(), 4);
}
