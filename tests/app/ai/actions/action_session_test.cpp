#include "app/ai/actions/action_session.h"

#include "app/core/services/service_registration.h"
#include "app/core/tasks/task_queue.h"
#include "app/sources/calls/wait_clock.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using namespace quorvel;

namespace {

// A run on the manual wait clock, with what it ended with.
struct SessionRun
{
    bool ended = false;
    std::optional<nlohmann::json> answer;
    std::optional<OperationError> failure;
};

QCoro::Task<void> runInto(std::shared_ptr<SessionRun> run, std::shared_ptr<ActionSession> session, QString name,
                          StopSignalPtr stop, SessionRunEnvironment environment)
{
    try {
        auto running = runSessionAction(std::move(session), std::move(name), nlohmann::json::object(), std::move(stop),
                                        {}, std::move(environment));
        run->answer = co_await running;
    } catch (const OperationError &error) {
        run->failure = error;
    }
    run->ended = true;
}

class ActionSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        currentServices().set(nullptr);
        m_previous = setWaitClock(m_clock);
    }
    void TearDown() override
    {
        currentServices().set(nullptr);
        setWaitClock(m_previous);
    }

    std::shared_ptr<SessionRun> start(const std::shared_ptr<ActionSession> &session, const QString &name,
                                      StopSignalPtr stop = nullptr, SessionRunEnvironment environment = {})
    {
        auto run = std::make_shared<SessionRun>();
        m_runs.push_back(runInto(run, session, name, std::move(stop), std::move(environment)));
        QCoreApplication::processEvents();
        return run;
    }

    std::shared_ptr<ManualWaitClock> m_clock = std::make_shared<ManualWaitClock>();
    std::shared_ptr<WaitClock> m_previous;
    std::vector<QCoro::Task<void>> m_runs;
};

} // namespace

TEST_F(ActionSessionTest, AClosedSessionRefusesAtOnce)
{
    auto session = std::make_shared<ActionSession>(EActionOrigin::agent);
    session->close();
    const auto run = start(session, QStringLiteral("tasks_list"));
    ASSERT_TRUE(run->ended);
    ASSERT_TRUE(run->failure);
    EXPECT_EQ(operationErrorToJson(*run->failure).dump(),
              R"({"kind":"stopped","message":"Stopped before it was done."})");
    EXPECT_EQ(session->runningCount(), 0u);
}

TEST_F(ActionSessionTest, ARunWaitsForServicesBuiltLater)
{
    auto session = std::make_shared<ActionSession>(EActionOrigin::console);
    const auto run = start(session, QStringLiteral("no_such_action"));
    m_clock->advance(std::chrono::seconds(30));
    QCoreApplication::processEvents();
    EXPECT_FALSE(run->ended);
    EXPECT_EQ(session->runningCount(), 1u);

    currentServices().set(std::make_shared<ServiceContainer>());
    ASSERT_TRUE(test::spinUntil([&] { return run->ended; }));
    // It reached the dispatcher, which knows no such action.
    ASSERT_TRUE(run->failure);
    EXPECT_EQ(run->failure->kind(), EActionFailure::invalid);
    EXPECT_EQ(run->failure->message(), QStringLiteral("Quorvel has no action no_such_action."));
    EXPECT_EQ(session->runningCount(), 0u);
    EXPECT_EQ(m_clock->pendingWaits(), 0u);
}

TEST_F(ActionSessionTest, AFailedRebuildFailsTheWaitAfterTwoMinutes)
{
    struct Case
    {
        std::optional<QString> failureText;
        QString message;
    };
    for (const auto &c : {Case{QStringLiteral("The database file is damaged."), "The database file is damaged."},
                          Case{std::nullopt, "Quorvel is not ready: it is being built anew."}}) {
        auto session = std::make_shared<ActionSession>(EActionOrigin::agent);
        SessionRunEnvironment environment;
        environment.startFailureText = [c] { return c.failureText; };
        const auto run = start(session, QStringLiteral("tasks_list"), nullptr, environment);
        m_clock->advance(std::chrono::seconds(119));
        QCoreApplication::processEvents();
        EXPECT_FALSE(run->ended);
        m_clock->advance(std::chrono::seconds(1));
        ASSERT_TRUE(test::spinUntil([&] { return run->ended; }));
        ASSERT_TRUE(run->failure);
        EXPECT_EQ(operationErrorToJson(*run->failure).dump(),
                  nlohmann::ordered_json({{"kind", "failed"}, {"message", c.message.toStdString()}}).dump());
        EXPECT_EQ(session->runningCount(), 0u);
    }
}

// A run still waiting for the services ends at once on its caller's stop or on its
// session's close, "stopped", without the two-minute wait; services that come later do
// not bring it back.
TEST_F(ActionSessionTest, ARunWaitingForServicesEndsOnTheStopOrTheClose)
{
    for (const bool byClose : {false, true}) {
        SCOPED_TRACE(byClose ? "the session closes" : "the caller stops");
        currentServices().set(nullptr);
        auto session = std::make_shared<ActionSession>(EActionOrigin::agent);
        const StopSignalPtr stop = StopSignal::create();
        const auto run = start(session, QStringLiteral("tasks_list"), stop);
        m_clock->advance(std::chrono::seconds(5));
        QCoreApplication::processEvents();
        ASSERT_FALSE(run->ended);
        ASSERT_EQ(m_clock->pendingWaits(), 1u);

        if (byClose)
            session->close();
        else
            stop->fire();
        ASSERT_TRUE(test::spinUntil([&] { return run->ended; }));
        ASSERT_TRUE(run->failure);
        EXPECT_EQ(operationErrorToJson(*run->failure).dump(),
                  R"({"kind":"stopped","message":"Stopped before it was done."})");
        EXPECT_FALSE(run->answer);
        EXPECT_EQ(session->runningCount(), 0u);
        EXPECT_EQ(m_clock->pendingWaits(), 0u) << "the services wait was left behind";

        currentServices().set(std::make_shared<ServiceContainer>());
        QCoreApplication::processEvents();
        EXPECT_FALSE(run->answer);
    }
}

TEST_F(ActionSessionTest, ClosingTheSessionCancelsItsRuns)
{
    auto session = std::make_shared<ActionSession>(EActionOrigin::agent);
    auto token = std::make_shared<CancelToken>();
    session->addToken(token);
    session->close();
    EXPECT_TRUE(token->isCancelled());
    EXPECT_TRUE(session->isClosed());
}

TEST_F(ActionSessionTest, ProgressPassesOncePerQuarterSecondAndAlwaysTheLast)
{
    std::vector<int> passed;
    RunProgressPass progress(
        [&](std::optional<int> done, std::optional<QString>, std::optional<int>) { passed.push_back(*done); });
    // A report every 50 ms: the 1st, 6th, 11th … get through, and the last step.
    for (int report = 1; report <= 23; ++report) {
        progress.pass(report, QStringLiteral("step"), 23);
        m_clock->advance(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(passed, std::vector<int>({1, 6, 11, 16, 21, 23}));

    // 249 ms after a pass is too early; 250 ms is not.
    passed.clear();
    RunProgressPass second(
        [&](std::optional<int> done, std::optional<QString>, std::optional<int>) { passed.push_back(*done); });
    second.pass(1, std::nullopt, std::nullopt);
    m_clock->advance(std::chrono::microseconds(249999));
    second.pass(2, std::nullopt, std::nullopt);
    m_clock->advance(std::chrono::microseconds(1));
    second.pass(3, std::nullopt, std::nullopt);
    EXPECT_EQ(passed, std::vector<int>({1, 3}));
}

// A run keeps the services it started with: a rebuild while it waits neither ends it nor
// pulls the container from under it, and the next run gets the new one.
TEST_F(ActionSessionTest, ARunHoldsItsServicesThroughARebuild)
{
    test::ScopedHome home;
    auto first = test::awaitTask(registerServices(ServiceSeeds{}));
    TrackedApp app;
    app.id = QStringLiteral("a1");
    app.name = QStringLiteral("Notes");
    const StopSignalPtr release = StopSignal::create();
    TaskWork work = [release](TaskHandle) -> QCoro::Task<TaskOutcome> {
        auto waiting = waitClock().waitFor(std::chrono::hours(1), release);
        co_await waiting;
        co_return TaskOutcome{};
    };
    const TaskRecord task = first->resolve<TaskQueue>().enqueueTask(ETaskKind::scan, app, std::move(work));
    currentServices().set(first);

    auto session = std::make_shared<ActionSession>(EActionOrigin::agent);
    auto run = std::make_shared<SessionRun>();
    m_runs.push_back(
        [](std::shared_ptr<SessionRun> run, std::shared_ptr<ActionSession> session, QString id) -> QCoro::Task<void> {
            try {
                nlohmann::json args{{"ids", {id.toStdString()}}};
                auto running = runSessionAction(session, QStringLiteral("tasks_wait"), std::move(args));
                run->answer = co_await running;
            } catch (const OperationError &error) {
                run->failure = error;
            }
            run->ended = true;
        }(run, session, task.id));
    QCoreApplication::processEvents();
    ASSERT_FALSE(run->ended);

    // The rebuild: a new container is published and ours is let go.
    const std::weak_ptr<ServiceContainer> held = first;
    first.reset();
    auto second = test::awaitTask(registerServices(ServiceSeeds{}));
    currentServices().set(second);
    m_clock->advance(std::chrono::seconds(30));
    QCoreApplication::processEvents();
    EXPECT_FALSE(run->ended);
    ASSERT_FALSE(held.expired());
    // Taken back only so the test can end the old services cleanly.
    const std::shared_ptr<ServiceContainer> old = held.lock();

    m_clock->advance(std::chrono::seconds(15));
    ASSERT_TRUE(test::spinUntil([&] { return run->ended; }));
    ASSERT_TRUE(run->answer) << (run->failure ? run->failure->message().toStdString() : "");
    EXPECT_EQ(run->answer->at("tasks")[0].at("id"), task.id.toStdString());
    EXPECT_EQ(run->answer->at("tasks")[0].at("state"), "running");

    // The next run reads the new services: their queue holds nothing.
    const auto next = start(session, QStringLiteral("tasks_list"));
    ASSERT_TRUE(test::spinUntil([&] { return next->ended; }));
    ASSERT_TRUE(next->answer);
    EXPECT_EQ(next->answer->dump(), R"({"tasks":[]})");

    release->fire();
    EXPECT_TRUE(test::spinUntil([&] { return old->resolve<TaskQueue>().runningCount() == 0; }));
    test::awaitTask(old->disposeAll());
    test::awaitTask(second->disposeAll());
}
