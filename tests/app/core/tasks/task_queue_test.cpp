/*
 * Drives TaskQueue through whole task lives without real work: each task gets a Gate, its work
 * waits there, and opening the gate ends it with a chosen outcome. The tests cover which tasks
 * count as the same, the limit of ten, one running task per lane, order, failures, stopping, start
 * signals, history, notices and draining. Opening a gate moves the queue on inside that call, so
 * states are checked right after it, while signals need deliverNotices first. Works have to end
 * before their queue goes, so tests stop the tasks first and open the gates afterwards.
 */
#include "tests/app/core/tasks/task_test_kit.h"

#include "app/core/tasks/task_lines.h"
#include "app/core/util/operation_error.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>

namespace quorvel::test {
namespace {

// Holds a queue, a test clock and the gates by name, so a test can queue a task in one line and
// end it later by its name.
class TaskQueueTest : public ::testing::Test
{
protected:
    std::shared_ptr<Gate> gate(const QString &name)
    {
        auto made = std::make_shared<Gate>();
        // A second gate under the same name would replace the first one, which TearDown could then
        // no longer open, so names have to differ within a test.
        gates[name] = made;
        return made;
    }
    // The record returned is a copy from the time of queueing. Later states have to be read
    // through stateOf. When the queue gives back an existing task, the new gate is stored all the
    // same but its work is not called.
    TaskRecord queue(const QString &name, ETaskKind kind, const QString &appId, TaskParams params = {})
    {
        return tasks.enqueueTask(kind, trackedApp(appId), gatedWork(gate(name)), std::move(params));
    }
    // Looks the task up afresh by id. value() throws if the queue no longer keeps it, for example
    // after it was pushed out of the history.
    ETaskState stateOf(const TaskRecord &record) const { return tasks.findTaskById(record.id).value().state; }
    void TearDown() override
    {
        // Every work ends, so no run outlives its queue.
        tasks.stopAllTasks();
        // The gates open only after everything was stopped, so a lane that becomes free here finds
        // no queued task to start. Gates that a test has already opened are opened once more.
        for (auto &[name, g] : gates)
            g->open();
    }

    // Declared before the queue, so the test clock is in place when the queue is made and is still
    // there when it is destroyed.
    ClockScope clockScope;
    TaskQueue tasks;
    std::map<QString, std::shared_ptr<Gate>> gates;
};

// The default source puts these scans into one lane, "source:results-gp", which is how many tests
// make a second task wait.
TaskParams scanOf(QStringList markets, QString source = QStringLiteral("results-gp"))
{
    TaskParams params;
    params.sourceId = std::move(source);
    params.markets = std::move(markets);
    return params;
}

// Two tasks queued one after the other. The first is always for app "a", and same says whether the
// second request should be answered with the first task.
struct DuplicateCase
{
    const char *name;
    ETaskKind firstKind;
    TaskParams first;
    ETaskKind secondKind;
    TaskParams second;
    QString secondApp;
    bool same;
};

TEST_F(TaskQueueTest, TheSameActiveTaskIsGivenBackInsteadOfASecondOne)
{
    // sourceName is the same in all these rows, so a difference can come only from sourceId.
    auto numbersFrom = [](QString source) {
        TaskParams params;
        params.sourceId = std::move(source);
        params.sourceName = QStringLiteral("Numbers module");
        return params;
    };
    auto bring = [](std::optional<QString> from, QStringList markets, QStringList ids) {
        TaskParams params;
        params.fromMarket = std::move(from);
        params.markets = std::move(markets);
        params.keywordIds = std::move(ids);
        return params;
    };
    const QString a = QStringLiteral("a");
    // Markets and keyword ids are compared as sets, without regard to order. App, kind and
    // fromMarket have to match, and an unset fromMarket equals only another unset one. The source
    // decides for numbers but not for scans.
    const std::vector<DuplicateCase> cases = {
        {"markets in another order", ETaskKind::scan, scanOf({"us", "gp-de", "kz"}), ETaskKind::scan,
         scanOf({"kz", "us", "gp-de"}), a, true},
        {"one market fewer", ETaskKind::scan, scanOf({"us", "kz"}), ETaskKind::scan, scanOf({"us"}), a, false},
        {"same length, another market", ETaskKind::scan, scanOf({"us", "kz"}), ETaskKind::scan, scanOf({"us", "by"}), a,
         false},
        {"a scan's source is not compared", ETaskKind::scan, scanOf({"us"}, "one"), ETaskKind::scan,
         scanOf({"us"}, "other"), a, true},
        {"another app", ETaskKind::scan, scanOf({"us"}), ETaskKind::scan, scanOf({"us"}), "b", false},
        {"another kind", ETaskKind::scan, scanOf({"us"}), ETaskKind::charts, scanOf({"us"}), a, false},
        {"both without fromMarket", ETaskKind::bringKeywords, bring(std::nullopt, {"us"}, {"k1", "k2"}),
         ETaskKind::bringKeywords, bring(std::nullopt, {"us"}, {"k2", "k1"}), a, true},
        {"fromMarket on one side only", ETaskKind::bringKeywords, bring(std::nullopt, {"us"}, {}),
         ETaskKind::bringKeywords, bring(QStringLiteral("kz"), {"us"}, {}), a, false},
        {"another fromMarket", ETaskKind::bringKeywords, bring(QStringLiteral("by"), {"us"}, {}),
         ETaskKind::bringKeywords, bring(QStringLiteral("kz"), {"us"}, {}), a, false},
        {"keyword ids differ", ETaskKind::scan, bring(std::nullopt, {}, {"k1", "k2"}), ETaskKind::scan,
         bring(std::nullopt, {}, {"k1", "k3"}), a, false},
        {"numbers of one source", ETaskKind::numbers, numbersFrom("mod"), ETaskKind::numbers, numbersFrom("mod"), a,
         true},
        {"numbers of another source", ETaskKind::numbers, numbersFrom("mod"), ETaskKind::numbers,
         numbersFrom("other-mod"), a, false},
    };
    for (const DuplicateCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh queue for each row, so a task left from an earlier row cannot be taken for the
        // duplicate.
        TaskQueue queue;
        auto firstGate = std::make_shared<Gate>();
        auto secondGate = std::make_shared<Gate>();
        const TaskRecord first = queue.enqueueTask(c.firstKind, trackedApp(a), gatedWork(firstGate), c.first);
        const TaskRecord second =
            queue.enqueueTask(c.secondKind, trackedApp(c.secondApp), gatedWork(secondGate), c.second);
        EXPECT_EQ(second.id == first.id, c.same);
        // A duplicate must not add an entry: the list holds 1 task when they are the same and 2
        // otherwise.
        EXPECT_EQ(queue.currentTaskList().size(), c.same ? 1 : 2);
        if (c.same) {
            // The work handed in with a duplicate is dropped without being called.
            EXPECT_EQ(secondGate->calls, 0);
        }
        // Both tasks are stopped before the gates open, so a queued second task is not started by
        // the first one ending. This queue goes at the end of the round, and its works have to be
        // over by then.
        queue.stopAllTasks();
        firstGate->open();
        secondGate->open();
    }
}

TEST_F(TaskQueueTest, AStoppedTaskIsNoLongerTheSameTaskEvenWhileItStillRuns)
{
    const TaskRecord first = queue("first", ETaskKind::scan, "a", scanOf({"us"}));
    ASSERT_EQ(stateOf(first), ETaskState::running);
    tasks.stopTask(first.id);
    // Stopping a running task is only a request. It stays running and keeps its lane until its
    // work returns.
    EXPECT_EQ(stateOf(first), ETaskState::running);

    const TaskRecord again = queue("again", ETaskKind::scan, "a", scanOf({"us"}));
    // A task asked to stop no longer counts as the same one, or the user would be given back a
    // scan that is about to end.
    EXPECT_NE(again.id, first.id);
    EXPECT_EQ(stateOf(again), ETaskState::queued);
    // The first work returns, its task ends as stopped, and the freed lane goes to the waiting
    // scan, all inside this call.
    gates["first"]->open();
    EXPECT_EQ(stateOf(first), ETaskState::stopped);
    EXPECT_EQ(stateOf(again), ETaskState::running);
}

// The set is a union over one app's scans, both running and queued. k9 belongs to another app and
// k8 to a task of another kind, so neither appears.
TEST_F(TaskQueueTest, KeywordsOfActiveScansLeaveOutStoppedOnesAndOtherApps)
{
    auto keywordsOf = [](QStringList uids) {
        TaskParams params;
        params.markets = {"us"};
        params.keywordIds = std::move(uids);
        return params;
    };
    const TaskRecord running = queue("running", ETaskKind::scan, "a", keywordsOf({"k1", "k2"}));
    queue("queued", ETaskKind::scan, "a", keywordsOf({"k3"}));
    queue("other app", ETaskKind::scan, "b", keywordsOf({"k9"}));
    queue("meanings", ETaskKind::meanings, "a", keywordsOf({"k8"}));
    EXPECT_EQ(keywordUidsInQueuedScans(tasks, "a"), (QSet<QString>{"k1", "k2", "k3"}));
    // Asked to stop, though its work has not returned yet.
    tasks.stopTask(running.id);
    ASSERT_EQ(stateOf(running), ETaskState::running);
    // k1 and k2 drop out as soon as the stop is asked for, before the work has returned, since
    // that scan can no longer be relied on to cover them.
    EXPECT_EQ(keywordUidsInQueuedScans(tasks, "a"), QSet<QString>{"k3"});
    EXPECT_TRUE(keywordUidsInQueuedScans(tasks, "nobody").isEmpty());
}

TEST_F(TaskQueueTest, ASourceBelongsOnlyToKindsThatAskOne)
{
    struct Case
    {
        ETaskKind kind;
        std::optional<QString> source;
        bool accepted;
    };
    // Three rules meet here: charts, checks and scans may carry a source, a numbers task must have
    // one, and the other kinds tried here must not.
    const std::vector<Case> cases = {
        {ETaskKind::charts, QStringLiteral("charts-gp"), true},
        {ETaskKind::checkKeywords, QStringLiteral("hints-gp"), true},
        {ETaskKind::scan, std::nullopt, true},
        {ETaskKind::meanings, QStringLiteral("results-gp"), false},
        {ETaskKind::findKeywords, QStringLiteral("hints-gp"), false},
        {ETaskKind::numbers, std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(enumName(c.kind).toStdString());
        TaskQueue queue;
        TaskParams params;
        params.sourceId = c.source;
        auto work = std::make_shared<Gate>();
        if (c.accepted) {
            EXPECT_NO_THROW(queue.enqueueTask(c.kind, trackedApp("a"), gatedWork(work), params));
            queue.stopAllTasks();
        } else {
            try {
                queue.enqueueTask(c.kind, trackedApp("a"), gatedWork(work), params);
                // Reached only if nothing was thrown; without it a queue that accepted the task
                // would pass unnoticed.
                ADD_FAILURE() << "accepted";
            } catch (const OperationError &error) {
                EXPECT_EQ(error.kind(), EActionFailure::invalid);
                EXPECT_EQ(error.message(),
                          QStringLiteral("Only a task that asks a source of data has one, a module of numbers "
                                         "always: ") +
                              enumName(c.kind));
            }
            // The refusal comes before the task is listed, so nothing is left behind.
            EXPECT_TRUE(queue.currentTaskList().isEmpty());
        }
        work->open();
    }
}

TEST_F(TaskQueueTest, TenCountedTasksFillTheQueueAndOthersStillEnter)
{
    struct Case
    {
        const char *name;
        ETaskKind kind;
        TaskParams params;
        bool accepted;
    };
    // Three things keep a task out of the count: being automatic, waiting for another task, and
    // the kind shapeIdea. Such tasks enter even when ten counted ones are there.
    TaskParams automatic = scanOf({"us"});
    automatic.automatic = true;
    TaskParams waiting = scanOf({"us"});
    // No task with this id exists in the queue. A set waitsFor is enough for the task to go
    // uncounted.
    waiting.waitsFor = QStringLiteral("some-task");
    const std::vector<Case> cases = {
        {"a user's scan", ETaskKind::scan, scanOf({"us"}), false},
        {"an AI task", ETaskKind::meanings, {}, false},
        {"an automatic scan", ETaskKind::scan, automatic, true},
        {"a scan that waits for another task", ETaskKind::scan, waiting, true},
        {"shaping an idea", ETaskKind::shapeIdea, {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TaskQueue queue;
        std::vector<std::shared_ptr<Gate>> works;
        auto work = [&works] {
            // The vector shares ownership of each gate with its work, so all of them can still be
            // opened at the end of the round.
            works.push_back(std::make_shared<Gate>());
            return gatedWork(works.back());
        };
        // Each scan has its own app, or the second would already be a duplicate. They share one
        // lane, so one runs and nine wait: waiting tasks fill the limit just like the running one.
        for (int i = 0; i < 10; ++i)
            queue.enqueueTask(ETaskKind::scan, trackedApp(QString::number(i)), work(), scanOf({"us"}));
        EXPECT_FALSE(queue.canQueueMoreTasks());
        if (c.accepted) {
            EXPECT_NO_THROW(queue.enqueueTask(c.kind, trackedApp("extra"), work(), c.params));
            EXPECT_EQ(queue.currentTaskList().size(), 11);
        } else {
            try {
                queue.enqueueTask(c.kind, trackedApp("extra"), work(), c.params);
                ADD_FAILURE() << "an eleventh counted task entered";
            } catch (const TaskQueueFullError &full) {
                EXPECT_EQ(full.limit(), 10);
                EXPECT_EQ(queueFullText(full),
                          QStringLiteral("The queue is full: at most 10 tasks at a time. "
                                         "Wait until one of them is over."));
                // std::current_exception holds the error only inside a handler, so the conversion
                // has to happen here. It turns the full queue into a busy failure with a hint for
                // the caller.
                const OperationError error = toOperationError(std::current_exception());
                EXPECT_EQ(error.kind(), EActionFailure::busy);
                EXPECT_EQ(error.hint(), QStringLiteral("Wait for a task to end (tasks_wait), then call again."));
            }
            // The refused task left no entry, so the ten from before are still the whole list.
            EXPECT_EQ(queue.currentTaskList().size(), 10);
        }
        // A duplicate is given back even with the queue full.
        EXPECT_NO_THROW(queue.enqueueTask(ETaskKind::scan, trackedApp("3"), work(), scanOf({"us"})));
        // Stopping first matters here too: opening the gate of the running scan would otherwise
        // start the next of the waiting ones.
        queue.stopAllTasks();
        for (auto &g : works)
            g->open();
    }
}

TEST_F(TaskQueueTest, UncountedTasksLeaveRoomForTenCountedOnes)
{
    TaskParams automatic = scanOf({"us"});
    automatic.automatic = true;
    TaskParams waiting;
    waiting.waitsFor = QStringLiteral("other");
    queue("auto", ETaskKind::scan, "x", automatic);
    queue("waits", ETaskKind::meanings, "y", waiting);
    queue("idea", ETaskKind::shapeIdea, "z");
    // Nine counted tasks on top of three uncounted ones make twelve entries, yet one place is
    // still free because only the nine are counted.
    for (int i = 0; i < 9; ++i)
        queue(QString::number(i), ETaskKind::scan, QString::number(i), scanOf({"us"}));
    EXPECT_TRUE(tasks.canQueueMoreTasks());
    EXPECT_NO_THROW(queue("tenth", ETaskKind::scan, "10", scanOf({"us"})));
    EXPECT_FALSE(tasks.canQueueMoreTasks());

    // A finished task gives its place back.
    gates["idea"]->open();
    gates["auto"]->open();
    // The two tasks that just ended were never counted, so the ten counted ones still fill the
    // queue.
    EXPECT_FALSE(tasks.canQueueMoreTasks());
    // Finished tasks stay in the list, so index 4 comes after auto, waits, idea and scan "0",
    // which is scan "1". It is still queued, so stopping it ends it at once and frees a counted
    // place.
    tasks.stopTask(tasks.currentTaskList().at(4).id);
    EXPECT_TRUE(tasks.canQueueMoreTasks());
    tasks.stopAllTasks();
}

// A lane is named after the source or the kind of AI work, not after the task's kind or app. Tasks
// of different lanes run side by side.
TEST_F(TaskQueueTest, OneTaskPerLaneRunsAtATime)
{
    // Queued in one turn: the first takes its source's lane before the second looks.
    const TaskRecord first = queue("first", ETaskKind::scan, "a", scanOf({"us"}));
    // Another app and another market, but the same source, so it has to wait for the first.
    const TaskRecord second = queue("second", ETaskKind::scan, "b", scanOf({"gp-de"}));
    TaskParams otherCharts;
    otherCharts.sourceId = QStringLiteral("charts-gp");
    const TaskRecord charts = queue("charts", ETaskKind::charts, "a", otherCharts);
    TaskParams sameCharts;
    // Charts that read from the scans' source join the scans' lane, while the charts above, on
    // "charts-gp", run at once.
    sameCharts.sourceId = QStringLiteral("results-gp");
    const TaskRecord chartsOfSameSource = queue("sameCharts", ETaskKind::charts, "b", sameCharts);
    const TaskRecord meanings = queue("meanings", ETaskKind::meanings, "a");
    // Bringing keywords shares the lane "ai:translation" with meanings, so it waits although it is
    // a different kind for a different app.
    const TaskRecord bring = queue("bring", ETaskKind::bringKeywords, "b");

    struct Expect
    {
        const char *name;
        TaskRecord record;
        ETaskState state;
    };
    // Takes the records only for their ids and reads the present states. The name has to match the
    // one given to queue, because it also finds the gate.
    auto check = [&](const std::vector<Expect> &expected) {
        for (const Expect &e : expected) {
            SCOPED_TRACE(e.name);
            EXPECT_EQ(stateOf(e.record), e.state);
            // A queued task's work must not have been called yet, and one that has started must
            // have been called exactly once.
            EXPECT_EQ(gates[e.name]->calls, e.state == ETaskState::queued ? 0 : 1);
        }
    };
    check({{"first", first, ETaskState::running},
           {"second", second, ETaskState::queued},
           {"charts", charts, ETaskState::running},
           {"sameCharts", chartsOfSameSource, ETaskState::queued},
           {"meanings", meanings, ETaskState::running},
           {"bring", bring, ETaskState::queued}});
    EXPECT_TRUE(tasks.isLaneBusy(QStringLiteral("source:results-gp")));
    EXPECT_TRUE(tasks.isLaneBusy(QStringLiteral("ai:translation")));

    gates["first"]->open(outcomeOf(4));
    // Two tasks were waiting for this lane, and the one queued earlier gets it.
    check({{"first", first, ETaskState::done},
           {"second", second, ETaskState::running},
           {"sameCharts", chartsOfSameSource, ETaskState::queued}});
    gates["second"]->open();
    check({{"sameCharts", chartsOfSameSource, ETaskState::running}});
    gates["meanings"]->open();
    check({{"bring", bring, ETaskState::running}});
    tasks.stopAllTasks();
    for (auto &[name, g] : gates)
        g->open();
    // Once the stopped works have returned no lane is held any more, and the count of runs is back
    // to 0.
    EXPECT_FALSE(tasks.isLaneBusy(QStringLiteral("source:results-gp")));
    EXPECT_EQ(tasks.runningCount(), 0);
}

TEST_F(TaskQueueTest, AUsersTaskRunsBeforeAnEarlierAutomaticOne)
{
    // Holds the lane while the others line up, so the order in which they start is the queue's
    // choice.
    const TaskRecord busy = queue("busy", ETaskKind::scan, "a", scanOf({"us"}));
    TaskParams automatic = scanOf({"us"});
    automatic.automatic = true;
    const TaskRecord daily = queue("daily", ETaskKind::scan, "b", automatic);
    const TaskRecord dailyToo = queue("dailyToo", ETaskKind::scan, "c", automatic);
    const TaskRecord users = queue("users", ETaskKind::scan, "d", scanOf({"us"}));

    gates["busy"]->open();
    // The user's scan was queued last but goes ahead of both automatic ones. It does not interrupt
    // a run: it had to wait for busy to end.
    EXPECT_EQ(stateOf(users), ETaskState::running);
    EXPECT_EQ(stateOf(daily), ETaskState::queued);
    gates["users"]->open();
    // Among the app's own tasks the order of queueing holds.
    EXPECT_EQ(stateOf(daily), ETaskState::running);
    EXPECT_EQ(stateOf(dailyToo), ETaskState::queued);
    gates["daily"]->open();
    EXPECT_EQ(stateOf(dailyToo), ETaskState::running);
    gates["dailyToo"]->open();
    EXPECT_EQ(stateOf(busy), ETaskState::done);
}

// A failure may come as an exception or as an outcome with an error. Both end the task as failed,
// but only the returned outcome can bring counts along, so the exception leaves 0 and the other
// keeps 7.
TEST_F(TaskQueueTest, AFailedWorkEndsItsTaskAndTheLaneGoesOn)
{
    struct Case
    {
        const char *name;
        std::function<void(Gate &)> end;
        ETaskState state;
        std::optional<QString> error;
        int count;
    };
    const std::vector<Case> cases = {
        {"throws a source error", [](Gate &g) { g.failWithSourceError(); }, ETaskState::failed,
         QStringLiteral("The store did not answer"), 0},
        {"returns an error with counts", [](Gate &g) { g.open(outcomeOf(7, 2, QStringLiteral("Bad key"))); },
         ETaskState::failed, QStringLiteral("Bad key"), 7},
        {"returns an outcome", [](Gate &g) { g.open(outcomeOf(7, 2)); }, ETaskState::done, std::nullopt, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TaskQueue queue;
        auto work = std::make_shared<Gate>();
        auto next = std::make_shared<Gate>();
        const TaskRecord task = queue.enqueueTask(ETaskKind::scan, trackedApp("a"), gatedWork(work), scanOf({"us"}));
        const TaskRecord after = queue.enqueueTask(ETaskKind::scan, trackedApp("b"), gatedWork(next), scanOf({"us"}));
        // Ends the first work in the way of this row. The queue takes in the result and starts the
        // next task within this call.
        c.end(*work);
        const TaskRecord ended = queue.findTaskById(task.id).value();
        EXPECT_EQ(ended.state, c.state);
        EXPECT_EQ(ended.error, c.error);
        EXPECT_EQ(ended.count, c.count);
        // However the first task ended, its lane is handed on. A failure that kept the lane would
        // block the scans behind it for good.
        EXPECT_EQ(queue.findTaskById(after.id)->state, ETaskState::running);
        queue.stopAllTasks();
        next->open();
    }
}

TEST_F(TaskQueueTest, AWorkThatThrowsBeforeItsFirstWaitFailsLikeAnyOther)
{
    // The body has no co_await or co_return, so it is an ordinary function and the exception
    // leaves the call itself, before any Task object exists. The queue has to catch it there as
    // well as from an awaited run.
    TaskWork throwsAtOnce = [](TaskHandle) -> QCoro::Task<TaskOutcome> {
        throw std::runtime_error("No markets to scan");
    };
    const TaskRecord task = tasks.enqueueTask(ETaskKind::scan, trackedApp("a"), throwsAtOnce, scanOf({"us"}));
    const TaskRecord next = queue("next", ETaskKind::scan, "b", scanOf({"us"}));
    EXPECT_EQ(stateOf(task), ETaskState::failed);
    EXPECT_EQ(tasks.findTaskById(task.id)->error, QStringLiteral("No markets to scan"));
    // The failed start gave its lane back, so the next scan could start right away when it was
    // queued.
    EXPECT_EQ(stateOf(next), ETaskState::running);
}

// What a work saw when its start signal came: when, and whether it held its lane then.
struct StartSeen
{
    QDateTime at;
    bool laneBusy = false;
    // Starts as queued, so a signal that came too early, or a task not found in the list, would
    // show up as a wrong state.
    ETaskState state = ETaskState::queued;
    bool beforeFirstWait = false;
};

// A work that notes what the queue looks like at its start signal and then waits at its gate. The
// arguments come by value because the coroutine outlives the call that made it. The queue is a
// bare pointer and has to outlive the run.
QCoro::Task<TaskOutcome> signalledBody(TaskQueue *queue, QString appId, std::shared_ptr<Gate> gate,
                                       std::shared_ptr<std::optional<StartSeen>> seen, TaskHandle handle)
{
    ++gate->calls;
    co_await taskStartedSignal(handle);
    StartSeen now;
    now.at = appClock().now();
    now.laneBusy = queue->isLaneBusy(QStringLiteral("source:results-gp"));
    // The work is not told its own id, so it finds its record by app, which is why each test task
    // has an app of its own.
    for (const TaskRecord &task : queue->currentTaskList()) {
        if (task.appId == appId)
            now.state = task.state;
    }
    // The gate is still shut at this point if the signal came before the work's own wait.
    now.beforeFirstWait = !gate->release->isCancelled();
    *seen = now;
    co_await whenCancelled(gate->release);
    co_return gate->outcome;
}

TEST_F(TaskQueueTest, AWorkHearsItsStartWithItsLaneTakenBeforeItsFirstWait)
{
    // Two scans of one source queued in one turn: the second starts only when the first ends.
    std::vector<std::shared_ptr<std::optional<StartSeen>>> seen;
    std::vector<TaskRecord> records;
    for (const char *name : {"first", "second"}) {
        // Shared between the test and the coroutine. The inner optional stays empty until the work
        // hears its start, which is how the test knows whether that has happened.
        auto slot = std::make_shared<std::optional<StartSeen>>();
        seen.push_back(slot);
        auto work = gate(name);
        const QString appId = QString::fromLatin1(name);
        records.push_back(tasks.enqueueTask(
            ETaskKind::scan, trackedApp(appId),
            [this, work, slot, appId](TaskHandle handle) {
                return signalledBody(&tasks, appId, work, slot, std::move(handle));
            },
            scanOf({"us"})));
    }
    // The test clock moves only when advanced, so reading it after the calls still gives the time
    // at which the tasks were queued.
    const QDateTime queuedAt = clockScope.clock().now();
    // Heard inside the enqueue call, with no event delivered.
    ASSERT_TRUE(seen[0]->has_value());
    EXPECT_EQ((*seen[0])->at, queuedAt);
    EXPECT_TRUE((*seen[0])->laneBusy);
    EXPECT_EQ((*seen[0])->state, ETaskState::running);
    EXPECT_TRUE((*seen[0])->beforeFirstWait);
    // The second scan is in the same lane and has not been started, so its slot is empty.
    EXPECT_FALSE(seen[1]->has_value());

    // Someone else waiting on the queued task's handle hears of its start only when it
    // starts, and then finds it running in its lane.
    int heardOutside = 0;
    bool outsideSawItRunning = false;
    // Registered on the handle of a task that is still queued, whose work has not been called. It
    // therefore also checks the order: the listener runs before the work has written what it saw.
    tasks.taskHandle(records[1].id)->startGate()->whenOpen([&] {
        ++heardOutside;
        outsideSawItRunning = tasks.isLaneBusy(QStringLiteral("source:results-gp")) &&
            stateOf(records[1]) == ETaskState::running && !seen[1]->has_value();
    });
    // Time passing and delivered events must not start the task. Only the lane becoming free does.
    clockScope.clock().advance(7000);
    deliverNotices();
    EXPECT_FALSE(seen[1]->has_value());
    EXPECT_EQ(heardOutside, 0);

    gates["first"]->open(outcomeOf(1));
    ASSERT_TRUE(seen[1]->has_value());
    // The start time is when the lane was handed over, 7 seconds after queueing, not the time of
    // queueing.
    EXPECT_EQ((*seen[1])->at, queuedAt.addMSecs(7000));
    EXPECT_TRUE((*seen[1])->laneBusy);
    EXPECT_EQ((*seen[1])->state, ETaskState::running);
    EXPECT_TRUE((*seen[1])->beforeFirstWait);
    EXPECT_EQ(heardOutside, 1);
    EXPECT_TRUE(outsideSawItRunning);
    EXPECT_EQ(stateOf(records[0]), ETaskState::done);

    // Once started, a late listener hears at once; after the end there is no handle.
    bool lateHeard = false;
    // The gate stays open once the task has started, so a listener added now is called inside
    // whenOpen instead of waiting for a signal that is already past.
    tasks.taskHandle(records[1].id)->startGate()->whenOpen([&] { lateHeard = true; });
    EXPECT_TRUE(lateHeard);
    gates["second"]->open();
    EXPECT_EQ(tasks.taskHandle(records[1].id), std::nullopt);
}

TEST_F(TaskQueueTest, AQueuedTaskStoppedBeforeItStartsNeverSignalsItsStart)
{
    const TaskRecord running = queue("running", ETaskKind::scan, "a", scanOf({"us"}));
    const TaskRecord waiting = queue("waiting", ETaskKind::scan, "b", scanOf({"us"}));
    // Taken while the task is still queued, since an ended task has no handle to give. This copy
    // stays usable after the stop.
    const TaskHandle handle = tasks.taskHandle(waiting.id).value();
    int heard = 0;
    handle.startGate()->whenOpen([&] { ++heard; });

    tasks.stopTask(waiting.id);
    // Frees the lane that the stopped task was waiting for, the one moment at which it could
    // wrongly be started.
    gates["running"]->open();
    // Its lane is free again and the next queued task of it could start, but not this one.
    clockScope.clock().advance(60'000);
    deliverNotices();
    EXPECT_FALSE(tasks.isLaneBusy(QStringLiteral("source:results-gp")));
    EXPECT_EQ(heard, 0);
    // The gate stays shut for good, so code that waits for a start has to watch for cancellation
    // too.
    EXPECT_FALSE(handle.startGate()->isOpen());
    EXPECT_TRUE(handle.isCancelled());
    EXPECT_EQ(gates["waiting"]->calls, 0);
    EXPECT_EQ(stateOf(waiting), ETaskState::stopped);
}

TEST_F(TaskQueueTest, AQueuedTaskStopsAtOnceAndItsWorkNeverRuns)
{
    QSignalSpy ended(&tasks, &TaskQueue::taskEnded);
    const TaskRecord running = queue("running", ETaskKind::scan, "a", scanOf({"us"}));
    const TaskRecord waiting = queue("waiting", ETaskKind::scan, "b", scanOf({"us"}));
    // Moves the clock between queueing and stopping, so endedAt can be told from createdAt.
    clockScope.clock().advance(5000);
    tasks.stopTask(waiting.id);

    const TaskRecord stopped = tasks.findTaskById(waiting.id).value();
    EXPECT_EQ(stopped.state, ETaskState::stopped);
    EXPECT_EQ(stopped.endedAt, clockScope.clock().now());
    // A stop is not a failure, so the record carries no error.
    EXPECT_EQ(stopped.error, std::nullopt);
    EXPECT_EQ(stateOf(running), ETaskState::running);
    EXPECT_EQ(ended.count(), 0); // delivered later, not inside the call
    // The signal is posted, not sent from inside stopTask, so a listener cannot change the queue
    // in the middle of the call.
    deliverNotices();
    ASSERT_EQ(ended.count(), 1);
    EXPECT_EQ(ended.at(0).at(0).value<TaskRecord>().id, waiting.id);

    gates["running"]->open();
    // The lane became free, but the stopped task was passed over and its work was never called.
    EXPECT_EQ(gates["waiting"]->calls, 0);
    EXPECT_FALSE(tasks.isLaneBusy(QStringLiteral("source:results-gp")));
}

TEST_F(TaskQueueTest, ARunningTaskEndsStoppedWithoutErrorOnceItsWorkReturns)
{
    struct Case
    {
        const char *name;
        std::function<void(Gate &)> end;
        int count;
    };
    // After a stop, the way the work ends no longer decides the state: even an error ends as
    // stopped and the error is dropped. Counts that the work did return are kept, so a stop midway
    // still reports 3 or 5.
    const std::vector<Case> cases = {
        {"throws", [](Gate &g) { g.failWithSourceError(); }, 0},
        {"returns an error", [](Gate &g) { g.open(outcomeOf(3, 0, QStringLiteral("Stopped midway"))); }, 3},
        {"returns counts", [](Gate &g) { g.open(outcomeOf(5, 1)); }, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TaskQueue queue;
        auto work = std::make_shared<Gate>();
        const TaskRecord task = queue.enqueueTask(ETaskKind::scan, trackedApp("a"), gatedWork(work), scanOf({"us"}));
        queue.stopTask(task.id);
        EXPECT_EQ(queue.findTaskById(task.id)->state, ETaskState::running);
        // The work can see the request through its handle, which is its cue to finish early.
        EXPECT_TRUE(work->handle->isCancelled());
        c.end(*work);
        const TaskRecord ended = queue.findTaskById(task.id).value();
        EXPECT_EQ(ended.state, ETaskState::stopped);
        EXPECT_EQ(ended.error, std::nullopt);
        EXPECT_EQ(ended.count, c.count);
        EXPECT_FALSE(queue.isLaneBusy(taskLane(task)));
    }
}

// Counts its calls through a reference to a local of the test, which therefore has to outlive the
// run. It returns as soon as the stop reaches it.
QCoro::Task<TaskOutcome> untilStopped(int &calls, TaskHandle handle)
{
    ++calls;
    co_await handle.stopped();
    co_return outcomeOf(1);
}

TEST_F(TaskQueueTest, StoppingAllNeverStartsTheNextTaskOfALane)
{
    // Works that end as soon as they are stopped free their lane inside the stop.
    int calls = 0;
    std::vector<TaskRecord> queued;
    for (const char *app : {"a", "b", "c"})
        queued.push_back(tasks.enqueueTask(
            ETaskKind::scan, trackedApp(app), [&calls](TaskHandle handle) { return untilStopped(calls, handle); },
            scanOf({"us"})));
    ASSERT_EQ(calls, 1);
    tasks.stopAllTasks();
    // Still 1: the first work ended inside stopAllTasks and freed the lane while two scans were
    // waiting. They have to be marked as stopped before that lane can be handed on.
    EXPECT_EQ(calls, 1);
    for (const TaskRecord &task : queued)
        EXPECT_EQ(stateOf(task), ETaskState::stopped);
    // The first task did run, so its outcome with count 1 is kept.
    EXPECT_EQ(tasks.findTaskById(queued.front().id)->count, 1);
    EXPECT_EQ(tasks.runningCount(), 0);
}

TEST_F(TaskQueueTest, StoppingAnUnknownOrFinishedTaskChangesNothing)
{
    const TaskRecord task = queue("task", ETaskKind::scan, "a", scanOf({"us"}));
    gates["task"]->open(outcomeOf(2));
    // The whole list is compared afterwards, so a stop that altered any field of the finished
    // record would show.
    const QList<TaskRecord> before = tasks.currentTaskList();
    tasks.stopTask(task.id);
    tasks.stopTask(QStringLiteral("no-such-task"));
    EXPECT_EQ(tasks.currentTaskList(), before);
    EXPECT_EQ(before.at(0).state, ETaskState::done);
}

TEST_F(TaskQueueTest, TheThirtyFirstFinishedTaskPushesOutTheOldestFinished)
{
    // An unfinished task in another lane. It is the oldest entry, so it shows that age alone does
    // not push a task out.
    const TaskRecord active = queue("active", ETaskKind::meanings, "kept");
    std::vector<TaskRecord> finished;
    for (int i = 0; i < 31; ++i) {
        const QString name = QStringLiteral("f%1").arg(i);
        finished.push_back(queue(name, ETaskKind::scan, name, scanOf({"us"})));
        gates[name]->open();
        // The list grows by one finished task each round until 30 are kept, plus the active one: 2
        // entries after the first round, 31 after the thirtieth, and still 31 after the last.
        EXPECT_EQ(tasks.currentTaskList().size(), std::min(i + 1, 30) + 1);
    }
    const QList<TaskRecord> list = tasks.currentTaskList();
    EXPECT_EQ(list.first().id, active.id);
    // The oldest finished task, f0, made room for f30, while f1 is still there.
    EXPECT_FALSE(tasks.findTaskById(finished.front().id));
    EXPECT_TRUE(tasks.findTaskById(finished.at(1).id));
    EXPECT_TRUE(tasks.findTaskById(finished.back().id));

    tasks.clearFinishedTasks();
    ASSERT_EQ(tasks.currentTaskList().size(), 1);
    EXPECT_EQ(tasks.currentTaskList().first().id, active.id);
    tasks.stopAllTasks();
    gates["active"]->open();
}

TEST_F(TaskQueueTest, ProgressReportedWhileRunningSurvivesIntoTheFinalRecord)
{
    const TaskRecord task = queue("task", ETaskKind::scan, "a", scanOf({"us", "kz"}));
    // A copy, because the test goes on using the handle after the task has ended.
    const TaskHandle handle = *gates["task"]->handle;
    TaskChanges progress;
    progress.done = 12;
    progress.total = 40;
    progress.step = QStringLiteral("us");
    progress.retryAfter = clockScope.clock().now().addSecs(60);
    progress.issue = QStringLiteral("One phrase had no answer");
    // Sets only the fields given in the changes, and the record shows them at once, without
    // waiting for events.
    handle.update(progress);
    EXPECT_EQ(tasks.findTaskById(task.id)->done, 12);

    clockScope.clock().advance(90'000);
    gates["task"]->open(outcomeOf(39, 1));
    TaskRecord ended = tasks.findTaskById(task.id).value();
    EXPECT_EQ(ended.state, ETaskState::done);
    // The outcome brings count and issues but leaves done alone, so the last reported 12 stays
    // although 39 were counted. The issue text from the progress report is also kept.
    EXPECT_EQ(ended.done, 12);
    EXPECT_EQ(ended.total, 40);
    EXPECT_EQ(ended.count, 39);
    EXPECT_EQ(ended.issues, 1);
    EXPECT_EQ(ended.issue, QStringLiteral("One phrase had no answer"));
    // Step and retry time describe a task under way, so they are cleared when it ends.
    EXPECT_EQ(ended.step, QString());
    EXPECT_EQ(ended.retryAfter, std::nullopt);
    EXPECT_EQ(ended.createdAt, QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    // The test clock starts at 09:00:00, and 90,000 ms later it is 09:01:30.
    EXPECT_EQ(ended.endedAt, QDateTime(QDate(2026, 3, 2), QTime(9, 1, 30)));

    // A late report of a finished task is ignored.
    TaskChanges late;
    late.done = 40;
    // The handle still exists, but its task is over, so this report must not bring a finished
    // record back to life.
    handle.update(late);
    EXPECT_EQ(tasks.findTaskById(task.id)->done, 12);
}

TEST_F(TaskQueueTest, ListenersHearEachChangeLaterWithTheirOwnCopy)
{
    QSignalSpy lists(&tasks, &TaskQueue::taskListChanged);
    // The same changes have to reach listeners of the plain listing interface, one signal for each
    // change.
    QSignalSpy portChanges(&tasks, &TaskListSource::tasksChanged);
    const TaskRecord task = queue("task", ETaskKind::scan, "a", scanOf({"us"}));
    gates["task"]->open(outcomeOf(1));
    EXPECT_EQ(lists.count(), 0);
    deliverNotices();
    // Queued, running, done: each list as it was at its change.
    ASSERT_EQ(lists.count(), 3);
    EXPECT_EQ(portChanges.count(), 3);
    const std::vector<ETaskState> states = {ETaskState::queued, ETaskState::running, ETaskState::done};
    // Each signal carries its own copy of the list. If it pointed at the live one, all three would
    // show done by the time they are delivered.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(lists.at(i).at(0).value<QList<TaskRecord>>().at(0).state, states.at(i));
}

TEST_F(TaskQueueTest, DrainingStopsEveryTaskAndWaitsForTheRunsToEnd)
{
    const TaskRecord running = queue("running", ETaskKind::scan, "a", scanOf({"us"}));
    const TaskRecord queued = queue("queued", ETaskKind::scan, "b", scanOf({"us"}));
    const TaskRecord other = queue("other", ETaskKind::meanings, "c");
    bool drained = false;
    // A coroutine without captures: it takes the queue and the flag as parameters, so nothing in
    // it depends on the lambda object. Both have to outlive the drain.
    auto drain = [](TaskQueue &queue, bool &done) -> QCoro::Task<void> {
        co_await queue.drainTaskQueue();
        done = true;
    };
    // A QCoro task begins running when it is called, so the stops have already happened by the
    // next line, and only the wait for the runs is left.
    QCoro::Task<void> draining = drain(tasks, drained);
    EXPECT_FALSE(drained);
    EXPECT_EQ(stateOf(queued), ETaskState::stopped);
    gates["running"]->open();
    deliverNotices();
    // One of the two runs has ended. The drain wakes up, finds the other still running and goes on
    // waiting.
    EXPECT_FALSE(drained);
    gates["other"]->open();
    deliverNotices();
    EXPECT_TRUE(drained);
    EXPECT_EQ(gates["queued"]->calls, 0);
    for (const TaskRecord &task : {running, queued, other})
        EXPECT_EQ(stateOf(task), ETaskState::stopped);

    bool idleDrained = false;
    QCoro::Task<void> idle = drain(tasks, idleDrained);
    // With nothing running there is nothing to wait for, so the drain finishes inside the call,
    // with no event delivered.
    EXPECT_TRUE(idleDrained);
}

TEST_F(TaskQueueTest, RunsEndingInOneTurnWakeTheDrainWithoutATouchAfterItEnds)
{
    // Two lanes, two runs that end together once stopped: each ending posts a wake-up,
    // and the second arrives after the drain is over (memcheck saw it read freed memory).
    queue("scan", ETaskKind::scan, "a", scanOf({"us"}));
    queue("meanings", ETaskKind::meanings, "b");
    bool drained = false;
    auto drain = [](TaskQueue &queue, bool &done) -> QCoro::Task<void> {
        co_await queue.drainTaskQueue();
        done = true;
    };
    QCoro::Task<void> draining = drain(tasks, drained);
    // Both works end before any event is delivered, so two wake-ups are pending at the same time.
    gates["scan"]->open();
    gates["meanings"]->open();
    // Although both runs are over, the drain goes on only when its posted wake-up is delivered.
    EXPECT_FALSE(drained);
    deliverNotices();
    EXPECT_TRUE(drained);
    EXPECT_EQ(tasks.runningCount(), 0);
}

// Here the queue is read as the desktop reads it: currentTasks turns each record into ready words,
// the detail line as kindLabel and the title line as progressText.
TEST_F(TaskQueueTest, TheDesktopSeesEachTaskInWords)
{
    const TaskRecord running = queue("running", ETaskKind::scan, "a", scanOf({"us"}));
    queue("queued", ETaskKind::scan, "b", scanOf({"us", "kz"}));
    TaskChanges progress;
    progress.done = 3;
    progress.total = 8;
    gates["running"]->handle->update(progress);
    const QList<TaskListEntry> entries = tasks.currentTasks();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.at(0).state, ETaskState::running);
    EXPECT_EQ(entries.at(0).targetLabel, QStringLiteral("App a"));
    EXPECT_EQ(entries.at(0).kindLabel, QStringLiteral("Scan · United States"));
    // No step was reported, so the progress stands alone. The other task is queued and shows that
    // instead of any numbers.
    EXPECT_EQ(entries.at(0).progressText, QStringLiteral("3 of 8"));
    EXPECT_EQ(entries.at(1).kindLabel, QStringLiteral("Scan"));
    EXPECT_EQ(entries.at(1).progressText, QStringLiteral("In the queue"));
    tasks.stopAllTasks();
    gates["running"]->open();
    // The icon was copied from the tracked app into the record at queueing, so it can be shown
    // without looking the app up again.
    EXPECT_EQ(running.appIcon, QStringLiteral("https://icons.test/a.png"));
}

} // namespace
} // namespace quorvel::test
