// The AI settings' rows of the container: each at its place, made anew at each
// request, over the one gateway and the stored settings.

#include "app/ai/clients/ai_gateway.h"
#include "app/ai/registration/ai_service_rows.h"
#include "app/ai/settings/ai_use_cases.h"
#include "app/core/services/registration_list.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

TEST(AiSettingsRows, EachRowOfTheAiSettingsIsFilledByTheAiLayer)
{
    ServiceSeeds seeds;
    addAiRows(seeds);
    for (const int row : {23, 93, 112, 113, 114, 115, 130, 139, 140, 141, 142, 143, 170, 181}) {
        EXPECT_TRUE(seeds.areaRows.contains(row)) << row;
        const auto &list = registrationList();
        const auto entry =
            std::find_if(list.begin(), list.end(), [row](const RegistrationRow &r) { return r.position == row; });
        ASSERT_NE(entry, list.end());
        EXPECT_STREQ(entry->waitsFor, "AI providers and assistant chat") << row;
    }
}

TEST(AiSettingsRows, TheUseCasesWorkOnTheStoredSettingsThroughTheOneGateway)
{
    ScopedHome home;
    ServiceSeeds seeds;
    addAiRows(seeds);
    auto container = awaitTask(registerServices(seeds));
    EXPECT_EQ(container->kindOf<SaveAiConnectionUseCase>(), ServiceKind::factory);
    EXPECT_EQ(container->kindOf<AiConnectionUseCases>(), ServiceKind::factory);
    EXPECT_EQ(&container->make<AiServiceUseCase>()->gateway, &container->resolve<AiGateway>());
    // Every row makes its service.
    EXPECT_TRUE(container->make<AiConnectionModelsUseCase>());
    EXPECT_TRUE(container->make<DetectLocalAiUseCase>()->network);
    EXPECT_TRUE(container->make<ConnectAiWithKeyUseCase>());
    EXPECT_TRUE(container->make<TestAiConnectionUseCase>());
    EXPECT_TRUE(container->make<CheckAiRoleUseCase>());

    // A found agent connected through the guide's bundle: AI is ready.
    EXPECT_FALSE((*container->make<SmartRoleReadinessUseCase>())());
    const auto bundle = container->make<AiConnectionUseCases>();
    const AiConnection agent = awaitTask(bundle->connect(EAiService::claudeCode));
    EXPECT_TRUE((*container->make<SmartRoleReadinessUseCase>())());
    EXPECT_EQ(&bundle->connect.gateway, &container->resolve<AiGateway>());

    // Going on without AI turns it off again; the connection stays.
    awaitTask((*container->make<AiOffChoiceUseCase>())());
    EXPECT_FALSE((*container->make<SmartRoleReadinessUseCase>())());
    EXPECT_TRUE(findAiConnection(container->resolve<SettingsStore>().current(), agent.id));

    // A mark is told on the stream.
    int told = 0;
    QObject context;
    (*container->make<AiServiceStreamUseCase>())(&context, [&told] { ++told; });
    (*container->make<MarkAiConnectionUseCase>())(agent, AiCheckResult{QStringLiteral("Works"), false, std::nullopt});
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(container->resolve<AiGateway>().connectionCheck(agent.id));

    awaitTask((*container->make<RemoveAiConnectionUseCase>())(agent));
    EXPECT_FALSE(findAiConnection(container->resolve<SettingsStore>().current(), agent.id));
    EXPECT_EQ(told, 2) << "the dropped check is told too";
    awaitTask(container->disposeAll());
}

} // namespace
