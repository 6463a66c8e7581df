#pragma once

// Finds the AI already on this computer: the agent programs in their search folders
// and the model servers that answer on their usual local ports.

#include "app/core/util/enums.h"

#include <qcoro/qcorotask.h>

#include <vector>

class QNetworkAccessManager;

namespace quorvel {

// How long a model server has to answer.
constexpr int localProbeSeconds = 2;

// The services found, in the order of the searches: codex, claudeCode, openCode,
// cursor, then ollama and lmStudio. All searches run at once.
QCoro::Task<std::vector<EAiService>> detectLocalAiProviders(QNetworkAccessManager &network);
// Any HTTP answer within the probe time, whatever its status, means the server runs.
QCoro::Task<bool> probeLocalModelServer(QNetworkAccessManager &network, EAiService service);

} // namespace quorvel
