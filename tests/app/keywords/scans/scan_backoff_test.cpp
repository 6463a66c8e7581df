/*
 * Runs whole-app scans against a fake store and checks how long a refused run waits, when it gives
 * up and which rows it leaves behind. Where a test plans answers, it does so before queuing the
 * scan, because requests use the plans up in order and get normal answers after the last one. The
 * world records waits after refusals apart from the pauses that merely space requests.
 */
#include "tests/app/keywords/scans/scan_world.h"

#include "tests/support/await_task.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

QJsonObject answer(int status, int count, std::optional<int> retryAfter = std::nullopt)
{
    QJsonObject plan{{"status", status}, {"count", count}};
    if (retryAfter)
        plan.insert("retryAfter", *retryAfter);
    return plan;
}

// Answers the next request normally.
QJsonObject normal()
{
    // With no status the answer is a success, yet it still uses up one planned place, so a refusal
    // planned after it meets the following request.
    return QJsonObject{{"count", 1}};
}

qint64 storedRows(ScanWorld &world)
{
    return test::awaitTask(world.snapshots.snapshotKeysOfDay("2024-05-01")).size();
}

} // namespace

TEST(ScanBackoff, RefusalsAreWaitedOutByTheListThenGivenUp)
{
    struct Case
    {
        const char *name;
        std::vector<QJsonObject> plans;
        QList<double> waits;
        int count;
        int issues;
        bool refused;
        ETaskState state;
    };
    // In the last case "budget" is refused, waits 60 s, then fails with 500 and becomes the one
    // issue; "chess" is refused next and waits 180 s, as only a success returns to the top of the
    // list.
    const std::vector<Case> cases = {
        {"twelve refusals without a retry time",
         {answer(429, 12)},
         {60, 180, 360, 600, 900, 1200, 1500, 1800, 2100, 2400, 2400},
         0,
         0,
         true,
         ETaskState::failed},
        {"a retry time replaces the list", {answer(429, 1, 120)}, {120}, 2, 0, false, ETaskState::done},
        {"unavailable twice, then answers", {answer(503, 2)}, {60, 180}, 2, 0, false, ETaskState::done},
        {"refusal, success, refusal starts the list again",
         {answer(429, 1), normal(), answer(429, 1)},
         {60, 60},
         2,
         0,
         false,
         ETaskState::done},
        {"refusal, another failure, refusal goes on down the list",
         {answer(429, 1), answer(500, 1), answer(429, 1)},
         {60, 180},
         1,
         1,
         false,
         ETaskState::done},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScanWorld world;
        ASSERT_TRUE(world.store.isRunning());
        const TrackedApp app = world.addApp("a1", {"us"}, {"budget", "chess"});
        for (const QJsonObject &plan : c.plans)
            world.store.plan(plan);
        const TaskRecord task = world.runTask(world.engine->scanApp(app));
        EXPECT_EQ(world.waits, c.waits);
        EXPECT_EQ(task.state, c.state);
        EXPECT_EQ(task.count, c.count);
        EXPECT_EQ(task.issues, c.issues);
        EXPECT_EQ(task.refused, c.refused);
        EXPECT_EQ(task.retryAfter, std::nullopt);
        EXPECT_EQ(storedRows(world), c.count);
        if (c.refused) {
            EXPECT_EQ(task.error, task.issue);
            EXPECT_TRUE(task.error && !task.error->isEmpty());
            // Twelve refusals leave eleven waits between them; the twelfth ends the run, and with
            // a count of 0 "chess" was never reached.
            EXPECT_EQ(world.store.requests().size(), 12);
        }
    }
}

TEST(ScanBackoff, AStopDuringAWaitEndsItAtOnceWithTheCountsStored)
{
    ScanWorld world;
    const TrackedApp app = world.addApp("a1", {"us"}, {"budget", "chess"});
    world.store.plan(normal());
    world.store.plan(answer(429, 5));
    const TaskRecord queued = world.engine->scanApp(app);
    // Until the run waits after the refusal of its second phrase.
    ASSERT_TRUE(world.runUntil([&] {
        const auto now = world.queue.findTaskById(queued.id);
        return now && now->retryAfter.has_value();
    }));
    // Taken while the run waits: the clock counts microseconds, so dividing by 1000 gives
    // milliseconds, and 60000 adds the first wait of the list.
    const qint64 waitingFrom = world.clock.nowMicros();
    EXPECT_EQ(*world.queue.findTaskById(queued.id)->retryAfter,
              QDateTime::fromMSecsSinceEpoch(waitingFrom / 1000 + 60000, Qt::UTC));
    world.queue.stopTask(queued.id);
    ASSERT_TRUE(world.runUntil([&] { return world.finished(queued.id).has_value(); }));
    const TaskRecord task = *world.finished(queued.id);
    EXPECT_EQ(task.state, ETaskState::stopped);
    EXPECT_EQ(task.error, std::nullopt);
    EXPECT_EQ(task.count, 1);
    EXPECT_EQ(world.clock.nowMicros(), waitingFrom);
    // A wait is recorded once it has run out, so the one cut short by the stop is missing here,
    // just as the clock has not moved.
    EXPECT_TRUE(world.waits.isEmpty());
    EXPECT_EQ(storedRows(world), 1);
}

TEST(ScanBackoff, ThePacerSpacesTheRequestsOfOneRun)
{
    ScanWorld world;
    const TrackedApp app = world.addApp("a1", {"us"}, {"budget", "chess", "puzzle", "sudoku"});
    const TaskRecord task = world.runTask(world.engine->scanApp(app));
    EXPECT_EQ(task.state, ETaskState::done);
    EXPECT_EQ(task.count, 4);
    // The module asks for one second between requests: three waits for a slot.
    EXPECT_EQ(world.paces, (QList<double>{1, 1, 1}));
    EXPECT_EQ(world.store.requests().size(), 4);
}
