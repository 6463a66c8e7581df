#pragma once

#include <nlohmann/json.hpp>

namespace quorvel {

// A JSON value of the AI services, its object members in the order they came.
using AiJson = nlohmann::ordered_json;

} // namespace quorvel
