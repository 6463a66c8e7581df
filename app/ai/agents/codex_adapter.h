#pragma once

#include "app/ai/agents/agent_run.h"

namespace quorvel {

// Asks the "codex" program once, read-only and without colours: the schema in
// "shape.json" of the folder, the answer in "reply.json", the token counts in
// the JSON events it prints.
QCoro::Task<AiAnswer> askCodex(AiRequest request, QString model, EAiEffort effort, bool ignoreUserConfig,
                               CancelHandle cancel, QString program, QString folder, QString name);

} // namespace quorvel
