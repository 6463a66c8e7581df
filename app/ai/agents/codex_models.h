#pragma once

#include "app/ai/clients/ai_request.h"

namespace quorvel {

// The visible models of one "model/list" page of "codex app-server".
std::vector<AiModelEntry> codexModelEntries(const AiJson &page);

// Asks "codex app-server" for its models over JSON-RPC lines, one request at
// a time, at most 20 pages, within 20 s on the wait clock. Any trouble gives
// the empty list; the program is killed in every case.
QCoro::Task<std::vector<AiModelEntry>> listCodexModels(QString program, QString folder);

} // namespace quorvel
