#pragma once

#include "app/ai/agents/agent_run.h"

namespace quorvel {

// Asks the "opencode" program once: the folder's own configuration denies it
// edits, shell commands and web fetches; the schema travels in the prompt, the
// answer and its token counts come back as JSON events.
QCoro::Task<AiAnswer> askOpenCode(AiRequest request, QString model, EAiEffort effort, CancelHandle cancel,
                                  QString program, QString folder, QString name);

} // namespace quorvel
