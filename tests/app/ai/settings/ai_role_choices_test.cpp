// Picking a connection and a model for a role, saved through the real settings store.

#include "ai_settings_fixture.h"

#include "app/ai/settings/ai_role_choices.h"
#include "tests/support/await_task.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

class AiRoleChoicesTest : public AiSettingsFixture
{
protected:
    void SetUp() override
    {
        AppSettings next = settings.current();
        next.aiConnections = {aiConnection(QStringLiteral("a"), EAiService::openAi),
                              aiConnection(QStringLiteral("b"), EAiService::gemini)};
        next.aiSmart = AiRoleChoice{QStringLiteral("a"), QStringLiteral("gpt-a"), EAiEffort::high};
        next.aiFallback = AiRoleChoice{QStringLiteral("gone"), QStringLiteral("old"), EAiEffort::low};
        awaitTask(settings.saveSettings(next));
    }
};

TEST_F(AiRoleChoicesTest, AnotherConnectionStartsTheRoleAfreshAndTheSameKeepsIt)
{
    awaitTask(pickRoleConnection(settings, EAiRole::smart, QStringLiteral("a")));
    EXPECT_EQ(settings.current().aiSmart, (AiRoleChoice{"a", "gpt-a", EAiEffort::high}));
    awaitTask(pickRoleConnection(settings, EAiRole::smart, QStringLiteral("b")));
    EXPECT_EQ(settings.current().aiSmart, (AiRoleChoice{"b", QString(), EAiEffort::auto_}));
    awaitTask(pickRoleConnection(settings, EAiRole::smart, QString()));
    EXPECT_FALSE(settings.current().aiSmart);
    // Stored in the preferences, not only in memory.
    SettingsStore reread(preferences, &notices);
    EXPECT_FALSE(reread.current().aiSmart);
    EXPECT_EQ(reread.current().aiConnections.size(), 2u);
}

TEST_F(AiRoleChoicesTest, AModelIsTakenOnlyFromTheRolesOwnConnection)
{
    awaitTask(pickRoleModel(settings, EAiRole::smart, QStringLiteral("b"), QStringLiteral("other-list")));
    EXPECT_EQ(settings.current().aiSmart->model, QStringLiteral("gpt-a"));
    awaitTask(pickRoleModel(settings, EAiRole::smart, QStringLiteral("a"), QStringLiteral("gpt-b")));
    EXPECT_EQ(settings.current().aiSmart, (AiRoleChoice{"a", "gpt-b", EAiEffort::high}));

    // A role whose connection was deleted has no choice: no model until a connection is picked.
    awaitTask(pickRoleModel(settings, EAiRole::fallback, QStringLiteral("gone"), QStringLiteral("new")));
    EXPECT_EQ(settings.current().aiFallback->model, QStringLiteral("old"));
    awaitTask(pickRoleConnection(settings, EAiRole::fallback, QStringLiteral("gone")));
    EXPECT_EQ(settings.current().aiFallback, (AiRoleChoice{"gone", QString(), EAiEffort::auto_}))
        << "a pick of the missing id counts as another connection";
}

} // namespace
