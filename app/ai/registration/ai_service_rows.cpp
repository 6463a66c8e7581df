/*
 * Seeds the container with the AI gateway as a singleton, then has addAiSettingsRows add the use
 * cases that resolve it.
 */
#include "app/ai/registration/ai_service_rows.h"

#include "app/ai/registration/ai_settings_rows.h"

#include "app/ai/agents/agent_client.h"
#include "app/ai/clients/ai_gateway.h"
#include "app/core/secrets/credential_store.h"

namespace quorvel {

void addAiRows(ServiceSeeds &seeds)
{
    seeds.areaRows[93] = [](ServiceContainer &c) {
        c.registerSingleton<AiGateway>([](ServiceContainer &c) {
            // This may be null: the gateway then reads default AppSettings, otherwise the settings
            // current at each call of the lambda.
            const SettingsStore *settings = c.find<SettingsStore>();
            auto gateway = std::make_shared<AiGateway>(
                [settings] { return settings ? settings->current() : AppSettings(); }, c.find<CredentialStore>());
            gateway->setAgentClientFactory(&makeAgentClient);
            return gateway;
        });
    };
    addAiSettingsRows(seeds);
}

} // namespace quorvel
