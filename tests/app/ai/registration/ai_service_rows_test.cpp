/*
 * Builds the service container from the AI rows alone and checks that one gateway is shared,
 * refuses requests while AI is off, and makes a client for an agent connection.
 */
#include "app/ai/clients/ai_error.h"
#include "app/ai/clients/ai_gateway.h"
#include "app/ai/registration/ai_service_rows.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

TEST(AiServiceRows, TheGatewayIsOneAndFollowsTheStoredSettings)
{
    // Declared first, so it is destroyed last and outlasts the container built below.
    ScopedHome home;
    ServiceSeeds seeds;
    addAiRows(seeds);
    auto container = awaitTask(registerServices(seeds));
    EXPECT_EQ(container->kindOf<AiGateway>(), ServiceKind::singleton);
    AiGateway &gateway = container->resolve<AiGateway>();
    // The kind only tells how the row is registered; equal addresses show that a second resolve
    // gives the same object.
    EXPECT_EQ(&gateway, &container->resolve<AiGateway>());
    // A fresh home starts in the manual mode: no request reaches any connection.
    try {
        awaitTask(askAi(gateway, AiRequest{}));
        ADD_FAILURE() << "answered with AI off";
    } catch (const AiError &error) {
        // An AI error of another kind fails here.
        EXPECT_EQ(error.kind(), AiErrorKind::off);
    }
    // Agent connections get their client from the agents' layer.
    AiConnection agent;
    agent.id = QStringLiteral("c");
    agent.service = EAiService::claudeCode;
    agent.name = QStringLiteral("Claude");
    EXPECT_TRUE(gateway.createAiClient(agent, std::nullopt));
    awaitTask(container->disposeAll());
}
