#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>

namespace quorvel {

// The most a module's answer may hold, as JSON text.
inline constexpr size_t moduleAnswerLimit = size_t(8) << 20;

// Whether the JSON text of `value` (as dump() writes it) is longer than `limit`
// bytes. Counts without writing the text, and stops as soon as the limit is passed.
bool jsonTextExceeds(const nlohmann::ordered_json &value, size_t limit);

} // namespace quorvel
