#pragma once

#include "app/ai/clients/ai_request.h"

#include <QByteArray>

#include <optional>

namespace quorvel {

// The JSON value of the bytes, or none when they are not JSON (bad syntax, bad UTF-8).
// Replies run to megabytes, so a fast parser reads them first; what it refuses (deep
// nesting, numbers past 64 bits) goes to nlohmann's, whose reading decides.
std::optional<AiJson> decodeJson(const QByteArray &bytes);

} // namespace quorvel
