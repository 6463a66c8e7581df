// The rows of the agent actions: each hands out what the app's callers run actions with,
// over the services published when the call starts.
#include "app/ai/actions/action_service_rows.h"
#include "app/ai/actions/action_use_cases.h"
#include "app/core/services/registration_list.h"
#include "app/sources/calls/wait_clock.h"

#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using namespace quorvel;

namespace {

struct Ended
{
    bool ended = false;
    std::optional<nlohmann::json> answer;
    std::optional<OperationError> failure;
};

QCoro::Task<void> runInto(std::shared_ptr<Ended> into, AgentActionUseCase run, QString name)
{
    try {
        ActionCallContext context;
        context.origin = EActionOrigin::chat;
        auto running = run(std::move(name), ToolArgs::object(), std::move(context));
        into->answer = nlohmann::json::parse((co_await running).dump());
    } catch (const OperationError &error) {
        into->failure = error;
    }
    into->ended = true;
}

class ActionServiceRows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        currentServices().set(nullptr);
        m_previous = setWaitClock(m_clock);
        addActionRows(m_seeds);
    }
    void TearDown() override
    {
        currentServices().set(nullptr);
        setWaitClock(m_previous);
        servicesStartFailure()->note(QString());
    }

    test::ScopedHome m_home;
    ServiceSeeds m_seeds;
    std::shared_ptr<ManualWaitClock> m_clock = std::make_shared<ManualWaitClock>();
    std::shared_ptr<WaitClock> m_previous;
};

} // namespace

TEST_F(ActionServiceRows, FillTheirRowsWithTheListedKinds)
{
    for (const int position : {42, 290, 293, 295}) {
        EXPECT_EQ(m_seeds.areaRows.count(position), 1u) << position;
        const auto &rows = registrationList();
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto &r) { return r.position == position; });
        ASSERT_NE(row, rows.end());
        EXPECT_STREQ(row->waitsFor, "agent actions") << position;
    }
    auto services = test::awaitTask(registerServices(m_seeds));
    // The environment is one, made when first asked for; the use cases are made anew.
    ActionEnvironment *environment = services->find<ActionEnvironment>();
    ASSERT_NE(environment, nullptr);
    EXPECT_EQ(services->find<ActionEnvironment>(), environment);
    EXPECT_NE(services->make<AgentActionUseCase>(), services->make<AgentActionUseCase>());
    EXPECT_NE(services->make<ActionRunnerUseCase>(), nullptr);
    EXPECT_NE(services->make<AppSummaryActionUseCase>(), nullptr);
    test::awaitTask(services->disposeAll());
}

TEST_F(ActionServiceRows, RunActionsOverThePublishedServices)
{
    auto services = test::awaitTask(registerServices(m_seeds));
    currentServices().set(services);

    const AgentActionUseCase run = *services->make<AgentActionUseCase>();
    auto ended = std::make_shared<Ended>();
    auto call = runInto(ended, run, QStringLiteral("tasks_list"));
    ASSERT_TRUE(test::spinUntil([&] { return ended->ended; }));
    ASSERT_TRUE(ended->answer) << ended->failure->message().toStdString();
    EXPECT_EQ(ended->answer->dump(), R"({"tasks":[]})");

    // The action server's runner: a session's call, then a closed session's refusal.
    const ActionRunnerUseCase runner = *services->make<ActionRunnerUseCase>();
    auto session = std::make_shared<ActionSession>(EActionOrigin::agent);
    EXPECT_EQ(test::awaitTask(runner(session, QStringLiteral("tasks_list"), nlohmann::json::object())).dump(),
              R"({"tasks":[]})");
    session->close();
    try {
        test::awaitTask(runner(session, QStringLiteral("tasks_list"), nlohmann::json::object()));
        ADD_FAILURE() << "a closed session ran a call";
    } catch (const OperationError &error) {
        EXPECT_EQ(error.kind(), EActionFailure::stopped);
    }

    // The summary is app_overview's answer for the app.
    const AppSummaryActionUseCase summary = *services->make<AppSummaryActionUseCase>();
    try {
        test::awaitTask(summary(QStringLiteral("Notes"), QStringLiteral("us"), ActionCallContext{}));
        ADD_FAILURE() << "app_overview answered for an app nobody tracks";
    } catch (const OperationError &error) {
        // app_overview's own refusal: the file tracks no app.
        EXPECT_EQ(error.kind(), EActionFailure::notFound) << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(QStringLiteral("Notes"))) << error.message().toStdString();
    }
    currentServices().set(nullptr);
    test::awaitTask(services->disposeAll());
}

// A build that failed leaves no container: the note outside them tells a waiting call why.
TEST_F(ActionServiceRows, AWaitingCallIsToldWhyTheServicesFailed)
{
    auto services = test::awaitTask(registerServices(m_seeds));
    const AgentActionUseCase run = *services->make<AgentActionUseCase>();
    test::awaitTask(services->disposeAll());
    services.reset();

    auto ended = std::make_shared<Ended>();
    auto call = runInto(ended, run, QStringLiteral("tasks_list"));
    QCoreApplication::processEvents();
    servicesStartFailure()->note(QStringLiteral("The database file is damaged."));
    m_clock->advance(std::chrono::seconds(119));
    QCoreApplication::processEvents();
    EXPECT_FALSE(ended->ended);
    m_clock->advance(std::chrono::seconds(1));
    ASSERT_TRUE(test::spinUntil([&] { return ended->ended; }));
    ASSERT_TRUE(ended->failure);
    EXPECT_EQ(operationErrorToJson(*ended->failure).dump(),
              R"({"kind":"failed","message":"The database file is damaged."})");
}
