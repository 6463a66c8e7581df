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
    if (!isAiReadyFor(settings, AiPurpose::smart))
        return ChatReadiness{connection->name, EChatReadiness::noKey};
    // A service asked without a model refuses before any request: the chat says what is
    // missing instead of sending one.
    if (lacksNeededModel(settings, AiPurpose::smart))
        return ChatReadiness{QString(), EChatReadiness::noModel};
    return ChatReadiness{connection->name, EChatReadiness::ready};
}

} // namespace quorvel
