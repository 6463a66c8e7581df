#pragma once

#include "app/ai/clients/ai_json.h"

#include <QByteArray>

#include <optional>

namespace quorvel {

// The JSON value of the bytes, or none when they are not JSON (bad syntax, bad UTF-8),
// are longer than maxAiReplyBytes or nest deeper than maxJsonDepth. Replies run to
// megabytes, so a fast parser reads them first; what it refuses (numbers past 64 bits,
// too deep) goes to the bounded reader, whose reading decides.
std::optional<AiJson> decodeJson(const QByteArray &bytes);

} // namespace quorvel
