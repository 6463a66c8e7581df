#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace quorvel {

// One entry of "reads" or "proposals" in the model's answer. The arguments are none
// when the model gave something that is not a JSON object; why is empty for reads.
struct ActionRequest
{
    QString action;
    std::optional<nlohmann::ordered_json> arguments;
    QString why;
    bool operator==(const ActionRequest &) const = default;
};

// The answer of one round.
struct ChatAnswer
{
    std::vector<ActionRequest> reads;
    QString reply;
    std::vector<ActionRequest> proposals;
};

// The arguments from the raw value: missing, null or a blank text give an empty object;
// an object, or a text holding one, gives it; anything else gives none.
std::optional<nlohmann::ordered_json> argumentsAsJsonObject(const nlohmann::ordered_json *value);

// Reads the model's reply, its texts trimmed; an entry that is not an object, or has no
// text "action", is left out. Raises AiError badAnswer when the reply is not a JSON object.
ChatAnswer parseChatAnswer(const nlohmann::ordered_json &reply);

} // namespace quorvel
