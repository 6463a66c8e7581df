// An idea's directions over a real workspace and database: the task writes the report from
// the measured phrases and announces it once stored, the page's controller follows the
// selected market, drops late reads and shows the directions task that covers the market.

#include "app/core/db/idea_reports_store.h"
#include "app/core/settings/notice_service.h"
#include "app/core/tasks/task_queue.h"
#include "app/keywords/directions/directions_page_controller.h"
#include "app/keywords/directions/directions_rows.h"
#include "app/keywords/directions/directions_task.h"
#include "app/keywords/directions/idea_report_changes.h"

#include "tests/app/keywords/workspace/workspace_world.h"
#include "tests/support/await_task.h"

#include <qcoro/qcorofuture.h>

#include <QCoreApplication>
#include <QPromise>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <set>

using namespace quorvel;
using namespace quorvel::test;
using Json = nlohmann::ordered_json;

namespace {

// The ids e1 and e2 name pieces of evidence, which come from the measured phrases of the market.
// The US market has two such phrases, so both ids exist there; an answer that cites unknown ids
// makes the task fail.
Json twoDirections()
{
    const auto direction = [](const char *title, const char *evidence) {
        return Json{{"title", title},
                    {"audience", "Who"},
                    {"positioning", "What"},
                    {"evidence", {evidence}},
                    {"competitors", Json::array()},
                    {"firstBuild", {"one"}},
                    {"risk", "Risk"},
                    {"checkNext", "Next"}};
    };
    return {{"directions", {direction("First", "e1"), direction("Second", "e2")}},
            {"recommended", 1},
            {"summary", "Because"},
            {"nextStep", "Ask"},
            {"missing", Json::array()}};
}

struct DirectionsWorld
{
    DirectionsWorld()
    {
        idea = world.addApp(QStringLiteral("i"), {QStringLiteral("us"), QStringLiteral("fr")}, EAppKind::idea);
        // Tracking alone does not make a phrase usable: storeReading gives it the measurement that
        // the task needs. The US has two measured phrases and France one, so a report that mixed
        // the markets would show it.
        world.track(idea.id, QStringLiteral("us"), {QStringLiteral("alpha"), QStringLiteral("beta")});
        world.track(idea.id, QStringLiteral("fr"), {QStringLiteral("gamma")});
        world.storeReading(QStringLiteral("alpha"), QStringLiteral("us"));
        world.storeReading(QStringLiteral("beta"), QStringLiteral("us"));
        world.storeReading(QStringLiteral("gamma"), QStringLiteral("fr"));
    }

    DirectionsServices taskServices(AskAiJson askAi)
    {
        return {world.container->resolve<TaskQueue>(),
                reports(),
                std::move(askAi),
                world.container->make<KeywordTableRowsService>(),
                nullptr,
                &changes};
    }

    // Task and page get the same `changes` object and the same store. This is the link between
    // them: the task stores a report and announces it there, and the page reads it again.
    DirectionsPageServices pageServices()
    {
        DirectionsPageServices services;
        services.notices = world.container->find<NoticeService>();
        services.tasks = world.container->find<TaskQueue>();
        services.changes = &changes;
        services.loadReport = LoadDirectionsReportUseCase(reports());
        return services;
    }

    IdeaReportsStore &reports() { return world.container->resolve<IdeaReportsStore>(); }

    // Runs the idea's directions in the market to its end.
    TaskRecord runToEnd(const QString &market, AskAiJson askAi)
    {
        auto &queue = world.container->resolve<TaskQueue>();
        // The spy has to exist before the task starts, or an early end could be missed. The record
        // in the signal holds the final state, error and count. If the wait runs out, the record
        // from the start is returned, so that first() is not called on an empty list.
        QSignalSpy ended(&queue, &TaskQueue::taskEnded);
        const TaskRecord task = startDirectionsTask(taskServices(std::move(askAi)), idea, market);
        EXPECT_TRUE(spinUntil([&] { return ended.count() > 0; }));
        return ended.isEmpty() ? task : ended.first().first().value<TaskRecord>();
    }

    // The query goes to the database file directly and not through the store, so it shows what was
    // really written.
    QString sqlite(const QString &sql) const { return sqliteShell(world.databaseFile(), sql); }

    WorkspaceWorld world;
    IdeaReportChanges changes;
    TrackedApp idea;
};

AskAiJson answering(Json answer, int *asked = nullptr)
{
    // The answer is kept by value and copied on return, so the same function can be asked again.
    // `asked` is a plain pointer: the counter has to outlive the task, which is why runToEnd waits
    // for the end.
    return [answer, asked](AiJsonRequest, std::shared_ptr<CancelToken>) -> QCoro::Task<nlohmann::ordered_json> {
        if (asked)
            ++*asked;
        co_return answer;
    };
}

TaskRecord taskOf(const QString &id, const QString &app, ETaskKind kind, ETaskState state, QStringList markets)
{
    TaskRecord task;
    task.id = id;
    task.appId = app;
    task.kind = kind;
    task.state = state;
    task.markets = std::move(markets);
    return task;
}

} // namespace

TEST(DirectionsTask, WritesTheReportAndAnnouncesItOnceStored)
{
    DirectionsWorld w;
    QStringList storedWhenAnnounced;
    // Connected without a receiver, the lambda runs inside the emit, so the query sees the
    // database at the moment of the announcement. Announcing before storing would record i=0, and
    // announcing twice would add a second entry.
    QObject::connect(&w.changes, &IdeaReportChanges::reportChanged, [&](const QString &appId) {
        storedWhenAnnounced.append(appId + QLatin1Char('=') +
                                   w.sqlite("SELECT count(*) FROM d_b_idea_report_items WHERE app_id = 'i';"));
    });
    int asked = 0;
    const TaskRecord task = w.runToEnd(QStringLiteral("us"), answering(twoDirections(), &asked));
    EXPECT_EQ(task.state, ETaskState::done) << task.error.value_or(QString()).toStdString();
    EXPECT_EQ(task.count, 2);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(storedWhenAnnounced, QStringList{"i=1"});
    EXPECT_EQ(w.sqlite("SELECT market_code FROM d_b_idea_report_items WHERE app_id = 'i';"), "us");

    const std::optional<DirectionsReport> report =
        awaitTask(loadDirectionsReport(w.reports(), w.idea.id, QStringLiteral("us")));
    ASSERT_TRUE(report);
    EXPECT_EQ(report->directions.size(), 2u);
    EXPECT_EQ(report->recommended, 1);
    EXPECT_EQ(report->measured, (QStringList{"alpha|us", "beta|us"}));
    EXPECT_EQ(report->evidence[0].day, "2026-12-30");
}

TEST(DirectionsTask, AFailedWriteKeepsThePreviousReport)
{
    DirectionsWorld w;
    ASSERT_EQ(w.runToEnd(QStringLiteral("us"), answering(twoDirections())).state, ETaskState::done);
    const QString before = w.sqlite("SELECT payload FROM d_b_idea_report_items WHERE app_id = 'i';");
    // The trigger fires on an update, so the first run has to store a row for the same idea and
    // market; the second run then rewrites it and is refused. SQLite undoes the aborted statement
    // and hands on the text, which has to reach the task's error.
    w.sqlite("CREATE TRIGGER refuse_reports BEFORE UPDATE ON d_b_idea_report_items "
             "BEGIN SELECT RAISE(ABORT, 'the disk refused'); END;");
    // Made after the first run, so that its announcement is not counted.
    QSignalSpy announced(&w.changes, &IdeaReportChanges::reportChanged);

    Json other = twoDirections();
    // Another summary makes the new payload differ from the old one; with the same answer an
    // overwritten row could pass as untouched.
    other["summary"] = "Another";
    const TaskRecord failed = w.runToEnd(QStringLiteral("us"), answering(other));
    EXPECT_EQ(failed.state, ETaskState::failed);
    EXPECT_TRUE(failed.error.value_or(QString()).contains(QStringLiteral("the disk refused")))
        << failed.error.value_or(QString()).toStdString();
    EXPECT_EQ(w.sqlite("SELECT payload FROM d_b_idea_report_items WHERE app_id = 'i';"), before);
    EXPECT_EQ(announced.count(), 0);
}

TEST(DirectionsTask, NoEvidenceOrAnEmptyAnswerStoresNothing)
{
    DirectionsWorld w;
    // This phrase is tracked but gets no reading, so the market has nothing measured and the task
    // fails before the model is asked, which is why the expected count for it is 0.
    w.world.track(w.idea.id, QStringLiteral("de"), {QStringLiteral("never")});
    struct Case
    {
        const char *name;
        QString market;
        Json answer;
        int asked;
    };
    // The other two cases reach the model once and fail on its answer: one is a list instead of an
    // object, the other cites e99, which no evidence has, so no usable direction remains.
    const Case cases[] = {
        {"no measured phrase", QStringLiteral("de"), twoDirections(), 0},
        {"an answer that is no object", QStringLiteral("us"), Json::array({1, 2}), 1},
        {"directions citing unknown ids", QStringLiteral("us"),
         Json{{"directions", {{{"title", "T"}, {"evidence", {"e99"}}}}}, {"summary", ""}}, 1},
    };
    for (const Case &c : cases) {
        int asked = 0;
        const TaskRecord task = w.runToEnd(c.market, answering(c.answer, &asked));
        EXPECT_EQ(task.state, ETaskState::failed) << c.name;
        EXPECT_FALSE(task.error.value_or(QString()).isEmpty()) << c.name;
        EXPECT_EQ(asked, c.asked) << c.name;
    }
    EXPECT_EQ(w.sqlite("SELECT count(*) FROM d_b_idea_report_items;"), "0");
}

TEST(DirectionsPageController, FollowsTheMarketAndReadsWrittenReportsByItself)
{
    DirectionsWorld w;
    auto workspace = w.world.open(w.idea);
    workspace->selectMarket(QStringLiteral("us"));
    DirectionsPageController page(*workspace, w.pageServices());
    ASSERT_TRUE(spinUntil([&] { return !page.loading.value(); }));
    EXPECT_EQ(page.directionsReport.value(), std::nullopt);

    // The task's report arrives with no action of the page.
    ASSERT_EQ(w.runToEnd(QStringLiteral("us"), answering(twoDirections())).state, ETaskState::done);
    ASSERT_TRUE(spinUntil([&] { return page.directionsReport.value().has_value(); }));
    EXPECT_EQ(page.directionsReport.value()->marketCode, "us");

    // Another market has no report; going back reads it again.
    QSignalSpy loadingChanges(&page.loading, &SharedValueBase::changed);
    workspace->selectMarket(QStringLiteral("fr"));
    // The switch drops the report at once and reads the new market's: none there.
    ASSERT_TRUE(spinUntil([&] { return !page.loading.value() && !page.directionsReport.value(); }));
    EXPECT_GE(loadingChanges.count(), 2); // on, then off
    workspace->selectMarket(QStringLiteral("us"));
    ASSERT_TRUE(spinUntil([&] { return page.directionsReport.value().has_value(); }));
}

TEST(DirectionsPageController, AnUnreadableReportIsAnErrorAndNoReport)
{
    DirectionsWorld w;
    // The first payload is not JSON at all. The second parses, but `volume` is text where a number
    // is expected, so it fails at a later step. Both have to end in one error notice and no
    // report.
    for (const QString &payload : {QStringLiteral("not json"), QStringLiteral(R"({"evidence":[{"volume":"x"}]})")}) {
        DBIdeaReportItem row;
        row.appId = w.idea.id;
        row.marketCode = QStringLiteral("us");
        row.payload = payload;
        row.createdAt = QDateTime(QDate(2026, 12, 30), QTime(9, 0), Qt::UTC);
        awaitTask(w.reports().saveReport(row));
        auto workspace = w.world.open(w.idea);
        workspace->selectMarket(QStringLiteral("us"));
        QSignalSpy notices(w.world.container->find<NoticeService>(), &NoticeService::noticeRequested);
        DirectionsPageController page(*workspace, w.pageServices());
        ASSERT_TRUE(spinUntil([&] { return !page.loading.value(); })) << payload.toStdString();
        EXPECT_EQ(page.directionsReport.value(), std::nullopt);
        ASSERT_EQ(notices.count(), 1) << payload.toStdString();
        const Notice notice = notices.first().first().value<Notice>();
        EXPECT_EQ(notice.kind, NoticeKind::error);
        EXPECT_FALSE(notice.text.isEmpty());
        // Nothing was written over the stored row.
        EXPECT_EQ(w.sqlite("SELECT payload FROM d_b_idea_report_items WHERE app_id = 'i';"), payload);
    }
}

TEST(DirectionsPageController, ALateReadOfAnotherMarketOrAfterDisposalPublishesNothing)
{
    DirectionsWorld w;
    auto workspace = w.world.open(w.idea);
    workspace->selectMarket(QStringLiteral("us"));
    std::map<QString, std::shared_ptr<QPromise<std::optional<DirectionsReport>>>> reads;
    DirectionsPageServices services = w.pageServices();
    std::set<QString> answered;
    // Each read waits on a promise that the test completes by hand, kept under its market.
    // `answered` is filled after the co_await, so it shows that the answer has got back to the
    // reader and not just been sent. The coroutine uses the references held by the lambda after
    // its pause, so the lambda must still exist then.
    services.loadReport = [&reads, &answered](QString, QString market) -> QCoro::Task<std::optional<DirectionsReport>> {
        auto promise = std::make_shared<QPromise<std::optional<DirectionsReport>>>();
        promise->start();
        reads[market] = promise;
        std::optional<DirectionsReport> report = co_await promise->future();
        answered.insert(market);
        co_return report;
    };
    // The summary repeats the market, which tells whose answer the page shows. finish() is needed
    // as well as addResult() for the future to end.
    const auto answer = [&reads](const QString &market) {
        DirectionsReport report;
        report.marketCode = market;
        report.summary = market;
        reads.at(market)->addResult(report);
        reads.at(market)->finish();
    };

    auto page = std::make_unique<DirectionsPageController>(*workspace, services);
    // The read is asked for inside the constructor, without a turn of the event loop, and the
    // switch below does the same for its market.
    ASSERT_TRUE(reads.count("us"));
    workspace->selectMarket(QStringLiteral("fr"));
    ASSERT_TRUE(reads.count("fr"));
    answer(QStringLiteral("us"));
    // The first market's answer and its end are dropped: the page waits for its own.
    ASSERT_TRUE(spinUntil([&] { return answered.count(QStringLiteral("us")) > 0; }));
    // The reader has the answer by now; one more turn of the event loop lets the controller act on
    // it. Without it, an unchanged page could mean that nothing had been handled yet.
    QCoreApplication::processEvents();
    // The French read is still open. If the end of the dropped US read cleared `loading`, the page
    // would look finished with no report.
    EXPECT_TRUE(page->loading.value());
    EXPECT_EQ(page->directionsReport.value(), std::nullopt);
    answer(QStringLiteral("fr"));
    ASSERT_TRUE(spinUntil([&] { return !page->loading.value(); }));
    EXPECT_EQ(page->directionsReport.value()->summary, "fr");

    // Disposed while a read runs: its answer changes nothing.
    workspace->selectMarket(QStringLiteral("us"));
    // Going back to the US has put a new promise under that market and dropped the French report.
    // dispose() leaves the object alive, so its values can be read afterwards: loading stays on,
    // because even the end of the read is no longer published.
    page->dispose();
    // The US is in the set from the first part of the test; left there, the next wait would end at
    // once.
    answered.clear();
    answer(QStringLiteral("us"));
    ASSERT_TRUE(spinUntil([&] { return answered.count(QStringLiteral("us")) > 0; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(page->loading.value());
    EXPECT_EQ(page->directionsReport.value(), std::nullopt);
}

TEST(DirectionsPageController, ShowsTheTaskThatCoversTheSelectedMarket)
{
    DirectionsWorld w;
    auto workspace = w.world.open(w.idea);
    workspace->selectMarket(QStringLiteral("us"));
    DirectionsPageServices services = w.pageServices();
    services.tasks = nullptr; // the lists below stand for the queue's
    DirectionsPageController page(*workspace, services);
    const QStringList us{QStringLiteral("us")};
    const QStringList fr{QStringLiteral("fr")};
    struct Case
    {
        const char *name;
        QList<TaskRecord> tasks;
        std::optional<QString> shown;
    };
    const Case cases[] = {
        {"running over queued",
         {taskOf("q1", "i", ETaskKind::directions, ETaskState::queued, us),
          taskOf("r1", "i", ETaskKind::directions, ETaskState::running, us)},
         QStringLiteral("r1")},
        {"the last running one",
         {taskOf("r1", "i", ETaskKind::directions, ETaskState::running, us),
          taskOf("r2", "i", ETaskKind::directions, ETaskState::running, us)},
         QStringLiteral("r2")},
        {"the first queued one",
         {taskOf("q1", "i", ETaskKind::directions, ETaskState::queued, us),
          taskOf("q2", "i", ETaskKind::directions, ETaskState::queued, us)},
         QStringLiteral("q1")},
        {"another market, kind, app or an ended task is not shown",
         {taskOf("f", "i", ETaskKind::directions, ETaskState::running, fr),
          taskOf("s", "i", ETaskKind::scan, ETaskState::running, us),
          taskOf("o", "other", ETaskKind::directions, ETaskState::running, us),
          taskOf("d", "i", ETaskKind::directions, ETaskState::done, us)},
         std::nullopt},
    };
    for (const Case &c : cases) {
        // The list is passed in by hand and the same page is used throughout. The last case
        // follows one that showed q1, so the empty result also shows that an old task is cleared.
        page.findActiveTask(c.tasks);
        const std::optional<TaskRecord> &shown = page.activeDirectionsTask.value();
        EXPECT_EQ(shown ? std::optional<QString>(shown->id) : std::nullopt, c.shown) << c.name;
    }
}

TEST(DirectionsPageController, StopsTheRunningTaskOfTheQueue)
{
    DirectionsWorld w;
    auto workspace = w.world.open(w.idea);
    workspace->selectMarket(QStringLiteral("us"));
    DirectionsPageController page(*workspace, w.pageServices());
    // The promise stays open, which holds the task in the running state until the test has asked
    // it to stop.
    auto held = std::make_shared<QPromise<nlohmann::ordered_json>>();
    held->start();
    AskAiJson waiting = [held](AiJsonRequest, std::shared_ptr<CancelToken>) -> QCoro::Task<nlohmann::ordered_json> {
        co_return co_await held->future();
    };
    auto &queue = w.world.container->resolve<TaskQueue>();
    QSignalSpy ended(&queue, &TaskQueue::taskEnded);
    const TaskRecord task = startDirectionsTask(w.taskServices(waiting), w.idea, QStringLiteral("us"));
    ASSERT_TRUE(spinUntil([&] {
        return page.activeDirectionsTask.value() && page.activeDirectionsTask.value()->state == ETaskState::running;
    }));
    EXPECT_EQ(page.activeDirectionsTask.value()->id, task.id);
    page.stopRunningDirections();
    // The model answers after the stop and with a valid report. The task still ends as stopped,
    // and the answer is not stored. Completing the promise also lets the waiting coroutine finish.
    held->addResult(twoDirections());
    held->finish();
    ASSERT_TRUE(spinUntil([&] { return ended.count() == 1; }));
    EXPECT_EQ(ended.first().first().value<TaskRecord>().state, ETaskState::stopped);
    ASSERT_TRUE(spinUntil([&] { return !page.activeDirectionsTask.value(); }));
    EXPECT_EQ(w.sqlite("SELECT count(*) FROM d_b_idea_report_items;"), "0");
}
