#pragma once

#include "app/ai/agents/agent_run.h"
#include "app/ai/clients/ai_error.h"
#include "app/ai/clients/ai_request.h"

#include <optional>
#include <vector>

namespace quorvel {

// The whole text as one JSON object, or nothing.
std::optional<AiJson> decodeJsonObject(const QString &text);
// The JSON objects printed one per line; other lines are skipped.
std::vector<AiJson> jsonLinesOf(const QString &output);
// What a failed run means for the user: not signed in, a plan limit, no funds, or the reason.
AiError classifyAgentFailure(const AgentRunResult &result, const QString &detail, const QString &command,
                             const QString &name);

} // namespace quorvel
