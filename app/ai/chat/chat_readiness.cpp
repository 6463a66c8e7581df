#include "app/ai/chat/chat_readiness.h"

#include "app/ai/clients/ai_gateway.h"

namespace quorvel {

ChatReadiness computeChatReadiness(const AppSettings &settings)
{
    if (settings.aiMode == EAiMode::manual)
        return ChatReadiness{QString(), EChatReadiness::off};
    const std::optional<AiConnection> connection =
        settings.aiSmart ? findAiConnection(settings, settings.aiSmart->connectionId) : std::nullopt;
    if (!connection)
        return ChatReadiness{QString(), EChatReadiness::noModel};
    const bool ready = isAiReadyFor(settings, AiPurpose::smart);
    return ChatReadiness{connection->name, ready ? EChatReadiness::ready : EChatReadiness::noKey};
}

} // namespace quorvel
