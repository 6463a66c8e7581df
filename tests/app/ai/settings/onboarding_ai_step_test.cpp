// The guide's AI step as its screens drive it: connecting, reading models, choosing
// one, the checks, and the guard of the work in progress.

#include "ai_settings_fixture.h"
#include "tests/app/ai/clients/ai_test_driver.h"

#include "app/ai/clients/ai_error.h"
#include "app/ai/settings/ai_connection_actions.h"
#include "app/ai/settings/onboarding_ai_step.h"
#include "tests/support/await_task.h"
#include "tests/support/keyring_session.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The agent programs are not on these machines: an agent connection's client answers
// the ping here.
class AnsweringAgent : public AiClient
{
public:
    QCoro::Task<AiAnswer> answer(AiRequest, CancelHandle, EAiEffort, QString) override
    {
        co_return AiAnswer{AiJson{{"ok", true}}, {}};
    }
    QCoro::Task<std::vector<AiModelEntry>> listModels() override
    {
        ADD_FAILURE() << "an agent's models are not read in the guide";
        co_return std::vector<AiModelEntry>{};
    }
};

class OnboardingAiStepTest : public AiSettingsFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(KeyringSession::isReady());
        gateway.setAgentClientFactory([](const AiConnection &) { return std::make_shared<AnsweringAgent>(); });
    }

    // An OpenRouter connection on the stand-in with a saved key.
    AiConnection storedOpenRouter()
    {
        AiConnection connection = aiConnection(freshId(), EAiService::openRouter, service.address());
        awaitTask(saveAiConnection(gateway, settings, connection, QStringLiteral("sk-or-guide")));
        return *findAiConnection(settings.current(), connection.id);
    }

    ManualClockScope clocks;
    QStringList errors;
    int progress = 0;
    std::function<QCoro::Task<std::vector<EAiService>>()> detect = []() -> QCoro::Task<std::vector<EAiService>> {
        co_return std::vector<EAiService>{EAiService::claudeCode, EAiService::ollama};
    };
    OnboardingAiStep step{gateway, settings, [this] { return detect(); },
                          [this](const QString &text) { errors << text; }, [this] { ++progress; }};
};

TEST_F(OnboardingAiStepTest, AFoundAgentIsConnectedAndCheckedAtOnceWithoutReadingModels)
{
    awaitTask(step.refreshOnboardingAgents());
    EXPECT_EQ(step.state.value().found, (std::vector<EAiService>{EAiService::claudeCode, EAiService::ollama}));
    step.selectService(EAiService::claudeCode);
    awaitTask(step.connectOnboardingService(EAiService::claudeCode));
    const OnboardingAiState &state = step.state.value();
    ASSERT_TRUE(state.lastCheck);
    EXPECT_FALSE(state.lastCheck->failed) << state.lastCheck->message.toStdString();
    EXPECT_FALSE(state.models);
    EXPECT_FALSE(state.work);
    EXPECT_EQ(state.found.size(), 2u) << "the found set is kept";
    EXPECT_TRUE(onboardingAiReady(state));
    EXPECT_GE(progress, 1);
    EXPECT_EQ(settings.current().aiMode, EAiMode::ai);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(OnboardingAiStepTest, AFailedModelListingIsTheLastCheckAndTheStepIsNotReady)
{
    storedOpenRouter();
    service.setScenario([](const AiStandIn::Request &) {
        return AiStandIn::json(nlohmann::ordered_json{{"error", {{"message", "No auth credentials found"}}}}, 401);
    });
    awaitTask(step.connectOnboardingService(EAiService::openRouter));
    const OnboardingAiState &state = step.state.value();
    ASSERT_TRUE(state.lastCheck);
    EXPECT_TRUE(state.lastCheck->failed);
    EXPECT_FALSE(state.work);
    EXPECT_FALSE(onboardingAiReady(state));
    EXPECT_TRUE(errors.isEmpty()) << "a failed listing is no notice";
}

TEST_F(OnboardingAiStepTest, ModelsAreReadThenTheChosenModelIsChecked)
{
    const AiConnection connection = storedOpenRouter();
    awaitTask(step.connectOnboardingService(EAiService::openRouter));
    ASSERT_TRUE(step.state.value().models) << errors.join('\n').toStdString();
    EXPECT_EQ(step.state.value().models->size(), 2u);
    EXPECT_FALSE(step.state.value().lastCheck) << "without a model the user chooses first";

    awaitTask(step.chooseOnboardingModel(QStringLiteral("gpt-b")));
    EXPECT_EQ(settings.current().aiSmart, (AiRoleChoice{connection.id, QStringLiteral("gpt-b"), EAiEffort::auto_}));
    ASSERT_TRUE(step.state.value().lastCheck);
    EXPECT_FALSE(step.state.value().lastCheck->failed) << step.state.value().lastCheck->message.toStdString();
    EXPECT_EQ(service.requests().last().json()["model"], "gpt-b");
    EXPECT_TRUE(onboardingAiReady(step.state.value()));
}

TEST_F(OnboardingAiStepTest, WhileTheModelIsAskedTheStepsActionsDoNothing)
{
    const AiConnection connection = storedOpenRouter();
    AppSettings next = settings.current();
    next.aiSmart = AiRoleChoice{connection.id, QStringLiteral("gpt-a"), EAiEffort::auto_};
    awaitTask(settings.saveSettings(next));
    service.setScenario([](const AiStandIn::Request &request) {
        AiStandIn::Reply reply = openAiStyleAnswer(request);
        reply.hold = !request.path.endsWith("/models");
        return reply;
    });

    auto checking = startAi([](OnboardingAiStep &held) -> QCoro::Task<bool> {
        co_await held.recheckOnboardingAi();
        co_return true;
    }(step));
    ASSERT_TRUE(spinUntil([&] { return service.requests().size() == 1; }));
    EXPECT_EQ(step.state.value().work, EGuideAiWork::checking);
    awaitTask(step.chooseOnboardingModel(QStringLiteral("gpt-b")));
    awaitTask(step.connectWithTypedKey(QStringLiteral("sk-other")));
    awaitTask(step.recheckOnboardingAi());
    EXPECT_EQ(settings.current().aiSmart->model, QStringLiteral("gpt-a"));
    EXPECT_EQ(service.requests().size(), 1);

    // The held answer runs out of time: a failed check, the work cleared.
    clocks.clock->advance(std::chrono::seconds(301));
    ASSERT_TRUE(spinUntil([&] { return checking->done; }));
    ASSERT_TRUE(step.state.value().lastCheck);
    EXPECT_TRUE(step.state.value().lastCheck->failed);
    EXPECT_FALSE(step.state.value().work);
}

TEST_F(OnboardingAiStepTest, ATypedKeyNeedsASelectedServiceAndSomethingNotBlank)
{
    awaitTask(step.connectWithTypedKey(QStringLiteral("sk-nothing-selected")));
    step.selectService(EAiService::anthropic);
    awaitTask(step.connectWithTypedKey(QStringLiteral("   ")));
    EXPECT_TRUE(settings.current().aiConnections.empty());
    EXPECT_FALSE(step.state.value().work);
}

TEST_F(OnboardingAiStepTest, AFailedDetectionIsAnEmptySetAndANoticeAndAfterDisposalNothingChanges)
{
    detect = []() -> QCoro::Task<std::vector<EAiService>> {
        throw std::runtime_error("the search failed");
        co_return std::vector<EAiService>{};
    };
    step.state.set(
        OnboardingAiState{{EAiService::codex}, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false});
    awaitTask(step.refreshOnboardingAgents());
    EXPECT_TRUE(step.state.value().found.empty());
    EXPECT_EQ(errors, QStringList{QStringLiteral("the search failed")});

    step.dispose();
    step.goOnWithoutAi();
    EXPECT_FALSE(step.state.value().doneWithoutAi);
}

TEST_F(OnboardingAiStepTest, GoingOnWithoutAiMakesTheStepReadyAndKeepsTheFoundSet)
{
    awaitTask(step.refreshOnboardingAgents());
    step.goOnWithoutAi();
    EXPECT_TRUE(step.state.value().doneWithoutAi);
    EXPECT_EQ(step.state.value().found.size(), 2u);
    EXPECT_TRUE(onboardingAiReady(step.state.value()));
}

} // namespace
