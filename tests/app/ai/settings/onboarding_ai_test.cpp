// The first-run guide's AI step: connecting a service as the smart role, choosing its
// model, and the codex check with and without the user's configuration.

#include "ai_settings_fixture.h"

#include "app/ai/clients/ai_error.h"
#include "app/ai/settings/onboarding_ai.h"
#include "tests/support/await_task.h"
#include "tests/support/keyring_session.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The codex program is not on these machines: its client is played here, answering
// only when run with the configuration the test says works.
class ScriptedAgentClient : public AiClient
{
public:
    ScriptedAgentClient(AiConnection connection, std::function<bool(bool ignoreUserConfig)> works, QList<bool> *asked)
        : m_connection(std::move(connection))
        , m_works(std::move(works))
        , m_asked(asked)
    {}
    QCoro::Task<AiAnswer> answer(AiRequest, CancelHandle, EAiEffort, QString) override
    {
        m_asked->append(m_connection.ignoreUserConfig);
        if (!m_works(m_connection.ignoreUserConfig))
            throw AiError(AiErrorKind::notSignedIn, QStringLiteral("codex: not signed in"));
        co_return AiAnswer{AiJson{{"ok", true}}, {}};
    }
    QCoro::Task<std::vector<AiModelEntry>> listModels() override { co_return std::vector<AiModelEntry>{}; }

private:
    AiConnection m_connection;
    std::function<bool(bool)> m_works;
    QList<bool> *m_asked;
};

class OnboardingAiTest : public AiSettingsFixture
{
protected:
    void SetUp() override { ASSERT_TRUE(KeyringSession::isReady()); }

    void codexWorks(std::function<bool(bool)> works)
    {
        gateway.setAgentClientFactory([this, works](const AiConnection &connection) {
            return std::make_shared<ScriptedAgentClient>(connection, works, &asked);
        });
    }

    QList<bool> asked;
};

TEST_F(OnboardingAiTest, AFoundAgentBecomesTheSmartRoleWithAiOnAndIsReusedNextTime)
{
    const AiConnection first = awaitTask(connectSmartAiService(gateway, settings, EAiService::claudeCode));
    EXPECT_EQ(first.name, QStringLiteral("Claude Code"));
    EXPECT_EQ(first.context, 16384);
    EXPECT_FALSE(first.keySavedAt);
    EXPECT_EQ(settings.current().aiMode, EAiMode::ai);
    EXPECT_EQ(settings.current().aiSmart, (AiRoleChoice{first.id, QString(), EAiEffort::auto_}));

    AppSettings withModel = settings.current();
    withModel.aiSmart->model = QStringLiteral("sonnet");
    awaitTask(settings.saveSettings(withModel));
    const AiConnection again = awaitTask(connectSmartAiService(gateway, settings, EAiService::claudeCode));
    EXPECT_EQ(again.id, first.id);
    EXPECT_EQ(settings.current().aiConnections.size(), 1u);
    EXPECT_EQ(settings.current().aiSmart->model, QStringLiteral("sonnet")) << "a smart role naming it stays";
}

TEST_F(OnboardingAiTest, ARemoteServiceIsConnectedWithItsKeyInTheKeyring)
{
    AppSettings before = settings.current();
    before.aiConnections = {aiConnection(QStringLiteral("other"), EAiService::gemini)};
    before.aiSmart = AiRoleChoice{QStringLiteral("other"), QStringLiteral("g"), EAiEffort::low};
    awaitTask(settings.saveSettings(before));

    const AiConnection connected =
        awaitTask(connectSmartAiService(gateway, settings, EAiService::anthropic, QStringLiteral(" sk-ant-guide ")));
    ASSERT_TRUE(connected.keySavedAt);
    QByteArray stored;
    ASSERT_EQ(KeyringSession::secretTool(
                  {QStringLiteral("lookup"), QStringLiteral("target"), QStringLiteral("Quorvel/ai/") + connected.id},
                  &stored),
              0);
    EXPECT_EQ(stored, QByteArray("sk-ant-guide"));
    EXPECT_EQ(settings.current().aiSmart, (AiRoleChoice{connected.id, QString(), EAiEffort::auto_}));

    awaitTask(setSmartRoleModel(settings, QStringLiteral("claude-x")));
    EXPECT_EQ(settings.current().aiSmart, (AiRoleChoice{connected.id, QStringLiteral("claude-x"), EAiEffort::auto_}));
}

TEST_F(OnboardingAiTest, ChoosingAModelWithoutASmartRoleDoesNothing)
{
    awaitTask(setSmartRoleModel(settings, QStringLiteral("any")));
    EXPECT_FALSE(settings.current().aiSmart);
}

TEST_F(OnboardingAiTest, CodexIsCheckedWithoutTheUsersConfigurationFirst)
{
    struct Case
    {
        const char *what;
        std::function<bool(bool)> works;
        QList<bool> asked;
        bool failed;
        bool ignoreAfter;
    };
    const Case cases[] = {
        {"works alone", [](bool ignore) { return ignore; }, {true}, false, true},
        {"works only with the configuration", [](bool ignore) { return !ignore; }, {true, false}, false, false},
        {"works in neither way", [](bool) { return false; }, {true, false}, true, false},
    };
    for (const Case &c : cases) {
        asked.clear();
        codexWorks(c.works);
        const AiConnection codex = awaitTask(connectSmartAiService(gateway, settings, EAiService::codex));
        // The client kept from the case before played another script.
        gateway.dropConnectionCaches(codex.id);
        const AiCheckResult result = awaitTask(checkSmartConnectionForOnboarding(gateway, settings));
        EXPECT_EQ(result.failed, c.failed) << c.what << ": " << result.message.toStdString();
        EXPECT_EQ(asked, c.asked) << c.what;
        EXPECT_EQ(findAiConnection(settings.current(), codex.id)->ignoreUserConfig, c.ignoreAfter) << c.what;
    }
}

TEST(OnboardingAiReady, APassedCheckOrGoingOnWithoutAi)
{
    struct Case
    {
        std::optional<AiCheckResult> lastCheck;
        bool doneWithoutAi;
        bool ready;
    };
    const Case cases[] = {
        {std::nullopt, false, false},
        {AiCheckResult{"Works", false, std::nullopt}, false, true},
        {AiCheckResult{"Failed", true, std::nullopt}, false, false},
        {AiCheckResult{"Failed", true, std::nullopt}, true, true},
        {std::nullopt, true, true},
    };
    for (const Case &c : cases) {
        OnboardingAiState state;
        state.lastCheck = c.lastCheck;
        state.doneWithoutAi = c.doneWithoutAi;
        EXPECT_EQ(onboardingAiReady(state), c.ready);
    }
}

} // namespace
