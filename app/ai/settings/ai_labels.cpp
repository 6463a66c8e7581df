/*
 * Turns services, roles and the place of the keys into display text: product names are fixed
 * literals, while generic names and role names come from aiText.
 */
#include "app/ai/settings/ai_labels.h"

#include "app/ai/clients/ai_error.h"

namespace quorvel {

// connectionEntry compares a connection's name with this label and leaves the label out when they
// are equal. After a change here, connections saved under the former label show the service as an
// extra part of their description.
QString aiProviderLabel(EAiService service)
{
    switch (service) {
    case EAiService::openAi:
        return QStringLiteral("OpenAI");
    case EAiService::anthropic:
        return QStringLiteral("Anthropic");
    case EAiService::gemini:
        return QStringLiteral("Gemini");
    case EAiService::openRouter:
        return QStringLiteral("OpenRouter");
    case EAiService::groq:
        return QStringLiteral("Groq");
    case EAiService::deepSeek:
        return QStringLiteral("DeepSeek");
    case EAiService::xAi:
        return QStringLiteral("xAI");
    case EAiService::otherService:
        return aiText("settings.connections.otherService");
    case EAiService::codex:
        return QStringLiteral("Codex");
    case EAiService::claudeCode:
        return QStringLiteral("Claude Code");
    case EAiService::openCode:
        return QStringLiteral("OpenCode");
    case EAiService::cursor:
        return QStringLiteral("Cursor");
    case EAiService::ollama:
        return QStringLiteral("Ollama");
    case EAiService::lmStudio:
        return QStringLiteral("LM Studio");
    case EAiService::otherLocal:
        return aiText("settings.connections.otherLocal");
    }
    // Reached only by a value outside the enumerators; without a default case, compilers can warn
    // when a new service has no label.
    return {};
}

QString aiRoleLabel(EAiRole role)
{
    switch (role) {
    case EAiRole::smart:
        return aiText("settings.ai.smart");
    case EAiRole::translation:
        return aiText("settings.ai.translation");
    case EAiRole::fallback:
        return aiText("settings.ai.fallback");
    }
    return {};
}

QString credentialPlaceText()
{
    return aiText("system.credentialsIn");
}

} // namespace quorvel
