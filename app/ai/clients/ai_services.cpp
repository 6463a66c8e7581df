/*
 * Holds the fixed facts about each AI service as switches over EAiService: its kind, its addresses
 * and the effort levels it takes. The functions keep no state and do no input or output, so they
 * may be called in any order. Two build on the tables: connectionBaseAddress puts a user's address
 * before the default, and effortForProvider checks a wish against the listed levels.
 */
#include "app/ai/clients/ai_services.h"

#include <algorithm>

namespace quorvel {

EAiKind aiKindOf(EAiService service)
{
    switch (service) {
    case EAiService::codex:
    case EAiService::claudeCode:
    case EAiService::openCode:
    case EAiService::cursor:
        return EAiKind::agent;
    case EAiService::ollama:
    case EAiService::lmStudio:
    case EAiService::otherLocal:
        return EAiKind::local;
    // Hosted services land here, otherService among them. A new enumerator does too unless it is
    // listed above, and serviceNeedsModel then asks for a model.
    default:
        return EAiKind::service;
    }
}

bool serviceNeedsModel(EAiService service)
{
    return aiKindOf(service) != EAiKind::agent;
}

// The version path belongs to the address where it is given: ollama and lmStudio have none here,
// while otherLocal ends in /v1. Code that appends a path has to allow for both forms.
QString defaultBaseAddress(EAiService service)
{
    switch (service) {
    case EAiService::openAi:
        return QStringLiteral("https://api.openai.com/v1");
    case EAiService::anthropic:
        return QStringLiteral("https://api.anthropic.com/v1");
    case EAiService::gemini:
        return QStringLiteral("https://generativelanguage.googleapis.com/v1beta");
    case EAiService::openRouter:
        return QStringLiteral("https://openrouter.ai/api/v1");
    case EAiService::groq:
        return QStringLiteral("https://api.groq.com/openai/v1");
    case EAiService::deepSeek:
        return QStringLiteral("https://api.deepseek.com/v1");
    case EAiService::xAi:
        return QStringLiteral("https://api.x.ai/v1");
    case EAiService::ollama:
        return QStringLiteral("http://127.0.0.1:11434");
    case EAiService::lmStudio:
        return QStringLiteral("http://127.0.0.1:1234");
    case EAiService::otherLocal:
        return QStringLiteral("http://127.0.0.1:8080/v1");
    default:
        return {};
    }
}

QString aiKeyPageAddress(EAiService service)
{
    switch (service) {
    case EAiService::openAi:
        return QStringLiteral("https://platform.openai.com/api-keys");
    case EAiService::anthropic:
        return QStringLiteral("https://console.anthropic.com/settings/keys");
    case EAiService::gemini:
        return QStringLiteral("https://aistudio.google.com/apikey");
    case EAiService::openRouter:
        return QStringLiteral("https://openrouter.ai/keys");
    case EAiService::groq:
        return QStringLiteral("https://console.groq.com/keys");
    case EAiService::deepSeek:
        return QStringLiteral("https://platform.deepseek.com/api_keys");
    case EAiService::xAi:
        return QStringLiteral("https://console.x.ai");
    default:
        return {};
    }
}

QString connectionBaseAddress(const AiConnection &connection)
{
    // An address of blanks alone counts as empty and gives the default. The result can still be
    // empty, as for otherService without an address of its own.
    const QString own = connection.address.trimmed();
    return own.isEmpty() ? defaultBaseAddress(connection.service) : own;
}

// The lists run from weakest to strongest and may have gaps: deepSeek has no medium. The switch
// has no default, so a compiler that warns about unhandled enumerators can point out a service
// missing here.
std::vector<EAiEffort> effortLevelsOfProvider(EAiService service)
{
    using E = EAiEffort;
    switch (service) {
    case EAiService::openAi:
    case EAiService::openRouter:
        return {E::none, E::minimal, E::low, E::medium, E::high, E::xhigh, E::max};
    case EAiService::anthropic:
    case EAiService::claudeCode:
        return {E::low, E::medium, E::high, E::xhigh, E::max};
    case EAiService::gemini:
        return {E::minimal, E::low, E::medium, E::high};
    case EAiService::groq:
    case EAiService::xAi:
        return {E::none, E::low, E::medium, E::high, E::xhigh};
    case EAiService::deepSeek:
        return {E::none, E::low, E::high, E::max};
    case EAiService::codex:
        return {E::minimal, E::low, E::medium, E::high, E::xhigh};
    case EAiService::openCode:
        return {E::minimal, E::low, E::medium, E::high, E::xhigh, E::max};
    case EAiService::ollama:
        return {E::none, E::low, E::medium, E::high};
    case EAiService::lmStudio:
    case EAiService::otherLocal:
    case EAiService::otherService:
        return {E::low, E::medium, E::high};
    case EAiService::cursor:
        return {};
    }
    // Reached only by a value that none of the cases names; it offers no levels, like cursor.
    return {};
}

// Only an exact match passes, and no nearest level is looked for: medium for deepSeek becomes
// auto_, while high stays high. For cursor, with its empty list, the result is auto_ whatever was
// asked.
EAiEffort effortForProvider(EAiService service, EAiEffort effort)
{
    const auto levels = effortLevelsOfProvider(service);
    return std::find(levels.begin(), levels.end(), effort) != levels.end() ? effort : EAiEffort::auto_;
}

} // namespace quorvel
