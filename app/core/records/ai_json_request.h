#pragma once

#include "app/core/util/enums.h"

#include <QString>

#include <nlohmann/json.hpp>

namespace quorvel {

// A question to a model whose answer must be one JSON object of `schema`: what the
// keyword work builds, and the AI layer sends through the connection of `role`.
struct AiJsonRequest
{
    EAiRole role = EAiRole::smart;
    QString systemText;
    QString userText;
    QString schemaName;
    nlohmann::ordered_json schema = nlohmann::ordered_json::object();

    bool operator==(const AiJsonRequest &) const = default;
};

} // namespace quorvel
