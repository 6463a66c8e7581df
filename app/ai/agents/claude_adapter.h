#pragma once

#include "app/ai/agents/agent_run.h"

namespace quorvel {

// Asks the "claude" program once: the schema as an argument, no tools, the
// system text from a file of the folder, one JSON object back on its output.
QCoro::Task<AiAnswer> askClaude(AiRequest request, QString model, EAiEffort effort, CancelHandle cancel,
                                QString program, QString folder, QString name);

} // namespace quorvel
