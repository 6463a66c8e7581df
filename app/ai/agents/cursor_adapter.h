#pragma once

#include "app/ai/agents/agent_run.h"

namespace quorvel {

// Asks the "cursor-agent" program once: the schema travels in the prompt on its
// input, one JSON object comes back. It has no flag that limits its tools, so it
// runs in the empty private folder with nothing written there.
QCoro::Task<AiAnswer> askCursorAgent(AiRequest request, QString model, CancelHandle cancel, QString program,
                                     QString folder, QString name);

} // namespace quorvel
